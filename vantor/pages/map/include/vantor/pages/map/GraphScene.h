#pragma once
// The 3D map graph without OpenGL: the element list with every property, the ranges and their fit,
// the rainbow, the surface built from a map table, and each frame's geometry (box, axis grid,
// labels, lit quads with the selection and tracer marks, outlines) in plot space, the cube
// -0.5..0.5. Picking turns an unprojected point back into a grid cell. The OpenGL view
// (CMapGraphView) only draws what this class computes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantor::pages {

class CMapTable;
class CMapSelection;

struct SGraphPoint {
    std::uint32_t colour = 0;  // 0x00BBGGRR
    int row = 0;               // grid row and column (16-bit in the element)
    int column = 0;
    double x = 0, y = 0, z = 0;
};

// Element types.
enum EGraphType : int {
    kGraphLineStrip = 0,
    kGraphPoints = 1,
    kGraphLineStripAndPoints = 2,
    kGraphSurface = 3,
    kGraphSurfaceShortRow = 4,
};

// Every property of an element, for the set and get operations.
enum class EGraphProperty {
    Show,
    Fill,
    Flat,
    Lighting,
    LightX,
    LightY,
    LightZ,
    LightAmbient,
    LightDiffuse,
    LightSpecular,
    MaterialAmbient,
    MaterialDiffuse,
    MaterialSpecular,
    MaterialShininess,
    MaterialEmission,
    LineColour,
    PointColour,
    Type,
    LineWidth,
    PointSize,
};

struct SGraphElement {
    bool hasPoints = false;
    bool show = true;
    bool fill = true;
    bool flat = false;
    bool lighting = false;
    int lightX = 40, lightY = 100, lightZ = 80;
    int lightAmbient = 80, lightDiffuse = 50, lightSpecular = 50;
    int materialAmbient = 50, materialDiffuse = 50, materialSpecular = 40, materialShininess = 70,
        materialEmission = 50;
    std::uint32_t lineColour = 0x646464;
    std::uint32_t pointColour = 0x646464;
    int type = kGraphLineStripAndPoints;
    float lineWidth = 1.0f;
    float pointSize = 4.0f;
    double min[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
    std::vector<SGraphPoint> points;
};

struct SGraphRanges {
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1, zMin = 0, zMax = 1;
    bool operator==(const SGraphRanges&) const = default;
};

// One vertex of a frame, in plot space, with its colour (0..1).
struct SGraphVertex {
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0;
};

struct SGraphLabel {
    float x = 0, y = 0, z = 0;
    std::uint32_t colour = 0;
    std::string text;
};

// The quads of one surface element, drawn with its light and shading.
struct SGraphSurfaceBatch {
    int element = 0;
    std::vector<SGraphVertex> quads;  // four corners per quad
    std::vector<float> normals;       // one normal (x, y, z) per quad
};

struct SGraphFrame {
    std::vector<SGraphVertex> lines;  // pairs: box and axis grid
    std::vector<SGraphLabel> labels;
    std::vector<SGraphSurfaceBatch> surfaces;
    std::vector<SGraphVertex> outlines;  // pairs, 0.004 above the surface
    std::vector<std::vector<SGraphVertex>> strips;
    std::vector<SGraphVertex> points;
    int skippedQuads = 0;
};

// What the graph reads from the map page's grid while it draws (grid indices: 0 is the header).
struct SGraphGridView {
    const CMapTable* table = nullptr;
    const CMapSelection* selection = nullptr;
    int traceRow = -1;  // grid indices of the tracer cell while online, -1 otherwise
    int traceColumn = -1;
};

// The rainbow index of a surface point: 255 / max(trunc(highest) - lowest, 1) x (value - lowest),
// truncated and held to 0..255. Values below the lowest stay low rather than mirror upwards.
int GraphColourIndex(double value, double lowest, double highest);

class CGraphScene {
  public:
    static constexpr int kMaxTicks = 10;
    static constexpr float kOutlineLift = 0.004f;

    // The 256-entry rainbow: magenta at 0, blue 51, cyan 102, green 153, yellow 204, red 254.
    static std::uint32_t Rainbow(int index);

    // --- the element list ---
    void Clear();
    int AddElement();
    int ElementCount() const { return static_cast<int>(elements_.size()); }
    const SGraphElement* Element(int index) const;
    // The index is taken as a signed 16-bit number; outside the list nothing happens.
    bool SetProperty(int index, EGraphProperty property, double value);
    std::optional<double> Property(int index, EGraphProperty property) const;
    bool SetLightPosition(int index, double x, double y, double z);
    bool AddPoint(double x, double y, double z, int index, int row, int column, std::uint32_t colour);
    // Error texts of the element operations go here (empty: discarded).
    std::function<void(const std::string&)> errorHook;

    // --- ranges ---
    bool SetRanges(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax);
    const SGraphRanges& Ranges() const { return ranges_; }
    void FitRanges();
    bool PointBoundsValid() const { return boundsValid_; }

    // --- view values ---
    void SetProjection(int projection) {
        projection_ = projection < 0 ? 0 : projection >= 2 ? 1 : projection;
    }
    int Projection() const { return projection_; }
    float rotateX = -297.0f, rotateY = -17.0f, rotateZ = 0.0f;
    float zoom = 4.0f;
    float cameraDistance = 4.5f;
    bool showAxisLabels = true, showBox = true, showAxisGrid = true;
    bool reverseX = false, reverseY = false;
    std::uint32_t axisColour[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    std::string caption[3] = {"X", "Y", "Z"};
    // Tick counts: above 10 become 10, below 1 become 1.
    void SetTicks(int axis, int count);
    int Ticks(int axis) const { return ticks_[axis]; }
    int TrackMode() const { return trackMode_; }
    bool SetTrackMode(int mode);

    // --- the map surface ---
    // Clears the graph and builds one surface element per grid quad of the table's visible cells
    // (element 0 stays empty), coloured by the rainbow, then fits the ranges.
    void BuildFromMap(const CMapTable& table);

    // --- frames and picking ---
    // The geometry of one drawing; heights of map points come from the grid's current values.
    // Without outlines the quads are left unframed (a bare frame).
    SGraphFrame BuildFrame(const SGraphGridView& grid, bool outlines = true) const;
    // The grid cell at an unprojected point u of plot space, or none.
    std::optional<std::pair<int, int>> Pick(double ux, double uz) const;
    // A plot-space coordinate of a value on an axis.
    double ToPlot(int axis, double value) const;

  private:
    SGraphElement* Find(int index, const char* error);
    void Error(const std::string& text) const;
    double LiveHeight(const SGraphPoint& point, const SGraphGridView& grid) const;
    void AddBoxAndGrid(SGraphFrame& frame) const;
    void AddLabels(SGraphFrame& frame, const SGraphGridView& grid) const;

    std::vector<SGraphElement> elements_;
    SGraphRanges ranges_;
    double boundMin_[3] = {0, 0, 0};
    double boundMax_[3] = {0, 0, 0};
    bool boundsValid_ = false;
    int projection_ = 1;
    int ticks_[3] = {2, 4, 2};
    int trackMode_ = 0;
};

}  // namespace vantor::pages
