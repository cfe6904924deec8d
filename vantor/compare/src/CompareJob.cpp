/*
 * Runs a compare as a state machine in which each Step does one stage's unit of work and moves
 * stage_ forward. It goes from creating both exporters, through loading and exporting the first
 * source page by page, then the second, to Finished. A load or page-list failure moves to Failed
 * instead. done_ counts steps and total_ estimates them so that Percent can drive a bar. The texts
 * come from the exporters and read empty until the Opening step has created them.
 */
#include "vantor/compare/CompareJob.h"

#include <algorithm>

namespace vantor::compare {

CCompareJob::CCompareJob(std::string scriptFolder, SCompareSource first, SCompareSource second,
                         common::IUserInteraction& ui)
    : scriptFolder_(std::move(scriptFolder)), first_(std::move(first)), second_(std::move(second)), ui_(ui) {}

CCompareJob::~CCompareJob() = default;

int CCompareJob::Percent() const {
    if (stage_ == ECompareStage::Finished) return 100;
    // Example: three first-source pages make total_ 10, so five steps give 50. Every step counts,
    // including the stage-ending ones and those after the end, so done_ can pass total_; the clamp
    // holds the result at 100.
    return std::clamp(done_ * 100 / std::max(total_, 1), 0, 100);
}

const std::string& CCompareJob::FirstText() const {
    static const std::string empty;
    return firstExporter_ ? firstExporter_->Text() : empty;
}

const std::string& CCompareJob::SecondText() const {
    static const std::string empty;
    return secondExporter_ ? secondExporter_->Text() : empty;
}

void CCompareJob::Fail(const std::string& error, const std::string& file) {
    error_ = error;
    failedFile_ = file;
    stage_ = ECompareStage::Failed;
}

bool CCompareJob::Load(CCalibrationExporter& exporter, const SCompareSource& source) {
    // An online source needs both an interface and a host. If either is missing, its path is
    // loaded as a file.
    if (source.iface != nullptr && source.host != nullptr) {
        exporter.UseInterface(*source.iface, *source.host);
    } else if (!exporter.LoadFile(source.path)) {
        Fail(exporter.Error(), source.path);
        return false;
    }
    if (!exporter.ListPages()) {
        // The no-page text is also left as the progress text. This failure carries no file name.
        progressText_ = kNoPageText;
        Fail(kNoPageText, {});
        return false;
    }
    return true;
}

bool CCompareJob::Step() {
    ++done_;
    switch (stage_) {
        case ECompareStage::Opening:
            progressText_ = kOpeningText;
            firstExporter_ = std::make_unique<CCalibrationExporter>(scriptFolder_, ui_);
            secondExporter_ = std::make_unique<CCalibrationExporter>(scriptFolder_, ui_);
            stage_ = ECompareStage::LoadingFirst;
            return true;
        case ECompareStage::LoadingFirst:
            progressText_ = kLoadingFirstText;
            // On failure Load has already set Failed, so returning false ends the stepping.
            if (!Load(*firstExporter_, first_)) return false;
            // The estimate uses only the first source's page count, counted once for each side.
            total_ = 4 + 2 * static_cast<int>(firstExporter_->Pages().size());
            stage_ = ECompareStage::ExportingFirst;
            return true;
        case ECompareStage::ExportingFirst:
            progressText_ = kExportingFirstText;
            // The step whose ExportNext finds no page left moves to the next stage, so each export
            // stage takes one step more than its page count.
            if (!firstExporter_->ExportNext()) stage_ = ECompareStage::LoadingSecond;
            return true;
        case ECompareStage::LoadingSecond:
            progressText_ = kLoadingSecondText;
            if (!Load(*secondExporter_, second_)) return false;
            stage_ = ECompareStage::ExportingSecond;
            return true;
        case ECompareStage::ExportingSecond:
            progressText_ = kExportingSecondText;
            if (!secondExporter_->ExportNext()) stage_ = ECompareStage::Closing;
            return true;
        case ECompareStage::Closing:
            progressText_ = kClosingText;
            // Closing returns false, so a caller looping on Step stops after it.
            stage_ = ECompareStage::Finished;
            return false;
        case ECompareStage::Finished:
        case ECompareStage::Failed:
            return false;
    }
    return false;
}

bool CCompareJob::Run() {
    while (Step()) {
    }
    return stage_ == ECompareStage::Finished;
}

}  // namespace vantor::compare
