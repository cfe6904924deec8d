// The 3D graph's OpenGL view on the map page, under the virtual X server (never the offscreen
// platform, where a shown QOpenGLWidget ends the program): it draws the surface, a click picks the
// cell under the pointer, the right button turns it, the wheel zooms it, and a failed draw leaves a
// message in its place while the page goes on. Leaves a screenshot of the graph.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define MAPGRAPH_LSAN 1
#endif

#include "MapTestSupport.h"
#include "vantor/pages/map/MapGraphPanel.h"
#include "vantor/pages/map/MapGraphView.h"
#include "vantor/pages/map/MapPageWindow.h"

using vantor::pages::CMapGraphView;
using vantor::pages::CMapPageWindow;

namespace {

const char* const kScript = R"(
function setup()
  SetRows(5) SetColumns(6) SetMapPtr(0x1000) SetMapType(WORD) SetNumType(NT_DEC1)
  SetMax(5000) SetLabel("kPa/rpm") SetColour(1)
  for i = 0, 4 do SetRowVal(i, 20 + i * 20) end
  for i = 0, 5 do SetColumnVal(i, 1000 + i * 1000) end
end
function convertraw(mode, raw) return raw / 10 end
function convertcooked(mode, v) return v * 10 end
)";

class MapGraphGl : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!CMapGraphView::OpenGlAvailable()) GTEST_SKIP() << "no OpenGL on this display";
        f = std::make_unique<maptest::CMapFixture>(kScript);
        for (const char* flag : {"bSHOWAXIS", "bSHOWBOX", "bSHOWAXISGRID"})
            f->settings.WriteNumber(common::kVantorKey, flag, 1);
        // A grid area tall enough for the graph beside it to show the surface well.
        f->settings.WriteNumber(common::kVantorKey, "ChartRectTop", 540);
        f->UseImage();
        std::vector<std::uint8_t> bytes;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 6; ++c) {
                const int raw = 200 + r * 90 + c * 60 + (r * c % 2) * 25;
                bytes.push_back(static_cast<std::uint8_t>(raw >> 8));
                bytes.push_back(static_cast<std::uint8_t>(raw & 0xFF));
            }
        f->SetImageBytes(0x1000, bytes);
        page = std::make_unique<CMapPageWindow>(f->context, nullptr);
        page->Page().SetTitle("Fuel");
        page->SetScriptPath(f->page->ScriptPath());
        page->resize(1300, 720);
        page->show();
        ASSERT_TRUE(page->LoadScript());
        page->Graph()->Tick();
        view = page->Graph()->View();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QTest::qWait(50);
    }

    void TearDown() override {
        page.reset();
        f.reset();
    }

    std::unique_ptr<maptest::CMapFixture> f;
    std::unique_ptr<CMapPageWindow> page;
    CMapGraphView* view = nullptr;
};

}  // namespace

TEST_F(MapGraphGl, DrawsTheSurfaceInItsPlaceBesideTheGrid) {
    EXPECT_FALSE(view->Failed());
    EXPECT_EQ(page->Graph()->Scene().ElementCount(), 1 + 4 * 5);
    const QImage image = view->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    int coloured = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (qGray(image.pixel(x, y)) > 40) ++coloured;
    EXPECT_GT(coloured, 100);
    QDir().mkpath(QString(MAPPAGE_SCREENSHOT_DIR) + "/screenshots");
    EXPECT_TRUE(image.save(QString(MAPPAGE_SCREENSHOT_DIR) + "/screenshots/mappage-3d.png"));
    EXPECT_TRUE(page->grab().save(QString(MAPPAGE_SCREENSHOT_DIR) + "/screenshots/mappage-with-3d.png"));
    EXPECT_FALSE(view->Failed());
}

TEST_F(MapGraphGl, ClickOnTheSurfaceSelectsThatCellAndOutsideSelectsNothing) {
    auto& scene = page->Graph()->Scene();
    const auto& table = page->Page().Table();
    // Grid cell (3, 4) at its corner of the surface.
    const float x = static_cast<float>(scene.ToPlot(0, 3));
    const float y = static_cast<float>(scene.ToPlot(1, table.Display(2, 3)));
    const float z = static_cast<float>(scene.ToPlot(2, 4));
    const QPoint at = view->Project(x, y, z).toPoint();
    ASSERT_TRUE(view->rect().contains(at));
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    EXPECT_TRUE(page->Page().Selection().Contains(2, 3));
    EXPECT_EQ(page->Page().Selection().Count(), 1);
    EXPECT_TRUE(page->Grid()->selectionModel()->isSelected(page->Grid()->model()->index(3, 4)));
    // The black corner of the view is no surface.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(page->Page().Selection().Contains(2, 3));
}

TEST_F(MapGraphGl, RightDragTurnsAndTheWheelZooms) {
    auto& scene = page->Graph()->Scene();
    const float rotateX = scene.rotateX;
    const float rotateY = scene.rotateY;
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(120, 90));
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(120, 90));
    EXPECT_FLOAT_EQ(scene.rotateX, rotateX - 5.0f);   // -(100 - 90) x 0.5
    EXPECT_FLOAT_EQ(scene.rotateY, rotateY + 10.0f);  // -(100 - 120) x 0.5
    const float zoom = scene.zoom;
    QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_NEAR(scene.zoom, std::min(zoom + 0.1f, CMapGraphView::kMaxZoom), 1e-4);
    EXPECT_EQ(page->Graph()->ZoomSlider()->value(), static_cast<int>(scene.zoom * 100 + 0.5f));
    // Slider positions are stored under the page's title at the next tick.
    page->Graph()->Tick();
    EXPECT_EQ(f->settings.ReadNumber(common::kVantorKey, "Fuel.Radius"),
              static_cast<std::uint32_t>(page->Graph()->ZoomSlider()->value()));
    page->Graph()->YSlider()->setValue(-2000);
    EXPECT_FLOAT_EQ(scene.rotateY, -200.0f);
    page->Graph()->Tick();
    EXPECT_EQ(static_cast<std::int32_t>(f->settings.ReadNumber(common::kVantorKey, "Fuel.yPos")), -2000);
}

TEST_F(MapGraphGl, AFailedDrawShowsAMessageOnceAndThePageGoesOn) {
    emit view->drawFailed("test failure");
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(page->Graph()->Message()->isVisible());
    EXPECT_EQ(page->Graph()->Message()->text(), "The 3D graph cannot be drawn: test failure");
    // The page still edits its table.
    page->Page().Selection().SelectCell(0, 0);
    EXPECT_TRUE(page->Page().EditCell(0, 0, 12.3));
    page->Graph()->Tick();
}

int main(int argc, char** argv) {
    // OpenGL needs a real display (the virtual X server of the test run); without one the tests
    // skip themselves rather than show a QOpenGLWidget on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
#ifdef MAPGRAPH_LSAN
    // The system's OpenGL driver keeps a few blocks of its first drawing for the process's life and
    // is unloaded before the leak check, so no suppression can name it: one first drawing on a
    // window of its own runs unwatched.
    __lsan_disable();
    if (CMapGraphView::OpenGlAvailable()) {
        vantor::pages::CGraphScene scene;
        CMapGraphView warmUp(scene, {});
        warmUp.resize(64, 64);
        warmUp.show();
        if (QTest::qWaitForWindowExposed(&warmUp)) QTest::qWait(50);
        warmUp.grabFramebuffer();
    }
    __lsan_enable();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
