// Arbitrary text loaded as a variables page's saved values: the file a user picks may be anything.
// The page has a value field, a text field and a drop-down list so every kind of committed value is parsed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/VariablesPageModel.h"

namespace {

const std::string& PageScript() {
    static const std::string path = [] {
        const auto folder = std::filesystem::temp_directory_path() / "fuzz_vantor_variables_csv";
        std::filesystem::create_directories(folder);
        const auto file = folder / "var_fuzz.lua";
        std::ofstream(file) << R"(
function Name() return "Fuzz" end
local values = {}
function Setup()
    NewVariable("Idle speed", 900)
    NewVariable("Limit", 7500)
    NewString("Note", "text")
    NewDropDown("Mode", 0)
    AddDropDown(3, "Road", 1)
    AddDropDown(3, "Race", 2)
end
function Update(index, value) values[index] = value end
function UpdateString(index, text) values[index] = text end
)";
        return file.string();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    vantor::ecu::CHeadlessHost host;
    vantor::ecu::CInterface iface(settings, ui, host);
    vantor::ecu::SScriptContext ctx{&iface, &settings, &ui, &host, std::string()};
    vantor::pages::CVariablesPageModel page(ctx, nullptr);
    page.SetScriptPath(PageScript());
    if (!page.Refresh(800, 600, false)) return 0;
    page.LoadValuesText(std::string(reinterpret_cast<const char*>(data), size), ui);
    return 0;
}
