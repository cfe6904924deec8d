// The search dialog on 20,000 index rows: a search that finds nothing against a plain loop that
// upper-cases every key and looks for the text in it, and filling the dialog against inserting the
// same rows into a QStandardItemModel. The ratios of this run are printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "vantor/app/SearchDialog.h"
#include "vantor/pages/SearchList.h"

namespace {

constexpr int kRows = 20000;

// Names as variables pages make them: a group word, a quantity and a unit.
const std::multimap<std::string, vantor::pages::SSearchEntry>& Index() {
    static const std::multimap<std::string, vantor::pages::SSearchEntry> index = [] {
        const char* groups[] = {"Engine", "Chassis", "Fuel",   "Ignition",
                                "Boost",  "Gearbox", "Limits", "Traction"};
        const char* things[] = {"speed limit",  "target (rpm)",    "trim (%)", "delay (ms)",
                                "offset (deg)", "threshold (kPa)", "gain",     "temperature (C)"};
        std::multimap<std::string, vantor::pages::SSearchEntry> rows;
        for (int i = 0; i < kRows; ++i) {
            vantor::pages::SSearchEntry e;
            e.group = groups[i % 8];
            e.page = e.group + " page " + std::to_string(i / 40);
            e.script = "var_" + std::to_string(i / 40) + ".lua";
            e.variable = e.group + " " + things[(i / 8) % 8] + " " + std::to_string(i);
            e.key = e.variable;
            rows.emplace(e.key, e);
        }
        return rows;
    }();
    return index;
}

const char* const kNoMatch = "no such variable here";

void BM_SearchNoMatch(benchmark::State& state) {
    vantor::pages::CSearchList list(Index());
    for (auto _ : state) {
        list.Unmark();
        benchmark::DoNotOptimize(list.FindNext(kNoMatch));
    }
}
BENCHMARK(BM_SearchNoMatch);

// What a search costs done plainly: every key upper-cased and searched, the text upper-cased once.
void BM_LoopUpperFind(benchmark::State& state) {
    std::vector<std::string> keys;
    for (const auto& [key, entry] : Index()) keys.push_back(key);
    for (auto _ : state) {
        std::string wanted = kNoMatch;
        for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        int found = -1;
        for (std::size_t i = 0; i < keys.size() && found < 0; ++i) {
            std::string upper = keys[i];
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (upper.find(wanted) != std::string::npos) found = static_cast<int>(i);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LoopUpperFind);

// The whole dialog made and filled, as the "Search" command does.
void BM_DialogFill(benchmark::State& state) {
    for (auto _ : state) {
        vantor::app::CSearchDialog dialog(Index());
        benchmark::DoNotOptimize(dialog.ListView());
    }
}
BENCHMARK(BM_DialogFill)->Unit(benchmark::kMillisecond);

// The same rows inserted into a QStandardItemModel, five items a row.
void BM_StandardModelFill(benchmark::State& state) {
    for (auto _ : state) {
        QStandardItemModel model(0, 5);
        for (const auto& [key, e] : Index()) {
            QList<QStandardItem*> row;
            for (const std::string* text : {&key, &e.variable, &e.group, &e.page, &e.script})
                row.append(new QStandardItem(QString::fromStdString(*text)));
            model.appendRow(row);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_StandardModelFill)->Unit(benchmark::kMillisecond);

}  // namespace

class CRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                cpu[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* ours;
        const char* plain;
        double target;
    } pairs[] = {{"BM_SearchNoMatch", "BM_LoopUpperFind", 2}, {"BM_DialogFill", "BM_StandardModelFill", 3}};
    for (const auto& p : pairs) {
        const double a = reporter.cpu[p.ours];
        const double b = reporter.cpu[p.plain];
        if (a > 0 && b > 0)
            std::printf("ratio %s / %s: %.3f (target at most %.0f)\n", p.ours, p.plain, a / b, p.target);
    }
    return 0;
}
