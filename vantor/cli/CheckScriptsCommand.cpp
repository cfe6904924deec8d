// vantor-cli check-scripts DIR: the page tree the program would build from a script folder, and the
// scripts the scan leaves out with the reason.
#include <iostream>
#include <string>

#include "CliSupport.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/LuaScriptsHelper.h"
#include "vantor/pages/PageTreeModel.h"
#include "vantor/pages/PageTypes.h"

namespace {

const char* const kUsage =
    "usage: vantor-cli check-scripts DIR\n"
    "Prints the page tree the program builds from the script folder DIR, then one line\n"
    "\"skipped: FILE: REASON\" per page script left out. Exit status: 0 the folder has\n"
    "pages, 1 DIR is not a folder or has no page script that can be shown, 2 usage error.\n";

}  // namespace

int RunCheckScripts(int argc, char** argv) {
    if (vantor::cli::AsksForHelp(argc - 1, argv + 1)) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string folder = argv[1];
    if (const std::string problem = vantor::cli::ScriptFolderProblem(folder); !problem.empty()) {
        std::cerr << "check-scripts: " << problem << "\n";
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
    if (catalog.PageCount() == 0) {
        if (catalog.Skipped().empty())
            std::cerr
                << "check-scripts: no page scripts (map_*.lua, var_*.lua, graph_*.lua, scope_*.lua) in \""
                << folder << "\"\n";
        else
            std::cerr << "check-scripts: none of the page scripts in \"" << folder << "\" can be shown\n";
        return 1;
    }
    return 0;
}
