/*
 * Shows the chart document's tracks, acquisitions, laps and channels as a tree in a dock window,
 * with each channel's value at the chart cursor and a colour box. Rebind attaches an IValuesChart.
 * Refresh rebuilds the whole tree from the document, then calls UpdateValues, which rewrites only
 * the channel items' texts and colours. Each item keeps a raw pointer to its model node, so the
 * tree must be rebuilt after any document change. Every context-menu edit therefore ends in
 * AfterChange, which redraws the chart and refreshes. The smooth and placeChanged hooks are
 * checked before use.
 */
#include "kestomir/numbers/ValuesWindow.h"

#include <QColorDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "common/Latin1.h"
#include "common/UserInteraction.h"
#include "kestomir/model/ChannelObj.h"

namespace kestomir::numbers {

namespace {

// Side in pixels of every tree icon; the tree's icon size is set to match.
constexpr int kImageSize = 15;
// Role under which each item keeps its node's address as a quintptr.
constexpr int kNodeRole = Qt::UserRole;

// Model texts are Latin-1 bytes, so they are turned into UTF-8 before a QString is built from
// them.
QString Shown(const std::string& latin1) { return QString::fromStdString(common::Latin1ToUtf8(latin1)); }

// Colours are held as 0x00BBGGRR with red in the low byte, so 0x0000FF gives pure red.
QColor FromBgr(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The inverse of FromBgr; any alpha in the QColor is dropped.
std::uint32_t ToBgr(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// The five tree images, drawn on white, which then becomes transparent.
QIcon TreeImage(ETreeImage which) {
    QPixmap strip(kImageSize, kImageSize);
    strip.fill(Qt::white);
    {
        QPainter p(&strip);
        p.setRenderHint(QPainter::Antialiasing);
        switch (which) {
            case ETreeImage::Track:  // a flag
                p.setPen(QPen(Qt::black, 1));
                p.drawLine(3, 2, 3, 13);
                p.fillRect(4, 2, 8, 5, Qt::darkGreen);
                break;
            case ETreeImage::Acquisition:  // a data file
                p.setPen(Qt::black);
                p.setBrush(QColor(0xF0, 0xE0, 0x90));
                p.drawRect(3, 1, 9, 12);
                p.drawLine(5, 5, 10, 5);
                p.drawLine(5, 8, 10, 8);
                break;
            case ETreeImage::Lap:
            case ETreeImage::ActiveLap:  // a stopwatch, red while active
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(which == ETreeImage::ActiveLap ? QColor(Qt::red) : QColor(Qt::lightGray));
                p.drawEllipse(2, 3, 10, 10);
                p.drawLine(7, 8, 7, 5);
                p.drawLine(6, 1, 8, 1);
                break;
            case ETreeImage::Channel:  // a trace
                p.setPen(QPen(Qt::darkBlue, 1.5));
                p.drawPolyline(QPolygonF(
                    {QPointF(1, 10), QPointF(4, 4), QPointF(7, 11), QPointF(10, 3), QPointF(13, 8)}));
                break;
        }
    }
    // Every pixel still white becomes transparent, including any white drawn inside an icon.
    const QBitmap mask = strip.createMaskFromColor(Qt::white, Qt::MaskInColor);
    strip.setMask(mask);
    return QIcon(strip);
}

// Paints the lap channel's colour box 8 pixels left of a channel item's text.
class CColourBoxDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the default item first, then adds the box only for items carrying kColourRole data,
    // which UpdateValues sets on channel items.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QVariant colour = index.data(CValueTreeCtrl::kColourRole);
        if (!colour.isValid()) return;
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QWidget* widget = o.widget;
        const QStyle* style = widget ? widget->style() : nullptr;
        // With no widget there is no style to locate the text rectangle, so no box is painted.
        if (style == nullptr) return;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &o, widget);
        // The side is the row height minus 6, kept between 4 and 8. A 20-pixel row gives 8, and a
        // 12-pixel row gives 6.
        const int side = std::max(4, std::min(8, option.rect.height() - 6));
        const QRect box(text.left() - 8 - side / 2, option.rect.center().y() - side / 2, side, side);
        painter->save();
        painter->setPen(Qt::black);
        painter->setBrush(FromBgr(colour.toUInt()));
        painter->drawRect(box);
        painter->restore();
    }
};

// Walks depth first, gathering LapChannel() of every channel node at or below node.
void CollectLapChannels(const model::CObjectNode& node, std::vector<const recording::CLapData*>& out) {
    if (node.Kind() == model::ENodeKind::Channel)
        out.push_back(static_cast<const model::CChannelObj&>(node).LapChannel());
    for (const auto& child : node.Children()) CollectLapChannels(*child, out);
}

// True when wanted is node itself or any descendant; only addresses are compared.
bool Contains(const model::CObjectNode& node, const model::CObjectNode* wanted) {
    if (&node == wanted) return true;
    for (const auto& child : node.Children())
        if (Contains(*child, wanted)) return true;
    return false;
}

}  // namespace

CValueTreeCtrl::CValueTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // Halves the default indentation, but never below 2 pixels.
    setIndentation(std::max(2, indentation() / 2));
    setIconSize(QSize(kImageSize, kImageSize));
    setItemDelegate(new CColourBoxDelegate(this));
    // The menu arrives through customContextMenuRequested, which CValuesWindow connects.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// Reads back the address AddNode stored. An item without it yields a null variant, which converts
// to 0 and so to nullptr.
model::CObjectNode* CValueTreeCtrl::NodeOf(const QTreeWidgetItem* item) {
    if (item == nullptr) return nullptr;
    return reinterpret_cast<model::CObjectNode*>(item->data(0, kNodeRole).value<quintptr>());
}

CValuesWindow::CValuesWindow(common::IUserInteraction& ui, QWidget* parent)
    : QDockWidget("Values", parent), ui_(ui) {
    setObjectName("ValuesBar");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(1);
    header_ = new QLabel(body);
    QFont small("Small Fonts");
    small.setPixelSize(11);
    header_->setFont(small);
    header_->setFixedHeight(11);
    tree_ = new CValueTreeCtrl(body);
    tree_->setFont(small);
    layout->addWidget(header_);
    layout->addWidget(tree_, 1);
    setWidget(body);
    // The default picker is a QColorDialog seeded with the current colour. Cancelling gives an
    // invalid colour and so nullopt, which leaves the channel unchanged.
    chooseColour = [this](std::uint32_t initial) -> std::optional<std::uint32_t> {
        const QColor c = QColorDialog::getColor(FromBgr(initial), this);
        if (!c.isValid()) return std::nullopt;
        return ToBgr(c);
    };
    // A right-click on empty space does nothing. Otherwise a fresh menu is built for the item, run
    // modally, and deleted once exec returns.
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = tree_->itemAt(at);
        if (item == nullptr) return;
        QMenu* menu = ContextMenuFor(item);
        menu->exec(tree_->viewport()->mapToGlobal(at));
        delete menu;
    });
}

// chart may be null; Refresh then leaves the tree empty and UpdateValues clears the header.
void CValuesWindow::Rebind(IValuesChart* chart) {
    chart_ = chart;
    Refresh();
}

// Mirrors node and its children recursively. Channel items get only an icon here; their text and
// colour come from UpdateValues.
void CValuesWindow::AddNode(QTreeWidgetItem* parent, model::CObjectNode& node) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    // The stored address stays valid only while the document keeps the node, so these items must
    // not outlive a document change.
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    switch (node.Kind()) {
        case model::ENodeKind::Track:
            item->setText(0, Shown(TrackNodeText(static_cast<model::CTrackObj&>(node))));
            item->setIcon(0, TreeImage(ETreeImage::Track));
            break;
        case model::ENodeKind::Acquisition:
            item->setText(0, Shown(AcquisitionNodeText(static_cast<model::CAcquisitionObj&>(node))));
            item->setIcon(0, TreeImage(ETreeImage::Acquisition));
            break;
        case model::ENodeKind::Lap: {
            const auto& lap = static_cast<model::CLapObj&>(node);
            item->setText(0, Shown(LapNodeText(lap)));
            item->setIcon(0, TreeImage(lap.IsActive() ? ETreeImage::ActiveLap : ETreeImage::Lap));
            break;
        }
        case model::ENodeKind::Channel:
            item->setIcon(0, TreeImage(ETreeImage::Channel));
            break;
    }
    for (const auto& child : node.Children()) AddNode(item, *child);
}

void CValuesWindow::Refresh() {
    // Clearing comes first because every old item points at nodes that may no longer exist.
    tree_->clear();
    if (chart_ != nullptr)
        for (const auto& [place, track] : chart_->Document().Tracks()) AddNode(nullptr, *track);
    tree_->expandAll();
    UpdateValues();
}

void CValuesWindow::UpdateValues() {
    // The header is cleared even without a chart, before the early return below.
    header_->setText(chart_ != nullptr ? Shown(chart_->HeaderText()) : QString());
    if (chart_ == nullptr) return;
    const std::optional<SCursorPosition> cursor = chart_->Cursor();
    const bool parallel = chart_->Document().Parallel();
    const std::vector<recording::CLapData*> shown = chart_->LapChannels();
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const model::CObjectNode* node = CValueTreeCtrl::NodeOf(*it);
        // Only channel items with a lap channel are updated; other items keep the texts AddNode
        // gave them.
        if (node == nullptr || node->Kind() != model::ENodeKind::Channel) continue;
        const recording::CLapData* lap = static_cast<const model::CChannelObj*>(node)->LapChannel();
        if (lap == nullptr) continue;
        // A channel the chart does not show, or a missing cursor, displays just its key. In
        // parallel mode the second colour is used, the same slot ChooseColour edits.
        const bool inChart = std::find(shown.begin(), shown.end(), lap) != shown.end();
        (*it)->setText(0, Shown(cursor && inChart ? ChannelValueText(*lap, *cursor) : lap->key));
        (*it)->setData(0, CValueTreeCtrl::kColourRole, parallel ? lap->secondColour : lap->colour);
    }
}

// A linear search over all items by node address; nullptr when the node has no item.
QTreeWidgetItem* CValuesWindow::ItemOf(const model::CObjectNode* node) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if (CValueTreeCtrl::NodeOf(*it) == node) return *it;
    return nullptr;
}

// Always returns a new menu that the caller deletes. The menu stays empty when the item has no
// node or no chart is bound.
QMenu* CValuesWindow::ContextMenuFor(QTreeWidgetItem* item) {
    auto* menu = new QMenu(this);
    model::CObjectNode* node = CValueTreeCtrl::NodeOf(item);
    if (node == nullptr || chart_ == nullptr) return menu;
    // Selecting the clicked item marks which node the menu acts on.
    tree_->setCurrentItem(item);
    menu->addAction("&Delete", this, [this, node] { DeleteNode(node); });
    if (node->Kind() == model::ENodeKind::Lap) {
        auto* lap = static_cast<model::CLapObj*>(node);
        QMenu* laps = menu->addMenu("&Lap");
        QAction* active = laps->addAction("&Active", this, [this, lap] { ToggleActive(lap); });
        active->setCheckable(true);
        active->setChecked(lap->IsActive());
        laps->addSeparator();
        // Previous and Next move from the active lap by -1 and +1; Best uses kMoveBest with
        // argument 0.
        laps->addAction("&Previous", this, [this] { MoveFromActiveLap(model::kMoveRelative, -1); });
        laps->addAction("&Next", this, [this] { MoveFromActiveLap(model::kMoveRelative, 1); });
        laps->addAction("&Best", this, [this] { MoveFromActiveLap(model::kMoveBest, 0); });
    } else if (node->Kind() == model::ENodeKind::Channel) {
        auto* channel = static_cast<model::CChannelObj*>(node);
        menu->addAction("&Color", this, [this, channel] { ChooseColour(channel); });
        menu->addAction("Set Range", this, [this, channel] {
            if (chart_ != nullptr && channel->LapChannel() != nullptr)
                chart_->OpenGroups(*channel->LapChannel());
        });
        menu->addAction("&Smooth", this, [this, channel] {
            // Smoothing is skipped unless the smooth hook is set and the channel still has lap
            // data.
            if (chart_ == nullptr || channel->LapChannel() == nullptr || !smooth) return;
            smooth(chart_->Document(), *channel->LapChannel());
            AfterChange();
        });
    }
    return menu;
}

// Redraws the chart, then rebuilds the tree so that its node pointers and values match the edited
// document.
void CValuesWindow::AfterChange() {
    if (chart_ == nullptr) return;
    chart_->Redraw();
    Refresh();
}

void CValuesWindow::DeleteNode(model::CObjectNode* node) {
    if (chart_ == nullptr || node == nullptr) return;
    model::CChartDocument& doc = chart_->Document();
    // A deleted active lap stops being active before its channels go.
    if (doc.ActiveLap() != nullptr && Contains(*node, doc.ActiveLap())) doc.SetActiveLap(nullptr);
    std::vector<const recording::CLapData*> going;
    CollectLapChannels(*node, going);
    // Removing lap channels removes the nodes left empty, this one included: the pointers are taken first.
    for (const recording::CLapData* lap : going) doc.RemoveLapChannel(lap);
    AfterChange();
}

// Choosing the lap that is already active clears the active lap; choosing any other lap makes it
// active.
void CValuesWindow::ToggleActive(model::CLapObj* lap) {
    if (chart_ == nullptr || lap == nullptr) return;
    model::CChartDocument& doc = chart_->Document();
    doc.SetActiveLap(doc.ActiveLap() == lap ? nullptr : lap);
    AfterChange();
}

void CValuesWindow::MoveFromActiveLap(int movement, int argument) {
    if (chart_ == nullptr) return;
    model::CChartDocument& doc = chart_->Document();
    model::CLapObj* active = doc.RequireActiveLap();  // "GetActiveLap returned false" without one
    // Without an active lap nothing moves and nothing is refreshed.
    if (active == nullptr) return;
    doc.MoveToLap(active, movement, argument);
    AfterChange();
}

void CValuesWindow::ChooseColour(model::CChannelObj* channel) {
    if (chart_ == nullptr || channel == nullptr || channel->LapChannel() == nullptr || !chooseColour) return;
    recording::CLapData& lap = *channel->LapChannel();
    model::CChartDocument& doc = chart_->Document();
    const bool parallel = doc.Parallel();
    const auto colour = chooseColour(parallel ? lap.secondColour : lap.colour);
    if (!colour) return;
    (parallel ? lap.secondColour : lap.colour) = *colour;
    doc.Colours().SetColour(lap.key, *colour);
    AfterChange();
}

void CValuesWindow::moveEvent(QMoveEvent* event) {
    QDockWidget::moveEvent(event);
    // Both moving and resizing report the window's new geometry through placeChanged, when it is
    // set.
    if (placeChanged) placeChanged(geometry());
}

void CValuesWindow::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    if (placeChanged) placeChanged(geometry());
}

}  // namespace kestomir::numbers
