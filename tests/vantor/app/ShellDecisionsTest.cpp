// The main window's small decisions: where keys go, which help address opens, what sleep and wake do.
#include <gtest/gtest.h>
#include <qnamespace.h>

#include "common/SettingsStore.h"
#include "vantor/app/HelpLink.h"
#include "vantor/app/KeyRouting.h"
#include "vantor/app/PowerEvents.h"

namespace vantor::app {
namespace {

// Each case sets six context fields, in the order the case names line up with: key, modal dialog
// open, focus in the tree, focus in the page, focus in a text field, and a current page present.
// An open modal dialog sends PageUp and F2 to the window. Otherwise F2 and F3 go to the recent
// pages, even without a page or inside a text field. Up, Down and Enter in the tree stay with the
// tree even without a page. PageUp reaches the page only when a page exists and focus is on it or
// the tree.
TEST(KeyRoutingTest, KeysReachThePageOnlyFromThePageOrTheTreeAndNeverPastAModalDialog) {
    struct SCase {
        const char* name;
        SKeyContext context;
        EKeyRoute expected;
    };
    const SCase cases[] = {
        {"PageUp in the page", {Qt::Key_PageUp, false, false, true, false, true}, EKeyRoute::Page},
        {"PageUp in the tree", {Qt::Key_PageUp, false, true, false, false, true}, EKeyRoute::Page},
        {"PageUp typed into a settings field",
         {Qt::Key_PageUp, false, false, false, true, true},
         EKeyRoute::Window},
        {"PageUp with the focus elsewhere (settings page, status bar)",
         {Qt::Key_PageUp, false, false, false, false, true},
         EKeyRoute::Window},
        {"PageUp while a modal dialog is open",
         {Qt::Key_PageUp, true, false, true, false, true},
         EKeyRoute::Window},
        {"no current page", {Qt::Key_PageUp, false, true, false, false, false}, EKeyRoute::Window},
        {"text field inside the page keeps its keys",
         {Qt::Key_Space, false, false, true, true, true},
         EKeyRoute::Window},
        {"Up in the tree", {Qt::Key_Up, false, true, false, false, true}, EKeyRoute::Tree},
        {"Down in the tree", {Qt::Key_Down, false, true, false, false, false}, EKeyRoute::Tree},
        {"Enter in the tree", {Qt::Key_Return, false, true, false, false, true}, EKeyRoute::Tree},
        {"keypad Enter in the tree", {Qt::Key_Enter, false, true, false, false, true}, EKeyRoute::Tree},
        {"Up in the page goes to the page", {Qt::Key_Up, false, false, true, false, true}, EKeyRoute::Page},
        {"F2 anywhere", {Qt::Key_F2, false, false, false, false, true}, EKeyRoute::RecentPages},
        {"F3 in a text field", {Qt::Key_F3, false, false, true, true, true}, EKeyRoute::RecentPages},
        {"F3 without a page is still consumed",
         {Qt::Key_F3, false, false, false, false, false},
         EKeyRoute::RecentPages},
        {"F2 while a modal dialog is open", {Qt::Key_F2, true, false, false, false, true}, EKeyRoute::Window},
    };
    for (const SCase& c : cases) EXPECT_EQ(RouteKey(c.context), c.expected) << c.name;
}

// The address is trimmed, its scheme is lowercased and its spaces are percent-encoded. Only http
// or https with a host name pass; every other case in the table, the empty text included, gives an
// empty result.
TEST(HelpLinkTest, OnlyWebAddressesOpen) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"https://help.example.com/vantor", "https://help.example.com/vantor"},
        {"http://example.com/a b", "http://example.com/a%20b"},
        {"  HTTPS://example.com/  ", "https://example.com/"},
        {"", ""},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"javascript:alert(1)", ""},
        {"ftp://example.com/help", ""},
        {"https://", ""},
        {"help.example.com", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckHelpUrl(c.text), c.expected) << c.text;
    common::CMemorySettingsStore store;
    // With no value stored, HelpUrl gives empty text, the same as a refused address.
    EXPECT_EQ(HelpUrl(store), "");
    store.WriteText(common::kVantorKey, kHelpUrlValue, "https://example.com/help");
    EXPECT_EQ(HelpUrl(store), "https://example.com/help");
}

TEST(PowerEventsTest, AConnectedSessionIsClosedBeforeSleepAndOpenedAfterIt) {
    CPowerState power;
    // Suspend takes whether a session is connected and whether an operation is running. Connected
    // and idle means disconnect now and reconnect on the next wake.
    EXPECT_EQ(power.Suspend(true, false), EPowerAction::Disconnect);
    EXPECT_EQ(power.Resume(false), EPowerAction::Connect);
    // The second resume notification does nothing.
    EXPECT_EQ(power.Resume(true), EPowerAction::None);

    // Not connected at sleep: nothing either way.
    EXPECT_EQ(power.Suspend(false, false), EPowerAction::None);
    // Nothing was closed at sleep, so the wake has nothing to restore.
    EXPECT_EQ(power.Resume(false), EPowerAction::None);
}

TEST(PowerEventsTest, SleepDuringALongOperationDisconnectsWhenItEnds) {
    CPowerState power;
    // Busy at sleep, the disconnect is held as pending rather than done.
    EXPECT_EQ(power.Suspend(true, true), EPowerAction::None);
    EXPECT_TRUE(power.DisconnectPending());
    // The end of the operation carries out the pending disconnect and clears it, so a second end
    // does nothing; the wake then reconnects.
    EXPECT_EQ(power.OperationEnded(true), EPowerAction::Disconnect);
    EXPECT_FALSE(power.DisconnectPending());
    EXPECT_EQ(power.OperationEnded(false), EPowerAction::None);
    EXPECT_EQ(power.Resume(false), EPowerAction::Connect);

    // Woken before the operation ended: the link was never closed and stays as it is.
    EXPECT_EQ(power.Suspend(true, true), EPowerAction::None);
    // The wake clears the pending disconnect, so the later end of the operation has nothing left
    // to do.
    EXPECT_EQ(power.Resume(true), EPowerAction::None);
    EXPECT_EQ(power.OperationEnded(true), EPowerAction::None);
}

TEST(PowerEventsTest, TheLastBusyScopeToEndRunsTheIdleCallback) {
    CBusyState busy;
    int idle = 0;
    // Scopes nest by count: only the outer scope's end makes the state idle, and it runs the
    // callback once.
    busy.AddIdleCallback([&] { ++idle; });
    {
        CBusyScope outer(busy);
        {
            CBusyScope inner(busy);
            EXPECT_TRUE(busy.IsBusy());
        }
        EXPECT_TRUE(busy.IsBusy());
        EXPECT_EQ(idle, 0);
    }
    EXPECT_FALSE(busy.IsBusy());
    EXPECT_EQ(idle, 1);
    busy.Leave();  // unbalanced: ignored
    EXPECT_EQ(idle, 1);
}

}  // namespace
}  // namespace vantor::app
