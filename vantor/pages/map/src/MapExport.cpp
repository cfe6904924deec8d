/*
 * Exports a map page's table as an HTML table and a CSV block, each written to its own file in a
 * folder the user picks. Both formats lay out the same grid, with the column breakpoints in row 0
 * and the row breakpoints in column 0. GridValue supplies the numbers and HeaderText the header
 * labels. HTML cells are coloured from each value's magnitude by CellColour.
 */
#include "vantor/pages/map/MapExport.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/SafeFile.h"
#include "common/UserInteraction.h"
#include "vantor/pages/map/MapCellFormat.h"
#include "vantor/pages/map/MapPageModel.h"
#include "vantor/pages/map/MapTable.h"

namespace vantor::pages {

namespace {

// Failed conversions show no number in the grid; the exports write 0 for them, as GetValue does.
double Finite(double value) { return std::isfinite(value) ? value : 0.0; }

std::string HexColour(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", ColourRed(colour), ColourGreen(colour),
                  ColourBlue(colour));
    return text;
}

// Grid values by grid index: row 0 holds the column breakpoints, column 0 the row breakpoints.
double GridValue(const CMapTable& table, int gridRow, int gridColumn) {
    if (gridRow == 0 && gridColumn == 0) return 0.0;
    if (gridRow == 0) return table.ColumnVal(gridColumn - 1);
    if (gridColumn == 0) return table.RowVal(gridRow - 1);
    return Finite(table.Display(gridRow - 1, gridColumn - 1));
}

std::string HeaderText(const CMapTable& table, int gridRow, int gridColumn) {
    // A header set as text shows its text; a numeric breakpoint its value with %g.
    if (gridRow == 0 && table.ColumnHasText(gridColumn - 1)) return table.ColumnHeader(gridColumn - 1);
    if (gridColumn == 0 && table.RowHasText(gridRow - 1)) return table.RowHeader(gridRow - 1);
    return FormatC("%g", GridValue(table, gridRow, gridColumn));
}

}  // namespace

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string FormatC(const char* format, double value) {
    // Every program switches its numeric locale to C at start; the text is the same under any.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string CMapExport::HtmlHeader() {
    return "<html>\n<head>\n<style type=\"text/css\">\n"
           "body { background-color: #000000; color: #FFFFFF; }\n"
           "td { color: #FFFFFF; }\n"
           "th { color: #FFFFFF; }\n"
           "</style>\n</head>\n<body>\n";
}

std::string CMapExport::HtmlFooter() { return "</body>\n</html>\n"; }

// Example: with MinRGB 0 and MaxRGB 100, the value -50 gives index 127.5 and so scale entry 127.
// Any value at 100 or beyond in magnitude gives 255. A range of 0 or less counts as a span of 1.
std::uint32_t CMapExport::CellColour(const CMapTable& table, double value) {
    if (!table.Colour()) return kMapWhite;
    // Unlike the grid, the export scales the magnitude alone by the page's colour range, so the same
    // value has the same colour in every exported table of that range.
    const double span =
        std::max(static_cast<double>(table.MaxRGB()) - static_cast<double>(table.MinRGB()), 1.0);
    const double index = 255.0 / span * std::fabs(value);
    int clamped = 0;
    if (index >= 255.0)
        clamped = 255;
    else if (index > 0.0)
        clamped = static_cast<int>(index);
    return MapScaleColour(clamped);
}

std::string CMapExport::HtmlBlock(const CMapTable& table, const std::string& title) {
    std::string out = "<BR>" + HtmlEscape(title) + "<BR>\n";
    out +=
        "<table border = \"0\" cellpadding=\"2\" cellspacing=\"2\" bordercolor=\"#CCCCCC\" "
        "bgcolor=\"#999999\">\n";
    // The loops run to Rows() and Columns() inclusive, because the grid has one more row and
    // column than the table for the headers.
    for (int r = 0; r <= table.Rows(); ++r) {
        out += "<tr>";
        for (int c = 0; c <= table.Columns(); ++c) {
            if (r == 0 && c == 0) {
                out += "<td bordercolor=\"#FFFFFF\" bgcolor=\"#000000\"></td>";
            } else if (r == 0 || c == 0) {
                out += "<td bordercolor=\"#FFFFFF\" bgcolor=\"#000000\">" +
                       HtmlEscape(HeaderText(table, r, c)) + "</td>";
            } else {
                const double value = GridValue(table, r, c);
                const std::string colour = HexColour(CellColour(table, value));
                out += "<td bordercolor=\"" + colour + "\" bgcolor=\"" + colour + "\">" +
                       FormatC("%g", value) + "</td>";
            }
        }
        out += "</tr>\n";
    }
    out += "</table>\n";
    return out;
}

std::string CMapExport::CsvBlock(const CMapTable& table, const std::string& title) {
    std::string out = title + "\n";
    for (int r = 0; r <= table.Rows(); ++r) {
        // Each value is written with two decimals and a trailing comma, so every line ends in a
        // comma; a blank line closes the block.
        for (int c = 0; c <= table.Columns(); ++c) out += FormatC("%0.2lf,", GridValue(table, r, c));
        out += "\n";
    }
    out += "\n";
    return out;
}

// Returns how many of the two files were written, from 0 to 2, each written by WriteFileAtomically
// independently of the other.
int CMapExport::Write(const std::string& folder, const std::string& html, const std::string& csv) {
    const std::filesystem::path base = std::filesystem::path(folder) / kBaseName;
    int written = 0;
    if (common::WriteFileAtomically(base.string() + ".html", std::string_view(html))) ++written;
    if (common::WriteFileAtomically(base.string() + ".csv", std::string_view(csv))) ++written;
    return written;
}

// Returns 0 when the folder choice is cancelled. The page is reloaded after writing, whatever the
// result.
int CMapExport::ExportCommand(CMapPageModel& page, common::IUserInteraction& ui) {
    const std::string folder = ui.ChooseFolder(kFolderTitle, {});
    if (folder.empty()) return 0;
    const std::string html = HtmlHeader() + HtmlBlock(page.Table(), page.Title()) + HtmlFooter();
    const std::string csv = CsvBlock(page.Table(), page.Title());
    const int written = Write(folder, html, csv);
    page.ReloadPage();
    return written;
}

}  // namespace vantor::pages
