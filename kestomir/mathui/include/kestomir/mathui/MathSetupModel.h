#pragma once
// What the "Mathematic Setup" pages decide, without windows: the choices of the two combos, the fields of
// the chosen entry, and what "&New", "&Delete" and "&Save" do to the function and constant stores. Texts
// in and out are UTF-8; the stores keep 8-bit text. Every question and refusal goes through the user
// interaction seam with the sheet's caption.
#include <optional>
#include <string>
#include <vector>

#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"

namespace common {
class IUserInteraction;
}

namespace kestomir::mathui {

inline constexpr const char* kMathSetupCaption = "Mathematic Setup";

// The fields of the "Functions" page as typed.
struct SFunctionFields {
    std::string expression, lowLimit, topLimit, decimals, unit, comment;
};

// The fields of the "Constants" page as typed.
struct SConstantFields {
    std::string value, comment;
};

enum class ESaveResult {
    Saved,
    SyntaxError,  // "Syntax error!" was shown; the expression text should be selected
    Refused,      // another problem was shown (a field, a call of itself, the store)
};

class CMathSetupModel {
  public:
    CMathSetupModel(math::CMathFunctionStore& functions, math::CMathConstantStore& constants,
                    common::IUserInteraction& ui);

    // Functions page. The names in store order, then a new function not saved yet.
    std::vector<std::string> FunctionNames() const;
    // The combo's texts, in the order of FunctionNames: name, " - ", comment.
    std::vector<std::string> FunctionChoices() const;
    // The stored fields, or the defaults of a new function; nullopt for an unknown name.
    std::optional<SFunctionFields> FunctionFields(const std::string& name) const;
    // Asks for a name ("Name :"); refuses one that exists or that a formula could not call. Gives the new
    // name, which holds default fields until it is saved.
    std::optional<std::string> NewFunction();
    // Asks "Do you really want delete %s ?"; on Yes removes the function (or forgets a new one).
    bool DeleteFunction(const std::string& name);
    // Compiles the expression first ("Syntax error!" on failure), then checks the fields and writes.
    ESaveResult SaveFunction(const std::string& name, const SFunctionFields& fields);

    // Constants page.
    std::vector<std::string> ConstantNames() const;
    std::optional<SConstantFields> ConstantFields(const std::string& name) const;
    // Asks for a name (dialog "New Constant"); a new constant is written at once with 1.0 and no comment.
    std::optional<std::string> NewConstant();
    bool DeleteConstant(const std::string& name);
    bool SaveConstant(const std::string& name, const SConstantFields& fields);

    // Numbers as the fields show them: C locale, shortest form that reads back the same.
    static std::string NumberText(double value);

  private:
    bool Refuse(const std::string& message);
    bool AskDelete(const std::string& name);

    math::CMathFunctionStore& functions_;
    math::CMathConstantStore& constants_;
    common::IUserInteraction& ui_;
    std::optional<std::string> newFunction_;  // Latin-1, not in the store yet
};

}  // namespace kestomir::mathui
