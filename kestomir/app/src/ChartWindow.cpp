/*
 * A chart window: it builds the lap-move buttons, a tree of lap nodes with their channels, and the
 * drawn chart that the document's kind calls for, and it keeps all of them in step with its view
 * through Refresh. The constructor registers a view on the document and points the view's onRedraw
 * at Refresh. The destructor clears that hook before removing the view, so the document is never
 * left calling into a window that is gone. Lap moves go through the document's MoveToLap and then
 * Refresh. The history chart widget's lap, cursor, lap-insert and status callbacks are passed on
 * to the window's own optional handlers.
 */
#include "kestomir/app/ChartWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/Latin1.h"
#include "kestomir/charts/ui/HistoryChartWidget.h"
#include "kestomir/histogram/ChartWidgets.h"
#include "kestomir/model/LapText.h"

namespace kestomir::app {

namespace {

// Colours are stored as 0x00BBGGRR, with red in the low byte: 0x000000FF gives pure red and
// 0x00FF0000 gives pure blue.
QColor ColourOf(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Keys, names and units are Latin-1 bytes, so they are converted to UTF-8 before QString reads
// them; otherwise characters above 0x7F would come out wrong.
QString Text(const std::string& latin1) { return QString::fromStdString(common::Latin1ToUtf8(latin1)); }

}  // namespace

CChartWindow::CChartWindow(std::unique_ptr<model::CChartDocument> document, common::IUserInteraction& ui,
                           model::SKestomirSettings& settings, QWidget* parent)
    : QWidget(parent), document_(std::move(document)), view_(&document_->AddView()), settings_(settings) {
    setWindowTitle(QString::fromStdString(document_->Title()));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    // Each entry is copied into its button's lambda, so this local table can go out of scope once
    // the constructor ends.
    const struct {
        const char* text;
        const char* name;
        int movement, argument;
    } moves[] = {{"&Previous Lap", "previousLap", model::kMoveRelative, -1},
                 {"&Next Lap", "nextLap", model::kMoveRelative, 1},
                 {"&Best Lap", "bestLap", model::kMoveBest, 0}};
    for (const auto& m : moves) {
        auto* b = new QPushButton(tr(m.text), this);
        b->setObjectName(m.name);
        connect(b, &QPushButton::clicked, this, [this, m] { MoveLap(m.movement, m.argument); });
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    // Refresh shows this hint only when the view has no channels and no drawn chart exists.
    empty_ =
        new QLabel(tr("No laps loaded: open the File Manager (Ctrl+O) and choose laps and channels."), this);
    layout->addWidget(empty_);
    list_ = new QTreeWidget(this);
    list_->setObjectName("chartList");
    list_->setHeaderLabels(
        {tr("Lap / channel"), tr("Name"), tr("U.M."), tr("Min"), tr("Max"), tr("Recording")});
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list_, 1);
    // Histogram and XY charts draw themselves; time and distance charts get the history chart widget.
    otherChart_ = histogram::CreateChartWidget(*document_, *view_, this);
    if (otherChart_ != nullptr) {
        list_->hide();
        layout->addWidget(otherChart_, 1);
    }
    const model::EChartKind kind = document_->Kind();
    // Only time and distance charts get the history widget, its menu bar and the forwarded
    // callbacks; other kinds keep the tree or their own drawn chart.
    if (kind == model::EChartKind::TimeHistory || kind == model::EChartKind::SpaceHistory) {
        chart_ = new charts::ui::CHistoryChartWidget(*document_, *view_, ui, settings_, this);
        layout->addWidget(chart_, 1);
        list_->hide();
        auto* bar = new QMenuBar(this);
        QMenu* menu =
            bar->addMenu(kind == model::EChartKind::TimeHistory ? tr("&TimeHistory") : tr("&Space"));
        menu->addActions(chart_->MenuActions());
        QMenu* lap = bar->addMenu(tr("&Lap"));
        for (auto c : {charts::ui::EChartCommand::NextLap, charts::ui::EChartCommand::PreviousLap,
                       charts::ui::EChartCommand::BestLap})
            lap->addAction(chart_->Action(c));
        layout->setMenuBar(bar);
        chart_->onMoveLap = [this](int movement, int argument) { MoveLap(movement, argument); };
        // The window's handlers are tested when the call happens, not when the lambda is made, so
        // the owner may set them after construction.
        chart_->onCursorMoved = [this] {
            if (onCursorMoved) onCursorMoved();
        };
        chart_->onLapInserted = [this] {
            if (onLapInserted) onLapInserted();
        };
        chart_->onStatus = [this](const QString& text) {
            if (onStatus) onStatus(text);
        };
    }
    // Every redraw the document asks of this view rebuilds the tree and repaints the chart.
    view_->onRedraw = [this] { Refresh(); };
    Refresh();
}

void CChartWindow::AfterLoad() {
    if (chart_ != nullptr && settings_.groupsManager) chart_->ShowGroups();
}

model::SDesktopDocument CChartWindow::DesktopRecord() const {
    model::SDesktopDocument d = document_->DesktopRecord();
    if (chart_ != nullptr) {
        d.layoutMode = chart_->Model().LayoutMode();
        d.frames = chart_->Model().FrameRecords();
    }
    return d;
}

CChartWindow::~CChartWindow() {
    // The hook is cleared first so that removing the view cannot call Refresh on a window that is
    // being destroyed.
    view_->onRedraw = nullptr;
    document_->RemoveView(view_);
}

QWidget* CChartWindow::DrawnChart() const {
    if (chart_ != nullptr) return chart_;
    return otherChart_;
}

void CChartWindow::Refresh() {
    if (chart_ != nullptr) chart_->update();
    list_->clear();
    const auto& shown = view_->Channels();
    // For example, an empty history chart still has a drawn chart, so the hint stays hidden.
    empty_->setVisible(shown.empty() && DrawnChart() == nullptr);
    if (chart_ != nullptr) chart_->Refresh();
    // One entry per lap node, in the order the view shows their channels.
    std::vector<const model::CLapObj*> laps;
    for (const recording::CLapData* lap : shown) {
        const model::CLapObj* node = document_->LapNodeOf(lap);
        if (node != nullptr && std::find(laps.begin(), laps.end(), node) == laps.end()) laps.push_back(node);
    }
    for (const model::CLapObj* node : laps) {
        auto* lapItem = new QTreeWidgetItem(list_);
        QString title = QString::fromStdString(model::LapTitle(node->LapId(), node->Ticks()));
        if (node->IsActive()) title += tr("  (active)");
        lapItem->setText(0, title);
        // The Recording column shows the file name of the first lap channel's base path; it stays
        // blank when the node has no lap channel.
        if (node->FirstLapChannel() != nullptr)
            lapItem->setText(5,
                             QString::fromStdString(node->FirstLapChannel()->basePath.filename().string()));
        // Every pass walks all shown channels and keeps those of this node, so the children follow
        // the view's order.
        for (const recording::CLapData* lap : shown) {
            if (document_->LapNodeOf(lap) != node) continue;
            auto* item = new QTreeWidgetItem(lapItem);
            item->setText(0, Text(lap->key));
            item->setText(1, Text(lap->descriptor.longName));
            item->setText(2, Text(lap->descriptor.unit));
            // The minimum and maximum are printed with the channel's own decimals; for example, 2
            // decimals gives 12.50.
            item->setText(3,
                          QString::number(static_cast<double>(lap->minimum), 'f', lap->descriptor.decimals));
            item->setText(4,
                          QString::number(static_cast<double>(lap->maximum), 'f', lap->descriptor.decimals));
            QPixmap swatch(12, 12);
            swatch.fill(ColourOf(lap->colour));
            item->setIcon(0, QIcon(swatch));
        }
        lapItem->setExpanded(true);
    }
    // Loads and lap moves change the places and the cursor's distance the track window shows.
    if (chart_ != nullptr && onCursorMoved) onCursorMoved();
}

void CChartWindow::MoveLap(int movement, int argument) {
    // An empty chart has no lap node: the document says so.
    const recording::CLapData* lap = view_->LapChannel();
    // A null node is passed when the view has no lap channel, and MoveToLap decides what that
    // means.
    document_->MoveToLap(lap != nullptr ? document_->LapNodeOf(lap) : nullptr, movement, argument);
    Refresh();
}

}  // namespace kestomir::app
