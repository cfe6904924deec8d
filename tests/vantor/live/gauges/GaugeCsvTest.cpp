// Saving and loading a page's recording as CSV, in the C locale whatever the user's is.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "CommaLocale.h"
#include "vantor/live/gauges/GaugeCsv.h"

namespace vantor::live {
namespace {

// Two gauges "Speed" (0-300) and "Temp" (0-150) with three recorded samples.
void MakeRecording(CGaugeSet& set) {
    set.NewGauge();
    set.NewGauge();
    set.Gauge(0)->Look().name = "Speed";
    set.Gauge(0)->SetRange(0, 300);
    set.Gauge(1)->Look().name = "Temp";
    set.Gauge(1)->SetRange(0, 150);
    // Recording starts at 1000 and the samples arrive at 1000, 1100 and 1200. The CSV writes these
    // as times 0, 100 and 200, counted from the record start.
    set.SetStateAll(EGaugeState::Record, 1000);
    const float speeds[] = {10.5f, 20.25f, 30.0f};
    const float temps[] = {80.0f, 81.5f, 82.0f};
    for (int i = 0; i < 3; ++i) {
        set.SetPending(0, speeds[i]);
        set.SetPending(1, temps[i]);
        set.ApplyPending(false, 1000 + 100 * i);
    }
}

TEST(GaugeCsv, SavesTheHeldSamplesWithoutChangingThem) {
    CGaugeSet set;
    MakeRecording(set);
    // Each value is written with six decimals, and the time is a whole number.
    EXPECT_EQ(CsvText(set),
              "Time,Speed,Temp\n"
              "0,10.500000,80.000000\n"
              "100,20.250000,81.500000\n"
              "200,30.000000,82.000000\n");
    // Writing the CSV leaves the samples and the Record state as they were.
    EXPECT_EQ(set.Gauge(0)->SampleCount(), 3);
    EXPECT_EQ(set.Gauge(0)->State(), EGaugeState::Record);
    // A gauge with fewer samples wraps; one without any gives its live value.
    CGaugeSet uneven;
    MakeRecording(uneven);
    uneven.Gauge(1)->Empty();
    // Gauge 1 ends with one recorded sample, 5. The 7 given after stopping changes only its live
    // value, so all three rows reuse that single sample.
    uneven.Gauge(1)->ApplyValue(5, true, 1300);
    uneven.Gauge(1)->SetState(EGaugeState::Stopped, 0);
    uneven.Gauge(1)->ApplyValue(7, true, 0);
    EXPECT_EQ(CsvText(uneven),
              "Time,Speed,Temp\n0,10.500000,5.000000\n100,20.250000,5.000000\n200,30.000000,5.000000\n");
}

TEST(GaugeCsv, RoundTripRecordsIntoEmptiedGaugesAndPlays) {
    CGaugeSet saved;
    MakeRecording(saved);
    const std::string text = CsvText(saved);
    CGaugeSet loaded;
    loaded.NewGauge();
    loaded.NewGauge();
    loaded.Gauge(0)->Look().name = "Speed";
    loaded.Gauge(0)->SetRange(0, 300);
    loaded.Gauge(1)->Look().name = "Temp";
    loaded.Gauge(1)->SetRange(0, 150);
    // Something held before the load goes.
    loaded.SetStateAll(EGaugeState::Record, 0);
    // One sample is recorded here, so the count of 3 below proves the load dropped it.
    loaded.ApplyPending(false, 0);
    SCsvData data;
    std::string header, error;
    // ParseCsv only fills data. ApplyCsv then loads the gauges and leaves each in Play at position
    // 0 with exactly the file's samples.
    ASSERT_EQ(ParseCsv(text, loaded, data, header, error), ECsvLoadResult::Ok) << error;
    ApplyCsv(loaded, data, 5000);
    for (int g = 0; g < 2; ++g) {
        EXPECT_EQ(loaded.Gauge(g)->State(), EGaugeState::Play);
        EXPECT_EQ(loaded.Gauge(g)->PlaybackPosition(), 0);
        ASSERT_EQ(loaded.Gauge(g)->SampleCount(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(loaded.Gauge(g)->ValueAt(i), saved.Gauge(g)->ValueAt(i));
    }
    // The times come from the file's Time column, not from the 5000 passed to ApplyCsv.
    EXPECT_EQ(loaded.Gauge(0)->TimeAt(1), 100);
    EXPECT_EQ(loaded.Gauge(0)->TimeAt(2), 200);
    // Saving the loaded set again gives back the very same text.
    EXPECT_EQ(CsvText(loaded), text);
}

TEST(GaugeCsv, HeaderMustMatchExactly) {
    CGaugeSet set;
    MakeRecording(set);
    // The cases are a trailing blank in a name, no line end at all, columns out of order, a
    // missing column, a lone CR, and CR CR LF. The header must name every gauge in order and end
    // with a real line end, and only one CR before the LF is dropped.
    const char* wrong[] = {"Time,Speed,Temp \n1,2,3\n", "Time,Speed,Temp",
                           "Time,Temp,Speed\n",         "Time,Speed\n",
                           "Time,Speed,Temp\r",         "Time,Speed,Temp\r\r\n"};
    for (const char* text : wrong) {
        SCsvData data;
        std::string header, error;
        EXPECT_EQ(ParseCsv(text, set, data, header, error), ECsvLoadResult::HeaderMismatch) << text;
        // The header text is filled in even when the load is refused.
        EXPECT_EQ(header.rfind("Time,", 0), 0u);
    }
}

// A file written in text mode on another system ends its lines with CR LF; text reading sees the
// same header as ours.
TEST(GaugeCsv, CrLfLineEndsLoadLikeNewlines) {
    CGaugeSet set;
    MakeRecording(set);
    // The second text has no final line end, yet its last row is still read.
    for (const char* text :
         {"Time,Speed,Temp\r\n5,10,20\r\n7,30,40\r\n", "Time,Speed,Temp\r\n5,10,20\r\n7,30,40"}) {
        SCsvData data;
        std::string header, error;
        ASSERT_EQ(ParseCsv(text, set, data, header, error), ECsvLoadResult::Ok) << text << header;
        ASSERT_EQ(data.rows.size(), 2u);
        // Each row holds the time first, then one value per gauge in header order.
        EXPECT_EQ(data.rows[0], (std::vector<double>{5, 10, 20}));
        EXPECT_EQ(data.rows[1], (std::vector<double>{7, 30, 40}));
    }
}

TEST(GaugeCsv, SurplusColumnsAreIgnoredAndValuesClampedNonFiniteRefused) {
    CGaugeSet set;
    MakeRecording(set);
    SCsvData data;
    std::string header, error;
    // The first row has five fields for three columns, and the surplus two are dropped. The second
    // row carries only a time and a speed.
    ASSERT_EQ(ParseCsv("Time,Speed,Temp\n5,400,-3,99,98\n7,1e2\n", set, data, header, error),
              ECsvLoadResult::Ok);
    ASSERT_EQ(data.rows.size(), 2u);
    EXPECT_EQ(data.rows[0].size(), 3u);
    ApplyCsv(set, data, 0);
    EXPECT_EQ(set.Gauge(0)->SampleCount(), 2);
    // 400 lands on the maximum of 300, and -3 on the minimum of 0.
    EXPECT_EQ(set.Gauge(0)->ValueAt(0), 300.0);  // above the range: the maximum
    EXPECT_EQ(set.Gauge(1)->ValueAt(0), 0.0);
    EXPECT_EQ(set.Gauge(0)->ValueAt(1), 100.0);
    EXPECT_EQ(set.Gauge(1)->SampleCount(), 1);  // the short row fed only the first gauge
    EXPECT_EQ(set.Gauge(0)->TimeAt(1), 7);
    // A NaN, an infinity, or a number too large for a double (1e999) refuses the whole file and
    // sets an error text.
    for (const char* bad :
         {"Time,Speed,Temp\n1,nan,2\n", "Time,Speed,Temp\n1,2,inf\n", "Time,Speed,Temp\n1,1e999,2\n"}) {
        EXPECT_EQ(ParseCsv(bad, set, data, header, error), ECsvLoadResult::Refused) << bad;
        EXPECT_FALSE(error.empty());
    }
    // Unreadable fields read as 0 as the C library reads them; blanks and signs are allowed.
    ASSERT_EQ(ParseCsv("Time,Speed,Temp\nx, +12.5,-\n", set, data, header, error), ECsvLoadResult::Ok);
    // "x" and "-" read as 0, and " +12.5" reads as 12.5.
    EXPECT_EQ(data.rows[0], (std::vector<double>{0.0, 12.5, 0.0}));
}

TEST(GaugeCsv, CommaDecimalLocaleChangesNothing) {
    const auto scratch =
        std::filesystem::temp_directory_path() / ("gauge_csv_locale_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    // FindOrMake finds or builds a locale that uses a comma as its decimal separator. When none
    // can be had, the test is skipped, and LOCPATH points the C library at a locale built in the
    // scratch folder.
    const commalocale::SCommaLocale comma = commalocale::FindOrMake(scratch);
    if (!comma.Ok()) GTEST_SKIP() << comma.problem;
    if (!comma.locPath.empty()) ::setenv("LOCPATH", comma.locPath.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, comma.name.c_str()), nullptr);
    char probe[32];
    // The probe confirms that printf now writes a comma, so the checks below really run under that
    // locale.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5") << "the comma locale did not take effect";

    CGaugeSet set;
    MakeRecording(set);
    const std::string text = CsvText(set);
    // The written text still uses decimal points.
    EXPECT_NE(text.find("10.500000,80.000000"), std::string::npos);
    SCsvData data;
    std::string header, error;
    EXPECT_EQ(ParseCsv(text, set, data, header, error), ECsvLoadResult::Ok);
    // The second row's speed reads back as 20.25, with the point understood.
    EXPECT_EQ(data.rows[1][1], 20.25);

    // The C locale is restored so that later tests in this process format numbers as usual.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

}  // namespace
}  // namespace vantor::live
