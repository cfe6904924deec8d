/*
 * Shows a 3D graph of the page's map table above three sliders for X rotation, Y rotation and
 * zoom, or a text message when OpenGL with 2.0 functions cannot be used. The panel owns the scene
 * that the view draws, and it gives the view a callback that reports the table, the selection and
 * the tracer cell at paint time. Each slider move updates the scene, sets a moved flag and
 * redraws. Tick writes the moved positions to the settings store under keys that start with the
 * page title, and it rebuilds the scene when the page asks for it. Rebuild reads the display
 * options, builds the scene from the table and then restores the stored view.
 */
#include "vantor/pages/map/MapGraphPanel.h"

#include <QLabel>
#include <QSlider>

#include "common/SettingsStore.h"
#include "vantor/pages/map/MapGraphView.h"
#include "vantor/pages/map/MapPageModel.h"

namespace vantor::pages {

namespace {

// Each label and slider pair is one row of this height below the graph, and Layout takes three
// such rows from the panel height.
constexpr int kSliderHeight = 22;
constexpr int kLabelWidth = 34;

// Each slider starts at its lowest value. The zoom slider is then moved to 400, and
// ApplyStoredView may overwrite all three.
QSlider* MakeSlider(QWidget* parent, int low, int high) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(low, high);
    slider->setValue(low);
    return slider;
}

}  // namespace

CMapGraphPanel::CMapGraphPanel(CMapPageModel& page, common::ISettingsStore* settings, bool useOpenGl,
                               QWidget* parent)
    : QWidget(parent), page_(page), settings_(settings) {
    message_ = new QLabel(this);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setStyleSheet("QLabel { background: #f4f6fa; color: #7a8494; border: 1px solid #c9ced8; }");
    // The view is made only when it is asked for and the probe succeeds. Otherwise view_ stays
    // null and the message keeps kNoOpenGlText, so every later use of view_ checks for null.
    if (useOpenGl && CMapGraphView::OpenGlAvailable()) {
        view_ = new CMapGraphView(
            scene_,
            [this] {
                const auto& table = page_.Table();
                // The trace fields stay -1 unless the page is online and has a trace cell. The +1
                // moves table indices into grid indices, where row 0 and column 0 hold headers;
                // for example, trace row 2 becomes grid row 3.
                SGraphGridView grid{&table, &page_.Selection(), -1, -1};
                if (page_.IsOnline() && page_.HasTraceCell()) {
                    grid.traceRow = page_.TraceRow() + 1;
                    grid.traceColumn = page_.TraceColumn() + 1;
                }
                return grid;
            },
            this);
        connect(view_, &CMapGraphView::drawFailed, this,
                [this](const QString& reason) { ShowMessage("The 3D graph cannot be drawn: " + reason); });
        connect(view_, &CMapGraphView::cellPicked, this, &CMapGraphPanel::cellPicked);
        // A wheel zoom in the view is copied to the slider with the slider's signals blocked, so
        // its handler does not redraw a second time. The value is zoom times 100, rounded; for
        // example, 4.235 gives 424. The flag lets Tick store it.
        connect(view_, &CMapGraphView::zoomChanged, this, [this](float zoom) {
            const QSignalBlocker block(zoom_);
            zoom_->setValue(static_cast<int>(zoom * 100.0f + 0.5f));
            zoomMoved_ = true;
        });
        message_->hide();
    } else {
        message_->setText(kNoOpenGlText);
    }
    x_ = MakeSlider(this, kXMin, kXMax);
    y_ = MakeSlider(this, kYMin, kYMax);
    zoom_ = MakeSlider(this, kZoomMin, kZoomMax);
    // This runs before the handlers are connected, so the start value of 400 (a scene zoom of 4.0)
    // marks nothing as moved.
    zoom_->setValue(400);
    xLabel_ = new QLabel("X", this);
    yLabel_ = new QLabel("Y", this);
    zoomLabel_ = new QLabel("Zoom", this);
    // Rotation sliders count tenths of a degree, so a value of 125 turns the scene 12.5 degrees.
    // The zoom slider counts hundredths.
    connect(x_, &QSlider::valueChanged, this, [this](int value) {
        scene_.rotateX = static_cast<float>(value) / 10.0f;
        xMoved_ = true;
        Redraw();
    });
    connect(y_, &QSlider::valueChanged, this, [this](int value) {
        scene_.rotateY = static_cast<float>(value) / 10.0f;
        yMoved_ = true;
        Redraw();
    });
    connect(zoom_, &QSlider::valueChanged, this, [this](int value) {
        scene_.zoom = static_cast<float>(value) / 100.0f;
        zoomMoved_ = true;
        Redraw();
    });
    // This is set before the first Rebuild and draw, because the view translates by this distance
    // and scales light positions by it.
    scene_.cameraDistance = 4.0f;
    Rebuild();
}

// Each key is the page title followed by a suffix such as ".xPos", so each page keeps its own
// view.
std::string CMapGraphPanel::Key(const char* suffix) const { return page_.Title() + suffix; }

void CMapGraphPanel::ShowMessage(const QString& text) {
    // Once: the view stays hidden for the page's life and the page goes on without it.
    if (view_ != nullptr) view_->hide();
    message_->setText(text);
    message_->show();
}

// A radius of 0 means no view has been saved. A missing store also reads as 0.
void CMapGraphPanel::ApplyStoredView() {
    const auto read = [this](const char* suffix) -> std::int64_t {
        // The store keeps 32-bit words: the "Y" positions are negative.
        return settings_ != nullptr
                   ? static_cast<std::int32_t>(settings_->ReadNumber(common::kVantorKey, Key(suffix)))
                   : 0;
    };
    const std::int64_t radius = read(".Radius");
    if (radius != 0) {
        // The sliders are set with their signals blocked, so no redraw and no moved flag follow.
        // Each value is clamped to its slider's range, and the scene then takes the clamped slider
        // values. rotateZ has no slider and is read directly.
        const QSignalBlocker bx(x_), by(y_), bz(zoom_);
        x_->setValue(static_cast<int>(std::clamp<std::int64_t>(read(".xPos"), kXMin, kXMax)));
        y_->setValue(static_cast<int>(std::clamp<std::int64_t>(read(".yPos"), kYMin, kYMax)));
        zoom_->setValue(static_cast<int>(std::clamp<std::int64_t>(radius, kZoomMin, kZoomMax)));
        scene_.rotateX = static_cast<float>(x_->value()) / 10.0f;
        scene_.rotateY = static_cast<float>(y_->value()) / 10.0f;
        scene_.rotateZ = static_cast<float>(read(".zPos")) / 10.0f;
        scene_.zoom = static_cast<float>(zoom_->value()) / 100.0f;
    } else {
        scene_.rotateX = -297.0f;
        scene_.rotateY = -17.0f;
        scene_.rotateZ = 0.0f;
        // The zoom follows the slider at once (a zoom of 1 would draw nothing), which stores it.
        scene_.zoom = static_cast<float>(zoom_->value()) / 100.0f;
        zoomMoved_ = true;
    }
}

// A stored option that is nonzero means on, and without a store the flags are left as they are.
// The scene is built from the table before the stored view is applied, and the redraw comes last.
void CMapGraphPanel::Rebuild() {
    if (settings_ != nullptr) {
        scene_.showAxisLabels = settings_->ReadNumber(common::kVantorKey, "bSHOWAXIS") != 0;
        scene_.showBox = settings_->ReadNumber(common::kVantorKey, "bSHOWBOX") != 0;
        scene_.showAxisGrid = settings_->ReadNumber(common::kVantorKey, "bSHOWAXISGRID") != 0;
    }
    scene_.reverseX = page_.Table().ReverseX();
    scene_.reverseY = page_.Table().ReverseY();
    scene_.BuildFromMap(page_.Table());
    ApplyStoredView();
    Redraw();
}

// A view that has reported a failure is no longer updated, because the message is shown in its
// place.
void CMapGraphPanel::Redraw() {
    if (view_ != nullptr && !view_->Failed()) view_->update();
}

// Only positions moved since the last tick are written. Negative Y positions go out as their
// 32-bit pattern and come back through int32 in ApplyStoredView, so -170 survives the round trip.
// The page's redraw request is acknowledged before Rebuild runs.
void CMapGraphPanel::Tick() {
    if (settings_ != nullptr) {
        if (xMoved_)
            settings_->WriteNumber(common::kVantorKey, Key(".xPos"), static_cast<std::uint32_t>(x_->value()));
        if (yMoved_)
            settings_->WriteNumber(common::kVantorKey, Key(".yPos"), static_cast<std::uint32_t>(y_->value()));
        if (zoomMoved_)
            settings_->WriteNumber(common::kVantorKey, Key(".Radius"),
                                   static_cast<std::uint32_t>(zoom_->value()));
    }
    xMoved_ = yMoved_ = zoomMoved_ = false;
    if (page_.GraphNeedsRedraw()) {
        page_.GraphRedrawn();
        Rebuild();
    }
}

void CMapGraphPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

// The graph and the message share the area above the three slider rows. For example, a height of
// 300 leaves 234 for the graph and puts the rows at y 234, 256 and 278. Heights and widths are
// clamped at 0 for small panels.
void CMapGraphPanel::Layout() {
    const int w = width();
    const int h = height();
    const int graphHeight = std::max(h - 3 * kSliderHeight, 0);
    message_->setGeometry(0, 0, w, graphHeight);
    if (view_ != nullptr) view_->setGeometry(0, 0, w, graphHeight);
    int y = graphHeight;
    for (auto [label, slider] :
         {std::pair{xLabel_, x_}, std::pair{yLabel_, y_}, std::pair{zoomLabel_, zoom_}}) {
        label->setGeometry(2, y, kLabelWidth, kSliderHeight);
        slider->setGeometry(kLabelWidth + 2, y, std::max(w - kLabelWidth - 4, 0), kSliderHeight);
        y += kSliderHeight;
    }
}

}  // namespace vantor::pages
