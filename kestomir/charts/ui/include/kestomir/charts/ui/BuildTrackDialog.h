#pragma once
// The Build Track dialog: a layout rebuilt from a chosen lap with the lateral G expression, its gain and
// offset, the angle and the flips, shown in a preview and saved as a track file.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kestomir/charts/Track.h"
#include "kestomir/model/LapChannelLoader.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace common {
class IUserInteraction;
}

namespace kestomir::charts::ui {

struct SChosenLap {
    std::filesystem::path basePath;
    int lapId = 0;
};

class CTrackPreview : public QWidget {
  public:
    explicit CTrackPreview(const CTrack& track, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const CTrack& track_;
};

class CBuildTrackDlg : public QDialog {
  public:
    CBuildTrackDlg(common::IUserInteraction& ui, std::string tracksFolder, std::string dataFolder,
                   QWidget* parent = nullptr);

    CTrack& Track() { return track_; }
    // Starts from a layout (its settings fill the fields).
    void SetTrack(const CTrack& track);
    // "&Select Data File...": the recording and lap; by default a file question and a lap question.
    std::function<std::optional<SChosenLap>()> chooseLap;
    void SelectLap(const SChosenLap& lap);
    // The loader of the lateral G (the program's, with its stores); without one, formulas see no stored
    // function or constant. It must outlive the dialog.
    void SetChannelLoader(model::CLapChannelLoader* loader) { loader_ = loader; }
    // The configured speed-channel aliases: a recording has a speed channel when one of them names it.
    void SetSpeedAliases(std::vector<std::string> aliases) { speedAliases_ = std::move(aliases); }
    // "&Rebuild Track": false after the message (the loader's for a formula) when the lap's channels cannot
    // be loaded; the layout keeps its points.
    bool RebuildTrack();
    // "&Save Track" to a file (asked when empty).
    bool SaveTrack(const std::filesystem::path& path = {});
    QString InformationText() const;

    QCheckBox* FlipHorizontal() const { return flipH_; }
    QCheckBox* FlipVertical() const { return flipV_; }
    QLineEdit* AngleEdit() const { return angle_; }
    QLineEdit* ExpressionEdit() const { return expression_; }
    QLineEdit* GainEdit() const { return gain_; }
    QLineEdit* OffsetEdit() const { return offset_; }
    QLabel* Information() const { return info_; }
    CTrackPreview* Preview() const { return preview_; }

  private:
    void ShowTrack();
    bool TakeFields();

    common::IUserInteraction& ui_;
    std::string tracksFolder_, dataFolder_;
    CTrack track_;
    std::optional<SChosenLap> lap_;
    model::CLapChannelLoader ownLoader_;
    model::CLapChannelLoader* loader_ = nullptr;
    std::vector<std::string> speedAliases_;
    QCheckBox* flipH_;
    QCheckBox* flipV_;
    QLineEdit* angle_;
    QLineEdit* expression_;
    QLineEdit* gain_;
    QLineEdit* offset_;
    QLabel* info_;
    CTrackPreview* preview_;
};

}  // namespace kestomir::charts::ui
