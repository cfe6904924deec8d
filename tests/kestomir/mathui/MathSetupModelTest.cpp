// The math setup's decisions without windows: names refused and accepted, "Syntax error!" before anything
// is written, the questions and their texts, and the store files byte for byte after define, delete and
// reuse of a deleted slot.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "TestRecordings.h"
#include "common/UserInteraction.h"
#include "kestomir/mathui/MathSetupModel.h"

namespace {

using namespace kestomir;
using common::EAnswer;
using mathui::ESaveResult;

// Drives CMathSetupModel against real function and constant stores in a temporary folder, with a
// scripted interaction that hands out queued typed names and Yes/No answers in order and records
// every message. The model asks for a name on New and checks it; a function record is written only
// by a successful Save, while a new constant is written at once. The helpers read the store files
// back as raw bytes, so the fixed-width record layouts can be compared field by field. A test must
// queue its texts and answers on ui before the call that consumes them.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TextAt(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
    // An offset past the end gives a marker text instead of reading out of bounds, so a short file
    // fails the comparison.
    if (offset + size > bytes.size()) return "<outside>";
    const auto* begin = reinterpret_cast<const char*>(bytes.data() + offset);
    // Fields are fixed width and zero padded; strnlen stops at the first zero, or at the field
    // width when the text fills the field.
    return std::string(begin, strnlen(begin, size));
}

std::int32_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::int32_t v = 0;
    // memcpy reads the bytes without any alignment requirement and interprets them in the host's
    // byte order.
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

double DoubleAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    double v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

class MathSetupModel : public ::testing::Test {
  protected:
    // Both stores are opened on the new temporary folder, so every test starts with no functions
    // and no constants.
    void SetUp() override {
        ASSERT_TRUE(functions.Open(folder.Path()));
        ASSERT_TRUE(constants.Open(folder.Path()));
    }
    // New, then Save with fields; the result of Save.
    ESaveResult Define(const std::string& name, const mathui::SFunctionFields& fields) {
        ui.texts.push_back(name);
        if (model.NewFunction() != name) return ESaveResult::Refused;
        return model.SaveFunction(name, fields);
    }
    std::vector<std::uint8_t> Dat() const { return Bytes(folder / "MATHFUNC.DAT"); }
    std::vector<std::uint8_t> Idx() const { return Bytes(folder / "MATHFUNC.IDX"); }

    kestomir::testing::CTempFolder folder;
    math::CMathFunctionStore functions;
    math::CMathConstantStore constants;
    common::CScriptedInteraction ui;
    // Declared last, so the stores and the interaction it is given are constructed before it.
    mathui::CMathSetupModel model{functions, constants, ui};
};

TEST_F(MathSetupModel, NewAndSaveWriteTheRecordAndIndexEntry) {
    ui.texts.push_back("Accel");
    ASSERT_EQ(model.NewFunction(), "Accel");
    const auto* asked = ui.Last(common::EInteraction::AskText);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->caption, "New Function");
    EXPECT_EQ(asked->text, "Name :");
    // Not written before Save: a function without an expression is no function.
    EXPECT_FALSE(functions.Find("Accel"));
    // A new function that is not saved yet is still listed, with an empty description after " - ".
    EXPECT_EQ(model.FunctionChoices(), std::vector<std::string>{"Accel - "});
    const auto defaults = model.FunctionFields("Accel");
    ASSERT_TRUE(defaults);
    // A new function's fields default to a range of 0 to 100 and 2 decimals.
    EXPECT_EQ(defaults->lowLimit, "0");
    EXPECT_EQ(defaults->topLimit, "100");
    EXPECT_EQ(defaults->decimals, "2");

    // The low limit " -2.5", with its leading space, still parses as a number.
    ASSERT_EQ(model.SaveFunction("Accel", {"DERIVE( \"Vehicle speed\" ) / 3.6", " -2.5", "2.5", "3", "m/s2",
                                           "longitudinal"}),
              ESaveResult::Saved);
    EXPECT_EQ(model.FunctionChoices(), std::vector<std::string>{"Accel - longitudinal"});
    const auto dat = Dat();
    const auto idx = Idx();
    // Each function record is 565 bytes: name 21, expression 256, low and top limits as doubles at
    // 277 and 285, decimals as an int32 at 293, unit 12 at 297, and description 256 at 309. Each
    // index entry is 28 bytes: an int32 slot number followed by a 24-byte name.
    ASSERT_EQ(dat.size(), 565u);
    ASSERT_EQ(idx.size(), 28u);
    EXPECT_EQ(TextAt(dat, 0, 21), "Accel");
    EXPECT_EQ(TextAt(dat, 21, 256), "DERIVE( \"Vehicle speed\" ) / 3.6");
    EXPECT_EQ(DoubleAt(dat, 277), -2.5);
    EXPECT_EQ(DoubleAt(dat, 285), 2.5);
    EXPECT_EQ(Int32At(dat, 293), 3);
    EXPECT_EQ(TextAt(dat, 297, 12), "m/s2");
    EXPECT_EQ(TextAt(dat, 309, 256), "longitudinal");
    // The first record sits in slot 0.
    EXPECT_EQ(Int32At(idx, 0), 0);
    EXPECT_EQ(TextAt(idx, 4, 24), "Accel");
}

TEST_F(MathSetupModel, NamesThatExistOrCannotBeCalledAreRefused) {
    ASSERT_EQ(Define("Accel", {"1", "0", "1", "2", "", ""}), ESaveResult::Saved);
    const struct {
        std::string name, message;
    } cases[] = {
        {"Accel", "This functions already exist !"},
        {"XXXDeleted", "\"XXXDeleted\" marks deleted entries in the stores and cannot name a function."},
        {"2Fast", "A function name is a letter followed by letters and digits, at most 20 characters."},
        {"Two words", "A function name is a letter followed by letters and digits, at most 20 characters."},
        {"A23456789012345678901",
         "A function name is a letter followed by letters and digits, at most 20 characters."},
    };
    // Each refused name shows its own message under the "Mathematic Setup" caption, and
    // NewFunction returns nothing. The 21-character name fails the 20-character limit.
    for (const auto& c : cases) {
        ui.texts.push_back(c.name);
        EXPECT_FALSE(model.NewFunction()) << c.name;
        ASSERT_FALSE(ui.MessageTexts().empty());
        EXPECT_EQ(ui.MessageTexts().back(), c.message) << c.name;
        EXPECT_EQ(ui.records.back().caption, "Mathematic Setup");
    }
    // Cancelled: nothing asked further, nothing added.
    ui.texts.push_back(std::nullopt);
    const auto messages = ui.MessageTexts().size();
    EXPECT_FALSE(model.NewFunction());
    // No new message: cancelling the prompt is not reported as an error.
    EXPECT_EQ(ui.MessageTexts().size(), messages);
    // Only Accel exists; none of the refused names was added.
    EXPECT_EQ(model.FunctionNames(), std::vector<std::string>{"Accel"});
}

TEST_F(MathSetupModel, SaveRefusesBadExpressionsAndFieldsWithoutWriting) {
    ASSERT_EQ(Define("Base", {"1", "0", "1", "2", "", ""}), ESaveResult::Saved);
    // A snapshot of the data file, used to prove that no refused save writes anything.
    const auto before = Dat();
    ui.texts.push_back("Next");
    ASSERT_TRUE(model.NewFunction());
    // The language's syntax errors: unary minus, exponent, leading point, unknown calls and functions.
    for (const char* expression :
         {"", "RPM +", "-RPM", "1e3", ".5", "FOO( RPM )", "POW( RPM )", "@Missing", "(RPM", "RPM $ 2"}) {
        // Each bad expression returns SyntaxError with the one message "Syntax error!"; "POW( RPM
        // )" fails because POW takes two arguments.
        EXPECT_EQ(model.SaveFunction("Next", {expression, "0", "1", "2", "", ""}), ESaveResult::SyntaxError)
            << expression;
        EXPECT_EQ(ui.MessageTexts().back(), "Syntax error!");
    }
    const struct {
        mathui::SFunctionFields fields;
        std::string message;
    } refused[] = {
        {{"@Next + 1", "0", "1", "2", "", ""}, "'Next' calls itself, directly or through other functions"},
        {{"RPM", "low", "1", "2", "", ""}, "Low Limit must be a number."},
        {{"RPM", "0", "1,5", "2", "", ""}, "Top Limit must be a number."},
        {{"RPM", "5", "1", "2", "", ""}, "Top Limit must not be below Low Limit."},
        {{"RPM", "0", "1", "12", "", ""}, "No.Dec must be a whole number from 0 to 9."},
        {{"RPM", "0", "1", "two", "", ""}, "No.Dec must be a whole number from 0 to 9."},
        {{"RPM", "0", "1", "2", "123456789012", ""}, "The unit is longer than 11 characters"},
    };
    // These expressions compile, so each case returns Refused with its own message rather than
    // SyntaxError. A comma is not accepted as a decimal point, decimals must lie in 0..9, and the
    // unit is limited to 11 characters while its field is 12 bytes.
    for (const auto& r : refused) {
        EXPECT_EQ(model.SaveFunction("Next", r.fields), ESaveResult::Refused) << r.message;
        EXPECT_EQ(ui.MessageTexts().back(), r.message);
    }
    // The data file is byte for byte what it was before the refused saves.
    EXPECT_EQ(Dat(), before);
    EXPECT_FALSE(functions.Find("Next"));
    // Calling another stored function is fine; the new one is written after the first.
    EXPECT_EQ(model.SaveFunction("Next", {"@Base * 2", "0", "1", "2", "", ""}), ESaveResult::Saved);
    // The second record starts at 565, one record length into the file.
    EXPECT_EQ(TextAt(Dat(), 565 + 21, 256), "@Base * 2");
}

TEST_F(MathSetupModel, DeleteAsksThenMarksBothFilesAndANewFunctionTakesTheSlot) {
    ASSERT_EQ(Define("First", {"1", "0", "1", "2", "", "one"}), ESaveResult::Saved);
    ASSERT_EQ(Define("Second", {"2", "0", "1", "2", "", "two"}), ESaveResult::Saved);
    // Answering No keeps the function: DeleteFunction returns false and the store still finds it.
    ui.answers = {EAnswer::No};
    EXPECT_FALSE(model.DeleteFunction("First"));
    EXPECT_EQ(ui.MessageTexts().back(), "Do you really want delete First ?");
    // The question is asked as a Yes/No message.
    EXPECT_EQ(ui.records.back().buttons, common::EButtons::YesNo);
    EXPECT_TRUE(functions.Find("First"));

    ui.answers = {EAnswer::Yes};
    EXPECT_TRUE(model.DeleteFunction("First"));
    // Deleting overwrites the name with the marker in both the data record and its index entry
    // instead of removing the record.
    EXPECT_EQ(TextAt(Dat(), 0, 21), "XXXDeleted");
    EXPECT_EQ(TextAt(Idx(), 4, 24), "XXXDeleted");
    EXPECT_EQ(model.FunctionNames(), std::vector<std::string>{"Second"});
    // Lookup by name skips the marked record in front of Second.
    EXPECT_TRUE(functions.Find("Second")) << "found by name after a deleted record";

    ASSERT_EQ(Define("Third", {"3", "0", "1", "2", "", "three"}), ESaveResult::Saved);
    const auto dat = Dat();
    const auto idx = Idx();
    // Third goes into the marked slot 0, so the file stays two records long and Second is
    // untouched at offset 565.
    ASSERT_EQ(dat.size(), 2 * 565u) << "the deleted slot is reused, nothing appended";
    EXPECT_EQ(TextAt(dat, 0, 21), "Third");
    EXPECT_EQ(TextAt(dat, 21, 256), "3");
    EXPECT_EQ(TextAt(dat, 309, 256), "three");
    EXPECT_EQ(TextAt(idx, 4, 24), "Third");
    EXPECT_EQ(Int32At(idx, 0), 0);
    EXPECT_EQ(TextAt(dat, 565, 21), "Second");

    // A new function not saved yet is only forgotten, after the same question.
    ui.texts.push_back("Draft");
    ASSERT_TRUE(model.NewFunction());
    ui.answers = {EAnswer::Yes};
    EXPECT_TRUE(model.DeleteFunction("Draft"));
    EXPECT_EQ(ui.MessageTexts().back(), "Do you really want delete Draft ?");
    // Forgetting a draft writes nothing to the data file.
    EXPECT_EQ(Dat(), dat);
}

TEST_F(MathSetupModel, ConstantsStartAtOneAndAreCheckedSavedAndDeleted) {
    ui.texts.push_back("Gear1");
    ASSERT_EQ(model.NewConstant(), "Gear1");
    const auto* asked = ui.Last(common::EInteraction::AskText);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->caption, "New Constant");
    EXPECT_EQ(asked->text, "Name :");
    // The constant's record is 285 bytes: name 21, value as a double at 21, and description 256 at
    // 29. A new constant starts at the value 1 with an empty description.
    auto cons = Bytes(folder / "MATHCONS.DAT");
    ASSERT_EQ(cons.size(), 285u);
    EXPECT_EQ(TextAt(cons, 0, 21), "Gear1");
    EXPECT_EQ(DoubleAt(cons, 21), 1.0);
    EXPECT_EQ(TextAt(cons, 29, 256), "");
    EXPECT_EQ(model.ConstantFields("Gear1")->value, "1");

    ui.texts.push_back("Gear1");
    EXPECT_FALSE(model.NewConstant());
    EXPECT_EQ(ui.MessageTexts().back(), "This constant already exist !");
    // A double quote, the deleted marker and a 21-character name are refused for constants too.
    for (const char* bad : {"say \"hi\"", "XXXDeleted", "A23456789012345678901"}) {
        ui.texts.push_back(bad);
        EXPECT_FALSE(model.NewConstant()) << bad;
    }

    // A comma decimal is refused with this message, and "inf" is refused as well.
    EXPECT_FALSE(model.SaveConstant("Gear1", {"3,1", "ratio"}));
    EXPECT_EQ(ui.MessageTexts().back(), "Value must be a number.");
    EXPECT_FALSE(model.SaveConstant("Gear1", {"inf", "ratio"}));
    // The surrounding spaces are trimmed, and the value reads back as "3.125".
    EXPECT_TRUE(model.SaveConstant("Gear1", {" 3.125 ", "ratio"}));
    cons = Bytes(folder / "MATHCONS.DAT");
    EXPECT_EQ(DoubleAt(cons, 21), 3.125);
    EXPECT_EQ(TextAt(cons, 29, 256), "ratio");
    EXPECT_EQ(model.ConstantFields("Gear1")->value, "3.125");

    ui.answers = {EAnswer::Yes};
    EXPECT_TRUE(model.DeleteConstant("Gear1"));
    EXPECT_EQ(ui.MessageTexts().back(), "Do you really want delete Gear1 ?");
    EXPECT_EQ(TextAt(Bytes(folder / "MATHCONS.DAT"), 0, 21), "XXXDeleted");
    EXPECT_EQ(TextAt(Bytes(folder / "MATHCONS.IDX"), 4, 24), "XXXDeleted");
    ui.texts.push_back("Gear2");
    ASSERT_TRUE(model.NewConstant());
    // Gear2 reuses the slot marked by deleting Gear1, so the file stays one record long.
    EXPECT_EQ(Bytes(folder / "MATHCONS.DAT").size(), 285u);
    EXPECT_EQ(model.ConstantNames(), std::vector<std::string>{"Gear2"});
}

TEST_F(MathSetupModel, EightBitTextsRoundTripAsUtf8) {
    ui.texts.push_back("Temp");
    ASSERT_TRUE(model.NewFunction());
    // Fields arrive as UTF-8 and are stored as single-byte text: "é" becomes the byte 0xE9 and "°"
    // the byte 0xB0. Reading the record back converts them to UTF-8 again.
    ASSERT_EQ(model.SaveFunction("Temp", {"\"Température\" * 2", "0", "1", "2",
                                          "\xc2\xb0"
                                          "C",
                                          "eau"}),
              ESaveResult::Saved);
    const auto dat = Dat();
    EXPECT_EQ(TextAt(dat, 21, 256), "\"Temp\xe9rature\" * 2")
        << "stored as 8-bit text, as recordings hold names";
    EXPECT_EQ(TextAt(dat, 297, 12),
              "\xb0"
              "C");
    EXPECT_EQ(model.FunctionFields("Temp")->expression, "\"Température\" * 2");
    // A character with no single-byte form is refused, and the record is not saved.
    EXPECT_EQ(model.SaveFunction("Temp", {"1", "0", "1", "2", "", "\xe2\x82\xac"}), ESaveResult::Refused)
        << "a euro sign has no 8-bit form";
}

}  // namespace
