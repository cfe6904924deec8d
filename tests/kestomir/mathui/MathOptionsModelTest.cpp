// The wizard's table views and call texts, and what "Smooth Options" and "Space Integration Options" store.
#include <gtest/gtest.h>

#include <cmath>

#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/SandBox.h"
#include "kestomir/math/Smoothing.h"
#include "kestomir/mathui/MathWizardModel.h"
#include "kestomir/mathui/SmoothOptionsModel.h"
#include "kestomir/mathui/SpaceIntegrationModel.h"

namespace {

using namespace kestomir;
using mathui::CMathWizardModel;

// Checks the math wizard's category table and the call texts it builds, then the models behind the
// smoothing and space integration option dialogs. The wizard checks go through static lookups and
// CallText, and every built-in's call is compiled with CSandCode to prove the text parses. Each
// options model is given a SKestomirSettings, shows a copy of the stored value clamped into range,
// and writes back through that object only when Accept succeeds. CSmoothOptionsModel::Apply
// smooths only after a successful Accept, so a caller must accept a step before applying it to
// data.
TEST(MathWizardModel, CategoriesAndFunctionsFollowTheTable) {
    EXPECT_EQ(CMathWizardModel::Categories(),
              (std::vector<std::string>{"Derivation", "General", "Trigonometry", "Logarithms", "Filters"}));
    std::vector<std::string> trig;
    for (const auto* f : CMathWizardModel::FunctionsOf("Trigonometry")) trig.emplace_back(f->name);
    EXPECT_EQ(trig, (std::vector<std::string>{"SIN", "ARCSIN", "TAN", "ARCTAN", "COS", "ARCCOS"}));
    std::size_t all = 0;
    for (const std::string& c : CMathWizardModel::Categories())
        all += CMathWizardModel::FunctionsOf(c).size();
    // The total pins the table at 15 functions across the five categories, so a function added
    // without updating this count fails here.
    EXPECT_EQ(all, 15u);
    // An unknown category gives an empty list, not a failure.
    EXPECT_TRUE(CMathWizardModel::FunctionsOf("Nothing").empty());
}

TEST(MathWizardModel, EveryCallTextCompiles) {
    math::CMathFunctionStore functions;
    math::CMathConstantStore constants;
    // K gives number arguments a name the compiler can resolve; channel arguments use a quoted
    // channel name instead.
    ASSERT_TRUE(constants.Define({"K", 2.0, ""}));
    const math::CMathNames names(functions, constants);
    for (const math::SBuiltinFunction& f : math::BuiltinFunctions()) {
        std::vector<std::string> args;
        // The argument's kind picks its text: a channel argument gets a quoted channel name, every
        // other kind gets the constant K.
        for (int i = 0; i < f.argCount; ++i)
            args.push_back(f.args[static_cast<std::size_t>(i)].kind == math::EArgKind::Channel
                               ? CMathWizardModel::ChoiceText("Vehicle speed")
                               : "K");
        const auto call = CMathWizardModel::CallText(f, args);
        ASSERT_TRUE(call) << f.name;
        math::CSandCode code;
        // Compiling through the sandbox checks each call text against the real grammar, not just
        // its shape.
        EXPECT_TRUE(code.Compile(*call, names)) << *call << ": " << code.Error();
    }
    const math::SBuiltinFunction* pow = math::FindBuiltin("POW");
    // Arguments are trimmed and joined as "NAME( a, b )", with a space inside each parenthesis.
    EXPECT_EQ(CMathWizardModel::CallText(*pow, {" RPM ", "2"}), "POW( RPM, 2 )");
    std::string problem;
    // An argument that is blank after trimming is refused, and the problem text names that
    // argument by its label, Exponential for POW's second one.
    EXPECT_FALSE(CMathWizardModel::CallText(*pow, {"RPM", "  "}, &problem));
    EXPECT_EQ(problem, "Give Exponential a channel or a value.");
}

TEST(MathWizardModel, ChoicesQuoteLongNamesAndOfferStoredFunctions) {
    // Channel choices are the recorded channels followed by stored functions with an "@" prefix,
    // and the name holding a double quote does not appear; number choices are the constants.
    const CMathWizardModel model({"RPM", "Vehicle speed", "Bad \"name\""}, {"Accel"}, {"K", "Gear 1"});
    EXPECT_EQ(model.ChoicesFor(math::EArgKind::Channel),
              (std::vector<std::string>{"RPM", "Vehicle speed", "@Accel"}));
    EXPECT_EQ(model.ChoicesFor(math::EArgKind::Number), (std::vector<std::string>{"K", "Gear 1"}));
    EXPECT_EQ(CMathWizardModel::ChoiceText("RPM"), "RPM");
    EXPECT_EQ(CMathWizardModel::ChoiceText("@Accel"), "@Accel");
    // Names that are not one plain word are put in double quotes, while "@" names stay bare.
    EXPECT_EQ(CMathWizardModel::ChoiceText("Vehicle speed"), "\"Vehicle speed\"");
    EXPECT_EQ(CMathWizardModel::ChoiceText("Oil-Temp"), "\"Oil-Temp\"") << "not read as a subtraction";
}

TEST(SmoothOptionsModel, StepStartsFromTheSettingInRangeAndOkStoresIt) {
    model::SKestomirSettings settings;
    const struct {
        std::uint32_t setting;
        int shown;
    } cases[] = {{20, 20}, {0, 1}, {30000, 30000}, {4000000000u, 30000}};
    for (const auto& c : cases) {
        settings.fftStep = c.setting;
        EXPECT_EQ(mathui::CSmoothOptionsModel(settings).InitialStep(), c.shown) << c.setting;
    }
    settings.fftStep = 20;
    mathui::CSmoothOptionsModel model(settings);
    // Accept refuses values outside the same range and leaves the stored step at 20.
    EXPECT_FALSE(model.Accept(0));
    EXPECT_FALSE(model.Accept(30001));
    EXPECT_EQ(settings.fftStep, 20u);
    std::vector<float> values(500), expected;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)) + (i % 2 ? 0.5 : -0.5));
    expected = values;
    // A step of 20 is already stored, but Apply does nothing until Accept has succeeded.
    model.Apply(values);
    EXPECT_EQ(values, expected) << "nothing is smoothed before OK";
    ASSERT_TRUE(model.Accept(8));
    EXPECT_EQ(settings.fftStep, 8u);
    model.Apply(values);
    // After OK, Apply gives the same values as FftSmooth with the accepted step.
    math::FftSmooth(expected, 8);
    EXPECT_EQ(values, expected);
}

TEST(SpaceIntegrationModel, OkStoresBothValuesAtOnce) {
    model::SKestomirSettings settings;
    // A stored rate of 0 is outside the dialog's range.
    settings.smoothRate = 0;
    mathui::CSpaceIntegrationModel model(settings);
    EXPECT_FALSE(model.SmoothEnabled());
    EXPECT_EQ(model.SmoothRate(), 1) << "an unusable stored rate is shown in range";
    // Rate 0 is refused, and the enabled flag is not written either, so the two settings change
    // only together.
    EXPECT_FALSE(model.Accept(true, 0));
    EXPECT_EQ(settings.smoothEnabled, 0u);
    EXPECT_EQ(settings.smoothRate, 0u) << "a refused OK stores neither value";
    ASSERT_TRUE(model.Accept(true, 40));
    EXPECT_EQ(settings.smoothEnabled, 1u);
    EXPECT_EQ(settings.smoothRate, 40u);
    EXPECT_TRUE(model.SmoothEnabled());
    // Turning smoothing off still needs a valid rate, and it stores 0 in the flag.
    ASSERT_TRUE(model.Accept(false, 40));
    EXPECT_EQ(settings.smoothEnabled, 0u);
}

}  // namespace
