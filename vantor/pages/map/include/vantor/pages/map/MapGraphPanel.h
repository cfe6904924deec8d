#pragma once
// The 3D graph's place on the map page: the OpenGL view (or, where OpenGL cannot draw, a message in
// its place) with the "X", "Y" and "Zoom" sliders, the per-page view values in the settings, and the
// rebuild of the surface when the table changed.
#include <QWidget>
#include <memory>
#include <string>

#include "vantor/pages/map/GraphScene.h"

class QLabel;
class QSlider;

namespace common {
class ISettingsStore;
}

namespace vantor::pages {

class CMapGraphView;
class CMapPageModel;

class CMapGraphPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kXMin = -200, kXMax = 500;
    static constexpr int kYMin = -3600, kYMax = -1800;
    static constexpr int kZoomMin = 365, kZoomMax = 500;
    static constexpr const char* kNoOpenGlText = "The 3D graph needs OpenGL, which cannot draw here.";

    // useOpenGl false shows the message without trying (the offscreen platform).
    CMapGraphPanel(CMapPageModel& page, common::ISettingsStore* settings, bool useOpenGl,
                   QWidget* parent = nullptr);

    CGraphScene& Scene() { return scene_; }
    CMapGraphView* View() const { return view_; }
    QLabel* Message() const { return message_; }
    QSlider* XSlider() const { return x_; }
    QSlider* YSlider() const { return y_; }
    QSlider* ZoomSlider() const { return zoom_; }

    // Page timer tick: stores moved sliders under the page's values, rebuilds when the table changed.
    void Tick();
    // Builds the surface from the table again and re-applies the stored view values.
    void Rebuild();
    // Draw again (selection, tracer or values changed).
    void Redraw();

  signals:
    void cellPicked(int gridRow, int gridColumn, bool extend);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowMessage(const QString& text);
    void ApplyStoredView();
    void Layout();
    std::string Key(const char* suffix) const;

    CMapPageModel& page_;
    common::ISettingsStore* settings_ = nullptr;
    CGraphScene scene_;
    CMapGraphView* view_ = nullptr;
    QLabel* message_ = nullptr;
    QSlider* x_ = nullptr;
    QSlider* y_ = nullptr;
    QSlider* zoom_ = nullptr;
    QLabel* xLabel_ = nullptr;
    QLabel* yLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    bool xMoved_ = false, yMoved_ = false, zoomMoved_ = false;
};

}  // namespace vantor::pages
