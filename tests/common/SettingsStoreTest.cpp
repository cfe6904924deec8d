/*
 * Runs one set of checks against the in-memory settings store and the Qt-backed one, picked by the
 * test parameter. Both must read missing values as zero or empty, round-trip numbers and texts,
 * and cut long texts. They must also list and delete sub keys and values, and keep dotted value
 * names flat. SetUp builds a fresh store for each test; for the Qt store it first points
 * XDG_CONFIG_HOME at a temporary directory. A separate test checks that two Qt stores see each
 * other's writes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "common/SettingsStore.h"

using namespace common;

namespace {

// Both stores must behave alike; the Qt one writes into a private XDG_CONFIG_HOME.
class SettingsStoreTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (GetParam()) {
            ASSERT_TRUE(dir_.isValid());
            // Set before the store is constructed, with overwrite on, so each Qt store uses this
            // test's fresh directory and not one left by an earlier test.
            setenv("XDG_CONFIG_HOME", dir_.path().toUtf8().constData(), 1);
            store_ = std::make_unique<CQtSettingsStore>();
        } else {
            store_ = std::make_unique<CMemorySettingsStore>();
        }
    }
    // Declared before store_, so it is destroyed after the store and the directory is removed only
    // once the store is gone.
    QTemporaryDir dir_;
    std::unique_ptr<ISettingsStore> store_;
};

TEST_P(SettingsStoreTest, MissingValuesReadAsZeroAndEmpty) {
    EXPECT_EQ(store_->ReadNumber(kVantorKey, "TimerInterval"), 0u);
    EXPECT_EQ(store_->ReadText(kVantorKey, "ScriptPath0"), "");
    // A path several levels below keys that were never written must also read as empty rather than
    // fail.
    EXPECT_EQ(store_->ReadText("SOFTWARE\\Nobody\\Nothing\\Deeper", "x"), "");
    EXPECT_FALSE(store_->HasValue(kVantorKey, "TimerInterval"));
}

TEST_P(SettingsStoreTest, NumbersAndTextsRoundTrip) {
    ASSERT_TRUE(store_->WriteNumber(kVantorKey, "TimerInterval", 250));
    // 0xFFFFFFFF checks that the full unsigned 32-bit range survives a write and a read with no
    // loss of width or sign.
    ASSERT_TRUE(store_->WriteNumber(kVantorKey, "Big", 0xFFFFFFFFu));
    ASSERT_TRUE(store_->WriteText(kVantorKey, "ScriptPath0", "/home/t/scripts with blanks"));
    EXPECT_EQ(store_->ReadNumber(kVantorKey, "TimerInterval"), 250u);
    EXPECT_EQ(store_->ReadNumber(kVantorKey, "Big"), 0xFFFFFFFFu);
    EXPECT_EQ(store_->ReadText(kVantorKey, "ScriptPath0"), "/home/t/scripts with blanks");
}

TEST_P(SettingsStoreTest, LongTextsAreCutTo255Characters) {
    ASSERT_TRUE(store_->WriteText(kVantorKey, "Long", std::string(400, 'x')));
    // 400 characters go in and exactly 255 come back, in both stores.
    EXPECT_EQ(store_->ReadText(kVantorKey, "Long").size(), 255u);
}

TEST_P(SettingsStoreTest, SubKeysDefaultValueAndDeletion) {
    const std::string views = std::string(kVantorKey) + "\\OpenedViews";
    ASSERT_TRUE(store_->WriteText(views, "View_000", "a.lua"));
    ASSERT_TRUE(store_->WriteText(views, "View_001", "b.lua"));
    // An empty value name writes the key's default value, which reads back under
    // kDefaultValueName.
    ASSERT_TRUE(store_->WriteText(kVantorKey, "", "default text"));
    EXPECT_EQ(store_->ReadText(kVantorKey, kDefaultValueName), "default text");
    auto subs = store_->SubKeys(kVantorKey);
    ASSERT_EQ(subs.size(), 1u);
    // Compared through NormaliseKeyPath so the check does not rest on the letter case a store
    // returns; the normalised form here is lower case.
    EXPECT_EQ(NormaliseKeyPath(subs[0]), "openedviews");
    EXPECT_EQ(store_->ValueNames(views).size(), 2u);
    EXPECT_TRUE(store_->DeleteValue(views, "View_000"));
    EXPECT_EQ(store_->ValueNames(views).size(), 1u);
    EXPECT_TRUE(store_->DeleteKey(views));
    EXPECT_TRUE(store_->ValueNames(views).empty());
    // Deleting the sub key leaves the parent's own values in place.
    EXPECT_EQ(store_->ReadText(kVantorKey, kDefaultValueName), "default text");
}

TEST_P(SettingsStoreTest, ValueNamesWithDotsAndSlashesStayFlat) {
    ASSERT_TRUE(store_->WriteNumber(kVantorKey, "map_fuel.lua.xPos", 12));
    ASSERT_TRUE(store_->WriteText(kKestomirDirectoriesKey, "Data", "/data/logs"));
    EXPECT_EQ(store_->ReadNumber(kVantorKey, "map_fuel.lua.xPos"), 12u);
    EXPECT_EQ(store_->ReadText(kKestomirDirectoriesKey, "Data"), "/data/logs");
    // Dots in a value name are not taken as key separators, so no sub key appears.
    EXPECT_TRUE(store_->SubKeys(kVantorKey).empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Qt" : "Memory"; });

TEST(QtSettingsStore, TwoStoresOnOneFileAgree) {
    QTemporaryDir dir;
    setenv("XDG_CONFIG_HOME", dir.path().toUtf8().constData(), 1);
    CQtSettingsStore a, b;
    a.WriteText(kVantorKey, "COMPort", "/tmp/ecusim0");
    // b reads what a wrote without any reload, so the two objects share one backing file.
    EXPECT_EQ(b.ReadText(kVantorKey, "COMPort"), "/tmp/ecusim0");
    EXPECT_TRUE(QDir(dir.path() + "/Morvane Ltd").exists());
}

}  // namespace
