#pragma once
// Moving whole calibrations between files and the ECU: programming a file into flash, writing
// a file into the ECU's RAM, saving the calibration area to a file and comparing a file with
// the ECU. Each operation has its own re-entry guard: a call that arrives while the same
// operation runs (long transfers pump window messages) returns at once.
#include <cstdint>
#include <string>

#include "common/UserInteraction.h"

namespace vantor::ecu {

class CInterface;

class CCalTransfer {
  public:
    explicit CCalTransfer(CInterface& iface);

    // Results of CompareWithEcu.
    static constexpr int kCouldNotCompare = 0;
    static constexpr int kSame = 1;
    static constexpr int kDifferent = 2;

    bool ProgramFlashFromFile(const std::string& path, std::uint32_t address);
    bool WriteRamFromFile(const std::string& path, std::uint32_t address);
    bool SaveFromEcu(const std::string& path, std::uint32_t address, std::uint32_t length);
    int CompareWithEcu(const std::string& path, std::uint32_t address, std::uint32_t length);

    // The script wrappers; argCount is the number of arguments the script passed.
    int ScriptLoadCAL(std::uint32_t address, int argCount);
    int ScriptLoadCALRAM(std::uint32_t address);
    int ScriptSaveCAL(std::uint32_t address, std::uint32_t length);
    int ScriptCompareCAL(std::uint32_t address, std::uint32_t length, int argCount);

    // The windows of the operations (wait and progress windows, their messages and dialogs);
    // nullptr: the interface's own interaction. Not owned.
    void SetWindows(common::IUserInteraction* windows) { windows_ = windows; }

    // True while a flash programming run is under way (the main window must not close: the ECU
    // would be left half written).
    bool IsProgramming() const { return programming_; }

    // Largest transfer accepted (a length beyond it is refused as corrupt).
    static constexpr std::uint32_t kMaxTransferLength = 64u * 1024u * 1024u;

  private:
    struct SGuard {
        explicit SGuard(bool& flag) : flag_(flag) { flag_ = true; }
        ~SGuard() { flag_ = false; }
        bool& flag_;
    };
    std::string AskCalFile();
    common::IUserInteraction& Windows() const;

    CInterface& iface_;
    common::IUserInteraction* windows_ = nullptr;
    bool programming_ = false;
    bool writingRam_ = false;
    bool saving_ = false;
    bool comparing_ = false;
    bool loadCalRunning_ = false;
    bool loadCalRamRunning_ = false;
    bool saveCalRunning_ = false;
    bool compareCalRunning_ = false;
};

}  // namespace vantor::ecu
