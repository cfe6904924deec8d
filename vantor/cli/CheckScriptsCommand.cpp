// vantor-cli check-scripts DIR: the page tree the program would build from a script folder, and the
// scripts the scan leaves out with the reason.
#include <filesystem>
#include <iostream>
#include <string>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/LuaScriptsHelper.h"
#include "vantor/pages/PageTreeModel.h"
#include "vantor/pages/PageTypes.h"

int RunCheckScripts(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vantor-cli check-scripts DIR\n";
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::cerr << "check-scripts: not a folder: " << folder << "\n";
        return 1;
    }
    common::CMemorySettingsStore settings;
    common::CConsoleInteraction ui;
    vantor::ecu::CHeadlessHost host;
    vantor::ecu::CInterface iface(settings, ui, host);
    iface.SetScriptFolder(folder);
    vantor::ecu::SScriptContext context;
    context.iface = &iface;
    context.settings = &settings;
    context.ui = &ui;
    context.host = &host;
    context.scriptFolder = folder;

    vantor::pages::CLuaScriptsHelper catalog;
    catalog.Scan(context);
    vantor::pages::CPageTreeModel tree;
    tree.Build(catalog, true);

    const int recent = tree.TopLevelItem(vantor::pages::kRecentPagesText);
    for (const auto& [id, depth] : tree.Walk()) {
        if (id == recent) continue;  // empty on a first build
        std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ') << tree.Item(id)->text << "\n";
    }
    for (const auto& skipped : catalog.Skipped()) {
        std::cout << "skipped: " << skipped.fileName << ": " << skipped.reason << "\n";
    }
    return 0;
}
