/*
 * Dialog that gathers a lap and build settings for a track layout, previews it and saves it. The
 * preview paints the dialog's own track_ by reference, so every change to track_ shows at its next
 * update. SetTrack fills the fields from a layout, and SelectLap records the recording, the lap
 * and its header. RebuildTrack copies the fields back through TakeFields, opens the recording,
 * loads its channel and lap tables and calls RebuildTrackFromLap. SaveTrack writes track_;
 * ShowTrack refreshes the information text and the preview after each step.
 */
#include "kestomir/charts/ui/BuildTrackDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "FieldNumber.h"
#include "common/Latin1.h"
#include "common/UserInteraction.h"
#include "kestomir/charts/TrackBuild.h"
#include "kestomir/charts/ui/TrackPainter.h"
#include "recording/DataFile.h"

namespace kestomir::charts::ui {

namespace {

constexpr const char* kCaption = "Build Track";

// %g gives at most six significant digits, e.g. 1.5 shows as "1.5" and 0.1234567 as "0.123457".
QString Number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The track is held by reference, so it must outlive the preview; the dialog passes its own
// member.
CTrackPreview::CTrackPreview(const CTrack& track, QWidget* parent) : QWidget(parent), track_(track) {
    setObjectName("trackPreview");
    setMinimumSize(240, 240);
}

void CTrackPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTrack(painter, &track_, rect());
}

CBuildTrackDlg::CBuildTrackDlg(common::IUserInteraction& ui, std::string tracksFolder, std::string dataFolder,
                               QWidget* parent)
    : QDialog(parent), ui_(ui), tracksFolder_(std::move(tracksFolder)), dataFolder_(std::move(dataFolder)) {
    setObjectName("buildTrack");
    setWindowTitle(tr("Build Track"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* select = new QPushButton(tr("&Select Data File..."), this);
    select->setObjectName("selectDataFile");
    left->addWidget(select);
    info_ = new QLabel(this);
    info_->setObjectName("information");
    left->addWidget(info_);
    auto* form = new QFormLayout;
    expression_ = new QLineEdit(this);
    expression_->setObjectName("expression");
    gain_ = new QLineEdit(this);
    gain_->setObjectName("gain");
    offset_ = new QLineEdit(this);
    offset_->setObjectName("offset");
    angle_ = new QLineEdit(this);
    angle_->setObjectName("angle");
    form->addRow(tr("Lateral G &Expression :"), expression_);
    form->addRow(tr("Lateral G &Gain :"), gain_);
    form->addRow(tr("Lateral G &Offset :"), offset_);
    form->addRow(tr("&Angle:"), angle_);
    left->addLayout(form);
    flipH_ = new QCheckBox(tr("Flip &Horizontal"), this);
    flipH_->setObjectName("flipHorizontal");
    flipV_ = new QCheckBox(tr("Flip &Vertical"), this);
    flipV_->setObjectName("flipVertical");
    left->addWidget(flipH_);
    left->addWidget(flipV_);
    auto* rebuild = new QPushButton(tr("&Rebuild Track"), this);
    rebuild->setObjectName("rebuild");
    auto* save = new QPushButton(tr("&Save Track"), this);
    save->setObjectName("save");
    left->addWidget(rebuild);
    left->addWidget(save);
    left->addStretch();
    auto* close = new QPushButton(tr("Close"), this);
    left->addWidget(close);
    layout->addLayout(left);
    // The preview binds to track_ itself, so later assignments to track_ need no rebinding.
    preview_ = new CTrackPreview(track_, this);
    layout->addWidget(preview_, 1);

    // The default choice asks for a file, then a lap number. The lap text must be digits only and
    // lie within 1..32767, so it fits the int16 lap ID; "0", "12a" or " 3" end the choice
    // silently. The extension is dropped, so "run.dtt" gives the base path "run".
    chooseLap = [this]() -> std::optional<SChosenLap> {
        const std::string file = ui_.OpenFile("Select Data File", dataFolder_, "Data files (*.dtt *.DTT)");
        if (file.empty()) return std::nullopt;
        const auto lap = ui_.AskText(kCaption, "Lap:", "1");
        if (!lap) return std::nullopt;
        int id = 0;
        const auto [end, ec] = std::from_chars(lap->data(), lap->data() + lap->size(), id);
        if (ec != std::errc() || end != lap->data() + lap->size() || id < 1 || id > 32767)
            return std::nullopt;
        return SChosenLap{std::filesystem::path(file).replace_extension(), id};
    };
    connect(select, &QPushButton::clicked, this, [this] {
        if (const auto lap = chooseLap ? chooseLap() : std::nullopt) SelectLap(*lap);
    });
    connect(rebuild, &QPushButton::clicked, this, [this] { RebuildTrack(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveTrack(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Called with its own member, so the self-check in SetTrack skips the copy and only fills the
    // fields.
    SetTrack(track_);
}

void CBuildTrackDlg::SetTrack(const CTrack& track) {
    if (&track != &track_) track_ = track;
    std::string expression = track_.lateralG;
    // The '#' is hidden for editing; TakeFields puts it back, so every expression typed here is
    // tried as a channel name first, then as a loader formula.
    if (!expression.empty() && expression.front() == '#') expression.erase(0, 1);
    expression_->setText(QString::fromStdString(common::Latin1ToUtf8(expression)));
    gain_->setText(Number(track_.lateralGGain));
    offset_->setText(Number(track_.lateralGOffset));
    angle_->setText(Number(track_.angle));
    flipH_->setChecked(track_.flipHorizontal != 0);
    flipV_->setChecked(track_.flipVertical != 0);
    ShowTrack();
}

void CBuildTrackDlg::SelectLap(const SChosenLap& lap) {
    lap_ = lap;
    track_.source = lap.basePath.string();
    track_.lapId = static_cast<std::int16_t>(lap.lapId);
    recording::CDataFile file;
    // The header and place are read only when the file opens; otherwise the source and lap change
    // while the header and name keep their earlier values.
    if (file.Open(lap.basePath, true)) {
        track_.header = file.Header();
        track_.trackName = Upper(recording::DecodeFileHeader(file.Header()).place);
    }
    ShowTrack();
}

QString CBuildTrackDlg::InformationText() const {
    return QString::fromStdString(common::Latin1ToUtf8(track_.InformationText()));
}

void CBuildTrackDlg::ShowTrack() {
    info_->setText(InformationText());
    preview_->update();
}

// All three numbers are parsed before anything is assigned, so one bad field leaves track_
// untouched.
bool CBuildTrackDlg::TakeFields() {
    double gain = 0, offset = 0, angle = 0;
    if (!ParseFieldNumber(gain_->text(), gain) || !ParseFieldNumber(offset_->text(), offset) ||
        !ParseFieldNumber(angle_->text(), angle)) {
        ui_.Message("Gain, offset and angle must be numbers", kCaption, common::EButtons::Ok,
                    common::EIcon::Warning);
        return false;
    }
    track_.lateralGGain = gain;
    track_.lateralGOffset = offset;
    track_.angle = angle;
    track_.flipHorizontal = flipH_->isChecked() ? 1 : 0;
    track_.flipVertical = flipV_->isChecked() ? 1 : 0;
    const std::string expression =
        common::Utf8ToLatin1(expression_->text().trimmed().toStdString()).value_or(std::string());
    track_.lateralG = "#" + expression;
    return true;
}

bool CBuildTrackDlg::RebuildTrack() {
    if (!TakeFields()) return false;
    // The default lap ID of 0 also counts as no lap chosen.
    if (track_.source.empty() || track_.lapId < 1) {
        ui_.Message("Select a data file and a lap first", kCaption, common::EButtons::Ok,
                    common::EIcon::Warning);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    recording::CDataFile file;
    // This result stands when the open or a table load fails, with the file's own error replacing
    // the text when it has one.
    STrackBuild built{ETrackBuild::NotRead, "Unable to open " + track_.source};
    if (file.Open(track_.source, true) && file.LoadChannelTable() && file.LoadLapTable())
        built = RebuildTrackFromLap(track_, file, track_.lapId, track_.lateralG,
                                    loader_ ? *loader_ : ownLoader_, &ui_, speedAliases_);
    else if (!file.LastError().empty())
        built.error = file.LastError();
    // The wait cursor is restored before any message box appears.
    QApplication::restoreOverrideCursor();
    ShowTrack();
    if (!built.Built()) {
        // The loader has shown its own message; the layout keeps its previous points.
        if (built.result != ETrackBuild::LoaderFailed)
            ui_.Message(built.error, kCaption, common::EButtons::Ok, common::EIcon::Warning);
        return false;
    }
    return true;
}

// A given path is saved without asking; only an empty one opens the file question.
bool CBuildTrackDlg::SaveTrack(const std::filesystem::path& given) {
    std::filesystem::path path = given;
    if (path.empty()) {
        const std::string chosen = ui_.SaveFile("Save Track", tracksFolder_, "Track file (*.trk)");
        if (chosen.empty()) return false;
        path = chosen;
        // ".trk" is added only when the name has no extension: "lap" becomes "lap.trk", while
        // "lap.txt" is kept as it is.
        if (path.extension().empty()) path += ".trk";
    }
    std::string message;
    if (!track_.SaveFile(path, &message)) {
        ui_.Message(message, kCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    return true;
}

}  // namespace kestomir::charts::ui
