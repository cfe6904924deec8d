/*
 * Holds a fixed table of colour schemes and applies one of them to the whole application: the
 * Fusion style, a palette built from the scheme's seven colours, and a font of at least 9.5
 * points. Look numbers outside the table are clamped to it, so any int selects a scheme.
 */
#include "vantor/app/Looks.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>

namespace vantor::app {

namespace {

struct SLook {
    const char* name;
    // Seven base colours; Apply derives the remaining palette roles from them.
    QColor window, base, alternate, button, text, highlight, highlightedText;
    // Dark schemes derive their placeholder, disabled and link colours from their text colour
    // instead of fixed greys.
    bool dark;
};

// The first is the program's own; the fifth is dark for night sessions in the pits.
const SLook kLooks[CLooks::kCount] = {
    {"Vantor",
     {238, 240, 243},
     Qt::white,
     {245, 247, 250},
     {232, 235, 239},
     Qt::black,
     {38, 110, 190},
     Qt::white,
     false},
    {"Blue",
     {214, 226, 241},
     Qt::white,
     {236, 242, 250},
     {203, 218, 238},
     {21, 32, 52},
     {51, 102, 187},
     Qt::white,
     false},
    {"Silver",
     {228, 230, 234},
     Qt::white,
     {242, 243, 245},
     {216, 219, 224},
     {32, 32, 36},
     {96, 110, 132},
     Qt::white,
     false},
    {"Olive",
     {229, 233, 214},
     {252, 253, 246},
     {240, 243, 230},
     {216, 222, 196},
     {36, 40, 24},
     {110, 128, 60},
     Qt::white,
     false},
    {"Dark",
     {45, 48, 53},
     {30, 32, 36},
     {38, 41, 46},
     {56, 60, 66},
     {222, 226, 232},
     {62, 130, 210},
     Qt::white,
     true},
    {"Graphite",
     {62, 64, 68},
     {44, 45, 48},
     {52, 54, 57},
     {74, 76, 80},
     {232, 232, 232},
     {230, 126, 34},
     Qt::black,
     true},
    {"Aqua",
     {222, 238, 242},
     Qt::white,
     {236, 246, 248},
     {206, 228, 234},
     {16, 40, 48},
     {0, 132, 160},
     Qt::white,
     false},
    {"Classic",
     {212, 208, 200},
     Qt::white,
     {240, 240, 240},
     {212, 208, 200},
     Qt::black,
     {10, 36, 106},
     Qt::white,
     false},
    {"High Contrast",
     Qt::black,
     Qt::black,
     {20, 20, 20},
     Qt::black,
     Qt::white,
     {0, 255, 255},
     Qt::black,
     true},
};

}  // namespace

// Clamping maps a negative look to the first entry and a number past the end to the last entry.
QString CLooks::Name(int look) { return QString::fromLatin1(kLooks[std::clamp(look, 0, kCount - 1)].name); }

void CLooks::Apply(QApplication& app, int look) {
    const SLook& l = kLooks[std::clamp(look, 0, kCount - 1)];
    // If Fusion cannot be created the current style stays, and its standard palette is the base.
    if (QStyle* fusion = QStyleFactory::create("Fusion")) app.setStyle(fusion);
    QPalette pal = app.style()->standardPalette();
    pal.setColor(QPalette::Window, l.window);
    pal.setColor(QPalette::Base, l.base);
    pal.setColor(QPalette::AlternateBase, l.alternate);
    pal.setColor(QPalette::Button, l.button);
    // One text colour serves window text, item text, button text and tool-tip text.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        pal.setColor(role, l.text);
    pal.setColor(QPalette::ToolTipBase, l.base);
    pal.setColor(QPalette::Highlight, l.highlight);
    pal.setColor(QPalette::HighlightedText, l.highlightedText);
    // Example: Dark's text (222, 226, 232) darkened by 150 is divided by 1.5, giving about (148,
    // 151, 155).
    pal.setColor(QPalette::PlaceholderText, l.dark ? l.text.darker(150) : QColor(128, 128, 128));
    const QColor disabled = l.dark ? l.text.darker(180) : QColor(150, 150, 150);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, disabled);
    // The bevel shades are derived from the button colour, so every scheme gets matching 3-D
    // edges.
    pal.setColor(QPalette::Light, l.button.lighter(130));
    pal.setColor(QPalette::Mid, l.button.darker(130));
    pal.setColor(QPalette::Dark, l.button.darker(160));
    // lighter(100) returns the colour unchanged, so light schemes use the highlight itself as the
    // link colour.
    pal.setColor(QPalette::Link, l.highlight.lighter(l.dark ? 140 : 100));
    app.setPalette(pal);
    QFont font = app.font();
    font.setFamily("Liberation Sans");
    // The size is only raised: a larger system font is kept.
    if (font.pointSizeF() < 9.5) font.setPointSizeF(9.5);
    app.setFont(font);
}

}  // namespace vantor::app
