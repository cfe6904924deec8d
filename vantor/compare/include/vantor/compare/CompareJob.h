#pragma once
// The compare's work in small steps (the dialog runs one per timer tick): load the first
// calibration and export its pages one by one, the same for the second, then close. A calibration
// that cannot be loaded stops the job with a message naming the file, so stale data is never
// compared.
#include <memory>
#include <string>

#include "common/UserInteraction.h"
#include "vantor/compare/CalibrationExporter.h"

namespace vantor::compare {

// Where one side's calibration comes from: a file, or (first side only) a program interface that
// is online with the ECU.
struct SCompareSource {
    std::string path;
    ecu::CInterface* iface = nullptr;
    ecu::IHostWindow* host = nullptr;
};

enum class ECompareStage {
    Opening,
    LoadingFirst,
    ExportingFirst,
    LoadingSecond,
    ExportingSecond,
    Closing,
    Finished,
    Failed
};

class CCompareJob {
  public:
    static constexpr const char* kOpeningText = "Progress: Opening Maps and Variables Pages.";
    static constexpr const char* kNoPageText = "Progress: No Page Found.";
    static constexpr const char* kLoadingFirstText = "Progress: Loading First Calibration file.";
    static constexpr const char* kExportingFirstText = "Progress: Exporting First Calibration file.";
    static constexpr const char* kLoadingSecondText = "Progress: Loading Second Calibration File.";
    static constexpr const char* kExportingSecondText = "Progress: Exporting Second Calibration File.";
    static constexpr const char* kClosingText = "Progress: Closing Opened Pages.";

    CCompareJob(std::string scriptFolder, SCompareSource first, SCompareSource second,
                common::IUserInteraction& ui);
    ~CCompareJob();

    // One unit of work; false once the job has finished or failed.
    bool Step();
    // Every step at once; true when both texts are complete.
    bool Run();

    ECompareStage Stage() const { return stage_; }
    const std::string& ProgressText() const { return progressText_; }
    int Percent() const;
    // Why the job failed (names the file that could not be loaded).
    const std::string& Error() const { return error_; }
    // The file that could not be loaded, or empty.
    const std::string& FailedFile() const { return failedFile_; }
    const std::string& FirstText() const;
    const std::string& SecondText() const;

  private:
    bool Load(CCalibrationExporter& exporter, const SCompareSource& source);
    void Fail(const std::string& error, const std::string& file);

    std::string scriptFolder_;
    SCompareSource first_, second_;
    common::IUserInteraction& ui_;
    std::unique_ptr<CCalibrationExporter> firstExporter_, secondExporter_;
    ECompareStage stage_ = ECompareStage::Opening;
    std::string progressText_;
    std::string error_;
    std::string failedFile_;
    int done_ = 0;
    int total_ = 4;
};

}  // namespace vantor::compare
