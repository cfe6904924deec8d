/*
 * Lets the user pick a first source and a second file, then compares them. The first source is the
 * ECU when online with an interface and host, otherwise a file. StartCompare builds a CCompareJob
 * and starts the timer, and each Tick advances the job one step and updates the progress text and
 * bar, so the window stays responsive. Finished stops the timer; on success it writes both texts
 * as CSV files into a temporary folder and hands them to CCompareResultsDialog. After a success
 * the Compare button reads OK, and pressing it again accepts the dialog.
 */
#include "vantor/compare/CompareSelectionDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "common/SafeFile.h"
#include "vantor/compare/CompareResultsDialog.h"

namespace vantor::compare {

CCompareSelectionDialog::CCompareSelectionDialog(std::string scriptFolder, bool online,
                                                 ecu::CInterface* iface, ecu::IHostWindow* host,
                                                 common::IUserInteraction& ui, QWidget* parent)
    : QDialog(parent), scriptFolder_(std::move(scriptFolder)), iface_(iface), host_(host), ui_(ui) {
    setWindowTitle(kTitle);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Compare", this), 0, 0);
    source_ = new QComboBox(this);
    // The ECU item is offered only when online and both pointers are set, so StartCompare can pass
    // iface_ and host_ on without checking them; being added first, it is the item index 0
    // selects.
    if (online && iface_ != nullptr && host_ != nullptr) source_->addItem(kEcuItem);
    source_->addItem(kFilesItem);
    source_->setCurrentIndex(0);
    layout->addWidget(source_, 0, 1, 1, 2);
    first_ = new QLineEdit(this);
    second_ = new QLineEdit(this);
    firstBrowse_ = new QPushButton("...", this);
    secondBrowse_ = new QPushButton("...", this);
    layout->addWidget(new QLabel("First file", this), 1, 0);
    layout->addWidget(first_, 1, 1);
    layout->addWidget(firstBrowse_, 1, 2);
    layout->addWidget(new QLabel("Second file", this), 2, 0);
    layout->addWidget(second_, 2, 1);
    layout->addWidget(secondBrowse_, 2, 2);
    progressText_ = new QLabel(this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addWidget(progressText_, 3, 0, 1, 3);
    layout->addWidget(progress_, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    compare_ = new QPushButton("Compare", this);
    cancel_ = new QPushButton("Cancel", this);
    compare_->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(compare_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons, 5, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    resize(520, 220);

    // Reading from the ECU needs no first file, so its field and browse button are disabled while
    // ECU is chosen; called once right after connecting so the initial state matches the
    // selection.
    auto updateSource = [this] {
        first_->setEnabled(!EcuChosen());
        firstBrowse_->setEnabled(!EcuChosen());
    };
    connect(source_, &QComboBox::currentIndexChanged, this, updateSource);
    updateSource();
    connect(firstBrowse_, &QPushButton::clicked, this, [this] { Browse(first_, kFirstBrowseTitle); });
    connect(secondBrowse_, &QPushButton::clicked, this, [this] { Browse(second_, kSecondBrowseTitle); });
    connect(compare_, &QPushButton::clicked, this, [this] { StartCompare(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });

    // Replaceable hook; the default shows the results modally and returns only when that dialog
    // closes.
    showResults = [](CCompareResultsDialog& results) { results.exec(); };
}

CCompareSelectionDialog::~CCompareSelectionDialog() { timer_.stop(); }

bool CCompareSelectionDialog::EcuChosen() const { return source_->currentText() == kEcuItem; }

void CCompareSelectionDialog::Browse(QLineEdit* edit, const char* title) {
    // The main window is hidden only around the file dialog; a cancelled dialog returns an empty
    // path and leaves the field's text as it was.
    if (host_ != nullptr) host_->HideForDialog();
    const std::string path = ui_.OpenFile(title, edit->text().toStdString(), kFilter);
    if (host_ != nullptr) host_->RestoreAfterDialog();
    if (!path.empty()) edit->setText(QString::fromStdString(path));
}

bool CCompareSelectionDialog::StartCompare() {
    // After a successful compare the button reads OK, so a press closes the dialog instead of
    // comparing again.
    if (done_) {
        accept();
        return true;
    }
    // A job is already being stepped; a second press, including Enter on the default button, is
    // ignored.
    if (timer_.isActive()) return false;
    const std::string first = first_->text().trimmed().toStdString();
    const std::string second = second_->text().trimmed().toStdString();
    // Without "ECU" the first file is needed too: an empty name would compare whatever image
    // happens to be loaded.
    if (second.empty() || (!EcuChosen() && first.empty())) {
        ui_.Message(kMissingText, kMissingCaption, common::EButtons::Ok, common::EIcon::Error);
        (second.empty() ? second_ : first_)->setFocus();
        return false;
    }
    SCompareSource firstSource{first, nullptr, nullptr};
    // The ECU source carries no path, only the interface and host.
    if (EcuChosen()) firstSource = SCompareSource{{}, iface_, host_};
    job_ = std::make_unique<CCompareJob>(scriptFolder_, firstSource, SCompareSource{second, nullptr, nullptr},
                                         ui_);
    // While the timer drives the job, neither button can start another job or close the dialog.
    compare_->setEnabled(false);
    cancel_->setEnabled(false);
    progress_->setValue(0);
    timer_.start();
    return true;
}

void CCompareSelectionDialog::Tick() {
    if (!job_) return;
    const bool more = job_->Step();
    progressText_->setText(QString::fromStdString(job_->ProgressText()));
    progress_->setValue(job_->Percent());
    // Step returns false once the job has ended, whether it succeeded or failed; Finished tells
    // which from the stage.
    if (!more) Finished();
}

void CCompareSelectionDialog::Finished() {
    timer_.stop();
    compare_->setEnabled(true);
    cancel_->setEnabled(true);
    // The buttons are already enabled again so the user can retry; a message appears only when the
    // job names a failed file.
    if (job_->Stage() != ECompareStage::Finished) {
        // Stale data is never compared: the file that failed is named and the work stops here.
        if (!job_->FailedFile().empty())
            ui_.Message(job_->Error(), kFailedCaption, common::EButtons::Ok, common::EIcon::Error);
        return;
    }
    done_ = true;
    compare_->setText("OK");
    // Private files: a folder of our own that nobody else can name in advance.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        ui_.Message("Cannot create a temporary folder for the compare", kFailedCaption, common::EButtons::Ok,
                    common::EIcon::Error);
        return;
    }
    const std::string firstCsv = folder.filePath("first.csv").toStdString();
    const std::string secondCsv = folder.filePath("second.csv").toStdString();
    common::WriteFileAtomically(firstCsv, std::string_view(job_->FirstText()));
    common::WriteFileAtomically(secondCsv, std::string_view(job_->SecondText()));
    // An empty first text yields an empty first name for the results dialog rather than the typed
    // path.
    const std::string firstName = job_->FirstText().empty() ? std::string() : first_->text().toStdString();
    CCompareResultsDialog results(firstCsv, secondCsv, EcuChosen() ? std::string(kEcuItem) : firstName,
                                  second_->text().toStdString(), ui_, this);
    results.Load();
    showResults(results);
}

}  // namespace vantor::compare
