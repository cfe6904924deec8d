/*
 * Provides the shared pieces for the logger channel tests: builders for library lines and the
 * heading, and a fixture that gives each test its own empty folder. The fixture writes the library
 * file and page scripts into that folder, and its ReadText lets a test check a file's exact bytes
 * afterwards. RunScript runs a saved script through a fresh interface of its own, with scripted
 * dialogs and a headless host, so it never touches the fixture's `config` or `ui`. Tests compare
 * the block that script builds with the block a save produced.
 */
#pragma once
// A temporary script folder, the logger's configuration block and scripted dialogs for the channel
// selection tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/LoggerConfig.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/logger/ChannelLibrary.h"

namespace vantor::logger::test {

// One library line: 18 quoted fields, the last ones as given.
inline std::string Line(const std::string& longName, const std::string& name, const std::string& trigger = "",
                        const std::string& frequency = "10", const std::string& tableId = "-1") {
    // Fields follow kHeading's order. The unit is "rpm", top alarm "9000", gain1 and gain2 "1",
    // top range "10000". Trigger and table id are the last two fields, so Line("A", "B", "Yes")
    // marks a trigger with the default frequency "10" and table id "-1".
    return "\"" + longName + "\",\"" + name + "\",\"rpm\",\"0\",\"2\",\"" + frequency +
           "\",\"0\",\"0\",\"9000\",\"0\",\"0\",\"1\",\"0\",\"1\",\"10000\",\"0\",\"" + trigger + "\",\"" +
           tableId + "\"";
}

// The 18 column names, in the same order as the fields Line writes.
inline const char* kHeading =
    "\"Long Name\",\"Name\",\"Unit\",\"Offset\",\"Length\",\"Frequency\",\"Decimals\",\"Signed\",\"Top "
    "Alarm\",\"Low "
    "Alarm\",\"Offset1\",\"Gain1\",\"Offset2\",\"Gain2\",\"Top\",\"Bottom\",\"Trigger\",\"Table\"";

class CLoggerFixture : public ::testing::Test {
  protected:
    // The folder name joins the process id and the test name, so concurrent test processes and
    // different tests never share a folder. Leftovers from an earlier aborted run are removed
    // first.
    CLoggerFixture() {
        folder = std::filesystem::temp_directory_path() /
                 ("vantor-logger-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    // Uses the error_code overload so a folder that cannot be removed does not throw out of the
    // destructor.
    ~CLoggerFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Overwrites any file of that name and returns its full path for Open, Save or ReadText.
    std::filesystem::path WriteText(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder / name;
        std::ofstream out(path, std::ios::binary);
        out << text;
        return path;
    }
    std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A library of the heading and these lines, CR LF ended.
    void WriteLibrary(const std::vector<std::string>& lines) {
        std::string text = std::string(kHeading) + "\r\n";
        for (const std::string& line : lines) text += line + "\r\n";
        WriteText(kLibraryFileName, text);
    }

    // Runs a script file in a fresh script state over a block of its own; the error or "".
    std::string RunScript(const std::filesystem::path& path, ecu::CLoggerConfig* block = nullptr) {
        // Everything the script state needs is local, so the script builds its block in this
        // `iface` and not in the fixture's `config`.
        common::CMemorySettingsStore settings;
        common::CScriptedInteraction dialogs;
        ecu::CHeadlessHost host;
        ecu::CInterface iface(settings, dialogs, host);
        ecu::SScriptContext context(&iface, &settings, &dialogs, &host, folder.string());
        ecu::CScriptState state(context);
        std::string error;
        // A failed run with an empty error text still returns "failed", so callers can treat "" as
        // success alone.
        if (!state.RunFile(path.string(), &error)) return error.empty() ? "failed" : error;
        // The block is copied out only after a successful run.
        if (block) *block = iface.LoggerConfig();
        return {};
    }

    std::filesystem::path folder;
    common::CScriptedInteraction ui;
    ecu::CLoggerConfig config;
};

}  // namespace vantor::logger::test
