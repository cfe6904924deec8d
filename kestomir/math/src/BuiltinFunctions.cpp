/*
 * Holds the fixed table of built-in formula functions and finds an entry by name in any letter
 * case. Each entry gives the function's id, upper-case name, group, description, usage text,
 * argument count and the kind and label of each argument. CallBuiltin in the sand box reads the
 * argument kinds from these entries to check what a formula passes. FindBuiltin returns a pointer
 * into the static table, so the pointer stays valid for the life of the program. kLanguageNotes
 * describes the formula language to users.
 */
#include "kestomir/math/BuiltinFunctions.h"

#include <cctype>

namespace kestomir::math {

namespace {

// Shared first argument of the one-channel entries; those entries fill the second argument slot
// with an empty one ({}) while argCount stays 1.
constexpr SBuiltinArg kChannel{EArgKind::Channel, "Channel"};

// clang-format off
constexpr std::array<SBuiltinFunction, 15> kTable{{
    {EBuiltin::Derive, "DERIVE", "Derivation", "Derive function", "DERIVE( #c:channel )", 1, {kChannel, {}}},
    {EBuiltin::Integral, "INTEGRAL", "Derivation", "Integral function", "INTEGRAL( #c:channel )", 1, {kChannel, {}}},
    {EBuiltin::Sqrt, "SQRT", "General", "Square root function", "SQRT( #c:channel )", 1, {kChannel, {}}},
    {EBuiltin::Pow, "POW", "General", "Power function", "POW( #c:channel, #f:exponential )", 2,
     {kChannel, {EArgKind::Number, "Exponential"}}},
    {EBuiltin::Sin, "SIN", "Trigonometry", "Sine function", "SIN( #c:channel )", 1, {kChannel, {}}},
    {EBuiltin::Arcsin, "ARCSIN", "Trigonometry", "Arcsine function", "ARCSIN( #c:channel )", 1, {kChannel, {}}},
    {EBuiltin::Tan, "TAN", "Trigonometry", "Tangent function", "TAN( #c:channel )", 1, {kChannel, {}}},
    {EBuiltin::Arctan, "ARCTAN", "Trigonometry", "Arctangent function", "ARCTAN( #c:channel )", 1, {kChannel, {}}},
    {EBuiltin::Cos, "COS", "Trigonometry", "Cosine function", "COS( #c:channel )", 1, {kChannel, {}}},
    {EBuiltin::Arccos, "ARCCOS", "Trigonometry", "Arcosine function", "ARCCOS( #c:channel )", 1, {kChannel, {}}},
    {EBuiltin::Log, "LOG", "Logarithms", "Logarithm 10 base function", "LOG( #c:channel )", 1, {kChannel, {}}},
    {EBuiltin::Ln, "LN", "Logarithms", "Logarithm N base function", "LN( #c:channel )", 1, {kChannel, {}}},
    {EBuiltin::Smooth, "SMOOTH", "Filters", "Smooth function", "SMOOTH( #c:channel, #f:step )", 2,
     {kChannel, {EArgKind::Number, "Step"}}},
    {EBuiltin::Min, "MIN", "Filters", "Min function", "MIN( #c:channelA, #c:channelB )", 2,
     {SBuiltinArg{EArgKind::Channel, "ChannelA"}, SBuiltinArg{EArgKind::Channel, "ChannelB"}}},
    {EBuiltin::Max, "MAX", "Filters", "Max function", "MAX( #c:channelA, #c:channelB )", 2,
     {SBuiltinArg{EArgKind::Channel, "ChannelA"}, SBuiltinArg{EArgKind::Channel, "ChannelB"}}},
}};
// clang-format on

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Each pair of characters is compared after std::toupper, so "sqrt" matches "SQRT"; the cast
    // to unsigned char keeps negative char values out of toupper, whose argument must fit unsigned
    // char or be EOF.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// A read-only view in table order, DERIVE first and MAX last.
std::span<const SBuiltinFunction> BuiltinFunctions() { return kTable; }

// Linear search over the 15 entries; the first match ignoring case wins, and nullptr means the
// name is not built in. An empty name also gives nullptr, since no entry's name is empty.
const SBuiltinFunction* FindBuiltin(std::string_view name) {
    for (const SBuiltinFunction& f : kTable)
        if (EqualNoCase(f.name, name)) return &f;
    return nullptr;
}

// Several rules here match code in this module: non-finite results become gaps (CleanGaps and
// Finite in the sand box), a #f argument given a channel stops with a message (CallBuiltin), and
// self-reference is refused (CMathFunctionStore::Define and CSandBox::EvaluateFunction).
const char* const kLanguageNotes =
    "A formula holds at most 255 characters. Numbers are digits with an optional point and more digits:\n"
    "no sign, no exponent, no leading point (write 0 - X for a negative value). \"*\" and \"/\" bind\n"
    "tighter than \"+\" and \"-\"; each is applied from left to right. @NAME calls a stored function;\n"
    "a NAME alone is a constant when the constant store has it, otherwise a channel's long name (in\n"
    "any letter case; when no long name matches, a channel ID); \"LONG NAME\" in double quotes may hold\n"
    "spaces. A NAME( ... ) that is not one of the built-in functions is a syntax error, as is a call\n"
    "with the wrong number of arguments. A number argument (#f) given a channel stops the evaluation\n"
    "with a message; a channel argument (#c) given a number works on that number (DERIVE, INTEGRAL and\n"
    "SMOOTH on a constant channel). Results that are not finite (1/0, LN(0)) are gaps, never numbers.\n"
    "An inline formula's result has no unit and two decimals; its range is that of its finite values.\n"
    "A stored function that refers to itself, directly or through others, is refused.\n";

}  // namespace kestomir::math
