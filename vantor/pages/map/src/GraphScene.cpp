/*
 * Holds a list of 3D graph elements, each with its own points, display switches, lighting and
 * colours, and turns them into frames of plain coloured vertices for drawing. BuildFromMap fills
 * the list from a CMapTable with one small surface element per cell. AddPoint widens both the
 * scene bounds (to whole numbers) and the element's exact bounds, and FitRanges sets the plotted
 * ranges from the scene bounds. BuildFrame maps every point through ToPlot into the cube from -0.5
 * to 0.5, reading heights live from the table where it can. Pick maps a plot position back to a
 * table row and column. Errors go to errorHook, if one is set.
 */
#include "vantor/pages/map/GraphScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "vantor/pages/map/MapCellFormat.h"
#include "vantor/pages/map/MapSelection.h"
#include "vantor/pages/map/MapTable.h"

namespace vantor::pages {

namespace {

std::uint32_t Rgb(int r, int g, int b) { return MakeColour(r, g, b); }

// Colour channels become floats in 0..1. For example, a red channel of 255 becomes 1.0.
SGraphVertex Vertex(double x, double y, double z, std::uint32_t colour) {
    return {static_cast<float>(x),
            static_cast<float>(y),
            static_cast<float>(z),
            static_cast<float>(ColourRed(colour)) / 255.0f,
            static_cast<float>(ColourGreen(colour)) / 255.0f,
            static_cast<float>(ColourBlue(colour)) / 255.0f};
}

SGraphVertex Grey(double x, double y, double z, float level) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), level, level, level};
}

std::string Fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

// The span uses the whole part of highest and is at least 1. With lowest 0 and highest 10.6, the
// span is 10: a value of 5 gives index 127, and a value of 10.6 gives 270, which is capped at 255.
// Values at or below lowest give 0.
int GraphColourIndex(double value, double lowest, double highest) {
    const double span = std::max(std::trunc(highest) - lowest, 1.0);
    const double index = 255.0 / span * (value - lowest);
    if (!(index > 0.0)) return 0;  // NaN included
    if (index >= 255.0) return 255;
    return static_cast<int>(index);
}

// Maps an index in 0..255 to a colour band that runs from magenta through blue, cyan, green and
// yellow to red. The two fixed tables supply one channel for the short bands at each end.
std::uint32_t CGraphScene::Rainbow(int i) {
    static const int kMagentaFade[12] = {250, 244, 239, 234, 228, 223, 218, 212, 207, 201, 196, 191};
    static const int kRedFade[12] = {64, 59, 54, 48, 43, 38, 32, 27, 21, 16, 11, 5};
    // The clamp keeps i - 2 and i - 242 within the twelve table entries for the bands that use
    // them.
    i = std::clamp(i, 0, 255);
    if (i <= 1) return Rgb(255, 0, 255);
    if (i <= 13) return Rgb(kMagentaFade[i - 2], 0, 255);
    if (i <= 51) return Rgb(5 * (51 - i), 0, 255);
    if (i <= 100) return Rgb(0, 5 * (i - 51), 255);
    if (i <= 102) return Rgb(0, i == 101 ? 251 : 255, 255);
    if (i <= 153) return Rgb(0, 255, 255 - 5 * (i - 102));
    if (i <= 204) return Rgb(5 * (i - 153), 255, 0);
    if (i <= 241) return Rgb(255, 255 - 5 * (i - 204), 0);
    if (i <= 253) return Rgb(255, kRedFade[i - 242], 0);
    return Rgb(255, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Elements

void CGraphScene::Error(const std::string& text) const {
    // Without a hook, the message is dropped and only the caller's return value shows the failure.
    if (errorHook) errorHook(text);
}

void CGraphScene::Clear() {
    if (elements_.empty()) return;
    elements_.clear();
    // Invalidating the bounds makes the next AddPoint start them afresh instead of widening stale
    // values.
    boundsValid_ = false;
}

int CGraphScene::AddElement() {
    elements_.emplace_back();
    // An element's id is its position in the list, so ids stay valid until Clear.
    return static_cast<int>(elements_.size()) - 1;
}

const SGraphElement* CGraphScene::Element(int index) const {
    // The index is narrowed to 16 bits before the range check. So 65537 reads as 1, and 32768
    // reads as -32768 and is rejected.
    const int id = static_cast<std::int16_t>(index);
    if (id < 0 || id >= static_cast<int>(elements_.size())) return nullptr;
    return &elements_[static_cast<std::size_t>(id)];
}

SGraphElement* CGraphScene::Find(int index, const char* error) {
    // The const_cast removes only the const that the shared lookup adds; this method is called on
    // a non-const scene.
    auto* element = const_cast<SGraphElement*>(Element(index));
    if (element == nullptr) Error(error);
    return element;
}

bool CGraphScene::SetProperty(int index, EGraphProperty property, double value) {
    SGraphElement* e =
        Find(index, property == EGraphProperty::Lighting ? "put_Lighting: Empty list or out of range"
                                                         : "Empty list or Element ID out of range");
    // A non-finite value is rejected before any conversion, so the clamps below only ever see
    // finite numbers.
    if (e == nullptr || !std::isfinite(value)) return false;
    // Any nonzero value switches a boolean property on; for example, 0.5 counts as on.
    const bool on = value != 0.0;
    // The clamp keeps the conversion within int, and the cast truncates toward zero, so 2.7 gives
    // 2 and -2.7 gives -2.
    const int number = static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
    const auto colour =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(std::clamp(value, 0.0, 4294967295.0)));
    switch (property) {
        case EGraphProperty::Show:
            e->show = on;
            break;
        case EGraphProperty::Fill:
            e->fill = on;
            break;
        case EGraphProperty::Flat:
            e->flat = on;
            break;
        case EGraphProperty::Lighting:
            e->lighting = on;
            break;
        case EGraphProperty::LightX:
            e->lightX = number;
            break;
        case EGraphProperty::LightY:
            e->lightY = number;
            break;
        case EGraphProperty::LightZ:
            e->lightZ = number;
            break;
        case EGraphProperty::LightAmbient:
            e->lightAmbient = number;
            break;
        case EGraphProperty::LightDiffuse:
            e->lightDiffuse = number;
            break;
        case EGraphProperty::LightSpecular:
            e->lightSpecular = number;
            break;
        case EGraphProperty::MaterialAmbient:
            e->materialAmbient = number;
            break;
        case EGraphProperty::MaterialDiffuse:
            e->materialDiffuse = number;
            break;
        case EGraphProperty::MaterialSpecular:
            e->materialSpecular = number;
            break;
        case EGraphProperty::MaterialShininess:
            e->materialShininess = number;
            break;
        case EGraphProperty::MaterialEmission:
            e->materialEmission = number;
            break;
        case EGraphProperty::LineColour:
            e->lineColour = colour;
            break;
        case EGraphProperty::PointColour:
            e->pointColour = colour;
            break;
        case EGraphProperty::Type:
            e->type = number;
            break;
        case EGraphProperty::LineWidth:
            // Line width and point size keep the value as given, without any clamp.
            e->lineWidth = static_cast<float>(value);
            break;
        case EGraphProperty::PointSize:
            e->pointSize = static_cast<float>(value);
            break;
    }
    return true;
}

// Every property is returned as a double, with boolean switches as 1 or 0. The final nullopt is
// reached only for a property value outside the listed cases.
std::optional<double> CGraphScene::Property(int index, EGraphProperty property) const {
    const SGraphElement* e = Element(index);
    if (e == nullptr) {
        Error(property == EGraphProperty::Lighting ? "get_Lighting error!"
                                                   : "Empty list or Element ID out of range");
        return std::nullopt;
    }
    switch (property) {
        case EGraphProperty::Show:
            return e->show ? 1 : 0;
        case EGraphProperty::Fill:
            return e->fill ? 1 : 0;
        case EGraphProperty::Flat:
            return e->flat ? 1 : 0;
        case EGraphProperty::Lighting:
            return e->lighting ? 1 : 0;
        case EGraphProperty::LightX:
            return e->lightX;
        case EGraphProperty::LightY:
            return e->lightY;
        case EGraphProperty::LightZ:
            return e->lightZ;
        case EGraphProperty::LightAmbient:
            return e->lightAmbient;
        case EGraphProperty::LightDiffuse:
            return e->lightDiffuse;
        case EGraphProperty::LightSpecular:
            return e->lightSpecular;
        case EGraphProperty::MaterialAmbient:
            return e->materialAmbient;
        case EGraphProperty::MaterialDiffuse:
            return e->materialDiffuse;
        case EGraphProperty::MaterialSpecular:
            return e->materialSpecular;
        case EGraphProperty::MaterialShininess:
            return e->materialShininess;
        case EGraphProperty::MaterialEmission:
            return e->materialEmission;
        case EGraphProperty::LineColour:
            return e->lineColour;
        case EGraphProperty::PointColour:
            return e->pointColour;
        case EGraphProperty::Type:
            return e->type;
        case EGraphProperty::LineWidth:
            return e->lineWidth;
        case EGraphProperty::PointSize:
            return e->pointSize;
    }
    return std::nullopt;
}

bool CGraphScene::SetLightPosition(int index, double x, double y, double z) {
    SGraphElement* e = Find(index, "Empty list!");
    // All three coordinates must be finite, or nothing changes.
    if (e == nullptr || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    // Each coordinate is truncated and held within plus or minus one million. For example, 150.9
    // becomes 150 and -3e7 becomes -1000000.
    auto percent = [](double v) { return static_cast<int>(std::clamp(std::trunc(v), -1e6, 1e6)); };
    e->lightX = percent(x);
    e->lightY = percent(y);
    e->lightZ = percent(z);
    return true;
}

bool CGraphScene::AddPoint(double x, double y, double z, int index, int row, int column,
                           std::uint32_t colour) {
    // An empty list gets its own message before the id lookup.
    if (elements_.empty()) {
        Error("Empty List!");
        return false;
    }
    SGraphElement* e = Find(index, "Empty list or Element ID out of range");
    if (e == nullptr) return false;
    const double v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        // A non-finite coordinate leaves both kinds of bounds alone on that axis, but the point is
        // still stored.
        if (!std::isfinite(v[a])) continue;
        // Scene bounds snap outward to whole numbers, while the element's bounds keep exact
        // values. A first point at (2.3, -0.5, 7) gives scene bounds of 2..3, -1..0 and 7..7.
        const double low = std::floor(v[a]);
        const double high = std::ceil(v[a]);
        if (!boundsValid_) {
            boundMin_[a] = low;
            boundMax_[a] = high;
        } else {
            boundMin_[a] = std::min(boundMin_[a], low);
            boundMax_[a] = std::max(boundMax_[a], high);
        }
        if (!e->hasPoints) {
            e->min[a] = e->max[a] = v[a];
        } else {
            e->min[a] = std::min(e->min[a], v[a]);
            e->max[a] = std::max(e->max[a], v[a]);
        }
    }
    boundsValid_ = true;
    // Row and column are stored as 16-bit values.
    e->points.push_back({colour, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), x, y, z});
    e->hasPoints = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Ranges and view values

bool CGraphScene::SetRanges(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax) {
    // The ranges change only when all six values pass these checks.
    for (const double v : {xMin, xMax, yMin, yMax, zMin, zMax})
        if (!std::isfinite(v)) return false;
    // An empty or reversed x or z range is refused.
    if (xMin == xMax || zMin == zMax || xMin > xMax || yMin > yMax || zMin > zMax) return false;
    // A flat y range is widened by one, so a table with a single value still plots. For example,
    // 5..5 becomes 5..6.
    if (yMin == yMax) yMax = yMin + 1;
    ranges_ = {xMin, xMax, yMin, yMax, zMin, zMax};
    return true;
}

void CGraphScene::FitRanges() {
    // If there are no bounds, or SetRanges refuses them, the default ranges are used. Because the
    // scene bounds are whole numbers, every point at x = 4 gives 4..4 and falls back to the
    // default, while x = 4.2 gives 4..5.
    if (!boundsValid_ ||
        !SetRanges(boundMin_[0], boundMax_[0], boundMin_[1], boundMax_[1], boundMin_[2], boundMax_[2]))
        ranges_ = SGraphRanges{};
}

void CGraphScene::SetTicks(int axis, int count) {
    if (axis < 0 || axis > 2) return;
    // At least one tick keeps the divisions by the tick count in AddBoxAndGrid and AddLabels away
    // from zero.
    ticks_[axis] = std::clamp(count, 1, kMaxTicks);
}

bool CGraphScene::SetTrackMode(int mode) {
    if (mode < 0 || mode > 3) {
        Error("Track State must have between 0 and 3");
        return false;
    }
    // The mode is only stored here.
    trackMode_ = mode;
    return true;
}

double CGraphScene::ToPlot(int axis, double value) const {
    const double low = axis == 0 ? ranges_.xMin : axis == 1 ? ranges_.yMin : ranges_.zMin;
    const double high = axis == 0 ? ranges_.xMax : axis == 1 ? ranges_.yMax : ranges_.zMax;
    // Maps a range onto -0.5..0.5. With x over 0..10, a value of 7.5 gives 0.25; values outside
    // the range land outside the cube.
    return (value - low) / (high - low) - 0.5;
}

// ---------------------------------------------------------------------------------------------
// The map surface

void CGraphScene::BuildFromMap(const CMapTable& table) {
    // Grid row 0 and column 0 are headers, so grid cell (r, c) shows table cell (r - 1, c - 1).
    // The first element is a blue surface with no points, which BuildFrame skips.
    Clear();
    SetProjection(1);
    const int first = AddElement();
    elements_[static_cast<std::size_t>(first)].lineColour = 0x0000FF;
    elements_[static_cast<std::size_t>(first)].type = kGraphSurface;
    const int gridRows = table.Rows() + 1;
    const int gridColumns = table.Columns() + 1;
    int visibleRows = 0, visibleColumns = 0;
    // The visible counts include the header row and column when they have a size.
    for (int r = 0; r < gridRows; ++r)
        if (table.GridRowHeight(r) > 0) ++visibleRows;
    for (int c = 0; c < gridColumns; ++c)
        if (table.GridColumnWidth(c) > 0) ++visibleColumns;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (int r = 1; r < gridRows; ++r) {
        if (table.GridRowHeight(r) == 0) continue;
        for (int c = 1; c < gridColumns; ++c) {
            if (table.GridColumnWidth(c) == 0) continue;
            const double v = table.Display(r - 1, c - 1);
            if (!std::isfinite(v)) continue;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    // If no visible cell holds a finite value, both limits become 0.
    if (lowest > highest) lowest = highest = 0.0;
    auto value = [&](int r, int c) { return table.Display(r - 1, c - 1); };
    // The surface scales to the whole part of the highest value (the grid to the value itself), so
    // both colour the same table alike only for whole-numbered highs.
    auto colour = [&](double v) { return Rainbow(GraphColourIndex(v, lowest, highest)); };
    // i and k count the visible rows and columns already placed, so hidden ones leave no gap in x
    // or z.
    int i = 1;
    // The loop stops at visibleRows - 1 quad rows. With three visible data rows plus the header,
    // visibleRows is 4, and quads start at rows 1 and 2 only, giving the two gaps between three
    // rows.
    for (int r = 1; r < gridRows && i < visibleRows - 1; ++r) {
        if (table.GridRowHeight(r) == 0) continue;
        if (r + 1 >= gridRows) break;
        int k = 1;
        for (int c = 1; c < gridColumns && k < visibleColumns - 1; ++c) {
            if (table.GridColumnWidth(c) == 0) continue;
            if (c + 1 >= gridColumns) break;
            const int e = AddElement();
            elements_[static_cast<std::size_t>(e)].type = kGraphSurface;
            const double x0 = reverseX ? -i : i, x1 = reverseX ? -(i + 1) : i + 1;
            const double z0 = reverseY ? -k : k, z1 = reverseY ? -(k + 1) : k + 1;
            // Corners are added in the order (r, c), (r, c + 1), (r + 1, c), (r + 1, c + 1). The
            // first two share x, so BuildFrame finds a row length of 2 and draws one quad from
            // points 0, 2, 3 and 1, which goes round the cell.
            AddPoint(x0, value(r, c), z0, e, r, c, colour(value(r, c)));
            AddPoint(x0, value(r, c + 1), z1, e, r, c + 1, colour(value(r, c + 1)));
            AddPoint(x1, value(r + 1, c), z0, e, r + 1, c, colour(value(r + 1, c)));
            AddPoint(x1, value(r + 1, c + 1), z1, e, r + 1, c + 1, colour(value(r + 1, c + 1)));
            ++k;
        }
        ++i;
    }
    // The plotted ranges follow the points just added: whole-number rows and columns in x and z,
    // and the value spread in y.
    FitRanges();
}

// ---------------------------------------------------------------------------------------------
// Frames

double CGraphScene::LiveHeight(const SGraphPoint& point, const SGraphGridView& grid) const {
    // Heights come from the table as it is now, so an edited value shows in the next frame without
    // rebuilding the elements. A point the table no longer holds keeps its stored height.
    if (grid.table != nullptr && grid.table->Holds(point.row - 1, point.column - 1))
        return grid.table->Display(point.row - 1, point.column - 1);
    return point.y;
}

// Draws nine edges of the cube: three walls at -0.5 (x, y and z), with each shared edge drawn
// once. Each wall's edges take one axis colour.
void CGraphScene::AddBoxAndGrid(SGraphFrame& frame) const {
    const double m = -0.5, p = 0.5;
    auto line = [&](double x0, double y0, double z0, double x1, double y1, double z1, std::uint32_t colour) {
        frame.lines.push_back(Vertex(x0, y0, z0, colour));
        frame.lines.push_back(Vertex(x1, y1, z1, colour));
    };
    if (showBox) {
        const auto cx = axisColour[0], cy = axisColour[1], cz = axisColour[2];
        line(m, m, m, p, m, m, cx);
        line(p, m, m, p, p, m, cx);
        line(p, p, m, m, p, m, cx);
        line(m, m, m, m, p, m, cy);
        line(m, p, m, m, p, p, cy);
        line(m, p, p, m, m, p, cy);
        line(m, m, m, m, m, p, cz);
        line(m, m, p, p, m, p, cz);
        line(p, m, p, p, m, m, cz);
    }
    if (showAxisGrid) {
        // Each axis gets one line per tick boundary, across two walls. Four ticks give lines at
        // -0.5, -0.25, 0, 0.25 and 0.5.
        for (int k = 0; k <= ticks_[0]; ++k) {
            const double x = static_cast<double>(k) / ticks_[0] - 0.5;
            line(x, m, m, x, p, m, axisColour[0]);
            line(x, m, m, x, m, p, axisColour[2]);
        }
        for (int k = 0; k <= ticks_[1]; ++k) {
            const double y = static_cast<double>(k) / ticks_[1] - 0.5;
            line(m, y, m, p, y, m, axisColour[0]);
            line(m, y, m, m, y, p, axisColour[1]);
        }
        for (int k = 0; k <= ticks_[2]; ++k) {
            const double z = static_cast<double>(k) / ticks_[2] - 0.5;
            line(m, m, z, p, m, z, axisColour[2]);
            line(m, m, z, m, p, z, axisColour[1]);
        }
    }
}

void CGraphScene::AddLabels(SGraphFrame& frame, const SGraphGridView& grid) const {
    auto label = [&](double x, double y, double z, std::uint32_t colour, std::string text) {
        frame.labels.push_back(
            {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), colour, std::move(text)});
    };
    const CMapTable* table = grid.table;
    for (int k = 0; k <= ticks_[0]; ++k) {
        // Without a table, the x and z labels are evenly spaced values across the plotted range.
        double value = ranges_.xMin + k * ((ranges_.xMax - ranges_.xMin) / ticks_[0]);
        if (table != nullptr && table->Rows() > 0) {
            // The grid's row count holds the header row as well.
            const int gridRows = table->Rows() + 1;
            // The step is integer division. With 10 table rows and 4 ticks, gridRows is 11 and the
            // step is 2, so the labels show rows 0, 2, 4, 6 and 8. The cap at the last grid row
            // keeps larger steps inside the table.
            const int row = std::min(k * (gridRows / ticks_[0]) + 1, gridRows - 1);
            value = table->RowVal(row - 1);
        }
        label(static_cast<double>(k) / ticks_[0] - 0.5, -0.5, 0.8, axisColour[0], Fixed2(value));
    }
    for (int k = 0; k <= ticks_[1]; ++k) {
        // The height labels always come from the plotted y range.
        const double value = ranges_.yMin + k * ((ranges_.yMax - ranges_.yMin) / ticks_[1]);
        label(-0.5, static_cast<double>(k) / ticks_[1] - 0.5, 0.8, axisColour[1], Fixed2(value));
    }
    for (int k = 0; k <= ticks_[2]; ++k) {
        double value = ranges_.zMin + k * ((ranges_.zMax - ranges_.zMin) / ticks_[2]);
        if (table != nullptr && table->Columns() > 0) {
            const int gridColumns = table->Columns() + 1;
            const int column = std::min(k * (gridColumns / ticks_[2]) + 1, gridColumns - 1);
            value = table->ColumnVal(column - 1);
        }
        label(0.7, -0.5, static_cast<double>(k) / ticks_[2] - 0.5, axisColour[2], Fixed2(value));
    }
    // Captions sit just outside the cube, one per axis.
    label(0, 0.7, -0.5, axisColour[0], caption[0]);
    label(0.7, 0, -0.5, axisColour[1], caption[1]);
    label(-0.5, 0.7, 0, axisColour[2], caption[2]);
}

// Builds a new frame on every call and leaves the scene unchanged.
SGraphFrame CGraphScene::BuildFrame(const SGraphGridView& grid, bool outlines) const {
    SGraphFrame frame;
    AddBoxAndGrid(frame);
    if (showAxisLabels) AddLabels(frame, grid);
    // The 1e-9 slack keeps values exactly at a range end in the cube despite rounding.
    auto inRange = [](double v) { return std::isfinite(v) && v >= -0.5 - 1e-9 && v <= 0.5 + 1e-9; };
    for (std::size_t index = 0; index < elements_.size(); ++index) {
        const SGraphElement& e = elements_[index];
        if (!e.hasPoints || !e.show) continue;
        const auto& pts = e.points;
        if (e.type == kGraphLineStrip || e.type == kGraphLineStripAndPoints) {
            std::vector<SGraphVertex> strip;
            for (const auto& p : pts) {
                const double x = ToPlot(0, p.x), y = ToPlot(1, LiveHeight(p, grid)), z = ToPlot(2, p.z);
                if (inRange(x) && inRange(y) && inRange(z)) strip.push_back(Vertex(x, y, z, e.lineColour));
            }
            // Each line element adds one strip, even when every point was filtered out.
            frame.strips.push_back(std::move(strip));
        }
        if (e.type == kGraphPoints || e.type == kGraphLineStripAndPoints) {
            for (const auto& p : pts) {
                const double x = ToPlot(0, p.x), y = ToPlot(1, LiveHeight(p, grid)), z = ToPlot(2, p.z);
                if (inRange(x) && inRange(y) && inRange(z))
                    frame.points.push_back(Vertex(x, y, z, e.pointColour));
            }
        }
        if (e.type != kGraphSurface && e.type != kGraphSurfaceShortRow) continue;
        // Rows of equal length: the leading points that share the first x.
        std::size_t rowLength = 1;
        while (rowLength < pts.size() && pts[rowLength].x == pts[0].x) ++rowLength;
        if (rowLength < 2) continue;
        SGraphSurfaceBatch batch;
        batch.element = static_cast<int>(index);
        // Type 4 may end on a short row: the walk stops where the points run out.
        for (std::size_t n = 0; n + rowLength + 1 < pts.size(); ++n) {
            if (n % rowLength == rowLength - 1) continue;
            // The corners go round the cell: this point, the one below it, the one below and to
            // the right, then the one to its right.
            const SGraphPoint* corner[4] = {&pts[n], &pts[n + rowLength], &pts[n + rowLength + 1],
                                            &pts[n + 1]};
            double c[4][3];
            bool ok = true;
            for (int j = 0; j < 4 && ok; ++j) {
                c[j][0] = ToPlot(0, corner[j]->x);
                c[j][1] = ToPlot(1, LiveHeight(*corner[j], grid));
                c[j][2] = ToPlot(2, corner[j]->z);
                ok = inRange(c[j][0]) && inRange(c[j][1]) && inRange(c[j][2]);
            }
            // A quad with a corner out of range is left out whole: half a quad misleads more.
            if (!ok) {
                ++frame.skippedQuads;
                continue;
            }
            for (int j = 0; j < 4; ++j) {
                const SGraphPoint& p = *corner[j];
                // Selection takes precedence over the tracer. The tracer marks its whole row and
                // column, and a negative traceRow turns it off.
                const bool selected =
                    grid.selection != nullptr && grid.selection->Contains(p.row - 1, p.column - 1);
                const bool traced =
                    grid.traceRow >= 0 && (p.row == grid.traceRow || p.column == grid.traceColumn);
                if (selected)
                    batch.quads.push_back(Grey(c[j][0], c[j][1], c[j][2], 0.9f));
                else if (traced)
                    batch.quads.push_back(Grey(c[j][0], c[j][1], c[j][2], 0.5f));
                else
                    batch.quads.push_back(Vertex(c[j][0], c[j][1], c[j][2], p.colour));
            }
            // One normal per quad: the cross product of the edges from corner 0 to corner 1 and
            // from corner 0 to corner 3, normalised. A quad with no area gets a zero normal rather
            // than a division by zero.
            const double e1[3] = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
            const double e2[3] = {c[3][0] - c[0][0], c[3][1] - c[0][1], c[3][2] - c[0][2]};
            double nrm[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
            const double length = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
            for (double& v : nrm) v = length > 0 ? v / length : 0.0;
            batch.normals.insert(batch.normals.end(), {static_cast<float>(nrm[0]), static_cast<float>(nrm[1]),
                                                       static_cast<float>(nrm[2])});
            if (outlines) {
                for (int j = 0; j < 4; ++j) {
                    const int next = (j + 1) % 4;
                    // Each edge is a separate pair of vertices, so an edge shared by two quads is
                    // emitted twice. Outlines are shifted in height by kOutlineLift.
                    frame.outlines.push_back(Grey(c[j][0], c[j][1] + kOutlineLift, c[j][2], 0.2f));
                    frame.outlines.push_back(Grey(c[next][0], c[next][1] + kOutlineLift, c[next][2], 0.2f));
                }
            }
        }
        // An element whose quads were all skipped adds no batch.
        if (!batch.quads.empty()) frame.surfaces.push_back(std::move(batch));
    }
    return frame;
}

std::optional<std::pair<int, int>> CGraphScene::Pick(double ux, double uz) const {
    if (!std::isfinite(ux) || !std::isfinite(uz)) return std::nullopt;
    // This inverts ToPlot for x and z. With x over 0..10, a ux of 0.25 gives 7.5.
    const double x = (ranges_.xMax - ranges_.xMin) * (ux + 0.5) + ranges_.xMin;
    const double z = (ranges_.zMax - ranges_.zMin) * (uz + 0.5) + ranges_.zMin;
    // Elements are checked in order, and the first one whose bounds contain the position is
    // searched. In it, the first point within half the element's extent on both axes wins. For a
    // cell element spanning x from 2 to 3, x = 2.4 matches the corners at x = 2.
    for (const SGraphElement& e : elements_) {
        if (!e.hasPoints) continue;
        if (x < e.min[0] || x > e.max[0] || z < e.min[2] || z > e.max[2]) continue;
        const double tolX = (e.max[0] - e.min[0]) / 2.0;
        const double tolZ = (e.max[2] - e.min[2]) / 2.0;
        for (const SGraphPoint& p : e.points) {
            if (std::fabs(p.x - x) <= tolX && std::fabs(p.z - z) <= tolZ)
                return std::make_pair(p.row, p.column);
        }
    }
    return std::nullopt;
}

}  // namespace vantor::pages
