// Arbitrary script text against the global script API, over a small calibration image, with
// an instruction-count hook and a memory limit bounding every run. The libraries that reach the
// operating system (io, os, module loading) are removed first; what the script state leaves of
// debug stays, so that the fuzzer also tries the ways around the bounds.
#include <cstdint>
#include <lua.hpp>
#include <string>
#include <vector>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    vantor::ecu::CHeadlessHost host;
    vantor::ecu::CInterface iface(settings, ui, host);
    iface.SetSleepFunction([](int) {});
    std::vector<std::uint8_t> image(4096);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31);
    iface.SetImage(image);

    vantor::ecu::SScriptContext ctx{&iface, &settings, &ui, &host, std::string()};
    vantor::ecu::CScriptState state(ctx);
    state.SetMemoryLimit(32u * 1024u * 1024u);
    std::string error;
    state.RunString(
        "io = nil os = nil package = nil require = nil module = nil "
        "dofile = nil loadfile = nil",
        "=sandbox", &error);
    state.SetInstructionLimit(200000);
    state.RunString(std::string(reinterpret_cast<const char*>(data), size), "=fuzz", &error);
    return 0;
}
