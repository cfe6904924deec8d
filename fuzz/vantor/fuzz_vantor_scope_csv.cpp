// Arbitrary text loaded as a scope recording: the CSV file a user picks may be anything. The scope has
// named channels (one of them unnamed between them) so the header matching and every frame field are
// parsed; a load that succeeds is saved again and must load back.
#include <cstdint>
#include <string>

#include "vantor/live/scope/ScopeCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vantor::live::CScopeRecorder recorder;
    static const bool named = [] {
        recorder.SetName(0, "Time2");
        recorder.SetName(1, "Speed");
        recorder.SetName(3, "Lambda");
        return true;
    }();
    (void)named;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string message;
    if (vantor::live::LoadScopeCsvText(recorder, text, &message)) {
        const std::string saved = vantor::live::ScopeCsvText(recorder);
        if (!vantor::live::LoadScopeCsvText(recorder, saved, &message)) __builtin_trap();
        if (vantor::live::ScopeCsvText(recorder) != saved) __builtin_trap();
    }
    return 0;
}
