#pragma once
// The fixed table of built-in functions a formula may call. The texts are shown to users as they are.
#include <array>
#include <span>
#include <string_view>

namespace kestomir::math {

enum class EArgKind { Channel, Number };

struct SBuiltinArg {
    EArgKind kind = EArgKind::Channel;
    std::string_view label;
};

enum class EBuiltin {
    Derive,
    Integral,
    Sqrt,
    Pow,
    Sin,
    Arcsin,
    Tan,
    Arctan,
    Cos,
    Arccos,
    Log,
    Ln,
    Smooth,
    Min,
    Max
};

struct SBuiltinFunction {
    EBuiltin id;
    std::string_view name;
    std::string_view category;
    std::string_view description;
    std::string_view syntax;
    int argCount = 1;
    std::array<SBuiltinArg, 2> args;
};

std::span<const SBuiltinFunction> BuiltinFunctions();
// The name is compared without regard to letter case; nullptr when there is no such function.
const SBuiltinFunction* FindBuiltin(std::string_view name);

// What the language leaves open, decided once and shown with the syntax texts (dialog and --help).
extern const char* const kLanguageNotes;

}  // namespace kestomir::math
