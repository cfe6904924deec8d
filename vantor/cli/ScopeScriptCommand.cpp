// vantor-cli scope-script: writes the scope page script that "Select scope plots from Library"
// writes on Save, for the named plots of a catalog file, so custom scope pages can be made in batch.
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "CliSupport.h"
#include "common/SafeFile.h"
#include "vantor/live/CatalogFile.h"
#include "vantor/live/GeneratedScript.h"
#include "vantor/live/scope/PlotScript.h"

namespace {

// Printed on standard output for help, and on standard error after each usage error.
const char* const kUsage =
    "usage: vantor-cli scope-script --catalog FILE --name PAGE --plot NAME [--plot NAME]... [--out FILE]\n"
    "  --catalog FILE   the plot library (gaugecatalog.csv format)\n"
    "  --name PAGE      the page name the script's Name() returns\n"
    "  --plot NAME      a plot of the library; channel numbers follow the order given (at most 34)\n"
    "  --out FILE       replace this page script (only with a script that loads); default: standard output\n";

}  // namespace

// argv[0] is "scope-script", so options start at index 1. Exit codes are 0 for success, 1 when the
// script does not load, 2 for a usage error and 3 for a file problem.
int RunScopeScriptCommand(int argc, char** argv) {
    if (vantor::cli::AsksForHelp(argc - 1, argv + 1)) {
        std::cout << kUsage;
        return 0;
    }
    std::string catalog, name, out;
    bool haveName = false;
    std::vector<std::string> plots;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Every option takes a value. --plot collects its values in the order given, and for the
        // other options the last value wins.
        if (option != "--catalog" && option != "--name" && option != "--plot" && option != "--out") {
            std::cerr << "scope-script: unknown option \"" << option << "\"\n" << kUsage;
            return 2;
        }
        if (i + 1 >= argc) {
            std::cerr << "scope-script: " << option << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string value = argv[++i];
        if (option == "--catalog") catalog = value;
        // haveName is tracked apart from the text, so an empty page name is still accepted, while
        // an empty --catalog counts as missing.
        if (option == "--name") name = value, haveName = true;
        if (option == "--plot") plots.push_back(value);
        if (option == "--out") out = value;
    }
    if (catalog.empty() || !haveName || plots.empty()) {
        std::cerr << "scope-script: --catalog, --name and at least one --plot are needed\n" << kUsage;
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!common::ReadWholeFile(catalog, bytes, vantor::live::kMaxCatalogBytes, &error)) {
        std::cerr << "scope-script: cannot read catalog " << catalog << ": " << error << "\n";
        return 3;
    }
    const auto records = vantor::live::ParseCatalog(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const auto library = vantor::live::PlotsFromCatalog(records);
    // An unknown plot only warns and is still passed on, so later plots keep their channel
    // numbers.
    for (const std::string& plot : plots) {
        if (vantor::live::FindPlot(library, plot) == nullptr)
            std::cerr << "scope-script: no plot named \"" << plot
                      << "\" in the catalog; its channel stays unused\n";
    }
    if (plots.size() > vantor::live::kPlotColours.size())
        std::cerr << "scope-script: only the first " << vantor::live::kPlotColours.size()
                  << " plots are used\n";
    const std::string script = vantor::live::GenerateScopeScript(name, plots, library);
    // The standard output path checks that the script compiles before printing it.
    if (out.empty()) {
        if (!vantor::live::ScriptCompiles(script, "scope script", &error)) {
            std::cerr << "scope-script: the generated script does not load: " << error << "\n";
            return 1;
        }
        std::cout << script;
        return 0;
    }
    if (!vantor::live::WritePageScript(out, script, &error)) {
        std::cerr << "scope-script: " << error << "\n";
        // The script is compiled again to choose the code: 1 when it does not load, 3 when it
        // loads and so the write itself failed.
        return vantor::live::ScriptCompiles(script, "scope script") ? 3 : 1;
    }
    return 0;
}
