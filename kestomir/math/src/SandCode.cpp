/*
 * Compiles a formula of numbers, names, quoted names, @stored functions, built-in calls,
 * parentheses and the four operators into a postfix list of items, and checks stored functions for
 * self-reference. Next() keeps one lookahead token; Expression, Term and Factor descend by
 * precedence and call Emit so each operator follows its operands, with a Resolve item after every
 * name, stored function and built-in. For "a+2*b" the list is Channel a, Resolve, Number 2,
 * Channel b, Resolve, Multiply, Add, End. Compile resets the shared scanner state and leaves
 * items_ empty on failure.
 */
#include "kestomir/math/SandCode.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

namespace kestomir::math {

namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsLetter(c) || IsDigit(c); }

// Nesting bound: a hostile formula of parentheses cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// Digits with an optional point, correctly rounded as the C library's conversion reads them, but without
// its dependence on the user's locale for the decimal point.
double ParseDecimal(std::string_view digits) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Only digits and a point reach here, never an exponent, so the choice is simple: a nonzero
    // digit before the point (or no point at all) means a value too large, giving HUGE_VAL;
    // otherwise it is a fraction with very many leading zeros and reads as 0.
    if (ec == std::errc::result_out_of_range)  // too many digits either way: overflow or underflow
        return digits.find_first_not_of("0.") < digits.find('.') ? HUGE_VAL : 0.0;
    return value;
}

}  // namespace

void CSandCode::Next() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    // tokenStart_ is the token's first character after blanks, used by Fail for the position and
    // by Factor's default message for the token's text.
    tokenStart_ = pos_;
    tokenText_.clear();
    // pos_ stays at the end, so every later call yields End again.
    if (pos_ >= text_.size()) {
        token_ = EToken::End;
        return;
    }
    const char c = text_[pos_];
    switch (c) {
        case '*':
            token_ = EToken::Multiply;
            ++pos_;
            return;
        case '+':
            token_ = EToken::Add;
            ++pos_;
            return;
        case '-':
            token_ = EToken::Subtract;
            ++pos_;
            return;
        case '/':
            token_ = EToken::Divide;
            ++pos_;
            return;
        case '(':
            token_ = EToken::Open;
            ++pos_;
            return;
        case ')':
            token_ = EToken::Close;
            ++pos_;
            return;
        case ',':
            token_ = EToken::Comma;
            ++pos_;
            return;
        default:
            break;
    }
    // A number never starts with a point or carries a sign: ".5" scans as Invalid and "-2" reaches
    // Factor as a Subtract token, which fails there.
    if (IsDigit(c)) {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
        // A point belongs to the number only with digits after it.
        if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsDigit(text_[pos_ + 1])) {
            ++pos_;
            while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
        }
        token_ = EToken::Number;
        tokenValue_ = ParseDecimal(text_.substr(start, pos_ - start));
        return;
    }
    if (IsLetter(c)) {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsAlnum(text_[pos_])) ++pos_;
        token_ = EToken::Name;
        tokenText_ = std::string(text_.substr(start, pos_ - start));
        return;
    }
    if (c == '"') {
        const std::size_t close = text_.find('"', pos_ + 1);
        // Quotes admit any characters but a quote; an empty pair or a missing closing quote is
        // Invalid, with pos_ left on the opening quote so the error points at it.
        if (close == std::string_view::npos || close == pos_ + 1) {
            token_ = EToken::Invalid;
            return;
        }
        token_ = EToken::Name;
        tokenText_ = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
        pos_ = close + 1;
        return;
    }
    if (c == '@' && pos_ + 1 < text_.size() && IsLetter(text_[pos_ + 1])) {
        const std::size_t start = ++pos_;
        while (pos_ < text_.size() && IsAlnum(text_[pos_])) ++pos_;
        token_ = EToken::StoredFunction;
        tokenText_ = std::string(text_.substr(start, pos_ - start));
        return;
    }
    token_ = EToken::Invalid;
}

// Only the first message is kept, so later Fail calls cannot overwrite it; positions count from 1.
bool CSandCode::Fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at character " + std::to_string(tokenStart_ + 1);
    return false;
}

void CSandCode::Emit(EItemType type, std::string text, double value, const SBuiltinFunction* f) {
    SSandStackItem item;
    item.type = type;
    item.text = std::move(text);
    item.value = value;
    item.builtin = f;
    items_.push_back(std::move(item));
}

bool CSandCode::Compile(std::string_view text, const IMathNames& names) {
    items_.clear();
    error_.clear();
    if (text.size() > kMaxFormulaLength) {
        error_ = "The formula is longer than " + std::to_string(kMaxFormulaLength) + " characters";
        return false;
    }
    text_ = text;
    pos_ = 0;
    // A failed parse returns without undoing its depth increments, so the count must start over
    // here.
    depth_ = 0;
    names_ = &names;
    Next();
    bool ok = Expression();
    // Expression stops at the first token it cannot use, so leftover text such as the ")" in "1)"
    // is caught only here.
    if (ok && token_ != EToken::End)
        ok = Fail(token_ == EToken::Invalid ? "Unexpected character" : "Unexpected text");
    // names_ points at the caller's object only during this call; Factor dereferences it, so no
    // parsing method may run outside Compile.
    names_ = nullptr;
    if (!ok) {
        items_.clear();
        return false;
    }
    Emit(EItemType::End);
    return true;
}

bool CSandCode::Expression() {
    // Only Expression counts depth, and every nesting path (parentheses and built-in arguments)
    // re-enters it; the top level takes 1, so 63 nested parentheses fit and a 64th fails.
    if (++depth_ > kMaxDepth) return Fail("The formula is nested too deeply");
    if (!Term()) return false;
    // Each operator is emitted after its right operand, which makes the operators
    // left-associative: "8-2-1" gives 8 2 Subtract 1 Subtract, that is 5.
    while (token_ == EToken::Add || token_ == EToken::Subtract) {
        const EItemType op = token_ == EToken::Add ? EItemType::Add : EItemType::Subtract;
        Next();
        if (!Term()) return false;
        Emit(op);
    }
    --depth_;
    return true;
}

bool CSandCode::Term() {
    if (!Factor()) return false;
    while (token_ == EToken::Multiply || token_ == EToken::Divide) {
        const EItemType op = token_ == EToken::Multiply ? EItemType::Multiply : EItemType::Divide;
        Next();
        if (!Factor()) return false;
        Emit(op);
    }
    return true;
}

bool CSandCode::Factor() {
    switch (token_) {
        case EToken::Number:
            Emit(EItemType::Number, {}, tokenValue_);
            Next();
            return true;
        case EToken::Open:
            Next();
            if (!Expression()) return false;
            if (token_ != EToken::Close) return Fail("Missing \")\"");
            Next();
            return true;
        case EToken::StoredFunction: {
            if (!names_->HasFunction(tokenText_)) return Fail("No stored function @" + tokenText_);
            Emit(EItemType::StoredFunction, tokenText_);
            Emit(EItemType::Resolve);
            Next();
            return true;
        }
        case EToken::Name: {
            std::string name = tokenText_;
            Next();
            // A name followed by "(" is a built-in call; otherwise it becomes a Constant if names_
            // knows it, else a Channel, which is not checked for existence here.
            if (token_ != EToken::Open) {
                if (names_->Constant(name))
                    Emit(EItemType::Constant, std::move(name));
                else
                    Emit(EItemType::Channel, std::move(name));
                Emit(EItemType::Resolve);
                return true;
            }
            const SBuiltinFunction* f = FindBuiltin(name);
            if (!f) return Fail("No built-in function " + name);
            Next();
            // Exactly argCount comma-separated full expressions are read; with argCount 0 only
            // "()" is accepted.
            for (int a = 0; a < f->argCount; ++a) {
                if (a > 0) {
                    if (token_ != EToken::Comma)
                        return Fail(std::string(f->name) + " takes " + std::to_string(f->argCount) +
                                    " arguments");
                    Next();
                }
                if (!Expression()) return false;
            }
            if (token_ != EToken::Close)
                return Fail(token_ == EToken::Comma
                                ? std::string(f->name) + " takes " + std::to_string(f->argCount) +
                                      " argument" + (f->argCount == 1 ? "" : "s")
                                : "Missing \")\"");
            Next();
            Emit(EItemType::Builtin, std::string(f->name), 0.0, f);
            Emit(EItemType::Resolve);
            return true;
        }
        case EToken::End:
            return Fail("The formula ends too early");
        case EToken::Invalid:
            return Fail("Unexpected character");
        default:
            // Tokens that cannot start a factor (an operator, ")" or ",") are quoted from the
            // text, e.g. "*2" fails with Unexpected "*".
            return Fail("Unexpected \"" + std::string(text_.substr(tokenStart_, pos_ - tokenStart_)) + "\"");
    }
}

std::vector<std::string> CSandCode::StoredFunctionNames() const {
    std::vector<std::string> out;
    for (const SSandStackItem& item : items_)
        if (item.type == EItemType::StoredFunction) out.push_back(item.text);
    return out;
}

namespace {

constexpr int kMaxCallDepth = 32;

// True when expression calls target directly or through the bodies of the stored functions it
// calls. seen expands each callee once, so cycles that avoid target still end; past kMaxCallDepth
// levels the answer is true, so an over-deep chain counts as a reference, while a text that fails
// to compile counts as not reaching.
bool Reaches(const std::string& target, const std::string& expression, const IMathNames& names,
             std::set<std::string>& seen, int depth) {
    if (depth > kMaxCallDepth) return true;
    CSandCode code;
    if (!code.Compile(expression, names)) return false;
    for (const std::string& callee : code.StoredFunctionNames()) {
        if (callee == target) return true;
        if (!seen.insert(callee).second) continue;
        const std::optional<std::string> body = names.FunctionExpression(callee);
        if (body && Reaches(target, *body, names, seen, depth + 1)) return true;
    }
    return false;
}

}  // namespace

bool RefersToItself(const std::string& name, const std::string& expression, const IMathNames& names) {
    std::set<std::string> seen;
    return Reaches(name, expression, names, seen, 0);
}

}  // namespace kestomir::math
