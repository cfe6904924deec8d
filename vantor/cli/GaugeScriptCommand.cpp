// vantor-cli gauge-script: writes the gauge page script that "Select Gauges from Library" saves
// for a selection of catalog records, to standard output or over a page script.
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "CliSupport.h"
#include "common/SafeFile.h"
#include "vantor/live/CatalogFile.h"
#include "vantor/live/GeneratedScript.h"
#include "vantor/live/gauges/GaugeScript.h"

namespace {

// Prefix of every message this command prints.
constexpr const char* kCommand = "vantor-cli gauge-script";
// Exit codes: 2 for usage, 1 for a script that does not load, and 3 for a catalog that cannot be
// read or an output file that cannot be written.
constexpr int kUsageError = 2;
constexpr int kJobFailed = 1;
constexpr int kFileError = 3;

const char* const kUsage =
    "usage: vantor-cli gauge-script --catalog FILE --name PAGE --gauge NAME [--gauge NAME]... [--out FILE]\n"
    "Writes the gauges page script for the named catalog records, in the order given, as the\n"
    "gauge selection dialog saves it (lines end with CR LF). PAGE is what the script's Name()\n"
    "returns. Without --out the script goes to standard output; with it, the file is replaced\n"
    "only by a script that loads. Names without a catalog record are left out (with a warning).\n";

}  // namespace

// Every option takes a value, and options may repeat. A later --catalog, --name or --out replaces
// the earlier one, while each --gauge appends, so the gauges keep the order given.
int RunGaugeScriptCommand(int argc, char** argv) {
    if (vantor::cli::AsksForHelp(argc, argv)) {
        std::cout << kUsage;
        return 0;
    }
    std::string catalogPath;
    std::string pageName;
    // The name is tracked separately from pageName so that "--name ''" counts as given; an empty
    // page name is accepted.
    bool haveName = false;
    std::string outPath;
    std::vector<std::string> gauges;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option != "--catalog" && option != "--name" && option != "--gauge" && option != "--out") {
            std::cerr << kCommand << ": unknown option \"" << option << "\"\n\n" << kUsage;
            return kUsageError;
        }
        // Whatever follows the option is its value, even a word that begins with "--".
        if (i + 1 >= argc) {
            std::cerr << kCommand << ": " << option << " needs a value\n\n" << kUsage;
            return kUsageError;
        }
        const std::string value = argv[++i];
        if (option == "--catalog") {
            catalogPath = value;
        } else if (option == "--name") {
            pageName = value;
            haveName = true;
        } else if (option == "--gauge") {
            gauges.push_back(value);
        } else {
            outPath = value;
        }
    }
    if (catalogPath.empty() || !haveName || gauges.empty()) {
        std::cerr << kCommand << ": --catalog, --name and at least one --gauge are needed\n\n" << kUsage;
        return kUsageError;
    }

    std::vector<std::uint8_t> bytes;
    std::string error;
    // The read is capped at kMaxCatalogBytes; a larger or unreadable catalog ends with exit 3
    // before anything is generated.
    if (!common::ReadWholeFile(catalogPath, bytes, vantor::live::kMaxCatalogBytes, &error)) {
        std::cerr << kCommand << ": cannot read catalog \"" << catalogPath << "\": " << error << "\n";
        return kFileError;
    }
    const auto catalog = vantor::live::ParseCatalog(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // A missing record only produces a warning. The full list, names without records included,
    // still goes to GenerateGaugeScript.
    for (const std::string& name : gauges) {
        if (vantor::live::FindRecord(catalog, name) == nullptr) {
            std::cerr << kCommand << ": no catalog record named \"" << name << "\"; left out\n";
        }
    }
    const std::string script = vantor::live::GenerateGaugeScript(pageName, gauges, catalog);

    // Without --out the script is printed before it is checked, so a script that does not load
    // still reaches standard output, and the exit is 1.
    if (outPath.empty()) {
        std::cout.write(script.data(), static_cast<std::streamsize>(script.size()));
        std::cout.flush();
        if (!vantor::live::ScriptCompiles(script, "gauge script", &error)) {
            std::cerr << kCommand << ": the script does not load: " << error << "\n";
            return kJobFailed;
        }
        return 0;
    }
    // With --out the check comes first, so the file stays as it was when the script does not load.
    if (!vantor::live::ScriptCompiles(script, "gauge script", &error)) {
        std::cerr << kCommand << ": the script does not load, nothing was written: " << error << "\n";
        return kJobFailed;
    }
    // Writing happens only after the script has passed the load check; a write failure is exit 3,
    // not 1.
    if (!vantor::live::WritePageScript(outPath, script, &error)) {
        std::cerr << kCommand << ": cannot write \"" << outPath << "\": " << error << "\n";
        return kFileError;
    }
    return 0;
}
