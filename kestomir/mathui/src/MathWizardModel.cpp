/*
 * Supplies the wizard's data. Static helpers work over the built-in function table: its
 * categories, the functions of one category, and the text of a call. Each instance also holds the
 * channels, stored functions and constants offered as argument choices, and adds the quoting a
 * choice needs in a formula.
 */
#include "kestomir/mathui/MathWizardModel.h"

#include <algorithm>
#include <cctype>

namespace kestomir::mathui {

namespace {

// True for a letter followed by letters and digits, such as "Ch1". "Ch 1" and "1Ch" give false.
bool IsPlainName(const std::string& text) {
    if (text.empty() || std::isalpha(static_cast<unsigned char>(text[0])) == 0) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

CMathWizardModel::CMathWizardModel(std::vector<std::string> channels, std::vector<std::string> functions,
                                   std::vector<std::string> constants)
    : channels_(std::move(channels)), functions_(std::move(functions)), constants_(std::move(constants)) {}

// Categories keep the order of their first appearance in the table, each listed once; a table with
// A, B, A gives A, B.
std::vector<std::string> CMathWizardModel::Categories() {
    std::vector<std::string> out;
    for (const math::SBuiltinFunction& f : math::BuiltinFunctions())
        if (std::find(out.begin(), out.end(), f.category) == out.end()) out.emplace_back(f.category);
    return out;
}

std::vector<const math::SBuiltinFunction*> CMathWizardModel::FunctionsOf(const std::string& category) {
    std::vector<const math::SBuiltinFunction*> out;
    for (const math::SBuiltinFunction& f : math::BuiltinFunctions())
        if (f.category == category) out.push_back(&f);
    return out;
}

// Channel names holding a double quote are left out, since ChoiceText would only wrap them in
// quotes. Stored functions follow, with the @ that calls them.
std::vector<std::string> CMathWizardModel::ChannelChoices() const {
    std::vector<std::string> out;
    for (const std::string& c : channels_)
        if (c.find('"') == std::string::npos) out.push_back(c);
    for (const std::string& f : functions_) out.push_back("@" + f);
    return out;
}

std::vector<std::string> CMathWizardModel::ChoicesFor(math::EArgKind kind) const {
    return kind == math::EArgKind::Channel ? ChannelChoices() : constants_;
}

// "Ch1" and "@f" are returned unchanged, while "Temp 1" is wrapped in double quotes.
std::string CMathWizardModel::ChoiceText(const std::string& choice) {
    if (IsPlainName(choice) || (!choice.empty() && choice.front() == '@')) return choice;
    return "\"" + choice + "\"";
}

// Builds "name( a, b )" from trimmed arguments; for function f, "x" and " 2 " give "f( x, 2 )".
// Arguments past argCount are ignored. A missing or blank one returns nullopt, and problem, when
// given, names that argument's label.
std::optional<std::string> CMathWizardModel::CallText(const math::SBuiltinFunction& function,
                                                      const std::vector<std::string>& arguments,
                                                      std::string* problem) {
    std::string call = std::string(function.name) + "( ";
    for (std::size_t i = 0; i < static_cast<std::size_t>(function.argCount); ++i) {
        const std::string arg = i < arguments.size() ? Trimmed(arguments[i]) : std::string();
        if (arg.empty()) {
            if (problem) *problem = "Give " + std::string(function.args[i].label) + " a channel or a value.";
            return std::nullopt;
        }
        call += (i > 0 ? ", " : "") + arg;
    }
    return call + " )";
}

}  // namespace kestomir::mathui
