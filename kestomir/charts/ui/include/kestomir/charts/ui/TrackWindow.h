#pragma once
// The track window: a combo box of the layouts of the active document's places (their default track files)
// and of the tracks folder, and the drawing area with the marker at the chart cursor's distance.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestomir/charts/Track.h"
#include "kestomir/charts/ui/BuildTrackDialog.h"
#include "kestomir/model/KestomirDoc.h"
#include "kestomir/model/KestomirSettings.h"

class QComboBox;
class QPushButton;

namespace common {
class IUserInteraction;
}

namespace kestomir::charts::ui {

// The drawing area: the layout drawn into an off-screen picture scaled to the area, copied to the screen,
// the marker combined over it.
class CTrackLayout : public QWidget {
  public:
    explicit CTrackLayout(QWidget* parent = nullptr);
    void SetTrack(const CTrack* track);
    void SetDistance(std::uint32_t distance);
    std::uint32_t Distance() const { return distance_; }
    const CTrack* Track() const { return track_; }
    // Where the marker's centre lies; (65535, 65535) without a layout.
    std::pair<int, int> MarkerPosition() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    const CTrack* track_ = nullptr;
    std::uint32_t distance_ = 65535;
    QImage picture_;
    bool dirty_ = true;
};

class CTrackWindow : public QWidget {
  public:
    CTrackWindow(model::SKestomirSettings& settings, common::IUserInteraction& ui, QWidget* parent = nullptr);

    // The layouts offered for a document's places (nullptr: none but the tracks folder's).
    void SetDocument(const model::CKestomirDoc* document);
    void SetCursorDistance(std::uint32_t distance);
    // The document offered and how many places it had then (a load adds places).
    const model::CKestomirDoc* Document() const { return document_; }
    std::size_t PlacesShown() const { return places_; }
    QComboBox* Combo() const { return combo_; }
    CTrackLayout* Area() const { return area_; }
    QPushButton* BuildButton() const { return build_; }
    const CTrack* Layout() const { return area_->Track(); }
    // The default layout of a place: tracks folder + its file name under the Default key; nothing when the
    // place has none or it cannot be read.
    static std::optional<std::filesystem::path> DefaultTrackFile(const model::SKestomirSettings& settings,
                                                                 const std::string& place);
    // The configuration folder of the math stores, for the Build Track dialog's lateral G formulas when no
    // chart (whose document brings the program's loader) is active.
    void SetConfigFolder(const std::filesystem::path& folder);
    // What the Build Track dialog's "&Select Data File..." opens, over that dialog (its parent). The program
    // gives its File Manager; without one the dialog asks for a file and a lap number itself, so the charts
    // stay usable without the program.
    std::function<std::optional<SChosenLap>(QWidget* parent)> chooseLap;
    void ShowBuildTrack();

  private:
    void Choose(int index);
    const CTrack* Loaded(const std::filesystem::path& path);

    model::SKestomirSettings& settings_;
    common::IUserInteraction& ui_;
    QComboBox* combo_;
    QPushButton* build_;
    CTrackLayout* area_;
    const model::CKestomirDoc* document_ = nullptr;
    std::size_t places_ = 0;
    std::map<std::filesystem::path, std::unique_ptr<CTrack>> loaded_;
    // The layout chosen for each document.
    std::map<const model::CKestomirDoc*, std::filesystem::path> chosen_;
    bool filling_ = false;
    std::unique_ptr<model::CLapChannelLoader> loader_;
};

}  // namespace kestomir::charts::ui
