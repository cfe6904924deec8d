// kestomir-cli chart: the built program draws a lap's channels into a PNG without a display, as the chart
// window draws them; its usage and failures.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../CliRunner.h"
#include "../TestRecordings.h"
#include "kestomir/charts/ChartModel.h"
#include "kestomir/charts/LapDistance.h"
#include "kestomir/charts/ui/ChartPainter.h"
#include "recording/DataFile.h"

namespace {

using namespace kestomir::charts;

using kestomir::testing::SRun;

// Recording from the examples folder. The tests draw its laps 2 and 3 with the channels Speed and
// RPM.
const std::filesystem::path kExample =
    std::filesystem::path(SUITE_EXAMPLES_DIR) / "recordings" / "northfield_layout1";
// Pure yellow, the colour the tests look for as the first channel's curve.
const QRgb kFirstCurve = qRgb(255, 255, 0);

class ChartCli : public ::testing::Test {
  protected:
    // Without a display: the tool picks its own offscreen drawing whatever the environment asks for.
    SRun Run(std::vector<std::string> args) {
        // Prepends the subcommand, so each test lists only the chart arguments.
        args.insert(args.begin(), "chart");
        // The prefix removes both display variables and asks for xcb, which cannot start without a
        // display. A successful run shows the tool chooses offscreen drawing itself. The temporary
        // folder is the working directory.
        return kestomir::testing::RunProgram(KESTOMIR_CLI, args, folder.Path(),
                                             "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb");
    }
    kestomir::testing::CTempFolder folder;
};

TEST_F(ChartCli, DrawsTheLapsExtremesAtTheirColumnsAndRows) {
    const auto png = (folder / "speed.png").string();
    const SRun run = Run({kExample.string(), "--lap", "2", "--channel", "Speed", "--png", png});
    ASSERT_EQ(run.status, 0) << run.err;
    const QImage image(QString::fromStdString(png));
    // Without --size the image is 1000x500.
    ASSERT_EQ(image.size(), QSize(1000, 500));

    // The same lap through the model gives the plot, the columns and the rows to look at.
    recording::CDataFile file;
    // The same lap is loaded through the library, so the expected rows and columns come from the
    // model rather than from fixed numbers.
    ASSERT_TRUE(file.Open(kExample, true) && file.LoadChannelTable() && file.LoadLapTable());
    auto lap = file.LoadLapChannelByIndex(2, file.GetChannelIndexByLongName("Speed"));
    ASSERT_TRUE(lap);
    CChartModel model(EAxisMode::Time);
    model.AddLapChannel(*lap);
    model.SetPlotRect(ui::PlotRectFor(model, image.size(), true));
    // Output is tab separated: "png", the path, the size, the range start and the range end. For a
    // whole lap the range runs from 0 to the lap's tick count.
    EXPECT_EQ(run.out, "png\t" + png + "\t1000x500\t0\t" + std::to_string(lap->lapTicks) + "\n");
    const SPlotRect plot = model.Plot();
    const auto [bottom, top] = model.DisplayRange(*model.Frames()[0]);
    const auto columns = model.Columns(*lap);
    // One summary column per plot pixel.
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(plot.Width()));
    // The column with the lap's highest speed holds the curve's top pixel, the slowest one its lowest.
    std::size_t fastest = 0, slowest = 0;
    // The comparisons are strict, so on ties the leftmost column is kept.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].maximum > columns[fastest].maximum) fastest = c;
        if (columns[c].minimum < columns[slowest].minimum) slowest = c;
    }
    auto row = [&](float v) {
        return static_cast<int>(std::lround(CChartModel::ValueToRow(v, bottom, top, plot)));
    };
    // Both start outside the plot, so any curve pixel found replaces them.
    int highest = plot.bottom + 1, lowest = plot.top - 1;
    // The cursor stands on the first column; the curve is read right of it.
    for (int x = plot.left + 1; x < plot.right; ++x)
        for (int y = plot.top; y <= plot.bottom; ++y)
            if (image.pixel(x, y) == kFirstCurve) {
                highest = std::min(highest, y);
                lowest = std::max(lowest, y);
            }
    // The topmost yellow pixel must sit on the row of the fastest column's maximum, rounded as the
    // painter rounds it.
    EXPECT_EQ(highest, row(columns[fastest].maximum));
    EXPECT_EQ(image.pixel(plot.left + static_cast<int>(fastest), highest), kFirstCurve);
    EXPECT_EQ(lowest, row(columns[slowest].minimum));
    EXPECT_EQ(image.pixel(plot.left + static_cast<int>(slowest), lowest), kFirstCurve);
    EXPECT_EQ(image.pixel(plot.left + 5, plot.top + 5), qRgb(0, 0, 0)) << "the plot is black";
}

TEST_F(ChartCli, DrawsARangeAgainstDistanceAndSeveralChannelsInBands) {
    const auto png = (folder / "d.png").string();
    SRun run = Run({kExample.string(), "--lap", "3", "--channel", "Speed", "--distance", "--from", "500",
                    "--to", "1500", "--png", png, "--size", "800x400"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With --distance, --from and --to are metres and are printed as given: 500 and 1500.
    EXPECT_EQ(run.out, "png\t" + png + "\t800x400\t500\t1500\n");
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(800, 400));

    run = Run({kExample.string(), "--lap", "2", "--channel", "Speed", "--channel", "RPM", "--from", "10",
               "--to", "20.5", "--png", png});
    ASSERT_EQ(run.status, 0) << run.err;
    // On a time axis --from and --to are seconds, printed in ticks of 1/100 s. For example, 10 s
    // gives 1000 and 20.5 s gives 2050.
    EXPECT_EQ(run.out, "png\t" + png + "\t1000x500\t1000\t2050\n");
    const QImage image(QString::fromStdString(png));
    // Two bands: the first channel's curve only in the upper half, the second's only in the lower.
    int firstBelow = 0, secondAbove = 0, first = 0, second = 0;
    // The scan stays inside the plot, away from its borders. Rows are split at (36 + 470) / 2 =
    // 253, the line between the two channel bands.
    for (int x = 75; x < 985; ++x)
        for (int y = 40; y < 465; ++y) {
            const bool upper = y < (36 + 470) / 2;
            // The comma operator bumps both counters: every yellow pixel is counted, and it also
            // counts as misplaced when it lies in the lower half.
            if (image.pixel(x, y) == kFirstCurve) ++first, firstBelow += !upper;
            if (image.pixel(x, y) == qRgb(0, 255, 255)) ++second, secondAbove += upper;
        }
    // More than 500 pixels of each curve keep the zero counts from passing on an empty image.
    EXPECT_GT(first, 500);
    EXPECT_GT(second, 500);
    EXPECT_EQ(firstBelow, 0);
    EXPECT_EQ(secondAbove, 0);
}

TEST_F(ChartCli, RefusesBadUsageAndReportsWhatCannotBeDrawn) {
    const auto png = (folder / "x.png").string();
    const std::string lap = kExample.string();
    // Status 2 marks bad usage and 1 a chart that cannot be drawn. err is a substring of stderr.
    // An empty err matches any message.
    struct SCase {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{lap, "--lap", "2", "--channel", "Speed"},
         2,
         "chart needs RECORDING, --lap ID, --channel NAME and --png FILE"},
        {{lap, "--lap", "2", "--channel", "Speed", "--png", png, "--size", "10x10"}, 2, "--size needs WxH"},
        {{lap, "--lap", "2", "--channel", "Speed", "--png", png, "--size", "800"}, 2, "--size needs WxH"},
        {{lap, "--lap", "2", "--channel", "Speed", "--png", png, "--from", "3"},
         2,
         "--from and --to go together"},
        {{lap, "--lap", "2", "--channel", "Speed", "--png", png, "--from", "3", "--to", "2"},
         2,
         "--to must lie beyond --from"},
        {{lap, "--lap", "2", "--channel", "Speed", "--png", png, "--from", "x", "--to", "2"},
         2,
         "--from needs"},
        {{lap, "--lap", "0", "--channel", "Speed", "--png", png}, 2, "--lap needs"},
        {{lap, "--lap", "2", "--channel", "Speed", "--png", png, "--wide"}, 2, "unknown option --wide"},
        {{lap, "--lap", "99", "--channel", "Speed", "--png", png}, 1, "There is no lap 99"},
        {{lap, "--lap", "2", "--channel", "Boost", "--png", png}, 1, "There is no channel \"Boost\""},
        {{lap, "--lap", "2", "--channel", "Speed", "--png", (folder / "no" / "x.png").string()}, 1, ""},
    };
    // Every case must fail before writing anything to stdout. The last argument is printed to tell
    // the cases apart.
    for (const SCase& c : cases) {
        const SRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // No case creates the image; the last one asks for a file in a folder that does not exist.
    EXPECT_FALSE(std::filesystem::exists(png));

    // A recording without a speed channel has no distance to draw against.
    ASSERT_TRUE(kestomir::testing::WriteRecording(folder / "nospeed"));
    const SRun run =
        Run({(folder / "nospeed").string(), "--lap", "1", "--channel", "RPM", "--distance", "--png", png});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(kNoSpaceChannelText), std::string::npos) << run.err;
}

}  // namespace
