#pragma once
// What the program holds from start to end: the settings, the colour maps, the configuration folder and
// the log. Start reads them in the program's order; Shutdown writes them back. Exit, a second copy's
// hand-over and SIGTERM all end through Shutdown.
#include <string>
#include <vector>

#include "kestomir/model/ChannelColourMap.h"
#include "kestomir/model/ConfigFolder.h"
#include "kestomir/model/KestomirSettings.h"
#include "kestomir/model/LapChannelLoader.h"
#include "kestomir/model/LapColourList.h"
#include "kestomir/model/LogFile.h"

namespace common {
class ISettingsStore;
}

namespace kestomir::model {

class CApplicationState {
  public:
    CApplicationState(common::ISettingsStore& store, SDefaultFolders folders,
                      std::filesystem::path workingFolder = std::filesystem::current_path());

    // Settings, then the configuration folder with its stores, then settings.cfg, then the log. Gives the
    // problems met (each leaves the program running on defaults).
    std::vector<std::string> Start();
    // Writes settings.cfg and every setting; false with the problems when something could not be written.
    bool Shutdown(std::vector<std::string>* problems = nullptr);
    bool Started() const { return started_; }

    SKestomirSettings& Settings() { return settings_; }
    CChannelColourMap& Colours() { return colours_; }
    CLapColourList& LapColours() { return lapColours_; }
    CLogFile& Log() { return log_; }
    const CConfigFolder& Config() const { return config_; }
    // Loads channels for every document: the stores of the configuration folder, the conversion settings.
    CLapChannelLoader& ChannelLoader() { return loader_; }

  private:
    common::ISettingsStore& store_;
    SDefaultFolders folders_;
    std::filesystem::path workingFolder_;
    SKestomirSettings settings_;
    CChannelColourMap colours_;
    CLapColourList lapColours_;
    CConfigFolder config_;
    CLapChannelLoader loader_;
    CLogFile log_;
    bool started_ = false;
    bool shutDown_ = false;
};

}  // namespace kestomir::model
