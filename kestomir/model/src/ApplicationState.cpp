/*
 * Holds the application's settings, colour maps, configuration folder, log and lap channel loader,
 * and brackets a run between Start and Shutdown. Start reads the settings store and the settings
 * file, prepares the configuration folder and opens the log; Shutdown writes the same state back
 * once.
 */
#include "kestomir/model/ApplicationState.h"

#include "kestomir/model/SettingsFile.h"

namespace kestomir::model {

// loader_ keeps a pointer to settings_, so the values Start reads later are the ones every load
// sees.
CApplicationState::CApplicationState(common::ISettingsStore& store, SDefaultFolders folders,
                                     std::filesystem::path workingFolder)
    : store_(store),
      folders_(std::move(folders)),
      workingFolder_(std::move(workingFolder)),
      config_(folders_.config),
      loader_(folders_.config, &settings_) {}

std::vector<std::string> CApplicationState::Start() {
    std::vector<std::string> problems;
    settings_ = ReadKestomirSettings(store_, folders_);
    std::string error;
    // error is reused: each call sets it only when it fails, so a problem is pushed only for that
    // call's failure.
    if (!config_.Prepare(&error)) problems.push_back(error);
    if (CSettingsFile::Load(config_.SettingsFile(), colours_, lapColours_, &error) == ESettingsLoad::Bad)
        problems.push_back(error);
    if (settings_.logActive) {
        if (log_.Open(workingFolder_)) {
            log_.Write("Kestomir started; data folder " + settings_.dataFolder);
            // Problems found before the log existed are copied into it here.
            for (const std::string& p : problems) log_.Write(p);
        } else {
            problems.push_back("Cannot create " + (workingFolder_ / kLogFileName).string());
        }
    }
    started_ = true;
    shutDown_ = false;
    return problems;
}

bool CApplicationState::Shutdown(std::vector<std::string>* problems) {
    // A second call, or a call without Start, does nothing and reports success.
    if (!started_ || shutDown_) return true;
    shutDown_ = true;
    bool ok = true;
    std::string error;
    // Both writes are tried even when the first one fails.
    if (!CSettingsFile::Save(config_.SettingsFile(), colours_, lapColours_, &error)) {
        ok = false;
        if (problems) problems->push_back(error);
    }
    if (!WriteKestomirSettings(store_, settings_)) {
        ok = false;
        if (problems) problems->push_back("The settings could not all be written");
    }
    log_.Write("Kestomir ended");
    return ok;
}

}  // namespace kestomir::model
