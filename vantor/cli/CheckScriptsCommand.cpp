// vantor-cli check-scripts DIR: the page tree the program would build from a script folder, and the
// scripts the scan leaves out with the reason; with --search-index, the rows the search dialog lists.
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
#include "vantor/pages/SearchList.h"

namespace {

const char* const kUsage =
    "usage: vantor-cli check-scripts DIR [--search-index]\n"
    "Prints the page tree the program builds from the script folder DIR, then one line\n"
    "\"skipped: FILE: REASON\" per page script left out. With --search-index it prints\n"
    "instead the rows the search dialog lists, in its order, one per line: the columns\n"
    "Page / Variable, Variable, Group, Page and Script separated by tabs. Exit status: 0 the\n"
    "folder has pages, 1 DIR is not a folder or has no page script that can be shown, 2\n"
    "usage error.\n";

// A text in one column: tabs and line breaks inside it would break the row, so they print as blanks.
std::string Column(const std::string& text) {
    // Works on a copy of the text, so "a\tb" prints as "a b" and the caller's text is unchanged.
    std::string out = text;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

}  // namespace

// Parses the arguments, then scans the folder with the catalog and page-tree model the program
// uses, and prints either the tree or the search rows. The exit status depends only on whether the
// catalog found pages, not on which listing was printed.
int RunCheckScripts(int argc, char** argv) {
    // Skips argv[0], as the parsing loop does, so --help anywhere among the rest wins over any
    // usage error.
    if (vantor::cli::AsksForHelp(argc - 1, argv + 1)) {
        std::cout << kUsage;
        return 0;
    }
    std::string folder;
    bool searchIndex = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A second --search-index falls through to the usage error. So do a second folder, an
        // empty argument and any other argument beginning with "--".
        if (arg == "--search-index" && !searchIndex) {
            searchIndex = true;
        } else if (folder.empty() && !arg.empty() && arg.rfind("--", 0) != 0) {
            folder = arg;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    // Reached when no folder was given, for example with --search-index alone.
    if (folder.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    // A missing path, or one that is not a folder, gives status 1 rather than the usage status 2.
    if (const std::string problem = vantor::cli::ScriptFolderProblem(folder); !problem.empty()) {
        std::cerr << "check-scripts: " << problem << "\n";
        return 1;
    }
    common::CMemorySettingsStore settings;
    common::CConsoleInteraction ui;
    vantor::ecu::CHeadlessHost host;
    vantor::ecu::CInterface iface(settings, ui, host);
    // The interface and the scan context must name the same folder, so both are set from the one
    // argument.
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

    if (searchIndex) {
        // The dialog's own list, so what is printed is what the dialog shows.
        const vantor::pages::CSearchList rows(catalog.SearchIndex());
        // Five cells per row, separated by tabs with no leading tab. Column blanks out tabs and
        // line breaks inside a cell, so each row stays on one line.
        for (std::size_t row = 0; row < rows.Size(); ++row) {
            for (int column = 0; column < 5; ++column)
                std::cout << (column == 0 ? "" : "\t") << Column(rows.Cell(row, column));
            std::cout << "\n";
        }
    } else {
        // Only this top-level item itself is skipped; the Walk loop would still print any children
        // it had.
        const int recent = tree.TopLevelItem(vantor::pages::kRecentPagesText);
        for (const auto& [id, depth] : tree.Walk()) {
            if (id == recent) continue;  // empty on a first build
            // Two spaces per level, so an item at depth 2 is indented by four spaces.
            std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ') << tree.Item(id)->text << "\n";
        }
        for (const auto& skipped : catalog.Skipped()) {
            std::cout << "skipped: " << skipped.fileName << ": " << skipped.reason << "\n";
        }
    }
    // Checked after printing, so in tree mode the skipped lines appear before this message. The
    // message differs between no page scripts at all and page scripts that were all skipped.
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
