/*
 * Draws the shared scene with legacy fixed-function OpenGL inside a QOpenGLWidget, and turns mouse
 * input into rotation, zoom and cell picks. Each paint computes the projection and model-view
 * matrices from the scene and asks the scene for a frame built from the grid callback. It then
 * sends lines, lit quad batches, outlines, strips and points, and paints the text labels with
 * QPainter at their projected positions. A missing function or a GL error calls Fail, which emits
 * drawFailed once and stops later drawing and picking. Picking draws the frame again, reads the
 * depth under the cursor and unprojects it into scene coordinates for the scene to resolve.
 */
#include "vantor/pages/map/MapGraphView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>
#include <QOpenGLVersionFunctionsFactory>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "vantor/pages/map/MapCellFormat.h"

namespace vantor::pages {

namespace {

// These are the near and far clip distances and the field of view in degrees. Both projections use
// the clip distances.
constexpr float kNear = 3.0f;
constexpr float kFar = 100.0f;
constexpr float kFieldOfView = 30.0f;

// Each vertex sends its colour before its position, because glColor sets the current colour that
// the next glVertex takes.
void Colour(QOpenGLFunctions_2_0* f, const SGraphVertex& v) { f->glColor3f(v.r, v.g, v.b); }
void Point(QOpenGLFunctions_2_0* f, const SGraphVertex& v) { f->glVertex3f(v.x, v.y, v.z); }

}  // namespace

CMapGraphView::CMapGraphView(CGraphScene& scene, std::function<SGraphGridView()> grid, QWidget* parent)
    : QOpenGLWidget(parent), scene_(scene), grid_(std::move(grid)) {
    setMinimumSize(40, 40);
    setFocusPolicy(Qt::ClickFocus);
}

bool CMapGraphView::OpenGlAvailable() {
    // A shown QOpenGLWidget ends the program on a platform without OpenGL: ask first.
    if (QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal")
        return false;
    // A throwaway context and offscreen surface test whether the OpenGL 2.0 functions can be
    // resolved. A failure at any step returns false.
    QOpenGLContext context;
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
    const bool legacy = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_0>(&context) != nullptr;
    context.doneCurrent();
    return legacy;
}

// Only the first reason is reported. failed_ stays set, so later errors neither emit the signal
// again nor draw.
void CMapGraphView::Fail(const QString& reason) {
    if (failed_) return;
    failed_ = true;
    emit drawFailed(reason);
}

void CMapGraphView::initializeGL() {
    if (context() == nullptr || !context()->isValid()) Fail("no OpenGL context");
}

// Sizes are in device pixels and clamped to 1, so the aspect ratio never divides by zero. For
// projection 1, zoom 4 gives s = 1.6, so a widget 500 pixels wide gets a viewport 800 wide that
// starts at -150.
void CMapGraphView::ComputeMatrices() {
    const qreal ratio = devicePixelRatioF();
    const int w = std::max(1, static_cast<int>(width() * ratio));
    const int h = std::max(1, static_cast<int>(height() * ratio));
    projection_.setToIdentity();
    modelView_.setToIdentity();
    if (scene_.Projection() == 1) {
        projection_.ortho(-1, 1, -1, 1, kNear, kFar);
        // The orthographic zoom enlarges the viewport; too small a zoom would turn it inside out.
        const float s = std::max(scene_.zoom * 1.4f - 4.0f, 0.05f);
        viewport_ = QRect(static_cast<int>(-(w * s - w) / 2), static_cast<int>(-(h * s - h) / 2),
                          static_cast<int>(w * s), static_cast<int>(h * s));
    } else {
        // With perspective, the zoom scales the model's z axis while x and y are scaled by 10, and
        // the viewport is the whole widget.
        projection_.perspective(kFieldOfView, static_cast<float>(w) / static_cast<float>(h), kNear, kFar);
        modelView_.scale(10, 10, scene_.zoom);
        viewport_ = QRect(0, 0, w, h);
    }
    // The model is pushed back by the camera distance and then turned about X, then Y, then Z.
    modelView_.translate(0, 0, -scene_.cameraDistance);
    modelView_.rotate(scene_.rotateX, 1, 0, 0);
    modelView_.rotate(scene_.rotateY, 0, 1, 0);
    modelView_.rotate(scene_.rotateZ, 0, 0, 1);
}

// Labels are painted only after a GL pass that succeeded, in logical widget coordinates with a
// 10-pixel font. Each label's pen comes from its packed colour.
void CMapGraphView::paintGL() {
    SGraphFrame frame;
    if (!DrawGl(frame) || frame.labels.empty()) return;
    QPainter painter(this);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    for (const auto& label : frame.labels) {
        painter.setPen(QColor(ColourRed(label.colour), ColourGreen(label.colour), ColourBlue(label.colour)));
        painter.drawText(Project(label.x, label.y, label.z), QString::fromStdString(label.text));
    }
}

// The matrices are loaded into the fixed-function stacks before anything is drawn. The frame is
// built at draw time, so it follows the table, selection and tracer that the callback reports now.
// With no callback, an empty grid view is passed.
bool CMapGraphView::DrawGl(SGraphFrame& frame) {
    if (failed_) return false;
    auto* f = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_0>(context());
    if (f == nullptr) {
        Fail("the OpenGL functions the graph draws with are missing");
        return false;
    }
    ComputeMatrices();
    f->glClearColor(0, 0, 0, 1);
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    f->glEnable(GL_DEPTH_TEST);
    f->glViewport(viewport_.x(), viewport_.y(), viewport_.width(), viewport_.height());
    f->glMatrixMode(GL_PROJECTION);
    f->glLoadMatrixf(projection_.constData());
    f->glMatrixMode(GL_MODELVIEW);
    f->glLoadMatrixf(modelView_.constData());
    frame = scene_.BuildFrame(grid_ ? grid_() : SGraphGridView{}, true);

    f->glDisable(GL_LIGHTING);
    f->glLineWidth(1.0f);
    f->glBegin(GL_LINES);
    for (const auto& v : frame.lines) {
        Colour(f, v);
        Point(f, v);
    }
    f->glEnd();
    // Each surface batch uses its element's settings, and a batch whose element is not found is
    // skipped. Lighting is turned off after every batch, so an unlit element that follows a lit
    // one draws unlit.
    for (const auto& batch : frame.surfaces) {
        const SGraphElement* e = scene_.Element(batch.element);
        if (e == nullptr) continue;
        if (e->lighting) {
            // Light settings are percentages. The position maps 0..100 to -d/2..d/2, so lightX 75
            // at distance 4 gives 1.0. Grey levels map 0..100 to 0..1, and shininess maps 0..100
            // to OpenGL's 0..128.
            const float d = scene_.cameraDistance;
            const GLfloat position[4] = {(e->lightX - 50) * d / 100.0f, (e->lightY - 50) * d / 100.0f,
                                         (e->lightZ - 50) * d / 100.0f, 1.0f};
            auto grey = [](int percent, GLfloat out[4]) {
                out[0] = out[1] = out[2] = static_cast<GLfloat>(percent) / 100.0f;
                out[3] = 1.0f;
            };
            GLfloat ambient[4], diffuse[4], specular[4], mAmbient[4], mDiffuse[4], mSpecular[4], mEmission[4];
            grey(e->lightAmbient, ambient);
            grey(e->lightDiffuse, diffuse);
            grey(e->lightSpecular, specular);
            grey(e->materialAmbient, mAmbient);
            grey(e->materialDiffuse, mDiffuse);
            grey(e->materialSpecular, mSpecular);
            grey(e->materialEmission, mEmission);
            f->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
            f->glLightfv(GL_LIGHT0, GL_POSITION, position);
            f->glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
            f->glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
            f->glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
            f->glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, mAmbient);
            f->glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, mDiffuse);
            f->glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, mSpecular);
            f->glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, mEmission);
            f->glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, e->materialShininess * 128.0f / 100.0f);
            f->glEnable(GL_LIGHTING);
            f->glEnable(GL_LIGHT0);
            f->glEnable(GL_COLOR_MATERIAL);
        }
        f->glShadeModel(e->flat ? GL_FLAT : GL_SMOOTH);
        f->glPolygonMode(GL_FRONT_AND_BACK, e->fill ? GL_FILL : GL_LINE);
        f->glBegin(GL_QUADS);
        // Quad q takes vertices 4q to 4q+3 and normal floats 3q to 3q+2, so each quad has one face
        // normal.
        for (std::size_t q = 0; q * 4 < batch.quads.size(); ++q) {
            f->glNormal3f(batch.normals[q * 3], batch.normals[q * 3 + 1], batch.normals[q * 3 + 2]);
            for (std::size_t j = 0; j < 4; ++j) {
                Colour(f, batch.quads[q * 4 + j]);
                Point(f, batch.quads[q * 4 + j]);
            }
        }
        f->glEnd();
        f->glDisable(GL_LIGHTING);
    }
    // Polygon mode and shading are reset, so the outlines, strips and points draw the same way
    // whatever the last batch used.
    f->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    f->glShadeModel(GL_FLAT);
    f->glBegin(GL_LINES);
    for (const auto& v : frame.outlines) {
        Colour(f, v);
        Point(f, v);
    }
    f->glEnd();
    for (const auto& strip : frame.strips) {
        f->glBegin(GL_LINE_STRIP);
        for (const auto& v : strip) {
            Colour(f, v);
            Point(f, v);
        }
        f->glEnd();
    }
    f->glPointSize(4.0f);
    f->glBegin(GL_POINTS);
    for (const auto& v : frame.points) {
        Colour(f, v);
        Point(f, v);
    }
    f->glEnd();
    // The labels are painted over the drawing afterwards, on the whole widget and in front of it.
    f->glDisable(GL_DEPTH_TEST);
    // The error check runs once, after all drawing. An error stops drawing for good, and this
    // frame's labels are dropped because paintGL paints them only on success.
    const GLenum error = f->glGetError();
    if (error != GL_NO_ERROR) {
        Fail(QString("OpenGL error %1").arg(error));
        return false;
    }
    return true;
}

// The point goes through the same matrices and viewport to window device pixels. It is then
// divided back to logical pixels with y flipped, because the OpenGL window origin is bottom-left
// and QPainter's is top-left.
QPointF CMapGraphView::Project(float x, float y, float z) const {
    const QVector3D window = QVector3D(x, y, z).project(modelView_, projection_, viewport_);
    const qreal ratio = devicePixelRatioF();
    return QPointF(window.x() / ratio, height() - window.y() / ratio);
}

// The frame is drawn again to get fresh depth, and the depth under the point is read in device
// pixels with y counted from the bottom. update() then schedules a normal repaint. A failure at
// any step gives no cell.
std::optional<std::pair<int, int>> CMapGraphView::PickAt(const QPoint& position) {
    if (failed_ || !isValid()) return std::nullopt;
    makeCurrent();
    SGraphFrame frame;
    DrawGl(frame);
    auto* f = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_0>(context());
    if (f == nullptr || failed_) {
        doneCurrent();
        return std::nullopt;
    }
    const qreal ratio = devicePixelRatioF();
    const int x = static_cast<int>(position.x() * ratio);
    const int y = static_cast<int>((height() - position.y()) * ratio);
    GLfloat depth = 1.0f;
    f->glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    doneCurrent();
    update();
    // The background lies at the far plane: a click there selects nothing.
    if (!(depth < 1.0f)) return std::nullopt;
    // The depth turns the pixel back into a scene point, and the scene picks the cell from its x
    // and z.
    const QVector3D u = QVector3D(static_cast<float>(x), static_cast<float>(y), depth)
                            .unproject(modelView_, projection_, viewport_);
    return scene_.Pick(u.x(), u.z());
}

// The right button starts a rotation drag with track mode 2, which release sets back to 0. The
// left button starts selecting and picks the pressed cell at once with false. Later drags emit
// true.
void CMapGraphView::mousePressEvent(QMouseEvent* event) {
    last_ = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        rotating_ = true;
        scene_.SetTrackMode(2);
    } else if (event->button() == Qt::LeftButton) {
        selecting_ = true;
        if (const auto cell = PickAt(last_)) emit cellPicked(cell->first, cell->second, false);
    }
}

// Rotation is half a degree per pixel. Dragging from y 100 to y 80 adds -10 to rotateX. last_
// moves with every event, so each step adds only the new movement.
void CMapGraphView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (rotating_) {
        scene_.rotateX += -static_cast<float>(last_.y() - position.y()) * 0.5f;
        scene_.rotateY += -static_cast<float>(last_.x() - position.x()) * 0.5f;
        last_ = position;
        update();
        emit viewTurned();
    } else if (selecting_) {
        if (const auto cell = PickAt(position)) emit cellPicked(cell->first, cell->second, true);
    }
}

void CMapGraphView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        rotating_ = false;
        scene_.SetTrackMode(0);
    }
    if (event->button() == Qt::LeftButton) selecting_ = false;
}

// A partial notch from a fine-grained wheel moves the zoom by a fraction of a step. Events with no
// vertical part are ignored.
void CMapGraphView::wheelEvent(QWheelEvent* event) {
    // A notch is 120; one notch moves the zoom a step, kept where the graph stays in view.
    const float notches = static_cast<float>(event->angleDelta().y()) / 120.0f;
    if (notches == 0.0f) return;
    // The clamped zoom is reported through zoomChanged, which the panel copies to its slider.
    scene_.zoom = std::clamp(scene_.zoom + notches * kZoomStep, kMinZoom, kMaxZoom);
    update();
    emit zoomChanged(scene_.zoom);
}

}  // namespace vantor::pages
