// vantor-cli compare: what the "Displaying File Differences" window lists for two calibrations,
// with "Show All" off: every map page's table and every variables page's values, built headless
// on each calibration in turn and compared cell by cell.
#include <iostream>
#include <string>

#include "CliSupport.h"
#include "common/SafeFile.h"
#include "common/UserInteraction.h"
#include "vantor/compare/CompareDecision.h"
#include "vantor/compare/CompareJob.h"

namespace {

const char* const kUsage =
    "usage: vantor-cli compare --scripts DIR FIRST.cal SECOND.cal [--csv FILE]\n"
    "Prints the rows that differ (with their table or page titles), each differing cell as\n"
    "\"first != second\". --csv writes the same comparison as the window's Save CSV does.\n"
    "exit status: 0 identical, 1 different, 2 usage, 3 a file could not be loaded or written\n";

}  // namespace

// Parses the script folder, two file names and an optional CSV path, runs the comparison job over
// both files, then prints the differences and returns 0, 1, 2 or 3.
int RunCompareCommand(int argc, char** argv) {
    if (vantor::cli::AsksForHelp(argc - 1, argv + 1)) {
        std::cout << kUsage;
        return 0;
    }
    std::string scripts, csv;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Both value options take the next argument as it is, even one beginning with "--"; when
        // an option is given twice, the later value wins.
        if (option == "--scripts" || option == "--csv") {
            if (i + 1 >= argc) {
                std::cerr << "compare: " << option << " needs a value\n" << kUsage;
                return 2;
            }
            (option == "--scripts" ? scripts : csv) = argv[++i];
        } else if (option.rfind("--", 0) == 0) {
            std::cerr << "compare: unknown option \"" << option << "\"\n" << kUsage;
            return 2;
        } else {
            // Every argument that is not an option counts as a file; the check below requires
            // exactly two.
            files.push_back(option);
        }
    }
    if (scripts.empty() || files.size() != 2) {
        std::cerr << kUsage;
        return 2;
    }
    if (const std::string problem = vantor::cli::ScriptFolderProblem(scripts); !problem.empty()) {
        std::cerr << "compare: " << problem << "\n";
        // A bad script folder counts as a file problem (3), not as a usage error.
        return 3;
    }
    common::CConsoleInteraction ui;
    vantor::compare::CCompareJob job(scripts, {files[0], nullptr, nullptr}, {files[1], nullptr, nullptr}, ui);
    if (!job.Run()) {
        std::cerr << "compare: " << job.Error() << "\n";
        // A job failure that names no failed file returns 1, the same status as "different"; one
        // that names a file returns 3.
        return job.FailedFile().empty() ? 1 : 3;
    }
    vantor::compare::CCompareGrid left, right;
    left.Parse(job.FirstText());
    right.Parse(job.SecondText());
    const auto decision = vantor::compare::CCompareDecision::Decide(left, right, false);
    // The printed text is built with "\n" as the third argument, while the CSV file uses CsvText's
    // default.
    std::cout << decision.CsvText(left, right, "\n");
    if (!csv.empty()) {
        std::string error;
        if (!common::WriteFileAtomically(csv, std::string_view(decision.CsvText(left, right)), &error)) {
            std::cerr << "compare: cannot write \"" << csv << "\": " << error << "\n";
            return 3;
        }
    }
    // Differences counts cells, so the status is 0 only when no cell differs.
    if (decision.Differences() == 0) {
        std::cerr << "compare: no differences found\n";
        return 0;
    }
    std::cerr << "compare: " << decision.Differences() << " cell(s) differ\n";
    return 1;
}
