#pragma once
// The formula wizard without windows: the built-in functions by category, what the function page shows of
// the chosen one, what the parameter page's buttons offer, and the call text inserted into the expression.
#include <optional>
#include <string>
#include <vector>

#include "kestomir/math/BuiltinFunctions.h"

namespace kestomir::mathui {

inline constexpr const char* kMathWizardCaption = "MathWizard";

class CMathWizardModel {
  public:
    // channels: long names a channel argument may take (those of the recording at hand, if any);
    // functions: the stored functions, offered as "@NAME"; constants: the constants' names.
    CMathWizardModel(std::vector<std::string> channels, std::vector<std::string> functions,
                     std::vector<std::string> constants);

    // The categories in the table's order, each once.
    static std::vector<std::string> Categories();
    static std::vector<const math::SBuiltinFunction*> FunctionsOf(const std::string& category);

    // What a channel argument's button offers: the channels, then "@NAME" for each stored function. A
    // long name holding a double quote cannot be written in a formula and is left out.
    std::vector<std::string> ChannelChoices() const;
    // What a number argument's button offers: the constants.
    const std::vector<std::string>& ValueChoices() const { return constants_; }
    std::vector<std::string> ChoicesFor(math::EArgKind kind) const;

    // A choice as a field takes it: a name that is not a plain name (letters and digits after a letter)
    // goes between double quotes, as the language reads long names with spaces.
    static std::string ChoiceText(const std::string& choice);
    // "NAME( a, b )" in the syntax texts' form, each argument as typed (a number, a name, a sub-formula);
    // nullopt with a message when an argument is empty.
    static std::optional<std::string> CallText(const math::SBuiltinFunction& function,
                                               const std::vector<std::string>& arguments,
                                               std::string* problem = nullptr);

  private:
    std::vector<std::string> channels_, functions_, constants_;
};

}  // namespace kestomir::mathui
