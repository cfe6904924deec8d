#pragma once
// A map page over an in-memory calibration image (offline) or a fake link library (online), with
// a script folder written into a temporary directory.
#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakeEcu.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "ecusim/EcuMap.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/map/MapEditCommands.h"
#include "vantor/pages/map/MapPageModel.h"

namespace maptest {

// Online, the scripts' addresses count from the ECU's RAM calibration, as after a constants.lua
// whose CALTABLE sets the base pointer there: the tables lie in RAM that the simulator's default
// calibration leaves zero (past its first 0x40 bytes) and that takes writes by the ECU's own rules.
inline constexpr std::uint32_t kEcuBase = ecusim::kRamCalibration;

// "x = 1" style script files.
void WriteFile(const std::filesystem::path& path, const std::string& text);

class CMapFixture {
  public:
    // constants is the text of constants.lua; script the map page.
    CMapFixture(const std::string& script, const std::string& constants = "SetEndian(MOTOROLA)\n");
    ~CMapFixture();

    // Offline: an image of size bytes (zeros). Must be called before Load().
    void UseImage(std::size_t size = 0x4000);
    // Online: the shared fake ECU (reset) behind the link; see kEcuBase.
    void UseFakeEcu();
    bool Load();

    std::uint8_t ImageByte(std::uint32_t offset) const { return iface.ImageData()[offset]; }
    void SetImageBytes(std::uint32_t offset, const std::vector<std::uint8_t>& bytes);

    QTemporaryDir dir;
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    vantor::ecu::CHeadlessHost host;
    vantor::ecu::CInterface iface{settings, ui, host};
    vantor::ecu::SScriptContext context;
    std::unique_ptr<vantor::pages::CMapPageModel> page;
    std::unique_ptr<vantor::pages::CMapEditCommands> commands;
    int writeTimerStarts = 0;
    int timerStops = 0;
    int timerStarts = 0;
};

}  // namespace maptest
