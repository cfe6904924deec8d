/*
 * Info page: editable fields for the chosen recording's event, place, date, time, identifier,
 * driver and notes, plus the list of files that belong to it. Refresh copies the model's info into
 * the fields and keeps that copy in shown_, and IsModified compares the fields against it so the
 * dialog can offer to save before leaving. Save writes the fields through the model and then
 * refreshes the dialog and its directory list, which also resets shown_.
 */
#include "kestomir/app/FileManagerInfos.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "kestomir/app/FileManagerDialog.h"
#include "kestomir/app/FileManagerDir.h"

namespace kestomir::app {

CFileManagerInfos::CFileManagerInfos(CFileManagerDialog& dialog) : dialog_(dialog) {
    auto* form = new QFormLayout(this);
    const auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        // A length of zero or less keeps Qt's default limit.
        if (maxLength > 0) e->setMaxLength(maxLength);
        return e;
    };
    event_ = edit("event", model::kEventChars);
    place_ = edit("place", model::kPlaceChars);
    // Eight characters fit a date as SetNow writes it, e.g. 05/03/24, and five fit a time such as
    // 14:07.
    date_ = edit("date", 8);
    time_ = edit("time", 5);
    identifier_ = edit("identifier", model::kIdentifierChars);
    driver_ = edit("driver", model::kDriverChars);
    notes_ = edit("notes", model::kNotesChars);
    form->addRow("&Event:", event_);
    form->addRow("&Place:", place_);
    form->addRow("&Date:", date_);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(time_);
    auto* now = new QPushButton("Set No&w", this);
    now->setObjectName("setNow");
    timeRow->addWidget(now);
    timeRow->addStretch();
    auto* timeLabel = new QLabel("&Time:", this);
    timeLabel->setBuddy(time_);
    form->addRow(timeLabel, timeRow);
    form->addRow("&Identifier:", identifier_);
    form->addRow("D&river:", driver_);
    form->addRow("&Notes:", notes_);
    files_ = new QListWidget(this);
    files_->setObjectName("files");
    form->addRow("Files:", files_);
    auto* save = new QPushButton("&Save", this);
    save->setObjectName("saveInfo");
    form->addRow(QString(), save);
    connect(now, &QPushButton::clicked, this, [this] { SetNow(); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
}

// Looks fields up by the object names given in the constructor, e.g. Edit("notes") gives notes_;
// an unknown name gives nullptr.
QLineEdit* CFileManagerInfos::Edit(const char* objectName) const { return findChild<QLineEdit*>(objectName); }

void CFileManagerInfos::Refresh() {
    model::CFileManagerModel& model = dialog_.Model();
    // shown_ is set from the same values the fields get, so IsModified is false right after a
    // Refresh.
    shown_ = model.Info();
    SetFields(shown_);
    files_->clear();
    const bool any = model.HasRecording();
    // Without a recording the fields are cleared to the model's info and disabled.
    for (QLineEdit* e : {event_, place_, date_, time_, identifier_, driver_, notes_}) e->setEnabled(any);
    if (!any) return;
    for (const auto& path : model::CRecordingList::FilesOf(model.Recording()->BasePath()))
        files_->addItem(QString::fromStdString(path.filename().string()));
}

model::SInfoFields CFileManagerInfos::Fields() const {
    model::SInfoFields f;
    f.event = event_->text().toStdString();
    f.place = place_->text().toStdString();
    f.date = date_->text().toStdString();
    f.time = time_->text().toStdString();
    f.identifier = identifier_->text().toStdString();
    f.driver = driver_->text().toStdString();
    f.notes = notes_->text().toStdString();
    return f;
}

void CFileManagerInfos::SetFields(const model::SInfoFields& f) {
    event_->setText(QString::fromStdString(f.event));
    place_->setText(QString::fromStdString(f.place));
    date_->setText(QString::fromStdString(f.date));
    time_->setText(QString::fromStdString(f.time));
    identifier_->setText(QString::fromStdString(f.identifier));
    driver_->setText(QString::fromStdString(f.driver));
    notes_->setText(QString::fromStdString(f.notes));
}

bool CFileManagerInfos::IsModified() const {
    // With no recording nothing counts as modified, so no save question is asked.
    if (!dialog_.Model().HasRecording()) return false;
    const model::SInfoFields f = Fields();
    return f.event != shown_.event || f.place != shown_.place || f.date != shown_.date ||
           f.time != shown_.time || f.identifier != shown_.identifier || f.driver != shown_.driver ||
           f.notes != shown_.notes;
}

bool CFileManagerInfos::Save() {
    // On failure shown_ keeps its old value, so the edits still count as modified.
    if (!dialog_.Model().SaveInfo(Fields())) return false;
    dialog_.RecordingChanged();
    dialog_.DirectoryPage().Refresh();
    return true;
}

void CFileManagerInfos::SetNow() {
    const QDateTime now = QDateTime::currentDateTime();
    // Uses local time, in the formats the date and time fields are sized for.
    date_->setText(now.toString("dd/MM/yy"));
    time_->setText(now.toString("HH:mm"));
}

}  // namespace kestomir::app
