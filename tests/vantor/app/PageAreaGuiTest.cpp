// Page windows in the page area: the two slots' stored rectangles, tiling, the close rule, what the
// user's own moves store, and the session of open pages across a restart.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>

#include "MainFrameFixture.h"
#include "Screenshot.h"
#include "vantor/app/Looks.h"
#include "vantor/app/OpenedViews.h"
#include "vantor/app/PagePlacement.h"
#include "vantor/app/PagesBridge.h"
#include "vantor/pages/PageModel.h"
#include "vantor/pages/PageTreeModel.h"
#include "vantor/pages/PageWindow.h"
#include "vantor/pages/PagesController.h"

namespace vantor::app {
namespace {

// A live page without a script: the gauges and scope windows come from their own module; the
// placement only needs a window of the live slot.
class CTestLivePage final : public pages::CPageWindow {
  public:
    // A bare page of a given class that counts its refreshes and timer starts, so the tests can
    // tell when the area brings it back to life.
    explicit CTestLivePage(pages::EPageClass pageClass) : CPageWindow(pageClass, nullptr) {
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel("live page", this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    void RefreshPage() override { ++refreshes; }
    void StartPageTimer(int) override { ++timerStarts; }
    int refreshes = 0;
    int timerStarts = 0;
};

class PageAreaTest : public MainFrameTest {
  protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        // Gauges and Scope pages come from the test page, so the live slot can be filled without
        // their own module.
        UseLiveFactories();
        frame->resize(1200, 800);
        frame->show();
        // Geometry checks need a viewport with its final size, so the fixture waits until the
        // window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void UseLiveFactories() {
        for (auto pageClass : {pages::EPageClass::Gauges, pages::EPageClass::Scope})
            Controller().SetPageFactory(pageClass, [](const pages::SPageOpenInfo& info) {
                return static_cast<pages::CPageWindow*>(new CTestLivePage(info.pageClass));
            });
    }
    pages::CPagesController& Controller() { return frame->Pages()->Controller(); }
    // The path of the first page under a top-level item ("Calibration" pages sit in a group).
    std::string FirstPagePath(const std::string& top) {
        pages::CPageTreeModel& tree = Controller().TreeModel();
        for (const auto& [id, depth] : tree.Walk()) {
            const pages::STreeItem* item = tree.Item(id);
            if (item->pageClass == pages::EPageClass::None || item->pageClass == pages::EPageClass::Settings)
                continue;
            const std::string path = tree.PagePath(id);
            if (path.rfind(top + "|", 0) == 0) return path;
        }
        return {};
    }
    std::string MapPath() {
        pages::CPageTreeModel& tree = Controller().TreeModel();
        for (const auto& [id, depth] : tree.Walk())
            if (tree.Item(id)->pageClass == pages::EPageClass::Map) return tree.PagePath(id);
        return {};
    }
    QMdiSubWindow* WindowOf(pages::CPageWindow* page) {
        // A page's parent widget is its sub-window in the area; a null page gives null.
        return page ? qobject_cast<QMdiSubWindow*>(page->parentWidget()) : nullptr;
    }
    // Sub-window geometry is measured against the viewport, so this rectangle is the whole for
    // every fraction.
    QRect Area() { return frame->MdiArea()->viewport()->rect(); }
    // Writes both slots as text fractions of the area: the MainWindow values serve the calibration
    // page, the SecWindow values the live page.
    void StoreSlots(const char* mw, const char* mh, const char* mx, const char* my, const char* sw,
                    const char* sh, const char* sx, const char* sy) {
        const std::pair<const char*, const char*> values[] = {
            {"MainWindowWidth", mw}, {"MainWindowHeight", mh}, {"MainWindowPos_x", mx},
            {"MainWindowPos_y", my}, {"SecWindowWidth", sw},   {"SecWindowHeight", sh},
            {"SecWindowPos_x", sx},  {"SecWindowPos_y", sy}};
        for (const auto& [name, value] : values) store.WriteText(kVantorKey, name, value);
    }
};

TEST_F(PageAreaTest, AMapPageOpensInItsStoredLeftHalf) {
    // Width 0.5 and height 1 at 0,0: in a viewport 1000 wide the map page gets x 0 to 500 and full
    // height.
    StoreSlots("0.5", "1", "0", "0", "0.5", "1", "0.5", "0");
    ASSERT_TRUE(Controller().OpenPagePath(MapPath()));
    QMdiSubWindow* window = WindowOf(Controller().CalibrationPage());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->geometry(), QRect(0, 0, Area().width() / 2, Area().height()));
}

TEST_F(PageAreaTest, AnyStoredSizeOfZeroMaximisesAPageThatIsAlone) {
    // A zero in either slot's width or height maximises the map page even when the zero belongs to
    // the live slot; each round closes the page so the next one opens fresh.
    for (const char* zeroed : {"MainWindowWidth", "MainWindowHeight", "SecWindowWidth", "SecWindowHeight"}) {
        StoreSlots("0.5", "1", "0", "0", "0.5", "1", "0.5", "0");
        store.WriteText(kVantorKey, zeroed, "0");
        ASSERT_TRUE(Controller().OpenPagePath(MapPath()));
        QMdiSubWindow* window = WindowOf(Controller().CalibrationPage());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isMaximized()) << zeroed;
        window->close();
        QApplication::processEvents();
    }
}

TEST_F(PageAreaTest, AGaugesPageBesideAMapPageWithoutStoredValuesTilesBoth) {
    ASSERT_TRUE(Controller().OpenPagePath(MapPath()));
    ASSERT_TRUE(Controller().OpenPagePath(FirstPagePath("Gauges")));
    QMdiSubWindow* map = WindowOf(Controller().CalibrationPage());
    QMdiSubWindow* live = WindowOf(Controller().LivePage());
    ASSERT_NE(map, nullptr);
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(map->isMaximized());
    EXPECT_FALSE(live->isMaximized());
    // With nothing stored the area is split in two; on an odd width such as 1001 the map gets 500
    // and the live page the remaining 501.
    const int half = Area().width() / 2;
    EXPECT_EQ(map->geometry(), QRect(0, 0, half, Area().height()));
    EXPECT_EQ(live->geometry(), QRect(half, 0, Area().width() - half, Area().height()));
    // Placing windows from the program stores nothing.
    EXPECT_FALSE(store.HasValue(kVantorKey, "MainWindowWidth"));
    EXPECT_FALSE(store.HasValue(kVantorKey, "SecWindowWidth"));
    EXPECT_FALSE(testing::SaveScreenshot(*frame, "vantor-two-pages.png").empty());
    // The dark look is applied only for the second picture, and the program look is put back
    // afterwards.
    CLooks::Apply(*qApp, CLooks::kDarkLook);
    EXPECT_FALSE(testing::SaveScreenshot(*frame, "vantor-two-pages-dark.png").empty());
    CLooks::Apply(*qApp, CLooks::kProgramLook);
}

TEST_F(PageAreaTest, ClosingTheMapPageMaximisesTheScopePageAndMakesItCurrent) {
    ASSERT_TRUE(Controller().OpenPagePath(MapPath()));
    ASSERT_TRUE(Controller().OpenPagePath(FirstPagePath("Scope")));
    auto* scope = static_cast<CTestLivePage*>(Controller().LivePage());
    ASSERT_NE(scope, nullptr);
    const int refreshes = scope->refreshes;
    const int timerStarts = scope->timerStarts;
    // Closing the map leaves the scope page alone: it is maximised and made current, and its
    // refresh and timer counters must both rise.
    WindowOf(Controller().CalibrationPage())->close();
    QApplication::processEvents();
    EXPECT_EQ(Controller().CalibrationPage(), nullptr);
    EXPECT_TRUE(WindowOf(scope)->isMaximized());
    EXPECT_EQ(Controller().CurrentPage(), scope);
    EXPECT_GT(scope->refreshes, refreshes);
    EXPECT_GT(scope->timerStarts, timerStarts);
}

TEST_F(PageAreaTest, TheUsersMoveOfAWindowIsStoredForItsSlot) {
    ASSERT_TRUE(Controller().OpenPagePath(MapPath()));
    ASSERT_TRUE(Controller().OpenPagePath(FirstPagePath("Gauges")));
    QMdiSubWindow* live = WindowOf(Controller().LivePage());
    ASSERT_NE(live, nullptr);
    // A drag on the window's title: press, move, release.
    QTest::mousePress(live, Qt::LeftButton, {}, QPoint(40, 8));
    const QRect area = Area();
    live->setGeometry(area.width() / 4, area.height() / 4, area.width() / 2, area.height() / 2);
    QTest::mouseRelease(live, Qt::LeftButton, {}, QPoint(40, 8));
    const QRect g = live->geometry();
    // The expected text goes through the same FormatFraction as the stored value, so rounding
    // matches on both sides.
    auto fraction = [](int part, int whole) { return CPagePlacement::FormatFraction(double(part) / whole); };
    EXPECT_EQ(store.ReadText(kVantorKey, "SecWindowWidth"), fraction(g.width(), area.width()));
    EXPECT_EQ(store.ReadText(kVantorKey, "SecWindowHeight"), fraction(g.height(), area.height()));
    EXPECT_EQ(store.ReadText(kVantorKey, "SecWindowPos_x"), fraction(g.x(), area.width()));
    EXPECT_EQ(store.ReadText(kVantorKey, "SecWindowPos_y"), fraction(g.y(), area.height()));
    // Read back, the slot gives the same rectangle.
    const SPlacementRect back = CPagePlacement::ToRect(CPagePlacement::Read(store, EPlacementSlot::Live),
                                                       area.width(), area.height());
    EXPECT_EQ(QRect(back.x, back.y, back.width, back.height), g);
    EXPECT_FALSE(store.HasValue(kVantorKey, "MainWindowWidth"));

    // A click that moves nothing stores nothing for the other slot either.
    QMdiSubWindow* map = WindowOf(Controller().CalibrationPage());
    // A click without a move on the map window must not store anything for the calibration slot.
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(40, 8));
    EXPECT_FALSE(store.HasValue(kVantorKey, "MainWindowWidth"));
}

TEST_F(PageAreaTest, TwoOpenPagesAreStoredInOrderAndReopenWithTheCurrentOneCurrent) {
    const std::string map = MapPath();
    const std::string gauges = FirstPagePath("Gauges");
    ASSERT_TRUE(Controller().OpenPagePath(map));
    ASSERT_TRUE(Controller().OpenPagePath(gauges));
    // The map page is the one the user worked with last.
    ASSERT_TRUE(Controller().OpenPagePath(map));
    ASSERT_EQ(Controller().CurrentPage(), Controller().CalibrationPage());

    relay.Detach();
    frame.reset();
    EXPECT_EQ(store.ReadText(kOpenedViewsKey, "View_001"), map);
    EXPECT_EQ(store.ReadText(kOpenedViewsKey, "View_002"), gauges);
    // The order of the session follows the order of opening, and the default names the map's slot.
    EXPECT_EQ(store.ReadText(kOpenedViewsKey, common::kDefaultValueName), "View_001");

    frame = std::make_unique<CMainFrame>(startup, iface, store, ui);
    relay.Attach(frame.get());
    // The new frame has its own controller, so the live factories must be set again before the
    // pages are built.
    UseLiveFactories();
    frame->BuildPages();
    frame->show();
    frame->RestoreSession();
    ASSERT_NE(Controller().CalibrationPage(), nullptr);
    ASSERT_NE(Controller().LivePage(), nullptr);
    EXPECT_EQ(Controller().PagePathOf(Controller().CalibrationPage()), map);
    EXPECT_EQ(Controller().PagePathOf(Controller().LivePage()), gauges);
    EXPECT_EQ(Controller().CurrentPage(), Controller().CalibrationPage());
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), WindowOf(Controller().CalibrationPage()));
}

TEST_F(PageAreaTest, ASessionWithGapsAndUnknownPagesOpensWhatResolves) {
    const std::string gauges = FirstPagePath("Gauges");
    // The unknown page is skipped, and the missing View_003 ends the list so View_004 is never
    // read; only the gauges page opens and is current.
    store.WriteText(kOpenedViewsKey, "View_001", "Calibration|No such page");
    store.WriteText(kOpenedViewsKey, "View_002", gauges);
    store.WriteText(kOpenedViewsKey, "View_004", MapPath());  // after a gap: not read
    store.WriteText(kOpenedViewsKey, common::kDefaultValueName, "View_002");
    frame->RestoreSession();
    EXPECT_EQ(Controller().CalibrationPage(), nullptr);
    ASSERT_NE(Controller().LivePage(), nullptr);
    EXPECT_EQ(Controller().CurrentPage(), Controller().LivePage());
}

}  // namespace
}  // namespace vantor::app
