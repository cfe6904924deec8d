#pragma once
// The protocol wired to an in-process simulator box on a fake clock, with settings in memory and
// a scripted user interaction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoxTransport.h"
#include "EcuProtocol.h"
#include "FakeClock.h"
#include "SerialLink.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "ecusim/Box.h"

namespace ecutalk::test {

inline constexpr const char* kBoxPort = "ttyBOX";

inline ecusim::SBoxConfig BlankBoxConfig() {
    ecusim::SBoxConfig config;
    config.calibrationPath.clear();
    return config;
}

class LinkFixture : public ::testing::Test {
  protected:
    explicit LinkFixture(const ecusim::SBoxConfig& config = BlankBoxConfig())
        : box(config),
          transport(clock),
          link(transport, clock, settings),
          protocol(link, clock, settings, ui) {
        transport.AddPort(kBoxPort, &box);
        settings.WriteText(common::kVantorKey, kComPortValue, kBoxPort);
    }

    // Opens the port as a memory operation would, then forgets what was sent so far.
    void OpenQuietly() {
        ASSERT_TRUE(link.Open());
        ASSERT_TRUE(link.SendLine("G"));
        transport.wire.clear();
    }

    std::vector<std::string> Sent() const { return transport.Lines(kBoxPort); }

    // Answers every command line starting with prefix with line (which may hold carriage
    // returns, to send several lines).
    void Answer(const std::string& prefix, const std::string& line) {
        box.AddHandler(prefix, [line](std::string_view) -> std::optional<ecusim::CBox::SAnswer> {
            ecusim::CBox::SAnswer a;
            a.answered = true;
            a.line = line;
            return a;
        });
    }

    CFakeClock clock;
    ecusim::CBox box;
    CBoxTransport transport;
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    CSerialLink link;
    CEcuProtocol protocol;
};

}  // namespace ecutalk::test
