#pragma once
// "Colours": the channel colours (by key), the lap colours (fastest first) and the standard colours the
// colour lists offer. Changes go straight into the shared maps, which settings.cfg keeps.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>

#include "kestomir/model/ChannelColourMap.h"
#include "kestomir/model/LapColourList.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace common {
class IUserInteraction;
}

namespace kestomir::app {

class CColoursDialog : public QDialog {
  public:
    CColoursDialog(model::CChannelColourMap& channels, model::CLapColourList& laps,
                   common::IUserInteraction& ui, QWidget* parent = nullptr);

    // The system colour dialog; tests replace it. nullopt when cancelled.
    std::function<std::optional<std::uint32_t>(std::uint32_t initial)> chooseColour;

    QTabWidget* Tabs() const { return tabs_; }
    QListWidget* ChannelList() const { return channelList_; }
    QListWidget* LapList() const { return lapList_; }
    QLineEdit* ChannelName() const { return channelName_; }
    QComboBox* LapColourChoice() const { return lapChoice_; }

    // Channel page.
    void AddChannel();
    void DeleteChannel();
    void PickChannelColour();
    // Lap page.
    void AddLap();
    void DeleteLap();
    void MoveLap(int direction);
    // The colour list's choice: a standard colour, or "Other ..." (the last entry) through chooseColour.
    void ChooseLapColour(int index);

    void RefreshChannels();
    void RefreshLaps();
    // Standard colours of the colour lists, 0x00BBGGRR.
    static const std::vector<std::uint32_t>& StandardColours();

  private:
    model::CChannelColourMap& channels_;
    model::CLapColourList& laps_;
    common::IUserInteraction& ui_;
    QTabWidget* tabs_;
    QListWidget* channelList_;
    QLineEdit* channelName_;
    QListWidget* lapList_;
    QComboBox* lapChoice_;
    QListWidget* standardList_;
    std::uint32_t lastColour_ = 0x000000FF;
};

}  // namespace kestomir::app
