// vantor-cli map: opens a map page headless in table mode, applies edits the way the page's grid
// and toolbar would, and prints the table as the grid shows it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CliSupport.h"
#include "common/SafeFile.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/map/MapEditCommands.h"
#include "vantor/pages/map/MapExport.h"
#include "vantor/pages/map/MapFile.h"
#include "vantor/pages/map/MapPageModel.h"

namespace {

using vantor::pages::CMapEditCommands;
using vantor::pages::CMapPageModel;

const char* const kUsage =
    "usage: vantor-cli map --scripts DIR --cal FILE --page SCRIPT [--load-map FILE] [edits]\n"
    "                      [--save FILE] [--save-map FILE] [--export-csv FILE] [--export-html FILE]\n"
    "edits, applied in order:\n"
    "  --set ROW,COL=VALUE        type VALUE into a data cell (indices from 0)\n"
    "  --select R0,C0:R1,C1       select the cells between two corners\n"
    "  --add V | --subtract V | --multiply V | --divide V\n"
    "  --interpolate-rows | --interpolate-columns | --smooth\n"
    "map files and exports:\n"
    "  --load-map FILE            load a map file into the table before the edits\n"
    "  --save-map FILE            write the table's map file (from GetBkpt1Offset to the table's end)\n"
    "  --export-csv FILE          write the table as comma-separated text\n"
    "  --export-html FILE         write the table as an HTML table\n"
    "exit status: 0 done, 1 a failure (script, map file, table), 2 usage, 3 a file not written\n";

// Accepts only a whole decimal integer of 0 or more with nothing after it. "3" gives 3, while
// "-1", "+3", "3x", "" and values beyond the int range give nullopt.
std::optional<int> ParseIndex(std::string_view text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 0) return std::nullopt;
    return value;
}

// The copy gives strtod a terminated string. The whole text must be consumed and the value must be
// finite, so "2.5" passes, while "2.5x", "inf" and "nan" are refused.
std::optional<double> ParseNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "R,C"
bool ParseCell(std::string_view text, int& row, int& column) {
    // Splits at the first comma, so "1,2,3" fails because "2,3" is not an index.
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    const auto r = ParseIndex(text.substr(0, comma));
    const auto c = ParseIndex(text.substr(comma + 1));
    if (!r || !c) return false;
    row = *r;
    column = *c;
    return true;
}

// One edit option with its value, kept so that edits run after the page has loaded, in
// command-line order.
struct SEdit {
    std::string option;
    std::string value;
};

// Edits that consume the next argument; IsFlagEdit lists the edits that take none.
bool TakesValue(const std::string& option) {
    return option == "--set" || option == "--select" || option == "--add" || option == "--subtract" ||
           option == "--multiply" || option == "--divide";
}

bool IsFlagEdit(const std::string& option) {
    return option == "--interpolate-rows" || option == "--interpolate-columns" || option == "--smooth";
}

// Output is tab-separated. The first line is the label followed by the column headers; each row
// line is the row header followed by the cells' text as the grid shows it.
void PrintTable(const vantor::pages::CMapTable& table) {
    std::string line = table.Label();
    for (int c = 0; c < table.Columns(); ++c) line += "\t" + table.ColumnHeader(c);
    std::cout << line << "\n";
    for (int r = 0; r < table.Rows(); ++r) {
        line = table.RowHeader(r);
        for (int c = 0; c < table.Columns(); ++c) line += "\t" + table.CellText(r, c);
        std::cout << line << "\n";
    }
}

// Applies one edit; false with a message on stderr when it cannot.
bool ApplyEdit(const SEdit& edit, CMapPageModel& page, CMapEditCommands& commands) {
    // For "2,3=14.5", --set selects cell 2,3 and types 14.5 into it. A value the script refuses is
    // only reported, and the edit still counts as applied, so the run goes on.
    auto& table = page.Table();
    if (edit.option == "--set") {
        const auto equals = edit.value.find('=');
        int row = 0, column = 0;
        const auto value = equals == std::string::npos
                               ? std::nullopt
                               : ParseNumber(std::string_view(edit.value).substr(equals + 1));
        if (equals == std::string::npos ||
            !ParseCell(std::string_view(edit.value).substr(0, equals), row, column) || !value) {
            std::cerr << "map: --set needs ROW,COL=VALUE, got \"" << edit.value << "\"\n";
            return false;
        }
        // Bounds are checked only after the text parses, so a well-formed cell outside the table
        // gets its own message naming the table's size.
        if (!table.Holds(row, column)) {
            std::cerr << "map: cell " << row << "," << column << " is outside the " << table.Rows() << " x "
                      << table.Columns() << " table\n";
            return false;
        }
        page.Selection().SelectCell(row, column);
        if (!page.EditCell(row, column, *value))
            std::cerr << "map: the script refused the value for " << row << "," << column << "\n";
        return true;
    }
    // Both corners must parse and lie inside the table before the range is selected.
    if (edit.option == "--select") {
        const auto colon = edit.value.find(':');
        int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
        if (colon == std::string::npos || !ParseCell(std::string_view(edit.value).substr(0, colon), r0, c0) ||
            !ParseCell(std::string_view(edit.value).substr(colon + 1), r1, c1)) {
            std::cerr << "map: --select needs R0,C0:R1,C1, got \"" << edit.value << "\"\n";
            return false;
        }
        if (!table.Holds(r0, c0) || !table.Holds(r1, c1)) {
            std::cerr << "map: selection " << edit.value << " is outside the " << table.Rows() << " x "
                      << table.Columns() << " table\n";
            return false;
        }
        page.Selection().SelectRange(r0, c0, r1, c1);
        return true;
    }
    // Flag edits act on the current selection. Since --set selects the cell it writes, a --smooth
    // right after a --set works on that one cell without any --select.
    if (IsFlagEdit(edit.option)) {
        if (!page.Selection().Any()) {
            std::cerr << "map: " << edit.option << " needs a selection (--select)\n";
            return false;
        }
        if (edit.option == "--interpolate-rows")
            commands.InterpolateRows();
        else if (edit.option == "--interpolate-columns")
            commands.InterpolateColumns();
        else
            commands.Smooth();
        return true;
    }
    // Arithmetic: the operand field accepts values above 0 only.
    const auto operand = ParseNumber(edit.value);
    if (!operand || *operand <= 0.0) {
        std::cerr << "map: " << edit.option << " needs a number above 0, got \"" << edit.value << "\"\n";
        return false;
    }
    if (!page.Selection().Any()) {
        std::cerr << "map: " << edit.option << " needs a selection (--select)\n";
        return false;
    }
    // The operand is stored in commands before each arithmetic step, and the step that follows
    // uses that stored value.
    commands.SetOperand(*operand);
    if (edit.option == "--add")
        commands.Add();
    else if (edit.option == "--subtract")
        commands.Subtract();
    else if (edit.option == "--multiply")
        commands.Multiply();
    else
        commands.Divide();
    return true;
}

// Wrong version and wrong size use the page's own texts, and a file error names the path. Every
// other failed result is reported as a missing map range.
std::string LoadMapProblem(vantor::pages::EMapFileResult result, const std::string& path) {
    using vantor::pages::CMapFile;
    using vantor::pages::EMapFileResult;
    switch (result) {
        case EMapFileResult::WrongVersion:
            return CMapFile::kWrongVersionText;
        case EMapFileResult::WrongSize:
            return CMapFile::kWrongSizeText;
        case EMapFileResult::FileError:
            return "cannot read map file \"" + path + "\"";
        default:
            return "the page has no map file range (GetBkpt1Offset)";
    }
}

// Only ReadFailed has its own text here. The caller handles FileError before calling, so any other
// failure is reported as a missing map range.
std::string SaveMapProblem(vantor::pages::EMapFileResult result) {
    if (result == vantor::pages::EMapFileResult::ReadFailed)
        return "reading the map's memory failed; nothing written";
    return "the page has no map file range (GetBkpt1Offset)";
}

// The file is replaced atomically. On failure the message is printed here, and the caller turns
// the false return into exit 3.
bool WriteText(const std::string& path, const std::string& text) {
    std::string error;
    if (common::WriteFileAtomically(path, std::string_view(text), &error)) return true;
    std::cerr << "map: cannot write \"" << path << "\": " << error << "\n";
    return false;
}

}  // namespace

int RunMapCommand(int argc, char** argv) {
    if (vantor::cli::AsksForHelp(argc - 1, argv + 1)) {
        std::cout << kUsage;
        return 0;
    }
    std::string scripts, cal, script, save, saveMap, loadMap, exportCsv, exportHtml;
    std::vector<SEdit> edits;
    // File options overwrite on repeat, while edits are collected in order. A value-taking edit is
    // pushed even when its value is missing, but the run then stops with exit 2 before any edit is
    // applied.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        bool ok = true;
        if (option == "--scripts")
            ok = value(scripts);
        else if (option == "--cal")
            ok = value(cal);
        else if (option == "--page")
            ok = value(script);
        else if (option == "--save")
            ok = value(save);
        else if (option == "--save-map")
            ok = value(saveMap);
        else if (option == "--load-map")
            ok = value(loadMap);
        else if (option == "--export-csv")
            ok = value(exportCsv);
        else if (option == "--export-html")
            ok = value(exportHtml);
        else if (TakesValue(option)) {
            SEdit edit{option, {}};
            ok = value(edit.value);
            edits.push_back(edit);
        } else if (IsFlagEdit(option)) {
            edits.push_back(SEdit{option, {}});
        } else {
            std::cerr << "map: unknown option \"" << option << "\"\n" << kUsage;
            return 2;
        }
        if (!ok) {
            std::cerr << "map: " << option << " needs a value\n" << kUsage;
            return 2;
        }
    }
    // With --scripts, --cal or --page missing, only the usage text is printed, and the exit is 2.
    if (scripts.empty() || cal.empty() || script.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    // Problems with the script folder or the page script are failures (exit 1), not usage errors.
    if (const std::string problem = vantor::cli::ScriptFolderProblem(scripts); !problem.empty()) {
        std::cerr << "map: " << problem << "\n";
        return 1;
    }
    fs::path scriptPath(script);
    // The page script is tried as given first; only a relative path that does not exist there is
    // looked up under the script folder. For example, "--page fuel.lua" missing from the working
    // directory becomes DIR/fuel.lua.
    if (!fs::exists(scriptPath, ec) && scriptPath.is_relative()) scriptPath = fs::path(scripts) / scriptPath;
    if (!fs::is_regular_file(scriptPath, ec)) {
        std::cerr << "map: page script \"" << script << "\" not found\n";
        return 1;
    }

    // A headless setup: in-memory settings, a console UI and a headless host. The calibration is
    // loaded into the interface before the page script loads.
    common::CMemorySettingsStore settings;
    common::CConsoleInteraction ui;
    vantor::ecu::CHeadlessHost host;
    vantor::ecu::CInterface iface(settings, ui, host);
    iface.SetScriptFolder(scripts);
    if (!vantor::cli::LoadCalibration(iface, cal, "map", std::cerr)) return 1;
    vantor::ecu::SScriptContext context;
    context.iface = &iface;
    context.settings = &settings;
    context.ui = &ui;
    context.host = &host;
    context.scriptFolder = scripts;

    CMapPageModel page(context, nullptr);
    page.SetScriptPath(scriptPath.string());
    if (!page.LoadScript()) {
        std::cerr << "map: cannot load page script \"" << scriptPath.string() << "\"";
        if (!page.LastError().empty()) std::cerr << ": " << page.LastError();
        std::cerr << "\n";
        return 1;
    }
    // A script that loads but has no cells leaves nothing to edit or print, so this is a failure.
    if (page.Table().CellCount() == 0) {
        std::cerr << "map: the page script declares no table\n";
        return 1;
    }
    // The exports' title: the page's name in the page tree, as the window's title is.
    page.SetTitle(page.ScriptName());
    if (!loadMap.empty()) {
        // The page's message is printed once, below, with the command's prefix.
        common::CScriptedInteraction quiet;
        // A map file that cannot be read exits 3; any other failed load, such as a wrong version
        // or size, exits 1 before any edit.
        const auto result = vantor::pages::CMapFile::Load(page, loadMap, quiet);
        if (result != vantor::pages::EMapFileResult::Done) {
            std::cerr << "map: " << LoadMapProblem(result, loadMap) << "\n";
            return result == vantor::pages::EMapFileResult::FileError ? 3 : 1;
        }
        // FlushWrites runs after a successful load and again after all edits, before the table is
        // printed or anything is saved.
        page.FlushWrites();
    }
    CMapEditCommands commands(page);
    // The first edit that fails stops the run with exit 1. Nothing is printed or saved, including
    // the edits already applied.
    for (const auto& edit : edits) {
        if (!ApplyEdit(edit, page, commands)) return 1;
    }
    page.FlushWrites();
    PrintTable(page.Table());
    // A script error (a failing conversion or callback) is shown as the page shows it, in its error
    // and status texts; an image edited past such an error is not saved.
    if (!page.LastError().empty()) {
        // The host's last status is printed only when it adds something, so the same text is not
        // shown twice.
        std::cerr << "map: " << page.LastError() << "\n";
        const std::string status = host.LastStatus();
        if (!status.empty() && status != page.LastError()) std::cerr << "map: " << status << "\n";
        if (!save.empty()) std::cerr << "map: \"" << save << "\" not saved\n";
        return 1;
    }
    // Outputs go in a fixed order: calibration, map file, CSV, then HTML. Each failure stops the
    // ones after it. A failed calibration save exits 1, and a map file that cannot be written
    // exits 3.
    if (!save.empty() && !vantor::cli::SaveCalibration(iface, save, "map", std::cerr)) return 1;
    if (!saveMap.empty()) {
        std::string error;
        const auto result = vantor::pages::CMapFile::Save(page, saveMap, &error);
        if (result == vantor::pages::EMapFileResult::FileError) {
            std::cerr << "map: cannot write map file: " << error << "\n";
            return 3;
        }
        if (result != vantor::pages::EMapFileResult::Done) {
            std::cerr << "map: " << SaveMapProblem(result) << "\n";
            return 1;
        }
    }
    using vantor::pages::CMapExport;
    // The title was set from the page's script name after the script loaded, so both exports carry
    // it.
    const std::string title = page.Title();
    if (!exportCsv.empty() && !WriteText(exportCsv, CMapExport::CsvBlock(page.Table(), title))) return 3;
    // The HTML export wraps the single table block in a header and a footer, forming a whole
    // document.
    if (!exportHtml.empty() &&
        !WriteText(exportHtml, CMapExport::HtmlHeader() + CMapExport::HtmlBlock(page.Table(), title) +
                                   CMapExport::HtmlFooter()))
        return 3;
    return 0;
}
