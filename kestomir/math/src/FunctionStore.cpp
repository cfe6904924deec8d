/*
 * Stores named formulas, each with its limits, decimals, unit and comment, as fixed-size records
 * keyed by name through a CStoreFile. Define is the only writer. It checks the name and the
 * fields, compiles the expression against the existing names with this function already added
 * (CNamesWith), refuses a function that calls itself, and only then builds and writes the record.
 * Decode reads the same offsets that Define writes, so the layout must change in both together.
 */
#include "kestomir/math/FunctionStore.h"

#include <array>
#include <cctype>
#include <cmath>

#include "StoreFile.h"
#include "kestomir/math/SandCode.h"

namespace kestomir::math {

namespace {

SMathFunction Decode(std::span<const std::uint8_t> r) {
    SMathFunction f;
    f.name = GetText(r, 0, kStoreNameField);
    f.expression = GetText(r, 21, 256);
    f.lowLimit = GetDouble(r, 277);
    f.topLimit = GetDouble(r, 285);
    f.decimals = GetInt32(r, 293);
    f.unit = GetText(r, 297, 12);
    f.comment = GetText(r, 309, 256);
    return f;
}

// The store's names with the function being defined already in place, so that the expression may be
// checked for calls of itself before anything is written.
class CNamesWith : public IMathNames {
  public:
    // Holds references only, so it must not outlive the base names or the function; Define keeps
    // it in its own stack frame for the checks.
    CNamesWith(const IMathNames& base, const SMathFunction& f) : base_(base), f_(f) {}
    bool HasFunction(const std::string& name) const override {
        // The function being defined shadows a stored one of the same name, so a redefinition is
        // checked with its new expression rather than the stored one.
        return name == f_.name || base_.HasFunction(name);
    }
    std::optional<std::string> FunctionExpression(const std::string& name) const override {
        return name == f_.name ? std::optional<std::string>(f_.expression) : base_.FunctionExpression(name);
    }
    // A function definition adds no constants, so constant lookups go straight to the base names.
    std::optional<double> Constant(const std::string& name) const override { return base_.Constant(name); }

  private:
    const IMathNames& base_;
    const SMathFunction& f_;
};

// Adds to the shared store-name rules the shape of a callable name: "a1" passes, while "1a" and
// "a_b" are refused. A name that is empty after CheckStoreName still fails, since name[0] is then
// the terminating null.
std::string CheckFunctionName(const std::string& name) {
    std::string problem = CheckStoreName(name);
    if (!problem.empty()) return problem;
    // A formula calls a stored function as @ followed by a letter, then letters and digits.
    bool callable = std::isalpha(static_cast<unsigned char>(name[0])) != 0;
    // Once any character fails, callable stays false, so one non-alphanumeric character anywhere
    // refuses the name.
    for (char c : name) callable = callable && std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (!callable) return "A function name is a letter followed by letters and digits, not \"" + name + "\"";
    return {};
}

}  // namespace

CMathFunctionStore::CMathFunctionStore()
    : file_(std::make_unique<CStoreFile>("MATHFUNC.DAT", "MATHFUNC.IDX", kRecordSize)) {}
CMathFunctionStore::~CMathFunctionStore() = default;

bool CMathFunctionStore::Open(const std::filesystem::path& folder, std::string* error) {
    return file_->Open(folder, error);
}

std::optional<SMathFunction> CMathFunctionStore::Find(const std::string& name) const {
    const std::optional<std::size_t> k = file_->Find(name);
    if (!k) return std::nullopt;
    return Decode(file_->Record(*k));
}

std::vector<SMathFunction> CMathFunctionStore::List() const {
    std::vector<SMathFunction> out;
    for (std::span<const std::uint8_t> r : file_->Records()) out.push_back(Decode(r));
    return out;
}

// Each refusal sets *error only when error is not null, and it returns false before anything is
// written to the file.
bool CMathFunctionStore::Define(const SMathFunction& f, const IMathNames& names, std::string* error) {
    const auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (std::string problem = CheckFunctionName(f.name); !problem.empty()) return refuse(problem);
    if (f.unit.size() > 11) return refuse("The unit is longer than 11 characters");
    if (f.comment.size() > 255) return refuse("The comment is longer than 255 characters");
    // The limits become the channel's minimum and maximum in CSandBox::LoadFunction, so NaN and
    // infinities are kept out.
    if (!std::isfinite(f.lowLimit) || !std::isfinite(f.topLimit))
        return refuse("The limits must be finite numbers");
    // The decimals are passed on as the channel's decimals by LoadFunction.
    if (f.decimals < 0 || f.decimals > 9) return refuse("The number of decimals must be from 0 to 9");
    // The expression is compiled with this definition already present among the functions, as
    // HasFunction and FunctionExpression of withThis report it.
    const CNamesWith withThis(names, f);
    CSandCode code;
    if (!code.Compile(f.expression, withThis)) return refuse("Syntax error! " + code.Error());
    // This runs after compiling, so a syntax error is reported before a self-reference.
    if (RefersToItself(f.name, f.expression, withThis))
        return refuse("'" + f.name + "' calls itself, directly or through other functions");
    // Zero-filled, so any byte the Put calls do not write stays zero.
    std::array<std::uint8_t, kRecordSize> r{};
    PutText(r, 0, kStoreNameField, f.name);
    PutText(r, 21, 256, f.expression);
    PutDouble(r, 277, f.lowLimit);
    PutDouble(r, 285, f.topLimit);
    PutInt32(r, 293, f.decimals);
    // The unit slot is 12 bytes, and the check above allows at most 11 characters.
    PutText(r, 297, 12, f.unit);
    PutText(r, 309, 256, f.comment);
    return file_->Put(f.name, r, error);
}

bool CMathFunctionStore::Remove(const std::string& name, std::string* error) {
    return file_->Remove(name, error);
}

}  // namespace kestomir::math
