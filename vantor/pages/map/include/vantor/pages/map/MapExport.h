#pragma once
// The map exports: an HTML table and comma-separated text of a map page's grid (header row and
// column included), one block per table, written as "maps.html" and "maps.csv" into a chosen
// folder. The CSV block is also what the calibration compare collects of every map page.
#include <string>

namespace common {
class IUserInteraction;
}

namespace vantor::pages {

class CMapPageModel;
class CMapTable;

class CMapExport {
  public:
    static constexpr const char* kFolderTitle = "Choose folder for the map export";
    static constexpr const char* kBaseName = "maps";

    // The HTML file's start (black page, white text for body, cells and headers) and end.
    static std::string HtmlHeader();
    static std::string HtmlFooter();
    // One table: the title line, then every grid row as <tr> with every grid column's cell.
    // Title and texts are escaped.
    static std::string HtmlBlock(const CMapTable& table, const std::string& title);
    // One table: the title line, every grid row with every value as "%0.2lf," (the top-left
    // cell counting as 0), then an empty line.
    static std::string CsvBlock(const CMapTable& table, const std::string& title);

    // The background of a data cell in the HTML table (0x00BBGGRR): white with the colour scale
    // off, else the grid's scale at 255 / max(MaxRGB - MinRGB, 1) x |value| (clamped to 0..255).
    static std::uint32_t CellColour(const CMapTable& table, double value);

    // Writes folder/maps.html and folder/maps.csv afresh (each atomically; a file that cannot be
    // written is skipped). Returns the number of files written.
    static int Write(const std::string& folder, const std::string& html, const std::string& csv);
    // Ctrl+D: asks for the folder and exports the page's table, then reloads the page with the
    // selection on its first visible cell.
    static int ExportCommand(CMapPageModel& page, common::IUserInteraction& ui);
};

// "&", "<", ">" and '"' as HTML entities.
std::string HtmlEscape(const std::string& text);
// printf-style formatting in the C locale.
std::string FormatC(const char* format, double value);

}  // namespace vantor::pages
