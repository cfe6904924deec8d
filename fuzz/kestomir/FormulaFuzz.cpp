// Hostile formulas: the input is a formula text. It is compiled against stores that hold a constant and
// two functions, evaluated over a short lap of three channels when it compiles, and defined as a stored
// function (which must refuse what does not compile or calls itself).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/SandBox.h"
#include "kestomir/math/SandCode.h"

namespace {

class CLap : public kestomir::math::IChannelSource {
  public:
    std::size_t LapLength() const override { return 64; }
    std::optional<std::span<const float>> Channel(const std::string& name) override {
        const auto it = channels_.find(name);
        if (it == channels_.end()) return std::nullopt;
        return std::span<const float>(it->second);
    }

  private:
    std::map<std::string, std::vector<float>> channels_ = [] {
        std::map<std::string, std::vector<float>> c;
        for (int i = 0; i < 64; ++i) {
            c["SPEED"].push_back(static_cast<float>(i * 2));
            c["RPM"].push_back(static_cast<float>(8000 - i * 50));
            c["Wheel Speed"].push_back(static_cast<float>(i % 7) - 3.0f);
        }
        c["Short"] = {1, 2, 3};
        return c;
    }();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestomir::math;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CMathFunctionStore functions;
    CMathConstantStore constants;
    const CMathNames names(functions, constants);
    if (!constants.Define({"G", 9.81, ""})) std::abort();
    if (!functions.Define({"Double", "SPEED * 2", 0, 1, 2, "", ""}, names)) std::abort();
    if (!functions.Define({"Chain", "@Double + G", 0, 1, 2, "", ""}, names)) std::abort();

    CSandCode code;
    const bool compiled = code.Compile(text, names);
    if (compiled && (code.Items().empty() || code.Items().back().type != EItemType::End)) std::abort();
    if (!compiled && !code.Items().empty()) std::abort();

    CLap lap;
    CSandBox box(names, lap);
    const std::optional<SMathChannel> channel = box.LoadInline(text);
    if (channel) {
        if (channel->values.size() != lap.LapLength()) std::abort();
        for (float v : channel->values)
            if (std::isinf(v)) std::abort();  // not finite means a gap (NaN), never a number
    } else if (box.Error().empty()) {
        std::abort();
    }

    // As a stored function that others call: never a cycle, never a crash.
    if (functions.Define({"Fuzz", text, 0, 1, 2, "", ""}, names)) {
        if (!compiled) std::abort();  // what compiles only with itself in place calls itself
        (void)box.LoadFunction("Fuzz");
        (void)functions.Define({"Double", "@Fuzz", 0, 1, 2, "", ""}, names);
        (void)box.LoadFunction("Chain");
    }
    return 0;
}
