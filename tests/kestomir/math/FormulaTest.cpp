// Formulas compiled and evaluated over a small lap: the language's rules, every built-in, gaps, errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/SandBox.h"
#include "kestomir/math/SandCode.h"

namespace kestomir::math {
namespace {

// Expected gaps are written as kNaN; ExpectValues compares them with isnan, since NaN never equals
// itself.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A channel source backed by a map, for the sandbox to read from. LapLength reports length apart
// from the channels' own sizes, so tests can make a channel shorter than the lap, or make the lap
// empty.
class CMapSource : public IChannelSource {
  public:
    std::size_t LapLength() const override { return length; }
    // Every call counts as a load, whether the channel is found or not; the fused-arithmetic test
    // checks this count.
    std::optional<std::span<const float>> Channel(const std::string& name) override {
        ++loads;
        const auto it = channels.find(name);
        if (it == channels.end()) return std::nullopt;
        // The span views the vector held in the map, so tests resize channels before evaluating
        // and never while a span is in use.
        return std::span<const float>(it->second);
    }
    // Four values per lap, matching the four values of each channel below.
    std::size_t length = 4;
    int loads = 0;
    std::map<std::string, std::vector<float>> channels{
        {"RPM", {1000, 2000, 3000, 4000}},
        {"Ramp", {0, 1, 2, 3}},
        {"Squares", {0, 1, 4, 9}},
        {"Wheel Speed", {10, 20, 30, 40}},
    };
};

// Members are built in declaration order: the stores exist before names refers to them, and names
// and source exist before box refers to them. Reordering these fields would hand out references to
// objects not yet constructed.
class Formula : public ::testing::Test {
  protected:
    // A function's fields are name, expression, minimum, maximum, decimals, unit and description,
    // as StoredFunctionChannel reads them back. "Half Of" holds a space, so formulas must quote
    // it.
    void SetUp() override {
        ASSERT_TRUE(constants.Define({"G", 9.81, "gravity"}));
        ASSERT_TRUE(constants.Define({"Half Of", 0.5, ""}));
        ASSERT_TRUE(functions.Define({"Double", "RPM * 2", 0, 9000, 0, "rpm", "twice"}, names));
        ASSERT_TRUE(functions.Define({"Quad", "@Double * 2", -1, 1, 3, "a long unit", ""}, names));
    }
    // Evaluates over the whole lap; on failure it returns nullopt and box.Error() holds the
    // message.
    std::optional<SMathChannel> Inline(const std::string& formula) { return box.LoadInline(formula); }

    CMathFunctionStore functions;
    CMathConstantStore constants;
    CMathNames names{functions, constants};
    CMapSource source;
    CSandBox box{names, source};
};

struct SCase {
    const char* formula;
    std::vector<float> expected;
};

// Sizes must match. Each value may differ by 1e-4 times the expected magnitude, or by 1e-4
// absolute when that magnitude is below 1.
void ExpectValues(const std::vector<float>& got, const std::vector<float>& expected,
                  const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << what << " [" << i << "] = " << got[i];
        else
            EXPECT_NEAR(got[i], expected[i], 1e-4 * std::max(1.0f, std::fabs(expected[i])))
                << what << " [" << i << "]";
    }
}

TEST_F(Formula, ValuesOfExpressions) {
    const float pi = std::numbers::pi_v<float>;
    // Worked values: RPM / Squares at index 0 is 1000 / 0, which is not finite, so it becomes a
    // gap, and the "- 1" keeps the gap. DERIVE(Ramp) turns a step of 1 per value into 100.
    // INTEGRAL(Ramp) sums trapezoids of width 0.01: 0.005, then 0.005 + 0.015 = 0.02, then 0.02 +
    // 0.025 = 0.045. Both leave 0 in the last place. SMOOTH treats 4.9 exactly as 4.
    const SCase cases[] = {
        // precedence and left-to-right
        {"10 - 2 + 3", {11, 11, 11, 11}},
        {"2 + 3 * 4", {14, 14, 14, 14}},
        {"(2 + 3) * 4", {20, 20, 20, 20}},
        {"8 / 4 / 2", {1, 1, 1, 1}},
        {"2 * (3 + (4 - 1)) / 3", {4, 4, 4, 4}},
        {"1.25 + 0.75", {2, 2, 2, 2}},
        {" \t7\t", {7, 7, 7, 7}},
        // channels and numbers in the written order
        {"RPM / 2", {500, 1000, 1500, 2000}},
        {"5000 - RPM", {4000, 3000, 2000, 1000}},
        {"RPM - 500", {500, 1500, 2500, 3500}},
        {"RPM / Squares - 1", {kNaN, 1999, 749, 4000.0f / 9 - 1}},
        {"Ramp + Squares * Ramp", {0, 2, 10, 30}},
        {"\"Wheel Speed\" + 1", {11, 21, 31, 41}},
        {"\"RPM\"/1000", {1, 2, 3, 4}},
        // constants, quoted constants and stored functions
        {"G * 2", {19.62f, 19.62f, 19.62f, 19.62f}},
        {"Ramp * \"Half Of\"", {0, 0.5f, 1, 1.5f}},
        {"@Double + 1", {2001, 4001, 6001, 8001}},
        {"@Quad / @Double", {2, 2, 2, 2}},
        // every built-in; names in any letter case
        {"DERIVE(Ramp)", {100, 100, 100, 0}},
        {"INTEGRAL(Ramp)", {0.005f, 0.02f, 0.045f, 0}},
        {"SQRT(Squares)", {0, 1, 2, 3}},
        {"sqrt(16)", {4, 4, 4, 4}},
        {"POW(Ramp, 2)", {0, 1, 4, 9}},
        {"Pow(2, 3)", {8, 8, 8, 8}},
        {"SIN(Ramp * 0)", {0, 0, 0, 0}},
        {"ARCSIN(1) * 2", {pi, pi, pi, pi}},
        {"TAN(0)", {0, 0, 0, 0}},
        {"ARCTAN(1) * 4", {pi, pi, pi, pi}},
        {"COS(Ramp * 0)", {1, 1, 1, 1}},
        {"ARCCOS(0) * 2", {pi, pi, pi, pi}},
        {"LOG(100)", {2, 2, 2, 2}},
        {"LN(Ramp + 1) - LN(Ramp + 1)", {0, 0, 0, 0}},
        {"SMOOTH(Squares, 4)", {0, 1, 2.5f, 9}},
        {"SMOOTH(Squares, 4.9)", {0, 1, 2.5f, 9}},
        {"SMOOTH(Squares, 1)", {0, 1, 4, 9}},
        {"MIN(Ramp, Squares - 1)", {-1, 0, 2, 3}},
        {"MAX(Ramp, 1.5)", {1.5f, 1.5f, 2, 3}},
        {"MAX(2, 3)", {3, 3, 3, 3}},
        {"DERIVE(5)", {0, 0, 0, 0}},
        // results that are not finite are gaps
        {"1 / Ramp", {kNaN, 1, 0.5f, 1.0f / 3}},
        {"LN(Ramp)", {kNaN, 0, std::log(2.0f), std::log(3.0f)}},
        {"1 / 0", {kNaN, kNaN, kNaN, kNaN}},
        {"SQRT(Ramp - 1)", {kNaN, 0, 1, std::sqrt(2.0f)}},
    };
    for (const SCase& c : cases) {
        const std::optional<SMathChannel> channel = Inline(c.formula);
        ASSERT_TRUE(channel) << c.formula << ": " << box.Error();
        // Every inline result carries the key "#ACC", whatever its formula.
        EXPECT_EQ(channel->key, "#ACC");
        ExpectValues(channel->values, c.expected, c.formula);
    }
}

// The grammar has no unary minus, no exponents and no bare leading or trailing point. Unknown
// functions or @ names, wrong argument counts, unbalanced brackets, an empty quoted name, an empty
// formula, two operands side by side and a comma outside a call are all refused.
TEST_F(Formula, SyntaxErrors) {
    const char* bad[] = {
        "-1",        "0 - -1",    "1e3",    ".5",  "1.",     "FOO(1)",    "@Missing", "SQRT(1, 2)",
        "POW(Ramp)", "MIN(Ramp)", "(1 + 2", "1 +", "1 $ 2",  "\"Open",    "\"\"",     "",
        "1 2",       "RPM (2)",   "@",      "@1x", "SQRT()", "SQRT(1) )", "1 + * 2",  "1,2",
    };
    for (const char* formula : bad) {
        CSandCode code;
        EXPECT_FALSE(code.Compile(formula, names)) << formula;
        EXPECT_FALSE(code.Error().empty()) << formula;
        // A failed compile leaves no partial program behind.
        EXPECT_TRUE(code.Items().empty()) << formula;
        EXPECT_FALSE(Inline(formula)) << formula;
        // Inline reports any syntax error with one fixed message, whatever the fault.
        EXPECT_EQ(box.Error(), "MATH-EVALUATOR\nExpression syntax error!") << formula;
    }
}

TEST_F(Formula, NumbersReadAsTheStandardDecimalConversionReadsThem) {
    // Digits summed by hand drift by an ulp from the correctly rounded value for many short numbers.
    for (const char* text : {"0.3", "0.7", "1.15", "0.000001", "3.6", "123456789.123456789", "007"}) {
        CSandCode code;
        ASSERT_TRUE(code.Compile(text, names)) << text;
        ASSERT_EQ(code.Items().front().type, EItemType::Number) << text;
        // Each literal must equal strtod's double exactly; "007" shows that leading zeros are
        // accepted.
        EXPECT_EQ(code.Items().front().value, std::strtod(text, nullptr)) << text;
    }
    // Numbers combine in double before the constant channel is made, so the drift shows in its sign.
    const std::optional<SMathChannel> c = Inline("0.3 - 0.1 - 0.2");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->values.front(), static_cast<float>(0.3 - 0.1 - 0.2));
    EXPECT_LT(c->values.front(), 0.0f);
}

TEST_F(Formula, FormulasAreBoundedInLength) {
    std::string longest = "1";
    while (longest.size() + 4 <= kMaxFormulaLength) longest += " + 1";
    CSandCode code;
    EXPECT_TRUE(code.Compile(longest, names));
    // The same object is compiled again; adding kMaxFormulaLength spaces puts the text past the
    // bound, so the second compile fails.
    EXPECT_FALSE(code.Compile(longest + std::string(kMaxFormulaLength, ' '), names));
    const std::string deep = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_FALSE(code.Compile(deep, names));  // nested beyond the bound, refused without recursion
}

// In the postfix program each constant, channel and built-in call is followed by a Resolve item,
// and a bare number is not. Operators come after their operands, and End closes the program.
TEST_F(Formula, PostfixProgram) {
    CSandCode code;
    ASSERT_TRUE(code.Compile("G * (RPM - SQRT(4))", names));
    std::vector<EItemType> types;
    for (const SSandStackItem& item : code.Items()) types.push_back(item.type);
    const std::vector<EItemType> expected = {
        EItemType::Constant, EItemType::Resolve, EItemType::Channel,  EItemType::Resolve,  EItemType::Number,
        EItemType::Builtin,  EItemType::Resolve, EItemType::Subtract, EItemType::Multiply, EItemType::End};
    EXPECT_EQ(types, expected);
}

// A channel missing from the source is named in the error and stops the whole formula. POW's
// exponent and SMOOTH's second argument must be numbers, not channels.
TEST_F(Formula, MissingChannelStopsTheEvaluation) {
    EXPECT_FALSE(Inline("RPM + Nope"));
    EXPECT_EQ(box.Error(), "Unable to load channel 'Nope' from this file.\nMathematic function stopped.");
    EXPECT_FALSE(Inline("POW(Ramp, Ramp)"));
    EXPECT_EQ(box.Error(),
              "POW needs a number as its Exponential, not a channel.\nMathematic function stopped.");
    EXPECT_FALSE(Inline("SMOOTH(Ramp, Ramp)"));
}

TEST_F(Formula, StoredFunctionChannel) {
    // Quad is Double * 2, that is RPM * 4; the channel takes its range, decimals and unit from the
    // definition.
    const std::optional<SMathChannel> quad = box.LoadFunction("Quad");
    ASSERT_TRUE(quad) << box.Error();
    EXPECT_EQ(quad->key, "@Quad");
    EXPECT_EQ(quad->unit, "a long uni");  // at most 10 characters
    EXPECT_EQ(quad->minimum, -1);
    EXPECT_EQ(quad->maximum, 1);
    EXPECT_EQ(quad->decimals, 3);
    ExpectValues(quad->values, {4000, 8000, 12000, 16000}, "@Quad");

    // Stored function names must match case exactly, unlike built-ins, which the value table calls
    // in any letter case.
    EXPECT_FALSE(box.LoadFunction("quad"));  // names are case-sensitive
    EXPECT_EQ(box.Error(), "'quad' math function doesn't exist!\nYou must define it!");

    ASSERT_TRUE(functions.Define({"AVeryLongFunctionNam", "1", 0, 1, 0, "", ""}, names));
    const std::optional<SMathChannel> longName = box.LoadFunction("AVeryLongFunctionNam");
    ASSERT_TRUE(longName);
    // A 20-letter name: the key keeps "@" plus the first 14 letters.
    EXPECT_EQ(longName->key, "@AVeryLongFunct");  // a key holds 15 characters
}

// 100 / Ramp reads gap, 100, 50, 33.3; the range is taken over the finite values only.
TEST_F(Formula, InlineRangeIgnoresGaps) {
    const std::optional<SMathChannel> c = Inline("100 / Ramp");
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(static_cast<float>(c->minimum), 100.0f / 3);
    EXPECT_EQ(c->maximum, 100);
}

// A formula of numbers alone needs a constant channel as long as the lap. With length 0 it cannot
// be made, and the error names it "#" followed by the formula.
TEST_F(Formula, NumberResultOnAnEmptyLap) {
    source.length = 0;
    EXPECT_FALSE(Inline("1 + 1"));
    EXPECT_EQ(
        box.Error(),
        "Unable to create temporary fix channel '#1 + 1' from this file.\nMathematic function stopped.");
}

// A two-value channel on a four-value lap reads as gaps past its end, and arithmetic carries those
// gaps through.
TEST_F(Formula, ChannelsOfAnotherLengthArePaddedWithGaps) {
    source.channels["Short"] = {1, 2};
    const std::optional<SMathChannel> c = Inline("Short * 2");
    ASSERT_TRUE(c);
    ExpectValues(c->values, {2, 4, kNaN, kNaN}, "Short * 2");
}

TEST_F(Formula, FusedArithmeticMatchesTheGeneralEvaluation) {
    // Long enough for several blocks and a short last one; a built-in sends a formula the general way.
    source.length = 5000;
    std::vector<float>& rpm = source.channels["RPM"];
    std::vector<float>& ramp = source.channels["Ramp"];
    rpm.resize(5000);
    ramp.resize(5000);
    // Ramp runs -5..5, so it hits 0 and -1. Divisions by Ramp and by Ramp + 1 then give gaps, and
    // both paths must agree on them.
    for (std::size_t i = 0; i < 5000; ++i) {
        rpm[i] = static_cast<float>(1000 + (i * 37) % 7000);
        ramp[i] = static_cast<float>(i % 11) - 5.0f;
    }
    // Adding SQRT(0), which is 0, sends a formula down the general path without changing its
    // value. The two results must match bit for bit, gaps matching gaps.
    const char* pairs[][2] = {
        {"RPM * 2 + Ramp / 3.6", "RPM * 2 + Ramp / 3.6 + SQRT(0)"},
        {"(RPM - Ramp) / (Ramp + 1) - G * 2", "(RPM - Ramp) / (Ramp + 1) - G * 2 + SQRT(0)"},
        {"1 / 3 * RPM", "1 / 3 * RPM + SQRT(0)"},
        {"RPM / Ramp * 0 + 1 / Ramp", "RPM / Ramp * 0 + 1 / Ramp + SQRT(0)"},
        // operations with numbers pending on a channel, chained and settled in every position
        {"RPM - 3.3 * 2 - Ramp / 7 + 1", "RPM - 3.3 * 2 - Ramp / 7 + 1 + SQRT(0)"},
        {"(RPM * 3 - 1) / 7 * (Ramp + 0.1) - 2", "(RPM * 3 - 1) / 7 * (Ramp + 0.1) - 2 + SQRT(0)"},
        {"2 - RPM / 3 * (5 / Ramp - 1)", "2 - RPM / 3 * (5 / Ramp - 1) + SQRT(0)"},
        {"Ramp / 3", "Ramp / 3 + SQRT(0)"},
        {"Ramp", "Ramp + SQRT(0)"},
    };
    // Counting channel mentions in both columns gives 4 + 6 + 2 + 6 + 4 + 4 + 4 + 2 + 2 = 34, so a
    // channel named twice in one formula, as Ramp is, loads twice.
    for (const auto& pair : pairs) {
        const std::optional<SMathChannel> fused = Inline(pair[0]), general = Inline(pair[1]);
        ASSERT_TRUE(fused && general) << pair[0];
        ASSERT_EQ(fused->values.size(), 5000u);
        for (std::size_t i = 0; i < 5000; ++i) {
            if (std::isnan(general->values[i]))
                ASSERT_TRUE(std::isnan(fused->values[i])) << pair[0] << " " << i;
            else
                ASSERT_EQ(fused->values[i], general->values[i]) << pair[0] << " " << i;
        }
    }
    EXPECT_EQ(source.loads, 34);  // one load per mention of a channel, in both ways of evaluating
}

TEST_F(Formula, SelfReferenceIsRefused) {
    std::string error;
    // A function that calls itself is refused with a message naming it.
    EXPECT_FALSE(functions.Define({"Loop", "@Loop + 1", 0, 1, 0, "", ""}, names, &error));
    EXPECT_EQ(error, "'Loop' calls itself, directly or through other functions");
    ASSERT_TRUE(functions.Define({"A", "1", 0, 1, 0, "", ""}, names));
    ASSERT_TRUE(functions.Define({"B", "@A + 1", 0, 1, 0, "", ""}, names));
    ASSERT_TRUE(functions.Define({"C", "@B * 2", 0, 1, 0, "", ""}, names));
    // Redefining A to call C would close a loop through B. The refusal leaves A's old expression
    // "1" in place, as the next line checks, and a redefinition with no loop is still accepted.
    EXPECT_FALSE(functions.Define({"A", "@C", 0, 1, 0, "", ""}, names, &error));  // A -> C -> B -> A
    EXPECT_EQ(functions.Find("A")->expression, "1");
    EXPECT_TRUE(functions.Define({"A", "@Double", 0, 1, 0, "", ""}, names));
}

}  // namespace
}  // namespace kestomir::math
