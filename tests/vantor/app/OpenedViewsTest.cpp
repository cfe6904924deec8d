/*
 * Tests COpenedViews, which saves the open page paths as numbered values View_001, View_002 and so
 * on, plus a default value naming the current one, and loads them back. Saving replaces any
 * earlier session and drops empty paths without leaving a gap. Loading stops at the first missing
 * or empty value.
 */
#include <gtest/gtest.h>

#include "common/SettingsStore.h"
#include "vantor/app/OpenedViews.h"

namespace vantor::app {
namespace {

TEST(OpenedViewsTest, ValueNamesHaveThreeDigits) {
    // Numbers are zero-padded to three digits, e.g. 42 becomes View_042.
    EXPECT_EQ(COpenedViews::ValueName(1), "View_001");
    EXPECT_EQ(COpenedViews::ValueName(42), "View_042");
    EXPECT_EQ(COpenedViews::ValueName(999), "View_999");
}

TEST(OpenedViewsTest, OpenPagesAreStoredInOrderWithTheCurrentOneNamed) {
    common::CMemorySettingsStore store;
    // The current index 1 is zero-based, so the second path is current and the default value names
    // View_002.
    COpenedViews::Save(store, {"Calibration|Fuel|Main", "Gauges|Engine"}, 1);
    EXPECT_EQ(store.ReadText(kOpenedViewsKey, "View_001"), "Calibration|Fuel|Main");
    EXPECT_EQ(store.ReadText(kOpenedViewsKey, "View_002"), "Gauges|Engine");
    EXPECT_EQ(store.ReadText(kOpenedViewsKey, common::kDefaultValueName), "View_002");

    const SOpenedViews views = COpenedViews::Load(store);
    EXPECT_EQ(views.paths, (std::vector<std::string>{"Calibration|Fuel|Main", "Gauges|Engine"}));
    EXPECT_EQ(views.currentValueName, "View_002");
    EXPECT_EQ(views.CurrentPath(), "Gauges|Engine");
}

TEST(OpenedViewsTest, SavingReplacesTheWholeEarlierSession) {
    common::CMemorySettingsStore store;
    COpenedViews::Save(store, {"A", "B", "C"}, 2);
    // An index of -1 means no current page, so no default value is written; the shorter save also
    // removes View_002 and View_003.
    COpenedViews::Save(store, {"D"}, -1);
    EXPECT_FALSE(store.HasValue(kOpenedViewsKey, "View_002"));
    EXPECT_FALSE(store.HasValue(kOpenedViewsKey, common::kDefaultValueName));
    const SOpenedViews views = COpenedViews::Load(store);
    EXPECT_EQ(views.paths, (std::vector<std::string>{"D"}));
    EXPECT_EQ(views.CurrentPath(), "");
}

TEST(OpenedViewsTest, PagesWithoutKnownTreeItemLeaveNoGap) {
    common::CMemorySettingsStore store;
    // The empty path is dropped, so C moves up to View_002, and the default still names the slot
    // that C ends up in.
    COpenedViews::Save(store, {"A", "", "C"}, 2);
    EXPECT_EQ(store.ReadText(kOpenedViewsKey, "View_002"), "C");
    EXPECT_EQ(store.ReadText(kOpenedViewsKey, common::kDefaultValueName), "View_002");
    EXPECT_EQ(COpenedViews::Load(store).paths, (std::vector<std::string>{"A", "C"}));
}

TEST(OpenedViewsTest, LoadingStopsAtTheFirstMissingOrEmptyValue) {
    common::CMemorySettingsStore store;
    store.WriteText(kOpenedViewsKey, "View_001", "A");
    store.WriteText(kOpenedViewsKey, "View_002", "");
    store.WriteText(kOpenedViewsKey, "View_003", "C");
    // View_003 is never read because the empty View_002 ends the list; an empty store gives no
    // paths.
    EXPECT_EQ(COpenedViews::Load(store).paths, (std::vector<std::string>{"A"}));
    EXPECT_TRUE(COpenedViews::Load(common::CMemorySettingsStore{}).paths.empty());
}

}  // namespace
}  // namespace vantor::app
