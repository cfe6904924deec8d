// Two costs that grow with the data: the compare window deciding and hiding the rows of a
// 50,000-row comparison, next to a plain read-and-split of both collected texts; and one frame of
// the 3D graph of a 32 x 32 map with its outlines, next to a bare frame of the same quads (no
// outlines, box, grid or labels). Compare each pair of the same run; the ratios are printed at the
// end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/UserInteraction.h"
#include "vantor/compare/CompareDecision.h"
#include "vantor/compare/CompareGrid.h"
#include "vantor/compare/CompareResultsDialog.h"
#include "vantor/pages/map/GraphScene.h"
#include "vantor/pages/map/MapSelection.h"
#include "vantor/pages/map/MapTable.h"

namespace {

constexpr int kRows = 50000;
constexpr int kColumns = 17;

// Tables of 17 values a line (the fuel map's width), a title and an empty line every 18 lines;
// the second text differs in one cell of every 40th table.
std::string CompareText(bool second) {
    std::string text;
    char field[32];
    int row = 0;
    for (int table = 0; row < kRows; ++table) {
        text += "Table " + std::to_string(table) + "\n";
        ++row;
        for (int r = 0; r < 16 && row < kRows; ++r, ++row) {
            for (int c = 0; c < kColumns; ++c) {
                double value = r * 1.25 + c * 0.5;
                if (second && table % 40 == 0 && r == 3 && c == 5) value += 0.01;
                std::snprintf(field, sizeof field, "%0.2f,", value);
                text += field;
            }
            text += "\n";
        }
        text += "\n";
        ++row;
    }
    return text;
}

const std::string& First() {
    static const std::string text = CompareText(false);
    return text;
}

const std::string& Second() {
    static const std::string text = CompareText(true);
    return text;
}

// The floor: both texts split into lines and fields, nothing else.
std::size_t Split(const std::string& text, std::vector<std::vector<std::string_view>>& rows) {
    rows.clear();
    std::vector<std::string_view> row;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',' || text[i] == '\n') {
            row.emplace_back(text.data() + start, i - start);
            start = i + 1;
            if (text[i] == '\n') {
                rows.push_back(std::move(row));
                row.clear();
            }
        }
    }
    rows.push_back(std::move(row));
    return rows.size();
}

void BM_CompareReadAndSplit(benchmark::State& state) {
    std::vector<std::vector<std::string_view>> a, b;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Split(First(), a));
        benchmark::DoNotOptimize(Split(Second(), b));
    }
}

// Deciding and hiding: the window's decision and one setRowHidden per row in both grids, on
// grids already read (Show All toggled, as the window does it).
void BM_CompareDecideAndHide(benchmark::State& state) {
    common::CScriptedInteraction ui;
    vantor::compare::CCompareResultsDialog dialog("", "", "first.cal", "second.cal", ui);
    dialog.LoadTexts(First(), Second());
    bool all = false;
    for (auto _ : state) {
        all = !all;
        dialog.SetShowAll(all);
        benchmark::DoNotOptimize(dialog.Decision().Differences());
    }
}

// The whole window: reading both texts into grids, deciding and hiding.
void BM_CompareReadDecideAndHide(benchmark::State& state) {
    common::CScriptedInteraction ui;
    vantor::compare::CCompareResultsDialog dialog("", "", "first.cal", "second.cal", ui);
    for (auto _ : state) {
        dialog.LoadTexts(First(), Second());
        benchmark::DoNotOptimize(dialog.Decision().Differences());
    }
}

struct SGraphFixture {
    SGraphFixture() {
        table.SetRows(32);
        table.SetColumns(32);
        for (int r = 0; r < 32; ++r) {
            table.SetRowVal(r, r * 10);
            for (int c = 0; c < 32; ++c) table.SetDisplay(r, c, 5.0 + r * 0.3 + c * 0.2 + (r * c % 7) * 0.1);
        }
        for (int c = 0; c < 32; ++c) table.SetColumnVal(c, c * 500);
        selection.Resize(32, 32);
        selection.SelectRange(4, 4, 8, 9);
        scene.BuildFromMap(table);
    }
    vantor::pages::CMapTable table;
    vantor::pages::CMapSelection selection;
    vantor::pages::CGraphScene scene;
};

void BM_GraphFrameWithOutlines(benchmark::State& state) {
    SGraphFixture f;
    const vantor::pages::SGraphGridView grid{&f.table, &f.selection, 10, 12};
    for (auto _ : state) benchmark::DoNotOptimize(f.scene.BuildFrame(grid, true).outlines.size());
}

void BM_GraphBareFrame(benchmark::State& state) {
    SGraphFixture f;
    f.scene.showBox = f.scene.showAxisGrid = f.scene.showAxisLabels = false;
    const vantor::pages::SGraphGridView grid{&f.table, nullptr, -1, -1};
    for (auto _ : state) benchmark::DoNotOptimize(f.scene.BuildFrame(grid, false).surfaces.size());
}

BENCHMARK(BM_CompareReadAndSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareDecideAndHide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareReadDecideAndHide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphFrameWithOutlines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphBareFrame)->Unit(benchmark::kMicrosecond);

// Collects each benchmark's time per iteration for the ratios.
class CRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* a, const char* b) {
        const auto x = reporter.times.find(a), y = reporter.times.find(b);
        if (x == reporter.times.end() || y == reporter.times.end() || y->second <= 0) return;
        std::printf("%s / %s = %.2f\n", a, b, x->second / y->second);
    };
    ratio("BM_CompareDecideAndHide", "BM_CompareReadAndSplit");
    ratio("BM_CompareReadDecideAndHide", "BM_CompareReadAndSplit");
    ratio("BM_GraphFrameWithOutlines", "BM_GraphBareFrame");
    benchmark::Shutdown();
    return 0;
}
