#pragma once
// Shared pieces of the session tests: the in-process fake ECU behind the link entry points, a
// temporary script folder and a fixture wiring interface, host, view and session.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeEcu.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/session/EcuSession.h"
#include "vantor/session/SessionHostWindow.h"
#include "vantor/session/SessionView.h"

namespace vantor::session::testing {

// The ECU behind the in-process link is the shared fake on the simulator's ECU.
namespace fakeecu = testsupport::fakeecu;

// ECU layout of the fake, matching the example ECU: calibration at 0x40000.
inline constexpr std::uint32_t kCalTable = 0x40000;
inline const std::string kDemoTitle = "VANTOR DEMO ECU  CAL 2.7 R01    ";
// Fills the fake with the example ECU's title, an erased password area and its identity.
void LoadDemoEcu();

// constants.lua in the style of the example script folder; extra is appended.
std::string DemoConstants(const std::string& extra = {});

class CTempFolder {
  public:
    CTempFolder();
    ~CTempFolder();
    const std::filesystem::path& Path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

class SessionFixture : public ::testing::Test {
  protected:
    SessionFixture();
    void SetUp() override;
    void UseConstants(const std::string& text) { folder.Write("constants.lua", text); }
    const common::SInteractionRecord* FindMessage(const std::string& caption) const;
    int CountKind(common::EInteraction kind) const;

    CTempFolder folder;
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    ecu::CHeadlessHost inner;
    CSessionHostWindow host{inner};
    ecu::CInterface iface{settings, ui, host};
    CRecordingSessionView view;
    CEcuSession session{iface, view};
};

}  // namespace vantor::session::testing
