/*
 * Sets up one CInterface per test, wired to an in-memory settings store, scripted dialogs and a
 * headless main window, together with a temporary folder for that test's files. The constructor
 * resets the fake ECU's shared state and hands it the scripted ui, so the fake can record how deep
 * the busy state is during a call. The sleep hook only adds to sleptMs, so tests never actually
 * wait. Image leaves the interface offline with a byte image to work on, while GoOnline frees any
 * image and marks the host online. The remaining helpers write and read files inside the folder.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeEcu.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"

namespace vantor::ecu::test {

namespace fakeecu = testsupport::fakeecu;

// Settings, dialogs and main window for one CInterface; a temporary folder for files.
class CEcuFixture : public ::testing::Test {
  protected:
    CEcuFixture() {
        fakeecu::Reset();
        fakeecu::State().ui = &ui;
        iface.SetSleepFunction([this](int ms) { sleptMs += ms; });
        host.onStopLink = [] { fakeecu::Stop(); };
        // The process id and the test name make the folder unique to this test. It is wiped before
        // use so files left by an earlier run cannot leak in.
        folder = std::filesystem::temp_directory_path() /
                 ("vantor-ecu-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~CEcuFixture() override {
        // The error_code overload of remove_all does not throw, which keeps the destructor from
        // throwing.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // An offline image holding bytes.
    void Image(std::vector<std::uint8_t> bytes) { iface.SetImage(std::move(bytes)); }

    // Online with the fake link (memory access entry points).
    void GoOnline(const SLinkFunctions& functions = fakeecu::Functions()) {
        iface.SetLinkFunctions(functions);
        // The image is freed because an image present serves every access even while the host
        // reports online. Leaving it would keep the link from ever being used.
        iface.FreeImage();
        host.online = true;
        iface.SetMemSize(0x80000);
    }

    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = folder / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::string WriteText(const std::string& name, const std::string& text) {
        return WriteFile(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    std::vector<std::uint8_t> ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    CHeadlessHost host;
    // Members are built in declaration order, so settings, ui and host already exist when iface
    // takes references to them.
    CInterface iface{settings, ui, host};
    std::filesystem::path folder;
    int sleptMs = 0;
};

}  // namespace vantor::ecu::test
