// The function and constant stores byte for byte: records, index entries, deleted slots and their reuse.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/SandBox.h"

namespace kestomir::math {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The expected layouts, written out independently of the store's own encoder.
void Text(Bytes& b, std::size_t at, const std::string& s) { std::memcpy(b.data() + at, s.data(), s.size()); }
void Le(Bytes& b, std::size_t at, std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Double(Bytes& b, std::size_t at, double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    Le(b, at, v, 8);
}

Bytes FunctionRecord(const SMathFunction& f) {
    Bytes r(565, 0);
    Text(r, 0, f.name);
    Text(r, 21, f.expression);
    Double(r, 277, f.lowLimit);
    Double(r, 285, f.topLimit);
    Le(r, 293, static_cast<std::uint32_t>(f.decimals), 4);
    Text(r, 297, f.unit);
    Text(r, 309, f.comment);
    return r;
}

Bytes IndexEntry(std::int32_t record, const std::string& name) {
    Bytes e(28, 0);
    Le(e, 0, static_cast<std::uint32_t>(record), 4);
    Text(e, 4, name);
    return e;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class Store : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "mathstore-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ASSERT_TRUE(functions.Open(folder));
        ASSERT_TRUE(constants.Open(folder));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    CMathFunctionStore functions;
    CMathConstantStore constants;
    CMathNames names{functions, constants};
};

TEST_F(Store, FunctionsDefineDeleteReuse) {
    const SMathFunction f1{"Accel", "DERIVE(SPEED / 3.6)", -20, 20, 2, "m/s2", "longitudinal"};
    const SMathFunction f2{"Ratio", "RPM / SPEED", 0, 200, 1, "", "gear ratio"};
    const SMathFunction f3{"Power", "@Accel * SPEED", 0, 1000, 0, "kW", ""};
    ASSERT_TRUE(functions.Define(f1, names));
    ASSERT_TRUE(functions.Define(f2, names));
    ASSERT_TRUE(functions.Define(f3, names));
    EXPECT_EQ(ReadFile(folder / "MATHFUNC.DAT"),
              Concat({FunctionRecord(f1), FunctionRecord(f2), FunctionRecord(f3)}));
    EXPECT_EQ(ReadFile(folder / "MATHFUNC.IDX"),
              Concat({IndexEntry(0, "Accel"), IndexEntry(1, "Ratio"), IndexEntry(2, "Power")}));

    std::string error;
    ASSERT_TRUE(functions.Remove("Ratio", &error)) << error;
    Bytes deleted = FunctionRecord(f2);
    std::memset(deleted.data(), 0, 21);
    Text(deleted, 0, "XXXDeleted");
    EXPECT_EQ(ReadFile(folder / "MATHFUNC.DAT"), Concat({FunctionRecord(f1), deleted, FunctionRecord(f3)}));
    EXPECT_EQ(ReadFile(folder / "MATHFUNC.IDX"),
              Concat({IndexEntry(0, "Accel"), IndexEntry(1, "XXXDeleted"), IndexEntry(2, "Power")}));
    // A function after the deleted slot is still found, also by a store that reads the files afresh.
    CMathFunctionStore reread;
    ASSERT_TRUE(reread.Open(folder));
    ASSERT_TRUE(reread.Find("Power"));
    EXPECT_EQ(reread.Find("Power")->expression, "@Accel * SPEED");
    EXPECT_FALSE(reread.Find("Ratio"));
    EXPECT_FALSE(reread.Find("XXXDeleted"));
    EXPECT_EQ(reread.List().size(), 2u);

    // A new function takes the deleted slot, record and index entry at the same position.
    const SMathFunction f4{"Slip", "MAX(RPM, 0)", 0, 1, 3, "%", "wheel slip"};
    ASSERT_TRUE(functions.Define(f4, names));
    EXPECT_EQ(ReadFile(folder / "MATHFUNC.DAT"),
              Concat({FunctionRecord(f1), FunctionRecord(f4), FunctionRecord(f3)}));
    EXPECT_EQ(ReadFile(folder / "MATHFUNC.IDX"),
              Concat({IndexEntry(0, "Accel"), IndexEntry(1, "Slip"), IndexEntry(2, "Power")}));

    // Defining an existing name rewrites its record in place.
    SMathFunction f1b = f1;
    f1b.expression = "DERIVE(SPEED)";
    ASSERT_TRUE(functions.Define(f1b, names));
    EXPECT_EQ(ReadFile(folder / "MATHFUNC.DAT"),
              Concat({FunctionRecord(f1b), FunctionRecord(f4), FunctionRecord(f3)}));
    EXPECT_FALSE(functions.Remove("Nope", &error));
}

TEST_F(Store, FunctionsThatCannotBeStoredAreRefused) {
    const std::string tooLong(256, '1');
    const SMathFunction refused[] = {
        {"XXXDeleted", "1", 0, 1, 0, "", ""},             // the deleted slots' marker
        {"ABCDEFGHIJKLMNOPQRSTU", "1", 0, 1, 0, "", ""},  // 21 characters
        {"", "1", 0, 1, 0, "", ""},
        {"1st", "1", 0, 1, 0, "", ""},  // @1st could not call it
        {"Two Words", "1", 0, 1, 0, "", ""},
        {"Long", tooLong, 0, 1, 0, "", ""},
        {"Bad", "1 +", 0, 1, 0, "", ""},
        {"Unit", "1", 0, 1, 0, "twelve chars", ""},
        {"Comment", "1", 0, 1, 0, "", std::string(256, 'c')},
    };
    for (const SMathFunction& f : refused) {
        std::string error;
        EXPECT_FALSE(functions.Define(f, names, &error)) << f.name;
        EXPECT_FALSE(error.empty()) << f.name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "MATHFUNC.DAT"));
    EXPECT_TRUE(
        functions.Define({"ABCDEFGHIJKLMNOPQRST", std::string(255, '1'), 0, 1, 0, "eleven char", ""}, names));
}

TEST_F(Store, ConstantsDefineDeleteReuse) {
    ASSERT_TRUE(constants.Define({"G", 9.81, "gravity"}));
    ASSERT_TRUE(constants.Define({"Wheel Radius", 0.31, ""}));
    ASSERT_TRUE(constants.Remove("G"));
    ASSERT_TRUE(constants.Define({"Pi", 3.14159, "circle"}));
    Bytes pi(285, 0), radius(285, 0);
    Text(pi, 0, "Pi");
    Double(pi, 21, 3.14159);
    Text(pi, 29, "circle");
    Text(radius, 0, "Wheel Radius");
    Double(radius, 21, 0.31);
    EXPECT_EQ(ReadFile(folder / "MATHCONS.DAT"), Concat({pi, radius}));
    EXPECT_EQ(ReadFile(folder / "MATHCONS.IDX"),
              Concat({IndexEntry(0, "Pi"), IndexEntry(1, "Wheel Radius")}));
    EXPECT_FALSE(constants.Define({"XXXDeleted", 1, ""}));
    EXPECT_FALSE(constants.Define({"Quote\"d", 1, ""}));
    EXPECT_FALSE(constants.Define({"Inf", 1.0 / 0.0, ""}));
    CMathConstantStore reread;
    ASSERT_TRUE(reread.Open(folder));
    EXPECT_EQ(reread.Find("Wheel Radius")->value, 0.31);
}

TEST_F(Store, DamagedStoresAreRefused) {
    WriteFile(folder / "MATHFUNC.DAT", Bytes(565 * 2 + 1, 0));
    WriteFile(folder / "MATHFUNC.IDX", Bytes(56, 0));
    CMathFunctionStore store;
    std::string error;
    EXPECT_FALSE(store.Open(folder, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;

    WriteFile(folder / "MATHFUNC.DAT", Bytes(565, 0));
    EXPECT_FALSE(store.Open(folder, &error));  // two index entries for one record

    // An entry whose record number lies outside the data file is skipped, not followed.
    Bytes record = FunctionRecord({"F", "1", 0, 1, 0, "", ""});
    WriteFile(folder / "MATHFUNC.DAT", record);
    WriteFile(folder / "MATHFUNC.IDX", IndexEntry(7, "F"));
    ASSERT_TRUE(store.Open(folder, &error)) << error;
    EXPECT_FALSE(store.Find("F"));
    // Names without their NUL are cut at the field's end.
    Bytes entry = IndexEntry(0, "");
    std::memset(entry.data() + 4, 'A', 24);
    WriteFile(folder / "MATHFUNC.IDX", entry);
    ASSERT_TRUE(store.Open(folder, &error));
    EXPECT_TRUE(store.Find(std::string(24, 'A')));
}

TEST_F(Store, CycleWrittenByHandStopsTheEvaluation) {
    // Files edited by hand can hold what Define refuses: the evaluator stops instead of recursing.
    const Bytes dat = Concat(
        {FunctionRecord({"A", "@B + 1", 0, 1, 0, "", ""}), FunctionRecord({"B", "@A", 0, 1, 0, "", ""})});
    WriteFile(folder / "MATHFUNC.DAT", dat);
    WriteFile(folder / "MATHFUNC.IDX", Concat({IndexEntry(0, "A"), IndexEntry(1, "B")}));
    ASSERT_TRUE(functions.Open(folder));
    class CNoChannels : public IChannelSource {
      public:
        std::size_t LapLength() const override { return 3; }
        std::optional<std::span<const float>> Channel(const std::string&) override { return std::nullopt; }
    } source;
    CSandBox box(names, source);
    EXPECT_FALSE(box.LoadFunction("A"));
    EXPECT_EQ(box.Error(),
              "'A' calls itself, directly or through other functions.\nMathematic function stopped.");
}

}  // namespace
}  // namespace kestomir::math
