#pragma once
// "Select Gauges from Library": the catalog's gauges on the left, the page's on the right; Save
// writes the page script from the selection.
#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "common/TwoListDialog.h"
#include "vantor/live/gauges/GaugeSelection.h"

class QDoubleSpinBox;
class QSpinBox;

namespace vantor::live {

class CGaugesPageModel;
class CGaugeEditDialog;

class CGaugeSelectionDialog : public common::CTwoListDialog {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Select Gauges from Library";

    // Reads the catalog of the page's script folder and takes the page's gauges as the selection.
    CGaugeSelectionDialog(CGaugesPageModel& page, QWidget* parent = nullptr);
    ~CGaugeSelectionDialog() override;

    CGaugeSelection& Selection() { return *selection_; }

    // "-->", "<--", "Save" (closes with OK, written or not).
    void AddSelected() override;
    void RemoveSelected() override;
    void Save() override;
    // "Edit": the edit dialog for the selected entry's records; exec runs it (tests replace it).
    void EditSelected() override;
    void SetEditRunner(std::function<bool(CGaugeEditDialog&)> run) { runEdit_ = std::move(run); }

  private:
    void FillLists();
    CGaugesPageModel& page_;
    std::unique_ptr<CGaugeSelection> selection_;
    std::function<bool(CGaugeEditDialog&)> runEdit_;
};

// "Edit Gauge Properties": decimals and the three bands of one catalog record.
class CGaugeEditDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Edit Gauge Properties";

    CGaugeEditDialog(const SGaugeEditValues& values, QWidget* parent = nullptr);
    SGaugeEditValues Values() const;
    bool BandsEdited() const { return bandsEdited_; }
    QSpinBox* RangeDecimalsBox() const { return rangeDecimals_; }
    QSpinBox* ValueDecimalsBox() const { return valueDecimals_; }
    QDoubleSpinBox* BandBox(int index) const { return bands_[static_cast<std::size_t>(index)]; }

  private:
    void FollowRangeDecimals();
    SGaugeEditValues values_;
    QSpinBox* rangeDecimals_ = nullptr;
    QSpinBox* valueDecimals_ = nullptr;
    std::array<QDoubleSpinBox*, 6> bands_{};
    bool bandsEdited_ = false;
};

}  // namespace vantor::live
