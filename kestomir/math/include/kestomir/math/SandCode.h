#pragma once
// A formula compiled once into a postfix program of stack items, evaluated later over whole arrays.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestomir/math/BuiltinFunctions.h"

namespace kestomir::math {

// Longest formula text: a stored function's expression field holds 255 characters and a NUL.
constexpr std::size_t kMaxFormulaLength = 255;

enum class EItemType {
    Number = 1,
    Constant = 2,
    Channel = 3,
    StoredFunction = 4,
    Builtin = 5,
    Multiply = 6,
    Divide = 7,
    Add = 8,
    Subtract = 9,
    Resolve = 11,
    End = 13,
};

struct SSandStackItem {
    EItemType type = EItemType::End;
    double value = 0.0;                         // Number
    std::string text;                           // the name of a constant, channel or function
    const SBuiltinFunction* builtin = nullptr;  // Builtin
};

// What the compiler must know of the stores: which stored functions exist and which names are constants.
class IMathNames {
  public:
    virtual ~IMathNames() = default;
    virtual bool HasFunction(const std::string& name) const = 0;
    virtual std::optional<std::string> FunctionExpression(const std::string& name) const = 0;
    virtual std::optional<double> Constant(const std::string& name) const = 0;
};

class CSandCode {
  public:
    // Compiles text; on failure returns false, leaves the program empty and says where in Error().
    bool Compile(std::string_view text, const IMathNames& names);
    const std::vector<SSandStackItem>& Items() const { return items_; }
    const std::string& Error() const { return error_; }
    // The stored functions the program calls, in order of appearance.
    std::vector<std::string> StoredFunctionNames() const;

  private:
    enum class EToken {
        Multiply = 1,
        Add = 2,
        Subtract = 3,
        Divide = 4,
        Open = 5,
        Close = 6,
        Number = 16,
        Name = 17,
        Comma = 19,
        StoredFunction = 21,
        End = -1,
        Invalid = 0
    };
    void Next();
    bool Expression();
    bool Term();
    bool Factor();
    bool Fail(const std::string& what);
    void Emit(EItemType type, std::string text = {}, double value = 0.0, const SBuiltinFunction* f = nullptr);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t tokenStart_ = 0;
    EToken token_ = EToken::End;
    std::string tokenText_;
    double tokenValue_ = 0.0;
    int depth_ = 0;
    const IMathNames* names_ = nullptr;
    std::vector<SSandStackItem> items_;
    std::string error_;
};

// True when the stored function name calls itself, directly or through other stored functions (or when
// the chain is too deep to follow). A function that does not exist is not a cycle.
bool RefersToItself(const std::string& name, const std::string& expression, const IMathNames& names);

}  // namespace kestomir::math
