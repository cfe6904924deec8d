/*
 * Holds the XY chart view under a row of buttons and a header label. Configure and Reduce Zoom
 * change the document and then repaint the view. Changed refreshes whether Reduce Zoom can be
 * pressed and the cursor header text; it runs at construction, after each of those actions, and
 * from the view through onChanged. The configure dialog offers the channel long names found in the
 * recording files behind the laps on show.
 */
#include "kestomir/histogram/XYChart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "kestomir/histogram/DlgXYZ.h"
#include "kestomir/histogram/XYZView.h"
#include "recording/DataFile.h"

namespace kestomir::histogram {

CXYChart::CXYChart(CXYDoc& doc, model::CDocumentView& view, QWidget* parent)
    : QWidget(parent), doc_(doc), docView_(view) {
    setObjectName("XYChart");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    configure_ = new QPushButton("&Configure", this);
    configure_->setObjectName("configure");
    reduceZoom_ = new QPushButton("&Reduce Zoom", this);
    reduceZoom_->setObjectName("reduceZoom");
    header_ = new QLabel(this);
    header_->setObjectName("header");
    buttons->addWidget(configure_);
    buttons->addWidget(reduceZoom_);
    buttons->addSpacing(20);
    buttons->addWidget(header_);
    buttons->addStretch();
    layout->addLayout(buttons);
    view_ = new CXYZView(doc, view, this);
    layout->addWidget(view_, 1);
    // The view reports clicks, drags and Down-key zooms through this callback, so the button and
    // header stay in step.
    view_->onChanged = [this] { Changed(); };
    connect(configure_, &QPushButton::clicked, this, [this] { Configure(); });
    connect(reduceZoom_, &QPushButton::clicked, this, [this] {
        doc_.ReduceZoom();
        view_->update();
        Changed();
    });
    // Sets the button state and header before any event arrives.
    Changed();
}

void CXYChart::Changed() {
    reduceZoom_->setEnabled(doc_.CanReduceZoom());
    // The header shows text only while a cursor is placed; otherwise it is cleared.
    header_->setText(doc_.Cursor() ? QString::fromStdString(doc_.HeaderText()) : QString());
}

void CXYChart::PaintChart(QPainter& painter, const QRect& area) {
    numbers::PaintAtWindowSize(painter, area, view_->size(), [this](QPainter& onPicture, const QRect& rect) {
        PaintXY(onPicture, rect, doc_, docView_, true);
    });
}

void CXYChart::Configure() {
    // The names offered: the channels of the recordings the chart shows.
    std::vector<std::string> names;
    // Laps from the same recording share a base path, so each file is opened only once.
    std::vector<std::filesystem::path> seen;
    for (const recording::CLapData* lap : docView_.Channels()) {
        if (std::find(seen.begin(), seen.end(), lap->basePath) != seen.end()) continue;
        seen.push_back(lap->basePath);
        recording::CDataFile file(nullptr);
        // A file that cannot be opened, or whose channel table fails to load, is skipped without a
        // message, so the list may end up empty.
        if (!file.Open(lap->basePath, true) || !file.LoadChannelTable()) continue;
        for (int i = 0; i < file.ChannelCount(); ++i) {
            const std::string name = file.GetChannelLongName(i);
            // A name found in several files is listed once, in order of first appearance: files
            // with A, B and with B, C give A, B, C.
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    CDlgXYZ dialog(doc_.Config(), names, doc_.Interaction(), this);
    if (prepareDialog) prepareDialog(dialog);
    if (dialog.exec() != QDialog::Accepted) return;
    // After the new configuration is applied, the picture is repainted and the header and Reduce
    // Zoom state are refreshed.
    doc_.Configure(dialog.Config());
    view_->update();
    Changed();
}

}  // namespace kestomir::histogram
