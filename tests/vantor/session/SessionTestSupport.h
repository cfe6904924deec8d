#pragma once
// Shared pieces of the session tests: an in-process link library over a fake ECU memory,
// a temporary script folder and a fixture wiring interface, host, view and session.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/session/EcuSession.h"
#include "vantor/session/SessionHostWindow.h"
#include "vantor/session/SessionView.h"

namespace vantor::session::testing {

// The ECU behind the in-process link: ECU addresses index memory directly.
struct SFakeEcu {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x80000, 0);
    bool startResult = true;
    int startCalls = 0;
    int startFlag = -1;
    int stopCalls = 0;
    bool failBlockReads = false;
    std::uint32_t failingByteAddress = 0xFFFFFFFFu;  // a GetByte here reports a read error
    std::int32_t error = 0;
    int blockReads = 0;

    void Reset() { *this = SFakeEcu{}; }
    void Put(std::uint32_t address, const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            memory.at(address + i) = static_cast<std::uint8_t>(bytes[i]);
    }
    std::string Get(std::uint32_t address, std::size_t length) const {
        return std::string(reinterpret_cast<const char*>(memory.data() + address), length);
    }
};

SFakeEcu& FakeEcu();
// Every entry point over FakeEcu() that the session and memory access use.
ecu::SLinkFunctions FakeLink();

// ECU layout of the fake, matching the example ECU: calibration at 0x40000.
inline constexpr std::uint32_t kCalTable = 0x40000;
inline const std::string kDemoTitle = "VANTOR DEMO ECU  CAL 2.7 R01    ";
// Fills the fake with the example ECU's title, an erased password area and its identity.
void LoadDemoEcu(SFakeEcu& ecu);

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
