#pragma once
// The OpenGL view of the 3D map graph: draws the frames CGraphScene computes (QMatrix4x4 for the
// projection and for unprojecting a click), turns with the right mouse button, zooms with the
// wheel and picks a cell with the left button. A draw that cannot run reports once through
// drawFailed and the view draws nothing more; it never ends the program.
#include <QMatrix4x4>
#include <QOpenGLWidget>
#include <QRect>
#include <functional>
#include <optional>

#include "vantor/pages/map/GraphScene.h"

namespace vantor::pages {

class CMapGraphView : public QOpenGLWidget {
    Q_OBJECT
  public:
    // The zoom the wheel moves within (the page's "Zoom" slider range ÷ 100).
    static constexpr float kMinZoom = 3.65f;
    static constexpr float kMaxZoom = 5.0f;
    static constexpr float kZoomStep = 0.1f;

    CMapGraphView(CGraphScene& scene, std::function<SGraphGridView()> grid, QWidget* parent = nullptr);

    // Whether an OpenGL context can be made on this platform (the offscreen platform has none).
    static bool OpenGlAvailable();

    bool Failed() const { return failed_; }
    // Window coordinates (logical pixels) to a grid cell through the last drawing's matrices.
    std::optional<std::pair<int, int>> PickAt(const QPoint& position);
    // Where a plot-space point lands in the widget (logical pixels), by the last drawing.
    QPointF Project(float x, float y, float z) const;
    // The matrices and viewport of the last drawing.
    const QMatrix4x4& ModelView() const { return modelView_; }
    const QMatrix4x4& ProjectionMatrix() const { return projection_; }

  signals:
    void cellPicked(int gridRow, int gridColumn, bool extend);
    void viewTurned();
    void zoomChanged(float zoom);
    void drawFailed(const QString& reason);

  protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void Fail(const QString& reason);
    // The OpenGL part of a drawing (everything but the labels); false when it could not draw.
    bool DrawGl(SGraphFrame& frame);
    void ComputeMatrices();

    CGraphScene& scene_;
    std::function<SGraphGridView()> grid_;
    QMatrix4x4 modelView_;
    QMatrix4x4 projection_;
    QRect viewport_;
    bool failed_ = false;
    bool rotating_ = false;
    bool selecting_ = false;
    QPoint last_;
};

}  // namespace vantor::pages
