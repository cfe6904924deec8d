#pragma once
// Evaluates compiled formulas over one lap: whole arrays at 100 values per second, one pass per operation.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestomir/math/SandCode.h"

namespace kestomir::math {

class CMathFunctionStore;
class CMathConstantStore;

// Where recorded channels come from: the lap model plugs in here. Spans stay valid until the evaluation
// that asked for them ends.
class IChannelSource {
  public:
    virtual ~IChannelSource() = default;
    // The lap's number of values (its ticks).
    virtual std::size_t LapLength() const = 0;
    // The values of the recorded channel with this long name over the lap, or nothing.
    virtual std::optional<std::span<const float>> Channel(const std::string& longName) = 0;
};

// The compiler's and evaluator's view of the two stores.
class CMathNames : public IMathNames {
  public:
    CMathNames(const CMathFunctionStore& functions, const CMathConstantStore& constants)
        : functions_(functions), constants_(constants) {}
    bool HasFunction(const std::string& name) const override;
    std::optional<std::string> FunctionExpression(const std::string& name) const override;
    std::optional<double> Constant(const std::string& name) const override;
    const CMathFunctionStore& Functions() const { return functions_; }

  private:
    const CMathFunctionStore& functions_;
    const CMathConstantStore& constants_;
};

// A derived lap channel. Values that are not finite are NaN: gaps, never numbers.
struct SMathChannel {
    std::vector<float> values;
    std::string key;  // "@NAME" (at most 15 characters) or "#ACC"
    std::string unit;
    double minimum = 0.0;
    double maximum = 0.0;
    int decimals = 2;
};

class CSandBox {
  public:
    CSandBox(const CMathNames& names, IChannelSource& source) : names_(names), source_(source) {}

    // "@NAME": the stored function with its record's unit, limits and decimals.
    std::optional<SMathChannel> LoadFunction(const std::string& name);
    // "#FORMULA": an inline formula; its range is that of its finite values.
    std::optional<SMathChannel> LoadInline(const std::string& formula);
    // A compiled program over the lap: the result's values, or nothing with Error() set.
    std::optional<std::vector<float>> Evaluate(const std::vector<SSandStackItem>& items,
                                               const std::string& what = {});
    // The message for the user when something failed (the first failure of the last call).
    const std::string& Error() const { return error_; }

  private:
    struct SOperand;
    bool Resolve(std::vector<SOperand>& stack, const SSandStackItem& item);
    bool CallBuiltin(std::vector<SOperand>& stack, const SBuiltinFunction& f);
    bool Combine(std::vector<SOperand>& stack, EItemType op);
    std::optional<std::vector<float>> EvaluateFunction(const std::string& name);
    bool Fail(const std::string& message);
    std::optional<std::vector<float>> EvaluateArithmetic(const std::vector<SSandStackItem>& items);
    std::vector<float> Acquire(std::size_t n);
    void Release(std::vector<float>&& buffer);

    const CMathNames& names_;
    IChannelSource& source_;
    std::vector<std::string> active_;  // stored functions being evaluated, outermost first
    std::string error_;
    // Arrays of finished intermediate results, reused so that a formula over a long lap does not ask the
    // allocator (and the kernel) for fresh pages at every operation.
    std::vector<std::vector<float>> spare_;
};

}  // namespace kestomir::math
