/*
 * Shows a page tree above a read-only help view in a vertical splitter, with both fonts sized from
 * settings. A user drag of the splitter is saved as HelpViewTop, and each resize reads that
 * setting back through ApplySplit and TreeHeightFor to place the split.
 */
#include "vantor/pages/EcuPane.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "common/SettingsStore.h"
#include "vantor/pages/ControlWidgets.h"

namespace vantor::pages {

CEcuPane::CEcuPane(common::ISettingsStore& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), splitter_(new QSplitter(Qt::Vertical, this)) {
    setObjectName(QStringLiteral("ECU"));
    setWindowTitle(QStringLiteral("ECU"));
    tree_ = new CViewTree(splitter_);
    help_ = new QPlainTextEdit(splitter_);
    help_->setObjectName(QStringLiteral("helpView"));
    help_->setReadOnly(true);
    splitter_->addWidget(tree_);
    splitter_->addWidget(help_);
    splitter_->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    QFont treeFont(QStringLiteral("Arial"));
    treeFont.setPixelSize(FontSizeFromSetting(settings_.ReadText(common::kVantorKey, "PagesTreeFontSize")));
    tree_->setFont(treeFont);
    QFont helpFont(QStringLiteral("Arial"));
    helpFont.setPixelSize(FontSizeFromSetting(settings_.ReadText(common::kVantorKey, "HelpTextFontSize")));
    help_->setFont(helpFont);

    connect(splitter_, &QSplitter::splitterMoved, this, [this](int pos, int) {
        // Only user drags are saved; moves made while ApplySplit sets the sizes are ignored
        // through applying_.
        if (!applying_)
            settings_.WriteNumber(common::kVantorKey, "HelpViewTop", static_cast<std::uint32_t>(pos));
    });
}

int CEcuPane::TreeHeightFor(int paneHeight, int helpViewTop) {
    // A stored top is clamped to between 0 and the pane height less 20: pane 500 with 600 stored
    // gives 480, and pane 10 with 50 stored gives 0.
    if (helpViewTop != 0) return std::max(0, std::min(helpViewTop, paneHeight - 20));
    // Zero means no stored top: a 500-pixel pane gives the tree 400.
    return paneHeight * 80 / 100;
}

void CEcuPane::ApplySplit() {
    // Stored as a number by the pane; a text value (as the settings page may keep it) is read too.
    int stored = static_cast<int>(settings_.ReadNumber(common::kVantorKey, "HelpViewTop"));
    // A stored number of 0 cannot be told from a missing one, so the text form is tried; text that
    // is not a number reads as 0 and leaves the default split.
    if (stored == 0) {
        const std::string text = settings_.ReadText(common::kVantorKey, "HelpViewTop");
        stored = text.empty() ? 0 : std::atoi(text.c_str());
    }
    const int paneHeight = height();
    const int treeHeight = TreeHeightFor(paneHeight, stored);
    applying_ = true;
    // The help view takes the rest of the height after the handle, never less than 0.
    splitter_->setSizes({treeHeight, std::max(0, paneHeight - treeHeight - splitter_->handleWidth())});
    applying_ = false;
}

void CEcuPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplySplit();
}

void CEcuPane::SetHelpText(const std::string& text) { help_->setPlainText(QString::fromStdString(text)); }

std::string CEcuPane::HelpText() const { return help_->toPlainText().toStdString(); }

}  // namespace vantor::pages
