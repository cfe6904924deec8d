#pragma once
// Shared pieces of the page tests: a temporary script folder, the script context with an offline
// calibration image, and a page site that records what the pages asked of it.
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <random>
#include <string>
#include <vector>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/IPageSite.h"

namespace vantor::pages::test {

class CTempFolder {
  public:
    CTempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("vantor_pages_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~CTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::string Path() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

// Settings, interaction, host and CInterface with a 16 KiB zeroed image; the context points at them.
struct SScriptEnvironment {
    SScriptEnvironment() : iface(settings, ui, host) {
        iface.SetImage(std::vector<std::uint8_t>(16384, 0));
        context.iface = &iface;
        context.settings = &settings;
        context.ui = &ui;
        context.host = &host;
        context.scriptFolder = folder.Path();
    }
    CTempFolder folder;
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    ecu::CHeadlessHost host;
    ecu::CInterface iface;
    ecu::SScriptContext context;
};

class CRecordingSite : public IPageSite {
  public:
    void PauseOpenPages() override { calls.push_back("pause"); }
    void ResumeOpenPages() override { calls.push_back("resume"); }
    void ShowHelpText(const std::string& text) override { help.push_back(text); }
    void ShowCurrentPageHelp() override { help.push_back("<page>"); }
    std::vector<std::string> calls;
    std::vector<std::string> help;
};

// A global of a Lua state as text ("nil" when it is nil).
inline std::string Global(lua_State* L, const char* name) {
    if (L == nullptr) return "<no state>";
    lua_getglobal(L, name);
    std::string value = lua_isnil(L, -1) ? "nil" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_pop(L, 1);
    return value;
}

}  // namespace vantor::pages::test
