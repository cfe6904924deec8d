/*
 * Backs the math setup dialog's pages. It lists, reads, creates, deletes and saves user functions
 * and constants in the two stores, converting between the UI's UTF-8 text and the stores' Latin-1
 * text each time. A new function lives only as a pending name in newFunction_ until its first
 * successful save, while a new constant is written to its store at once. Refusals are shown
 * through the user-interaction object before a method returns, so callers only act on the result.
 */
#include "kestomir/mathui/MathSetupModel.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/Latin1.h"
#include "common/UserInteraction.h"
#include "kestomir/math/SandBox.h"
#include "kestomir/math/SandCode.h"

namespace kestomir::mathui {

namespace {

constexpr const char* kDeletedMarker = "XXXDeleted";
// Longest name allowed. It is counted on the typed text for functions and on the Latin-1 form for
// constants.
constexpr std::size_t kMaxName = 20;

// Strips only spaces and tabs from both ends. For example "  ab " gives "ab", and blank or empty
// text gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Succeeds only when from_chars reads the whole trimmed text as a finite double. " 2.5 " gives
// 2.5. "2.5x" fails because parsing stops before the end, "+2" fails because from_chars takes no
// plus sign, and "inf", "nan" or out-of-range text fail too.
std::optional<double> ParseNumber(const std::string& text) {
    const std::string t = Trimmed(text);
    double value = 0.0;
    const char* end = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(t.data(), end, value);
    if (t.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Same rule for int: "3" gives 3, but "3.0" fails because parsing stops at the dot, and text
// beyond int's range fails with an error code.
std::optional<int> ParseWhole(const std::string& text) {
    const std::string t = Trimmed(text);
    int value = 0;
    const char* end = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(t.data(), end, value);
    if (t.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The names the compiler sees while a function is being saved: the store's, with this one in place, so
// that a call of itself compiles and is then refused as a cycle by the store.
class CNamesWithFunction : public math::IMathNames {
  public:
    // Holds references only, so it must not outlive the names, name and expression it was built
    // from. SaveFunction uses it only as a temporary inside one Compile call.
    CNamesWithFunction(const math::IMathNames& base, const std::string& name, const std::string& expression)
        : base_(base), name_(name), expression_(expression) {}
    bool HasFunction(const std::string& name) const override {
        return name == name_ || base_.HasFunction(name);
    }
    std::optional<std::string> FunctionExpression(const std::string& name) const override {
        return name == name_ ? std::optional<std::string>(expression_) : base_.FunctionExpression(name);
    }
    std::optional<double> Constant(const std::string& name) const override { return base_.Constant(name); }

  private:
    const math::IMathNames& base_;
    const std::string& name_;
    const std::string& expression_;
};

// A formula calls a stored function as "@" followed by a letter, then letters and digits.
bool IsCallableName(const std::string& name) {
    if (name.empty() || std::isalpha(static_cast<unsigned char>(name[0])) == 0) return false;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

}  // namespace

// The model keeps references to both stores and the UI object and owns none of them, so all three
// must outlive it.
CMathSetupModel::CMathSetupModel(math::CMathFunctionStore& functions, math::CMathConstantStore& constants,
                                 common::IUserInteraction& ui)
    : functions_(functions), constants_(constants), ui_(ui) {}

std::string CMathSetupModel::NumberText(double value) {
    char text[64];
    const auto [ptr, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, ptr) : std::string("0");
}

// Always returns false. Bool methods can therefore end with return Refuse(...), and the
// ESaveResult paths pair it with a result through the comma operator.
bool CMathSetupModel::Refuse(const std::string& message) {
    ui_.Message(message, kMathSetupCaption, common::EButtons::Ok, common::EIcon::Error);
    return false;
}

bool CMathSetupModel::AskDelete(const std::string& name) {
    char text[128];
    std::snprintf(text, sizeof text, "Do you really want delete %s ?", name.c_str());
    return ui_.Message(text, kMathSetupCaption, common::EButtons::YesNo, common::EIcon::Question) ==
           common::EAnswer::Yes;
}

// Stored names come first, then the pending new function. An unsaved name therefore stays listed
// until it is saved or deleted.
std::vector<std::string> CMathSetupModel::FunctionNames() const {
    std::vector<std::string> out;
    for (const math::SMathFunction& f : functions_.List()) out.push_back(common::Latin1ToUtf8(f.name));
    if (newFunction_) out.push_back(common::Latin1ToUtf8(*newFunction_));
    return out;
}

std::vector<std::string> CMathSetupModel::FunctionChoices() const {
    std::vector<std::string> out;
    for (const math::SMathFunction& f : functions_.List())
        out.push_back(common::Latin1ToUtf8(f.name) + " - " + common::Latin1ToUtf8(f.comment));
    if (newFunction_) out.push_back(common::Latin1ToUtf8(*newFunction_) + " - ");
    return out;
}

// A name that cannot be written in Latin-1 matches nothing and gives nullopt. The pending function
// has no stored record, so defaults are shown: an empty expression, limits "0" and "100", and "2"
// decimals.
std::optional<SFunctionFields> CMathSetupModel::FunctionFields(const std::string& name) const {
    const std::optional<std::string> stored = common::Utf8ToLatin1(name);
    if (!stored) return std::nullopt;
    std::optional<math::SMathFunction> f = functions_.Find(*stored);
    if (!f && newFunction_ == *stored) f = math::SMathFunction{*stored, {}, 0.0, 100.0, 2, {}, {}};
    if (!f) return std::nullopt;
    return SFunctionFields{
        common::Latin1ToUtf8(f->expression), NumberText(f->lowLimit),       NumberText(f->topLimit),
        std::to_string(f->decimals),         common::Latin1ToUtf8(f->unit), common::Latin1ToUtf8(f->comment)};
}

// Checks run in this order: a cancel or blank name quits silently, then a duplicate of a stored or
// pending name, the deletion marker, and length and shape are each refused with a message. Success
// replaces any earlier pending name, so at most one new function waits unsaved.
std::optional<std::string> CMathSetupModel::NewFunction() {
    const std::optional<std::string> typed = ui_.AskText("New Function", "Name :");
    if (!typed) return std::nullopt;
    const std::string name = Trimmed(*typed);
    if (name.empty()) return std::nullopt;
    if (functions_.Find(name) || newFunction_ == name) {
        Refuse("This functions already exist !");
        return std::nullopt;
    }
    // The deletion marker is letters only, so it would pass the check below.
    if (name == kDeletedMarker) {
        Refuse("\"XXXDeleted\" marks deleted entries in the stores and cannot name a function.");
        return std::nullopt;
    }
    if (name.size() > kMaxName || !IsCallableName(name)) {
        Refuse("A function name is a letter followed by letters and digits, at most 20 characters.");
        return std::nullopt;
    }
    newFunction_ = name;
    return name;
}

// An unknown name returns false without asking. The pending function is only forgotten by the
// model, while a stored one goes through the store's Remove, whose error text is shown and becomes
// false.
bool CMathSetupModel::DeleteFunction(const std::string& name) {
    const std::optional<std::string> stored = common::Utf8ToLatin1(name);
    if (!stored) return false;
    const bool isNew = newFunction_ == *stored;
    if (!isNew && !functions_.Find(*stored)) return false;
    if (!AskDelete(name)) return false;
    if (isNew) {
        newFunction_.reset();
        return true;
    }
    std::string error;
    if (!functions_.Remove(*stored, &error)) return Refuse(error);
    return true;
}

// The expression is compiled first, against the store's names plus this function itself, so a
// syntax error wins over any other field problem. Limits, decimals, unit and comment are checked
// next, in that order. The pending name is cleared only after Define succeeds, so a refused save
// keeps a new function in the lists.
ESaveResult CMathSetupModel::SaveFunction(const std::string& name, const SFunctionFields& fields) {
    const std::optional<std::string> storedName = common::Utf8ToLatin1(name);
    if (!storedName || (!functions_.Find(*storedName) && newFunction_ != *storedName))
        return ESaveResult::Refused;
    const math::CMathNames names(functions_, constants_);
    const std::optional<std::string> expression = common::Utf8ToLatin1(fields.expression);
    math::CSandCode code;
    if (!expression || !code.Compile(*expression, CNamesWithFunction(names, *storedName, *expression))) {
        ui_.Message("Syntax error!", kMathSetupCaption, common::EButtons::Ok, common::EIcon::Error);
        return ESaveResult::SyntaxError;
    }
    math::SMathFunction f;
    f.name = *storedName;
    f.expression = *expression;
    const std::optional<double> low = ParseNumber(fields.lowLimit);
    const std::optional<double> top = ParseNumber(fields.topLimit);
    const std::optional<int> decimals = ParseWhole(fields.decimals);
    const std::optional<std::string> unit = common::Utf8ToLatin1(fields.unit);
    const std::optional<std::string> comment = common::Utf8ToLatin1(fields.comment);
    // Refuse shows the message, and the comma operator discards its false so the caller receives
    // Refused.
    if (!low) return Refuse("Low Limit must be a number."), ESaveResult::Refused;
    if (!top) return Refuse("Top Limit must be a number."), ESaveResult::Refused;
    // Equal limits pass. For example, low "5" with top "5" is kept, while low "0" with top "-1" is
    // refused.
    if (*top < *low) return Refuse("Top Limit must not be below Low Limit."), ESaveResult::Refused;
    if (!decimals || *decimals < 0 || *decimals > 9)
        return Refuse("No.Dec must be a whole number from 0 to 9."), ESaveResult::Refused;
    if (!unit || !comment)
        return Refuse("The unit and the comment can only hold 8-bit (Latin-1) characters."),
               ESaveResult::Refused;
    f.lowLimit = *low;
    f.topLimit = *top;
    f.decimals = *decimals;
    // The unit loses its outer blanks, but the comment is kept exactly as typed.
    f.unit = Trimmed(*unit);
    f.comment = *comment;
    std::string error;
    if (!functions_.Define(f, names, &error)) return Refuse(error), ESaveResult::Refused;
    if (newFunction_ == *storedName) newFunction_.reset();
    return ESaveResult::Saved;
}

std::vector<std::string> CMathSetupModel::ConstantNames() const {
    std::vector<std::string> out;
    for (const math::SMathConstant& c : constants_.List()) out.push_back(common::Latin1ToUtf8(c.name));
    return out;
}

std::optional<SConstantFields> CMathSetupModel::ConstantFields(const std::string& name) const {
    const std::optional<std::string> stored = common::Utf8ToLatin1(name);
    if (!stored) return std::nullopt;
    const std::optional<math::SMathConstant> c = constants_.Find(*stored);
    if (!c) return std::nullopt;
    return SConstantFields{NumberText(c->value), common::Latin1ToUtf8(c->comment)};
}

// The name is checked in its Latin-1 form, so 20 accented letters pass even though they take 40
// bytes in UTF-8. A name with no Latin-1 form skips the duplicate check and is refused with the
// naming rule. A valid name is defined at once with value 1 and an empty comment, and the trimmed
// typed text is returned.
std::optional<std::string> CMathSetupModel::NewConstant() {
    const std::optional<std::string> typed = ui_.AskText("New Constant", "Name :");
    if (!typed) return std::nullopt;
    const std::string name = Trimmed(*typed);
    if (name.empty()) return std::nullopt;
    const std::optional<std::string> stored = common::Utf8ToLatin1(name);
    if (stored && constants_.Find(*stored)) {
        Refuse("This constant already exist !");
        return std::nullopt;
    }
    // A formula names a constant plainly or between double quotes, so a quote could never be written.
    if (!stored || stored->size() > kMaxName || stored->find('"') != std::string::npos ||
        *stored == kDeletedMarker) {
        Refuse("A constant name has 1 to 20 characters, no double quote, and is not \"XXXDeleted\".");
        return std::nullopt;
    }
    std::string error;
    if (!constants_.Define(math::SMathConstant{*stored, 1.0, {}}, &error)) {
        Refuse(error);
        return std::nullopt;
    }
    return name;
}

bool CMathSetupModel::DeleteConstant(const std::string& name) {
    const std::optional<std::string> stored = common::Utf8ToLatin1(name);
    if (!stored || !constants_.Find(*stored)) return false;
    if (!AskDelete(name)) return false;
    std::string error;
    if (!constants_.Remove(*stored, &error)) return Refuse(error);
    return true;
}

// Returns false with no message if the name is not stored. A bad value or a non-Latin-1 comment is
// refused before Define, which receives the whole constant under its existing name.
bool CMathSetupModel::SaveConstant(const std::string& name, const SConstantFields& fields) {
    const std::optional<std::string> stored = common::Utf8ToLatin1(name);
    if (!stored || !constants_.Find(*stored)) return false;
    const std::optional<double> value = ParseNumber(fields.value);
    if (!value) return Refuse("Value must be a number.");
    const std::optional<std::string> comment = common::Utf8ToLatin1(fields.comment);
    if (!comment) return Refuse("The comment can only hold 8-bit (Latin-1) characters.");
    std::string error;
    if (!constants_.Define(math::SMathConstant{*stored, *value, *comment}, &error)) return Refuse(error);
    return true;
}

}  // namespace kestomir::mathui
