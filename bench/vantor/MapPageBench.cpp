// The map page on a 32 x 32 word table: reading, converting and colouring it, and each editing
// command on the whole table, each next to a plain loop that makes the same Lua convertraw /
// convertcooked calls on bare arrays. Compare each BM_Page* with its BM_Loop* of the same run.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/map/MapCellFormat.h"
#include "vantor/pages/map/MapEditCommands.h"
#include "vantor/pages/map/MapPageModel.h"

namespace {

// Rows and columns of the table. Script declares the same 32 x 32 at 0x1000, and Image fills it.
constexpr int kN = 32;
// A raw value is divided by 100 for display and multiplied back when stored, so raw 1234 shows as
// 12.34. The page's script and SLoop both load these two functions, so both sides make the same
// Lua calls.
const char* const kConversions = R"(
function convertraw(mode, raw) return raw / 100 end
function convertcooked(mode, value) return value * 100 end
)";

// setup describes a 32 x 32 table of words at 0x1000 with limits 0 to 60000, row values i * 10 and
// column values i * 250.
std::string Script() {
    return std::string(
               "function setup() SetRows(32) SetColumns(32) SetMapPtr(0x1000) SetMapType(WORD) "
               "SetNumType(NT_DEC2) SetMin(0) SetMax(60000) SetColour(1) "
               "for i = 0, 31 do SetRowVal(i, i * 10) SetColumnVal(i, i * 250) end end\n") +
           kConversions;
}

// Cells are two bytes each from 0x1000, high byte first, with raw values 1000 + (i * 37) % 3000 in
// the range 1000 to 3999. Cell 1 is 1037, stored as 0x04 0x0D.
std::vector<std::uint8_t> Image() {
    std::vector<std::uint8_t> image(0x4000, 0);
    for (int i = 0; i < kN * kN; ++i) {
        const int raw = 1000 + (i * 37) % 3000;
        image[0x1000 + i * 2] = static_cast<std::uint8_t>(raw >> 8);
        image[0x1000 + i * 2 + 1] = static_cast<std::uint8_t>(raw & 0xFF);
    }
    return image;
}

struct SPage {
    SPage() {
        const auto folder = std::filesystem::path(dir.path().toStdString());
        // Written into the script folder before LoadScript runs, next to the map script.
        std::ofstream(folder / "constants.lua") << "SetEndian(MOTOROLA)\n";
        std::ofstream(folder / "map_bench.lua") << Script();
        context.iface = &iface;
        context.settings = &settings;
        context.ui = &ui;
        context.host = &host;
        context.scriptFolder = folder.string();
        // The image is set before the page exists, so the page's reads see these bytes.
        iface.SetImage(Image());
        page = std::make_unique<vantor::pages::CMapPageModel>(context, nullptr);
        page->SetScriptPath((folder / "map_bench.lua").string());
        page->LoadScript();
        commands = std::make_unique<vantor::pages::CMapEditCommands>(*page);
        // The whole table is selected, so each command works on all 1024 cells.
        page->Selection().SelectRange(0, 0, kN - 1, kN - 1);
    }
    QTemporaryDir dir;
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    vantor::ecu::CHeadlessHost host;
    vantor::ecu::CInterface iface{settings, ui, host};
    vantor::ecu::SScriptContext context;
    // Declared after what the context points at, so page and commands are destroyed first.
    std::unique_ptr<vantor::pages::CMapPageModel> page;
    std::unique_ptr<vantor::pages::CMapEditCommands> commands;
};

// The plain loop's Lua state: the same two functions.
struct SLoop {
    SLoop() : L(luaL_newstate()) {
        luaL_openlibs(L);
        luaL_dostring(L, kConversions);
        const auto image = Image();
        bytes.assign(image.begin() + 0x1000, image.begin() + 0x1000 + kN * kN * 2);
        raw.resize(kN * kN);
        display.resize(kN * kN);
        colour.resize(kN * kN);
    }
    ~SLoop() { lua_close(L); }
    // Calls a global with mode 0 and the value, then reads and pops the single result, so the
    // stack stays balanced over many calls.
    double Call(const char* name, double value) {
        lua_getglobal(L, name);
        lua_pushinteger(L, 0);
        lua_pushnumber(L, value);
        lua_pcall(L, 2, 1, 0);
        const double result = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return result;
    }
    void Decode() {
        // Decodes big-endian words, the same layout Image writes.
        for (int i = 0; i < kN * kN; ++i) raw[i] = bytes[i * 2] << 8 | bytes[i * 2 + 1];
    }
    void ConvertAll() {
        for (int i = 0; i < kN * kN; ++i) display[i] = Call("convertraw", raw[i]);
    }
    void Colour() {
        // The lowest and highest display values give the colour range for every cell.
        const auto [lo, hi] = std::minmax_element(display.begin(), display.end());
        for (int i = 0; i < kN * kN; ++i)
            colour[i] = static_cast<std::uint8_t>(vantor::pages::MapColourIndex(display[i], *lo, *hi));
    }
    // Writes raw back as a cell would be: clamped, whole, big-endian.
    void Store(int i, double value) {
        // The limits are the script's SetMin and SetMax, and the cast drops any fraction, so
        // 70000.0 is stored as 60000.
        const auto v = static_cast<std::uint32_t>(std::clamp(value, 0.0, 60000.0));
        raw[i] = static_cast<int>(v);
        bytes[i * 2] = static_cast<std::uint8_t>(v >> 8);
        bytes[i * 2 + 1] = static_cast<std::uint8_t>(v);
        // The display value goes back through convertraw, so every store costs one Lua call, as a
        // page cell's round trip does.
        display[i] = Call("convertraw", v);
    }
    lua_State* L;
    std::vector<std::uint8_t> bytes;
    std::vector<int> raw;
    std::vector<double> display;
    std::vector<std::uint8_t> colour;
};

void BM_PageReadConvertColour(benchmark::State& state) {
    SPage p;
    for (auto _ : state) {
        p.page->ReadTable();
        p.page->Table().Recolour();
        // Keeps one cell's colour observable so the work is not optimised away.
        benchmark::DoNotOptimize(p.page->Table().ColourIndexAt(5, 5));
    }
}
BENCHMARK(BM_PageReadConvertColour);

void BM_LoopReadConvertColour(benchmark::State& state) {
    SLoop l;
    const auto image = Image();
    for (auto _ : state) {
        std::copy(image.begin() + 0x1000, image.begin() + 0x1000 + kN * kN * 2, l.bytes.begin());
        l.Decode();
        l.ConvertAll();
        l.Colour();
        benchmark::DoNotOptimize(l.colour[5]);
    }
}
BENCHMARK(BM_LoopReadConvertColour);

// One display -> raw -> display round per cell (add, multiply, PageUp and quick map alike).
void BM_PageAdd(benchmark::State& state) {
    SPage p;
    // Each iteration adds 1 to every display value, which is 100 raw.
    p.commands->SetOperand(1);
    for (auto _ : state) p.commands->Add();
}
BENCHMARK(BM_PageAdd);

void BM_PageMultiply(benchmark::State& state) {
    SPage p;
    p.commands->SetOperand(1.001);
    for (auto _ : state) p.commands->Multiply();
}
BENCHMARK(BM_PageMultiply);

void BM_PageStep(benchmark::State& state) {
    SPage p;
    // Alternating up and down keeps the values from drifting over the run.
    bool up = true;
    for (auto _ : state) {
        p.commands->Step(up, false, false);
        up = !up;
    }
}
BENCHMARK(BM_PageStep);

void BM_LoopArithmetic(benchmark::State& state) {
    SLoop l;
    l.Decode();
    l.ConvertAll();
    for (auto _ : state) {
        // Two Lua calls per cell: raw 1000 shows 10, plus 1 gives 11, and convertcooked gives 1100
        // to store. Repeated iterations reach the 60000 clamp, and the cost stays the same after
        // that.
        for (int i = 0; i < kN * kN; ++i) l.Store(i, l.Call("convertcooked", l.display[i] + 1));
    }
}
BENCHMARK(BM_LoopArithmetic);

void BM_PageInterpolateRows(benchmark::State& state) {
    SPage p;
    for (auto _ : state) p.commands->InterpolateRows();
}
BENCHMARK(BM_PageInterpolateRows);

void BM_PageInterpolateColumns(benchmark::State& state) {
    SPage p;
    for (auto _ : state) p.commands->InterpolateColumns();
}
BENCHMARK(BM_PageInterpolateColumns);

void BM_LoopInterpolate(benchmark::State& state) {
    SLoop l;
    l.Decode();
    l.ConvertAll();
    for (auto _ : state) {
        for (int r = 0; r < kN; ++r) {
            // The two end cells of each row stay as they are. Cells 1 to 30 are set on the line
            // between them, so cell 1 gets d0 + (d1 - d0) / 31.
            const double d0 = l.display[r * kN], d1 = l.display[r * kN + kN - 1];
            for (int c = 1; c < kN - 1; ++c)
                l.Store(r * kN + c, l.Call("convertcooked", d0 + (d1 - d0) * c / (kN - 1)));
        }
    }
}
BENCHMARK(BM_LoopInterpolate);

void BM_PageSmooth(benchmark::State& state) {
    SPage p;
    for (auto _ : state) p.commands->Smooth();
}
BENCHMARK(BM_PageSmooth);

void BM_LoopSmooth(benchmark::State& state) {
    SLoop l;
    l.Decode();
    l.ConvertAll();
    // Weights are 8 for the cell, 2 for its edge neighbours and 1 for its corners, 20 in all. At
    // the border, taps outside the table are skipped and the sum is divided by the weights used,
    // so a corner cell divides by 13.
    static constexpr std::array<std::array<int, 3>, 9> kTaps{{{0, 0, 8},
                                                              {0, -1, 2},
                                                              {0, 1, 2},
                                                              {-1, 0, 2},
                                                              {1, 0, 2},
                                                              {-1, -1, 1},
                                                              {-1, 1, 1},
                                                              {1, -1, 1},
                                                              {1, 1, 1}}};
    for (auto _ : state) {
        // Each cell is stored as soon as it is computed, so later cells read neighbours that are
        // already smoothed. Each tap is one convertcooked call, so a cell costs up to 9 calls plus
        // the convertraw in Store.
        for (int c = 0; c < kN; ++c)
            for (int r = 0; r < kN; ++r) {
                double sum = 0, weights = 0;
                for (const auto& t : kTaps) {
                    const int rr = r + t[0], cc = c + t[1];
                    if (rr < 0 || cc < 0 || rr >= kN || cc >= kN) continue;
                    sum += t[2] * l.Call("convertcooked", l.display[rr * kN + cc]);
                    weights += t[2];
                }
                l.Store(r * kN + c, sum / weights);
            }
    }
}
BENCHMARK(BM_LoopSmooth);

}  // namespace

// Prints each page operation's CPU time against the plain loop doing the same Lua calls, measured in this
// run.
class CRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;
};

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_PageReadConvertColour", "BM_LoopReadConvertColour"},
        {"BM_PageAdd", "BM_LoopArithmetic"},
        {"BM_PageMultiply", "BM_LoopArithmetic"},
        {"BM_PageStep", "BM_LoopArithmetic"},
        {"BM_PageInterpolateRows", "BM_LoopInterpolate"},
        {"BM_PageInterpolateColumns", "BM_LoopInterpolate"},
        {"BM_PageSmooth", "BM_LoopSmooth"},
    };
    for (const auto& [page, loop] : pairs) {
        // operator[] gives 0 for a benchmark that did not run, which the positivity test then
        // skips.
        const double p = reporter.cpu[page];
        const double l = reporter.cpu[loop];
        if (p > 0 && l > 0) std::printf("ratio %s / %s: %.2f (target at most 2)\n", page, loop, p / l);
    }
    return 0;
}
