/*
 * Evaluates a compiled formula, a stack-ordered list of items from CSandCode, over one lap's
 * channels and gives one float per sample, with non-finite results turned into NaN gaps. Evaluate
 * chooses between two paths. EvaluateArithmetic turns plain channel arithmetic into a fused
 * program run in blocks. The general stack machine pushes names as pending operands, looks each up
 * when a Resolve item follows, and uses Combine for arithmetic and CallBuiltin for functions.
 * Stored functions recurse through EvaluateFunction, whose active_ chain stops cycles and more
 * than 32 nested calls; error_ keeps the first failure of a load, and spare_ recycles lap-sized
 * arrays between operations.
 */
#include "kestomir/math/SandBox.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/Smoothing.h"

// Element loops that may write in place: element i reads only element i, so iterations never depend on
// each other and the loops may be vectorised without checks for overlapping arrays.
#if defined(__clang__)
#define KESTOMIR_NO_LOOP_DEPENDENCE _Pragma("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
#define KESTOMIR_NO_LOOP_DEPENDENCE _Pragma("GCC ivdep")
#else
#define KESTOMIR_NO_LOOP_DEPENDENCE
#endif

namespace kestomir::math {

namespace {

// Quiet NaN is the gap marker; every non-finite result is written as this value.
constexpr float kGap = std::numeric_limits<float>::quiet_NaN();
// Limit on nested stored-function calls, checked in EvaluateFunction, so a long chain of distinct
// functions also stops.
constexpr std::size_t kMaxCallDepth = 32;

// Replaces the %s of format with text; the buffer is format plus text plus one characters, which
// is enough because the two characters of %s are replaced.
std::string Format(const char* format, const std::string& text) {
    std::vector<char> out(std::string(format).size() + text.size() + 1);
    std::snprintf(out.data(), out.size(), format, text.c_str());
    return out.data();
}

// Infinities become the gap value too, so callers only ever see NaN as a non-finite value.
void CleanGaps(std::vector<float>& v) {
    for (float& x : v)
        if (!std::isfinite(x)) x = kGap;
}

}  // namespace

// Each lookup goes through the store's Find, so nothing is cached here and a change made through
// Define or Remove is seen by the next call.
bool CMathNames::HasFunction(const std::string& name) const { return functions_.Find(name).has_value(); }

std::optional<std::string> CMathNames::FunctionExpression(const std::string& name) const {
    std::optional<SMathFunction> f = functions_.Find(name);
    if (!f) return std::nullopt;
    return f->expression;
}

std::optional<double> CMathNames::Constant(const std::string& name) const {
    std::optional<SMathConstant> c = constants_.Find(name);
    if (!c) return std::nullopt;
    return c->value;
}

// A value on the evaluation stack: a number, a lap channel (owned, or borrowed from the source), or an
// item still to be resolved.
struct CSandBox::SOperand {
    // Pending uses item, Channel uses view (pointing into owned or into the source's data) and
    // Number uses number; a default operand is the number 0.
    enum class EKind { Number, Channel, Pending } kind = EKind::Number;
    double number = 0.0;
    std::vector<float> owned;
    std::span<const float> view;
    const SSandStackItem* item = nullptr;

    static SOperand Number(double v) {
        SOperand o;
        o.number = v;
        return o;
    }
    // Returning o moves the vector, and a moved vector keeps its buffer, so view still points into
    // owned afterwards.
    static SOperand Owned(std::vector<float> v) {
        SOperand o;
        o.kind = EKind::Channel;
        o.owned = std::move(v);
        o.view = o.owned;
        return o;
    }
    // True only when view still points into a non-empty owned, so Combine and Release never take
    // an empty array or a borrowed one.
    bool Owns() const { return kind == EKind::Channel && !owned.empty() && view.data() == owned.data(); }
    // The values as an array of our own, copied only when borrowed.
    std::vector<float> Take(std::size_t n) {
        // A number becomes n copies of itself as a float; this is how a #c argument given a number
        // works on a constant channel.
        if (kind == EKind::Number) return std::vector<float>(n, static_cast<float>(number));
        // Moving out leaves owned empty, so the operand no longer Owns() and must not be read
        // again.
        if (Owns()) return std::move(owned);
        // A borrowed view is copied, so the source's channel is never written.
        return std::vector<float>(view.begin(), view.end());
    }
};

// Only the first message is kept, so the innermost failure of a nested evaluation is the one
// reported; returning false lets callers write return Fail(...).
bool CSandBox::Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
}

std::optional<std::vector<float>> CSandBox::Evaluate(const std::vector<SSandStackItem>& items,
                                                     const std::string& what) {
    // Only the outermost evaluation clears the error; inside a stored function active_ is not
    // empty, and an earlier message must survive.
    if (active_.empty()) error_.clear();
    const std::size_t n = source_.LapLength();
    // Plain arithmetic on channels, the common case, runs fused in cache-sized blocks.
    const bool arithmetic = std::all_of(items.begin(), items.end(), [](const SSandStackItem& item) {
        return item.type != EItemType::StoredFunction && item.type != EItemType::Builtin;
    });
    const bool anyChannel = std::any_of(items.begin(), items.end(), [](const SSandStackItem& item) {
        return item.type == EItemType::Channel;
    });
    // The fused path needs a channel item and a lap with samples; numbers-only formulas and empty
    // laps take the general path, where End reports a number that cannot fill an empty lap.
    if (arithmetic && anyChannel && n > 0) return EvaluateArithmetic(items);
    std::vector<SOperand> stack;
    for (const SSandStackItem& item : items) {
        switch (item.type) {
            case EItemType::Number:
                stack.push_back(SOperand::Number(item.value));
                break;
            case EItemType::Constant:
            case EItemType::Channel:
            case EItemType::StoredFunction:
            case EItemType::Builtin: {
                // A pending operand points at its item; the Resolve item after it looks the name
                // up, and for a builtin CallBuiltin takes the arguments lying below it on the
                // stack.
                SOperand pending;
                pending.kind = SOperand::EKind::Pending;
                pending.item = &item;
                stack.push_back(std::move(pending));
                break;
            }
            case EItemType::Resolve:
                if (!Resolve(stack, item)) return std::nullopt;
                break;
            case EItemType::Multiply:
            case EItemType::Divide:
            case EItemType::Add:
            case EItemType::Subtract:
                if (!Combine(stack, item.type)) return std::nullopt;
                break;
            case EItemType::End: {
                // A valid program leaves exactly one resolved value.
                if (stack.size() != 1 || stack.back().kind == SOperand::EKind::Pending) {
                    Fail("MATH-EVALUATOR\nExpression syntax error!");
                    return std::nullopt;
                }
                // A number result needs samples to spread over; with n == 0 there is no channel to
                // make.
                if (stack.back().kind == SOperand::EKind::Number && n == 0) {
                    Fail(Format(
                        "Unable to create temporary fix channel '%s' from this file.\nMathematic function "
                        "stopped.",
                        what));
                    return std::nullopt;
                }
                // Take gives an owned array of n floats: a number is spread over every sample, and
                // a borrowed channel is copied.
                std::vector<float> result = stack.back().Take(n);
                CleanGaps(result);
                return result;
            }
        }
    }
    // Reached only when the items hold no End item.
    Fail("MATH-EVALUATOR\nExpression syntax error!");
    return std::nullopt;
}

// The item argument is unused; the pending operand on top says what to resolve.
bool CSandBox::Resolve(std::vector<SOperand>& stack, const SSandStackItem&) {
    if (stack.empty() || stack.back().kind != SOperand::EKind::Pending)
        return Fail("MATH-EVALUATOR\nExpression syntax error!");
    const SSandStackItem& item = *stack.back().item;
    stack.pop_back();
    const std::size_t n = source_.LapLength();
    switch (item.type) {
        case EItemType::Constant: {
            const std::optional<double> value = names_.Constant(item.text);
            // A constant removed between compiling and evaluating is an error, not a zero.
            if (!value) return Fail("The constant '" + item.text + "' no longer exists.");
            stack.push_back(SOperand::Number(*value));
            return true;
        }
        case EItemType::Channel: {
            const std::optional<std::span<const float>> values = source_.Channel(item.text);
            if (!values)
                return Fail(Format(
                    "Unable to load channel '%s' from this file.\nMathematic function stopped.", item.text));
            SOperand o;
            o.kind = SOperand::EKind::Channel;
            if (values->size() == n) {
                // A channel of the right length is borrowed without copying, so the source's data
                // must outlive this evaluation.
                o.view = *values;
            } else {  // every channel of a lap has its length: pad a short one with gaps
                o.owned.assign(n, kGap);
                std::copy_n(values->begin(), std::min(n, values->size()), o.owned.begin());
                o.view = o.owned;
            }
            stack.push_back(std::move(o));
            return true;
        }
        case EItemType::StoredFunction: {
            // A stored function's result is an owned array, so Combine can write the next
            // operation into it.
            std::optional<std::vector<float>> values = EvaluateFunction(item.text);
            if (!values) return false;
            stack.push_back(SOperand::Owned(std::move(*values)));
            return true;
        }
        case EItemType::Builtin:
            // CallBuiltin takes the function's arguments from the stack below the popped item.
            return item.builtin && CallBuiltin(stack, *item.builtin);
        default:
            return Fail("MATH-EVALUATOR\nExpression syntax error!");
    }
}

std::optional<std::vector<float>> CSandBox::EvaluateFunction(const std::string& name) {
    // A name already in active_ means a cycle, and the depth limit also stops chains of distinct
    // names. Example: if A calls B and B calls A, evaluating A pushes A, then B, and B's call of A
    // finds A in active_.
    if (std::find(active_.begin(), active_.end(), name) != active_.end() || active_.size() >= kMaxCallDepth) {
        Fail("'" + name +
             "' calls itself, directly or through other functions.\nMathematic function stopped.");
        return std::nullopt;
    }
    const std::optional<std::string> expression = names_.FunctionExpression(name);
    if (!expression) {
        Fail(Format("'%s' math function doesn't exist!\nYou must define it!", name));
        return std::nullopt;
    }
    // The stored expression is compiled again on each call, against the current names.
    CSandCode code;
    if (!code.Compile(*expression, names_)) {
        Fail("MATH-EVALUATOR\nExpression syntax error!");
        return std::nullopt;
    }
    // active_ holds the call chain only while the body evaluates; the pop follows whether Evaluate
    // succeeds or fails.
    active_.push_back(name);
    // "@name" is the name the End message shows when the function's number result cannot fill an
    // empty lap.
    std::optional<std::vector<float>> values = Evaluate(code.Items(), "@" + name);
    active_.pop_back();
    return values;
}

namespace {

// out, a and b must each hold out.size() elements; out may be a or b, as the loop reads index i
// before writing it.
template <typename Op>
void Apply(std::vector<float>& out, std::span<const float> a, std::span<const float> b, Op op) {
    float* o = out.data();
    const float* x = a.data();
    const float* y = b.data();
    const std::size_t n = out.size();
    KESTOMIR_NO_LOOP_DEPENDENCE
    for (std::size_t i = 0; i < n; ++i) o[i] = op(x[i], y[i]);
}

// The number stays the right operand, as in "A / 2", where each sample is divided by 2.
template <typename Op>
void ApplyRight(std::vector<float>& out, std::span<const float> a, float y, Op op) {
    float* o = out.data();
    const float* x = a.data();
    const std::size_t n = out.size();
    KESTOMIR_NO_LOOP_DEPENDENCE
    for (std::size_t i = 0; i < n; ++i) o[i] = op(x[i], y);
}

// The number stays the left operand, as in "1 / A", where 1 is divided by each sample.
template <typename Op>
void ApplyLeft(std::vector<float>& out, float x, std::span<const float> b, Op op) {
    float* o = out.data();
    const float* y = b.data();
    const std::size_t n = out.size();
    KESTOMIR_NO_LOOP_DEPENDENCE
    for (std::size_t i = 0; i < n; ++i) o[i] = op(x, y[i]);
}

// Two numbers never reach Dispatch, because Combine folds them, so the last branch is a number on
// the left with a channel on the right.
template <typename Op>
void Dispatch(std::vector<float>& out, bool leftIsChannel, bool rightIsChannel, std::span<const float> a,
              float x, std::span<const float> b, float y, Op op) {
    if (leftIsChannel && rightIsChannel)
        Apply(out, a, b, op);
    else if (leftIsChannel)
        ApplyRight(out, a, y, op);
    else
        ApplyLeft(out, x, b, op);
}

}  // namespace

// Pops right then left, so for "A - B" the top is B. Two numbers are combined in double; with any
// channel the result is a float channel of lap length.
bool CSandBox::Combine(std::vector<SOperand>& stack, EItemType op) {
    if (stack.size() < 2 || stack.back().kind == SOperand::EKind::Pending ||
        stack[stack.size() - 2].kind == SOperand::EKind::Pending)
        return Fail("MATH-EVALUATOR\nExpression syntax error!");
    SOperand right = std::move(stack.back());
    stack.pop_back();
    SOperand left = std::move(stack.back());
    stack.pop_back();
    const bool lc = left.kind == SOperand::EKind::Channel, rc = right.kind == SOperand::EKind::Channel;
    if (!lc && !rc) {
        const double a = left.number, b = right.number;
        double r = 0.0;
        switch (op) {
            case EItemType::Multiply:
                r = a * b;
                break;
            case EItemType::Divide:
                // Division by zero gives an infinity or NaN that stays a number until End spreads
                // it over the lap and CleanGaps turns it into gaps.
                r = a / b;
                break;
            case EItemType::Add:
                r = a + b;
                break;
            default:
                r = a - b;
                break;
        }
        stack.push_back(SOperand::Number(r));
        return true;
    }
    const std::size_t n = source_.LapLength();
    // The result goes into an operand's own array when there is one: no allocation per operation.
    std::vector<float> out;
    // Left's array is reused first: once A is an owned result, "A * 2" writes the product over it.
    // The view is pointed at out, which now holds the same buffer, so the operation reads and
    // writes one array.
    if (left.Owns())
        out = std::move(left.owned), left.view = out;
    else if (right.Owns())
        out = std::move(right.owned), right.view = out;
    else
        out = Acquire(n);
    // The numbers are cast to float, so mixed channel arithmetic runs in single precision: 0.1
    // becomes the float nearest to it.
    const float x = static_cast<float>(left.number), y = static_cast<float>(right.number);
    switch (op) {
        case EItemType::Multiply:
            Dispatch(out, lc, rc, left.view, x, right.view, y, [](float p, float q) { return p * q; });
            break;
        case EItemType::Divide:
            Dispatch(out, lc, rc, left.view, x, right.view, y, [](float p, float q) { return p / q; });
            break;
        case EItemType::Add:
            Dispatch(out, lc, rc, left.view, x, right.view, y, [](float p, float q) { return p + q; });
            break;
        default:
            Dispatch(out, lc, rc, left.view, x, right.view, y, [](float p, float q) { return p - q; });
            break;
    }
    // When both sides owned arrays, left's became out, so right's is returned to the spare pool.
    if (right.Owns() && right.owned.data() != out.data()) Release(std::move(right.owned));
    stack.push_back(SOperand::Owned(std::move(out)));
    return true;
}

namespace {

// Fused arithmetic. An operation of a channel with a number (x * k, x / k, x + k, x - k) is not run on its
// own: it stays pending on its operand and is applied as the operand is read by the next operation on two
// channels, so "A * 2 + B / 3.6" is one pass in which every value meets its operations in the order the
// general evaluation applies them (the same single-precision results). x - k is pending as x + (-k),
// which IEEE arithmetic defines to be the same.
enum class EPending { None = 0, Multiply = 1, Divide = 2, Add = 3 };
inline constexpr int kOps = 4;  // multiply, divide, add, subtract
// kOps counts the four operations, and kPendings counts the EPending values None, Multiply, Divide
// and Add.
inline constexpr int kPendings = 4;

// Position of an operation in the kernel tables; any other item counts as subtract, so only the
// four arithmetic items may be passed.
int OpIndex(EItemType op) {
    switch (op) {
        case EItemType::Multiply:
            return 0;
        case EItemType::Divide:
            return 1;
        case EItemType::Add:
            return 2;
        default:
            return 3;
    }
}

// The operation is chosen at compile time, so each kernel has it fixed and no branch runs inside
// its loop.
template <int kOp>
inline float Operate(float p, float q) {
    if constexpr (kOp == 0)
        return p * q;
    else if constexpr (kOp == 1)
        return p / q;
    else if constexpr (kOp == 2)
        return p + q;
    else
        return p - q;
}

// Applies a pending number operation to one input; EPending::None (0) returns the value unchanged.
template <int kPending>
inline float Prepare(float v, float k) {
    if constexpr (kPending == static_cast<int>(EPending::Multiply))
        return v * k;
    else if constexpr (kPending == static_cast<int>(EPending::Divide))
        return v / k;
    else if constexpr (kPending == static_cast<int>(EPending::Add))
        return v + k;
    else
        return v;
}

// |v| <= max is false for infinities and NaN, and compiles to a compare and a blend.
inline float Finite(float v) { return std::fabs(v) <= std::numeric_limits<float>::max() ? v : kGap; }

// One step of a fused arithmetic program over one block. Numbers combined with numbers are folded while
// the program is built (in double, as the general evaluation does), so every step works on a channel.
struct SStep {
    // Push adds a channel to the run-time stack; ChannelChannel combines the top two after
    // applying each one's pending operation; ChannelNumber and NumberChannel combine the top with
    // number.
    enum class EKind { Push, ChannelChannel, ChannelNumber, NumberChannel } kind = EKind::Push;
    int op = 0;                   // OpIndex
    const float* data = nullptr;  // Push
    float number = 0.0f;          // the number of a mixed step
    // The pending operations of the left (A) and right (B) channels with their numbers ka and kb;
    // only ChannelChannel steps use them.
    EPending pendingA = EPending::None, pendingB = EPending::None;
    float ka = 0.0f, kb = 0.0f;
};

// out may be a or b (an operation in place): element i reads only element i.
using FBlock = void (*)(float* out, const float* a, const float* b, const SStep& step, std::size_t len);

// Only the last step marks gaps; intermediate values keep their infinities, as in the general
// evaluation, which cleans only at End.
template <bool kMark>
inline float Finish(float v) {
    if constexpr (kMark)
        return Finite(v);
    else
        return v;
}

// Applies both pending operations, then the operation, then the optional gap marking, in a single
// pass over len elements.
template <bool kMark, int kOp, int kPendingA, int kPendingB>
void TwoChannels(float* out, const float* a, const float* b, const SStep& step, std::size_t len) {
    const float ka = step.ka, kb = step.kb;
    KESTOMIR_NO_LOOP_DEPENDENCE
    for (std::size_t i = 0; i < len; ++i)
        out[i] = Finish<kMark>(Operate<kOp>(Prepare<kPendingA>(a[i], ka), Prepare<kPendingB>(b[i], kb)));
}

template <bool kMark, int kOp>
void ChannelNumber(float* out, const float* a, const float*, const SStep& step, std::size_t len) {
    const float y = step.number;
    KESTOMIR_NO_LOOP_DEPENDENCE
    for (std::size_t i = 0; i < len; ++i) out[i] = Finish<kMark>(Operate<kOp>(a[i], y));
}

template <bool kMark, int kOp>
void NumberChannel(float* out, const float*, const float* b, const SStep& step, std::size_t len) {
    const float x = step.number;
    KESTOMIR_NO_LOOP_DEPENDENCE
    for (std::size_t i = 0; i < len; ++i) out[i] = Finish<kMark>(Operate<kOp>(x, b[i]));
}

// Builds all 2 * 4 * 4 * 4 = 128 kernels at compile time. Example: I = 77 gives mark 77 / 64 = 1,
// op (77 / 16) % 4 = 0 (multiply), pendingA (77 / 4) % 4 = 3 (add) and pendingB 77 % 4 = 1
// (multiply).
template <std::size_t... I>
constexpr std::array<FBlock, sizeof...(I)> TwoChannelTable(std::index_sequence<I...>) {
    // index = ((mark * kOps + op) * kPendings + pendingA) * kPendings + pendingB
    return {&TwoChannels<(I / (kOps * kPendings * kPendings)) != 0, (I / (kPendings * kPendings)) % kOps,
                         (I / kPendings) % kPendings, I % kPendings>...};
}

// Eight kernels, at index mark * 4 + op; the same scheme serves NumberChannelTable.
template <std::size_t... I>
constexpr std::array<FBlock, sizeof...(I)> ChannelNumberTable(std::index_sequence<I...>) {
    return {&ChannelNumber<(I / kOps) != 0, I % kOps>...};
}

template <std::size_t... I>
constexpr std::array<FBlock, sizeof...(I)> NumberChannelTable(std::index_sequence<I...>) {
    return {&NumberChannel<(I / kOps) != 0, I % kOps>...};
}

// Works out the same index the tables were built with; Push steps get nullptr, and the run loop
// never calls them.
FBlock PickBlock(const SStep& step, bool mark) {
    static constexpr auto kTwo =
        TwoChannelTable(std::make_index_sequence<2 * kOps * kPendings * kPendings>{});
    static constexpr auto kRight = ChannelNumberTable(std::make_index_sequence<2 * kOps>{});
    static constexpr auto kLeft = NumberChannelTable(std::make_index_sequence<2 * kOps>{});
    const std::size_t m = mark ? 1 : 0;
    switch (step.kind) {
        case SStep::EKind::ChannelChannel:
            return kTwo[((m * kOps + static_cast<std::size_t>(step.op)) * kPendings +
                         static_cast<std::size_t>(step.pendingA)) *
                            kPendings +
                        static_cast<std::size_t>(step.pendingB)];
        case SStep::EKind::ChannelNumber:
            return kRight[m * kOps + static_cast<std::size_t>(step.op)];
        case SStep::EKind::NumberChannel:
            return kLeft[m * kOps + static_cast<std::size_t>(step.op)];
        default:
            return nullptr;
    }
}

}  // namespace

// Works in two phases. First the items are translated into steps while symbols mirror the operand
// stack: numbers fold in double, names resolve to numbers or Push steps, and an operation of a
// channel with a number waits on its channel. Then the lap is walked in blocks of 1024 samples,
// running every step per block, with intermediates in scratch slots indexed by stack depth and the
// last step writing into the result. Example: "A * 2 + B / 3.6" becomes Push A, Push B and one
// ChannelChannel add with pendings multiply 2 and divide 3.6.
std::optional<std::vector<float>> CSandBox::EvaluateArithmetic(const std::vector<SSandStackItem>& items) {
    const std::size_t n = source_.LapLength();
    // A value of the program being built: a number, a named item still to be resolved, or a channel on
    // the run-time stack with an operation with a number still pending on it.
    struct SSymbol {
        bool number = false;
        double value = 0.0;
        const SSandStackItem* pending = nullptr;
        EPending op = EPending::None;
        float k = 0.0f;
    };
    std::vector<SSymbol> symbols;
    std::vector<SStep> steps;
    // Short channels are padded to n with gaps. A Push keeps a pointer into its inner vector,
    // which stays valid as padded grows, because moving a vector keeps its buffer.
    std::vector<std::vector<float>> padded;
    // depth counts the channels on the run-time stack; maxDepth sizes scratch, one block per
    // level.
    std::size_t depth = 0, maxDepth = 0;
    const auto syntaxError = [&]() {
        Fail("MATH-EVALUATOR\nExpression syntax error!");
        return std::nullopt;
    };
    // Runs the operation pending on the channel on top as a step of its own.
    const auto settle = [&](SSymbol& top) {
        if (top.op == EPending::None) return;
        SStep step;
        step.kind = SStep::EKind::ChannelNumber;
        // Subtraction is stored as Add with -k, so the three pending kinds cover all four
        // operations.
        step.op = top.op == EPending::Multiply ? 0 : top.op == EPending::Divide ? 1 : 2;
        step.number = top.k;
        steps.push_back(step);
        top.op = EPending::None;
    };
    for (const SSandStackItem& item : items) {
        switch (item.type) {
            case EItemType::Number:
                symbols.push_back({true, item.value, nullptr});
                break;
            case EItemType::Constant:
            case EItemType::Channel:
                symbols.push_back({false, 0.0, &item});
                break;
            case EItemType::Resolve: {
                // Resolve must follow a named item; a resolved value on top means the items are
                // out of order.
                if (symbols.empty() || !symbols.back().pending) return syntaxError();
                const SSandStackItem& named = *symbols.back().pending;
                symbols.pop_back();
                if (named.type == EItemType::Constant) {
                    const std::optional<double> value = names_.Constant(named.text);
                    if (!value) {
                        Fail("The constant '" + named.text + "' no longer exists.");
                        return std::nullopt;
                    }
                    symbols.push_back({true, *value, nullptr});
                    break;
                }
                const std::optional<std::span<const float>> values = source_.Channel(named.text);
                if (!values) {
                    Fail(Format("Unable to load channel '%s' from this file.\nMathematic function stopped.",
                                named.text));
                    return std::nullopt;
                }
                const float* data = values->data();
                if (values->size() != n) {
                    padded.emplace_back(n, kGap);
                    std::copy_n(values->begin(), std::min(n, values->size()), padded.back().begin());
                    data = padded.back().data();
                }
                SStep push;
                push.data = data;
                steps.push_back(push);
                // Each Push raises the run-time depth, and the highest depth sizes scratch.
                maxDepth = std::max(maxDepth, ++depth);
                symbols.push_back({false, 0.0, nullptr});
                break;
            }
            case EItemType::Multiply:
            case EItemType::Divide:
            case EItemType::Add:
            case EItemType::Subtract: {
                if (symbols.size() < 2) return syntaxError();
                SSymbol right = symbols.back();
                symbols.pop_back();
                SSymbol left = symbols.back();
                symbols.pop_back();
                // A name that was never resolved cannot take part in arithmetic.
                if (left.pending || right.pending) return syntaxError();
                // Numbers fold now in double, as Combine does, so "2 * 3.6" enters the program as
                // one number.
                if (left.number && right.number) {
                    const double a = left.value, b = right.value;
                    const double r = item.type == EItemType::Multiply ? a * b
                                     : item.type == EItemType::Divide ? a / b
                                     : item.type == EItemType::Add    ? a + b
                                                                      : a - b;
                    symbols.push_back({true, r, nullptr});
                    break;
                }
                if (right.number) {
                    // channel op number: pending on the channel, settling what was pending before.
                    settle(left);
                    // Only one pending operation fits on a channel, so in "A * 2 + 1" the * 2 is
                    // settled as a step of its own before + 1 waits.
                    const float k = static_cast<float>(right.value);
                    left.op = item.type == EItemType::Multiply ? EPending::Multiply
                              : item.type == EItemType::Divide ? EPending::Divide
                                                               : EPending::Add;
                    left.k = item.type == EItemType::Subtract ? -k : k;
                    symbols.push_back(left);
                    break;
                }
                SStep step;
                step.op = OpIndex(item.type);
                // A pending operation always has its channel on the left, so a number on the left
                // cannot wait. The right channel's pending operation is settled, and the step
                // carries the number itself, as in "10 - A".
                if (left.number) {
                    settle(right);
                    step.kind = SStep::EKind::NumberChannel;
                    step.number = static_cast<float>(left.value);
                } else {
                    // Both pendings travel with the step and are applied as the inputs are read;
                    // two channels become one, so the depth drops.
                    step.kind = SStep::EKind::ChannelChannel;
                    step.pendingA = left.op;
                    step.ka = left.k;
                    step.pendingB = right.op;
                    step.kb = right.k;
                    --depth;
                }
                steps.push_back(step);
                symbols.push_back({false, 0.0, nullptr});
                break;
            }
            case EItemType::End:
                // The result must be a channel; settling it here turns a trailing "A * 2" into the
                // final step.
                if (symbols.size() != 1 || symbols.back().number || symbols.back().pending)
                    return syntaxError();
                settle(symbols.back());
                break;
            default:
                return syntaxError();
        }
    }
    std::vector<FBlock> blocks;
    // Only the last step gets a gap-marking kernel.
    for (const SStep& step : steps) blocks.push_back(PickBlock(step, &step == &steps.back()));
    // Blocks small enough that every intermediate stays in the first-level cache.
    constexpr std::size_t kBlock = 1024;
    // maxDepth is at least 1, since a channel was pushed.
    std::vector<float> scratch(maxDepth * kBlock);
    std::vector<const float*> at(maxDepth);
    std::vector<float> out = Acquire(n);
    for (std::size_t start = 0; start < n; start += kBlock) {
        const std::size_t len = std::min(kBlock, n - start);
        std::size_t sp = 0;
        for (std::size_t s = 0; s < steps.size(); ++s) {
            const SStep& step = steps[s];
            if (step.kind == SStep::EKind::Push) {
                // A Push only records where its data starts for this block; the next kernel reads
                // it there, without copying.
                at[sp++] = step.data + start;
                continue;
            }
            const bool both = step.kind == SStep::EKind::ChannelChannel;
            // A two-channel step writes over the lower of its two slots and a mixed step over its
            // only one, so the stack stays dense and sp becomes target + 1.
            const std::size_t target = both ? sp - 2 : sp - 1;
            // The last operation writes the result itself, gaps marked on the way.
            float* dest = s + 1 == steps.size() ? out.data() + start : scratch.data() + target * kBlock;
            // For a mixed step the same pointer is passed as both a and b; each kernel reads only
            // the input its kind needs.
            blocks[s](dest, at[target], both ? at[sp - 1] : at[target], step, len);
            at[target] = dest;
            sp = target + 1;
        }
        // When the last step is a Push (a bare channel such as "A"), no kernel ran, so the block
        // is copied with gaps marked.
        if (steps.back().kind != SStep::EKind::Push) continue;
        float* o = out.data() + start;
        const float* result = at[0];
        KESTOMIR_NO_LOOP_DEPENDENCE
        for (std::size_t i = 0; i < len; ++i) o[i] = Finite(result[i]);
    }
    return out;
}

// Reuses a spare array when one is kept. resize sets only new elements, so old values stay in the
// rest; Combine and EvaluateArithmetic write all n elements, so they never show.
std::vector<float> CSandBox::Acquire(std::size_t n) {
    if (spare_.empty()) return std::vector<float>(n);
    std::vector<float> buffer = std::move(spare_.back());
    spare_.pop_back();
    buffer.resize(n);
    return buffer;
}

// At most four arrays are kept and empty ones are dropped, so the pool never holds more than four
// lap-sized buffers.
void CSandBox::Release(std::vector<float>&& buffer) {
    constexpr std::size_t kMaxSpare = 4;
    if (spare_.size() < kMaxSpare && !buffer.empty()) spare_.push_back(std::move(buffer));
}

// Pops argCount operands, checks each against the table's argument kinds and pushes one result.
// The single-value functions run in double on each sample and cast back to float. A number
// argument gives a number result, except for DERIVE, INTEGRAL and SMOOTH, which turn it into a
// constant channel of lap length first.
bool CSandBox::CallBuiltin(std::vector<SOperand>& stack, const SBuiltinFunction& f) {
    if (stack.size() < static_cast<std::size_t>(f.argCount))
        return Fail("MATH-EVALUATOR\nExpression syntax error!");
    std::vector<SOperand> args(static_cast<std::size_t>(f.argCount));
    for (int a = f.argCount - 1; a >= 0; --a) {  // the last argument lies on top
        args[static_cast<std::size_t>(a)] = std::move(stack.back());
        stack.pop_back();
        if (args[static_cast<std::size_t>(a)].kind == SOperand::EKind::Pending)
            return Fail("MATH-EVALUATOR\nExpression syntax error!");
        // A channel where a number is required stops with a message; a number where a channel is
        // required is allowed.
        if (f.args[static_cast<std::size_t>(a)].kind == EArgKind::Number &&
            args[static_cast<std::size_t>(a)].kind != SOperand::EKind::Number)
            return Fail(std::string(f.name) + " needs a number as its " +
                        std::string(f.args[static_cast<std::size_t>(a)].label) +
                        ", not a channel.\nMathematic function stopped.");
    }
    const std::size_t n = source_.LapLength();
    SOperand& x = args[0];
    // A number gives a number; a channel is taken (copied if borrowed) and changed in place.
    const auto each = [&](double (*fn)(double)) {
        if (x.kind == SOperand::EKind::Number) {
            stack.push_back(SOperand::Number(fn(x.number)));
            return;
        }
        std::vector<float> v = x.Take(n);
        for (float& e : v) e = static_cast<float>(fn(e));
        stack.push_back(SOperand::Owned(std::move(v)));
    };
    switch (f.id) {
        case EBuiltin::Sqrt:
            each([](double v) { return std::sqrt(v); });
            return true;
        case EBuiltin::Sin:
            each([](double v) { return std::sin(v); });
            return true;
        case EBuiltin::Arcsin:
            each([](double v) { return std::asin(v); });
            return true;
        case EBuiltin::Tan:
            each([](double v) { return std::tan(v); });
            return true;
        case EBuiltin::Arctan:
            each([](double v) { return std::atan(v); });
            return true;
        case EBuiltin::Cos:
            each([](double v) { return std::cos(v); });
            return true;
        case EBuiltin::Arccos:
            each([](double v) { return std::acos(v); });
            return true;
        case EBuiltin::Log:
            each([](double v) { return std::log10(v); });
            return true;
        case EBuiltin::Ln:
            each([](double v) { return std::log(v); });
            return true;
        case EBuiltin::Pow: {
            // The table requires a number for the exponent, so args[1] has passed the kind check
            // above.
            const double e = args[1].number;
            if (x.kind == SOperand::EKind::Number) {
                stack.push_back(SOperand::Number(std::pow(x.number, e)));
                return true;
            }
            std::vector<float> v = x.Take(n);
            for (float& value : v) value = static_cast<float>(std::pow(static_cast<double>(value), e));
            stack.push_back(SOperand::Owned(std::move(v)));
            return true;
        }
        case EBuiltin::Derive: {
            // Forward difference over the 0.01 sample step: values 1.0 and 1.5 give 50 at the
            // first index. The last sample has no successor and is set to 0.
            std::vector<float> v = x.Take(n);
            for (std::size_t i = 0; i + 1 < v.size(); ++i)
                v[i] = static_cast<float>((static_cast<double>(v[i + 1]) - v[i]) / 0.01);
            if (!v.empty()) v.back() = 0.0f;
            stack.push_back(SOperand::Owned(std::move(v)));
            return true;
        }
        case EBuiltin::Integral: {
            std::vector<float> v = x.Take(n);
            double s = 0.0;
            for (std::size_t i = 0; i + 1 < v.size(); ++i) {
                // A gap adds nothing: one missing value must not spoil the rest of the lap.
                const double step = (static_cast<double>(v[i]) + v[i + 1]) * 0.5 * 0.01;
                if (std::isfinite(step)) s += step;
                // v[i] becomes the area up to sample i+1; it can be written in place because each
                // step reads v[i] and v[i+1] before v[i] is written. Example: 2, 2, 2 gives 0.02,
                // 0.04, 0.
                v[i] = static_cast<float>(s);
            }
            // As in DERIVE, the last sample is set to 0.
            if (!v.empty()) v.back() = 0.0f;
            stack.push_back(SOperand::Owned(std::move(v)));
            return true;
        }
        case EBuiltin::Smooth: {
            const double step = args[1].number;
            // A NaN or infinite Step is refused; a finite one is cut to an integer and held in
            // 0..1e9 before the int cast, so 5.9 becomes 5 and -3 becomes 0.
            if (!std::isfinite(step))
                return Fail("SMOOTH needs a finite Step.\nMathematic function stopped.");
            std::vector<float> v = x.Take(n);
            Smooth(v, static_cast<int>(std::clamp(std::trunc(step), 0.0, 1e9)));
            stack.push_back(SOperand::Owned(std::move(v)));
            return true;
        }
        case EBuiltin::Min:
        case EBuiltin::Max: {
            SOperand& b = args[1];
            const bool isMin = f.id == EBuiltin::Min;
            // NaN compares false: a gap in either channel stays a gap.
            const auto pick = [isMin](float p, float q) {
                if (std::isnan(p) || std::isnan(q)) return kGap;
                return isMin ? std::min(p, q) : std::max(p, q);
            };
            // Two numbers give a number, compared in double.
            if (x.kind == SOperand::EKind::Number && b.kind == SOperand::EKind::Number) {
                stack.push_back(
                    SOperand::Number(isMin ? std::min(x.number, b.number) : std::max(x.number, b.number)));
                return true;
            }
            // The channel operand supplies the output array; with two channels, x's array becomes
            // the output and b's view is read beside it.
            std::vector<float> out = x.kind == SOperand::EKind::Channel ? x.Take(n) : b.Take(n);
            const std::span<const float> other = x.kind == SOperand::EKind::Channel ? b.view : x.view;
            // A single number is compared with every sample as a float, and NaN samples stay gaps.
            if (x.kind == SOperand::EKind::Number || b.kind == SOperand::EKind::Number) {
                const float c = static_cast<float>(x.kind == SOperand::EKind::Number ? x.number : b.number);
                for (float& e : out) e = pick(e, c);
            } else {
                for (std::size_t i = 0; i < out.size(); ++i) out[i] = pick(out[i], other[i]);
            }
            stack.push_back(SOperand::Owned(std::move(out)));
            return true;
        }
    }
    return Fail("MATH-EVALUATOR\nExpression syntax error!");
}

// Evaluates a stored function into a channel carrying the record's unit, limits and decimals. The
// record is looked up first for those fields and for the "doesn't exist" message, and
// EvaluateFunction then looks the expression up again by name.
std::optional<SMathChannel> CSandBox::LoadFunction(const std::string& name) {
    error_.clear();
    const std::optional<SMathFunction> record = names_.Functions().Find(name);
    if (!record) {
        Fail(Format("'%s' math function doesn't exist!\nYou must define it!", name));
        return std::nullopt;
    }
    std::optional<std::vector<float>> values = EvaluateFunction(name);
    if (!values) return std::nullopt;
    SMathChannel channel;
    channel.values = std::move(*values);
    // The key is cut to 15 characters and the unit to 10, so "@" plus a name longer than 14
    // characters loses its tail.
    channel.key = ("@" + name).substr(0, 15);
    channel.unit = record->unit.substr(0, 10);
    channel.minimum = record->lowLimit;
    channel.maximum = record->topLimit;
    channel.decimals = record->decimals;
    return channel;
}

// Compiles and evaluates a formula typed in place into a channel keyed "#ACC", whose range comes
// from its values.
std::optional<SMathChannel> CSandBox::LoadInline(const std::string& formula) {
    error_.clear();
    CSandCode code;
    if (!code.Compile(formula, names_)) {
        Fail("MATH-EVALUATOR\nExpression syntax error!");
        return std::nullopt;
    }
    // "#" plus the formula is the name the End message shows when a number result cannot fill an
    // empty lap.
    std::optional<std::vector<float>> values = Evaluate(code.Items(), "#" + formula);
    if (!values) return std::nullopt;
    SMathChannel channel;
    channel.values = std::move(*values);
    channel.key = "#ACC";
    // The first non-gap value sets both bounds and later ones widen them; with no such value,
    // minimum and maximum keep SMathChannel's defaults.
    bool any = false;
    for (float v : channel.values) {
        if (std::isnan(v)) continue;
        channel.minimum = any ? std::min<double>(channel.minimum, v) : v;
        channel.maximum = any ? std::max<double>(channel.maximum, v) : v;
        any = true;
    }
    return channel;
}

}  // namespace kestomir::math
