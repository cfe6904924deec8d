#pragma once
// The values window ("&Values Bar", F7): a header line with the active chart's own text, and the tree of
// tracks, acquisitions, laps and channels of the chart's document with each lap channel's value at the
// cursor, a box in its colour beside it, and the context commands on nodes, laps and channels.
#include <QDockWidget>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kestomir/model/ChartDocument.h"
#include "kestomir/numbers/ValuesTexts.h"

class QLabel;
class QMenu;

namespace common {
class IUserInteraction;
}

namespace kestomir::numbers {

// What the values window needs of the chart it shows; the chart windows implement it.
class IValuesChart {
  public:
    virtual ~IValuesChart() = default;
    virtual model::CChartDocument& Document() = 0;
    // The chart's lap channels (the ones whose values the window shows).
    virtual std::vector<recording::CLapData*> LapChannels() const = 0;
    // The history chart's cursor text, a histogram's range, an XY chart's cursor position.
    virtual std::string HeaderText() const = 0;
    // Where the cursors stand; nothing for charts without a value cursor (histogram, XY).
    virtual std::optional<SCursorPosition> Cursor() const = 0;
    // The chart changed under it (deleted nodes, another active lap, a colour).
    virtual void Redraw() = 0;
    // "Set Range": the groups window opened on this lap channel.
    virtual void OpenGroups(recording::CLapData& lap) = 0;
};

// The tree, with the colour boxes painted beside the channel items.
class CValueTreeCtrl : public QTreeWidget {
  public:
    explicit CValueTreeCtrl(QWidget* parent = nullptr);
    static model::CObjectNode* NodeOf(const QTreeWidgetItem* item);
    // The colour shown beside a channel item (0x00BBGGRR), stored with the item.
    static constexpr int kColourRole = Qt::UserRole + 1;
};

class CValuesWindow : public QDockWidget {
  public:
    CValuesWindow(common::IUserInteraction& ui, QWidget* parent = nullptr);

    // The chart to show, or none.
    void Rebind(IValuesChart* chart);
    IValuesChart* Chart() const { return chart_; }
    // Deletes and rebuilds the tree from the document, then fills in the values.
    void Refresh();
    // Writes the values at the cursor into the channel items and the chart's text into the header line.
    void UpdateValues();

    CValueTreeCtrl* Tree() const { return tree_; }
    QLabel* Header() const { return header_; }
    QTreeWidgetItem* ItemOf(const model::CObjectNode* node) const;
    // The context menu of an item (selected first), as a right click opens it; the caller owns it.
    QMenu* ContextMenuFor(QTreeWidgetItem* item);

    // Commands of the menu.
    void DeleteNode(model::CObjectNode* node);
    void ToggleActive(model::CLapObj* lap);
    void MoveFromActiveLap(int movement, int argument);
    void ChooseColour(model::CChannelObj* channel);

    // The colour dialog, replaceable in tests: the chosen colour (0x00BBGGRR) or nothing when cancelled.
    std::function<std::optional<std::uint32_t>(std::uint32_t initial)> chooseColour;
    // "&Smooth": the smoothing dialog (button text "Replace") on one lap channel; wired by the program.
    std::function<void(model::CChartDocument& document, recording::CLapData& lap)> smooth;
    // The window's rectangle whenever it is moved or sized (stored at shut-down).
    std::function<void(const QRect& rect)> placeChanged;

  protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void AddNode(QTreeWidgetItem* parent, model::CObjectNode& node);
    void AfterChange();

    common::IUserInteraction& ui_;
    IValuesChart* chart_ = nullptr;
    QLabel* header_;
    CValueTreeCtrl* tree_;
};

}  // namespace kestomir::numbers
