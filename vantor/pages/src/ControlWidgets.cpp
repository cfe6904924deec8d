/*
 * Mirrors a page model's list of script controls as Qt widgets and sends user input back into the
 * model. CControlWidgets registers itself as the model's observer: ControlsReset, ControlAdded and
 * ControlChanged drop, build or refresh the widget at a control's position, and Apply copies
 * geometry, visibility and content from the model. Edits, clicks and drop-down choices call the
 * model's commit, press and select methods, while CFocusFilter, installed on every widget, reports
 * focus changes, commits line-edit text when focus leaves and reports mouse presses in value
 * fields. The same position indexes both widgets_ and the model's control list.
 */
#include "vantor/pages/ControlWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <charconv>

#include "common/SettingsStore.h"
#include "vantor/pages/PageModel.h"

namespace vantor::pages {

namespace {

// Set on a field whose text was just committed with Enter, so that the focus leaving it right after
// (Enter moves on like Tab) does not commit the same text twice.
constexpr const char* kSkipCommitProperty = "vantorSkipFocusCommit";

// Maps a watched widget back to its position through the owner and forwards its focus and mouse
// events to the model; it is a child of the owner and is destroyed with it.
class CFocusFilter : public QObject {
  public:
    CFocusFilter(CControlWidgets& owner, CPageModel& model) : QObject(&owner), owner_(owner), model_(model) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        const int position = owner_.PositionOf(widget);
        // Untracked widgets, and positions past the model's list after it shrank, are passed
        // through untouched.
        if (position < 0 || position >= static_cast<int>(model_.Controls().All().size())) return false;
        const SControl& control = model_.Controls().At(position);
        switch (event->type()) {
            case QEvent::FocusIn:
                model_.ControlFocused(position);
                break;
            case QEvent::FocusOut: {
                if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                    const bool skip = edit->property(kSkipCommitProperty).toBool();
                    // The flag set by Enter is read and cleared together, so it suppresses exactly
                    // one focus-out commit and later ones commit again.
                    edit->setProperty(kSkipCommitProperty, false);
                    // Read-only fields never commit on focus loss.
                    if (!skip && !control.readOnly) {
                        const std::string text = edit->text().toStdString();
                        // The commit calls take the control's own index, not its position in the
                        // list.
                        const int index = control.index;
                        if (control.kind == EControlKind::ValueField) {
                            model_.CommitValueField(index, text);
                        } else {
                            model_.CommitTextField(index, text);
                        }
                    }
                }
                // Reported for every control kind, not only line edits.
                model_.ControlLostFocus();
                break;
            }
            case QEvent::MouseButtonPress:
                if (control.kind == EControlKind::ValueField) model_.MouseDownInValueField(control.index);
                break;
            default:
                break;
        }
        // Returning false always lets the widget handle the event as usual.
        return false;
    }

  private:
    CControlWidgets& owner_;
    CPageModel& model_;
};

}  // namespace

// Skips leading spaces and reads a leading integer: " 24px" gives 24, "500" is capped to 200, and
// empty text, "abc", "0" or "-5" fall back to 16.
int FontSizeFromSetting(const std::string& text) {
    int value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end && *begin == ' ') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr == begin || value < 1) return 16;
    return std::min(value, 200);
}

// Both fonts are Arial, sized in pixels from the two settings.
SControlFonts ScriptControlFonts(const common::ISettingsStore& settings) {
    SControlFonts fonts;
    fonts.boxPixels = FontSizeFromSetting(settings.ReadText(common::kVantorKey, "VariablesBoxesFontSize"));
    fonts.labelPixels = FontSizeFromSetting(settings.ReadText(common::kVantorKey, "VariablesLabelsFontSize"));
    fonts.boxes = QFont(QStringLiteral("Arial"));
    fonts.boxes.setPixelSize(fonts.boxPixels);
    fonts.labels = QFont(QStringLiteral("Arial"));
    fonts.labels.setPixelSize(fonts.labelPixels);
    return fonts;
}

CControlWidgets::CControlWidgets(CPageModel& model, QWidget& container, SControlFonts fonts, QObject* parent)
    : QObject(parent), model_(model), container_(container), fonts_(std::move(fonts)) {
    // The filter's parent is this object, so it lives exactly as long as these widgets.
    focusFilter_ = new CFocusFilter(*this, model_);
    model_.SetObserver(this);
}

// Detaching stops the model from calling back into an object that no longer exists.
CControlWidgets::~CControlWidgets() { model_.SetObserver(nullptr); }

QWidget* CControlWidgets::WidgetAt(int position) const {
    // Null outside the list or for a slot that holds no widget.
    if (position < 0 || position >= static_cast<int>(widgets_.size())) return nullptr;
    return widgets_[static_cast<std::size_t>(position)].data();
}

int CControlWidgets::PositionOf(const QWidget* widget) const {
    if (widget == nullptr) return -1;
    // Linear search; unknown widgets give -1, as null does.
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        if (widgets_[i].data() == widget) return static_cast<int>(i);
    }
    return -1;
}

void CControlWidgets::ControlsReset() {
    // A reset can come from inside a widget's own signal (a commit that reloads): delete later.
    for (auto& widget : widgets_) {
        if (widget) {
            // Hiding and unparenting take the widget off the container at once, while the deletion
            // itself waits for the event loop.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
    }
    widgets_.clear();
}

void CControlWidgets::ControlAdded(int position) {
    if (position < 0) return;
    if (static_cast<int>(widgets_.size()) <= position)
        widgets_.resize(static_cast<std::size_t>(position) + 1);
    // Expects the model to already hold the control at this position.
    const SControl& control = model_.Controls().At(position);
    QObject* filter = focusFilter_;
    QWidget* widget = nullptr;
    const int index = control.index;
    switch (control.kind) {
        case EControlKind::Label: {
            auto* label = new QLabel(&container_);
            // Script texts are shown as written; markup in them must not format the page or load
            // anything.
            label->setTextFormat(Qt::PlainText);
            label->setFont(fonts_.labels);
            label->setObjectName(QStringLiteral("label%1").arg(control.id));
            widget = label;
            break;
        }
        case EControlKind::ValueField:
        case EControlKind::TextField: {
            auto* edit = new QLineEdit(&container_);
            edit->setFont(fonts_.boxes);
            edit->setObjectName(QStringLiteral("edit%1").arg(control.id));
            connect(edit, &QLineEdit::textEdited, edit,
                    [edit] { edit->setProperty(kSkipCommitProperty, false); });
            const EControlKind kind = control.kind;
            connect(edit, &QLineEdit::returnPressed, this, [this, edit, kind, index] {
                // The position is looked up again at each press, so a widget no longer tracked
                // does nothing and the current read-only state applies.
                const int pos = PositionOf(edit);
                if (pos < 0 || model_.Controls().At(pos).readOnly) return;
                edit->setProperty(kSkipCommitProperty, true);
                if (kind == EControlKind::ValueField) {
                    model_.CommitValueField(index, edit->text().toStdString());
                } else {
                    model_.CommitTextField(index, edit->text().toStdString());
                }
            });
            widget = edit;
            break;
        }
        case EControlKind::Button: {
            const int id = control.id;
            QAbstractButton* button = nullptr;
            if (control.style == EButtonStyle::Push) {
                button = new QPushButton(&container_);
                // Push buttons report only the press, by the control's id.
                connect(button, &QAbstractButton::clicked, this, [this, id] { model_.PressButton(id); });
            } else {
                if (control.style == EButtonStyle::Radio) {
                    button = new QRadioButton(&container_);
                } else {
                    button = new QCheckBox(&container_);
                }
                // The box sits at the right of its (blank) caption.
                button->setLayoutDirection(Qt::RightToLeft);
                connect(button, &QAbstractButton::clicked, this, [this, id, index](bool checked) {
                    // The new check state reaches the model before the press is reported.
                    model_.SetButtonChecked(index, checked);
                    model_.PressButton(id);
                });
            }
            button->setFont(fonts_.boxes);
            button->setObjectName(QStringLiteral("button%1").arg(id));
            widget = button;
            break;
        }
        case EControlKind::DropDown: {
            auto* combo = new QComboBox(&container_);
            combo->setFont(fonts_.boxes);
            combo->setObjectName(QStringLiteral("combo%1").arg(control.id));
            // activated fires only for a choice made by the user, not for setCurrentIndex in
            // Apply.
            connect(combo, &QComboBox::activated, this,
                    [this, index](int item) { model_.SelectDropDownItem(index, item); });
            widget = combo;
            break;
        }
    }
    // The filter is created in the constructor, so every widget gets it.
    if (filter) widget->installEventFilter(filter);
    widgets_[static_cast<std::size_t>(position)] = widget;
    // Fills the new widget from the model straight away.
    Apply(position);
}

void CControlWidgets::ControlChanged(int position) { Apply(position); }

void CControlWidgets::PageLoaded() { emit pageLoaded(); }

void CControlWidgets::SyncAll() {
    for (std::size_t i = 0; i < widgets_.size(); ++i) Apply(static_cast<int>(i));
}

void CControlWidgets::Apply(int position) {
    QWidget* widget = WidgetAt(position);
    if (widget == nullptr || position >= static_cast<int>(model_.Controls().All().size())) return;
    const SControl& control = model_.Controls().At(position);
    // Blocks the widget's signals while model values are written, so these changes do not reach
    // connected handlers.
    const QSignalBlocker blocker(widget);
    const SRect& r = control.rect;
    widget->setGeometry(r.x, r.y, r.width, r.height);
    widget->setVisible(control.visible);
    switch (control.kind) {
        case EControlKind::Label: {
            auto* label = static_cast<QLabel*>(widget);
            label->setText(QString::fromStdString(control.text));
            if (control.isTextLine) {
                // Text lines head the values below them; a long one may run past the columns.
                QFont font = fonts_.labels;
                font.setBold(true);
                label->setFont(font);
                // The width is at least the size hint, so a long heading stretches past its rect.
                label->resize(std::max(r.width, label->sizeHint().width()), r.height);
            }
            break;
        }
        case EControlKind::ValueField:
        case EControlKind::TextField: {
            auto* edit = static_cast<QLineEdit*>(widget);
            const QString text = QString::fromStdString(model_.ShownText(control));
            // Skipping an unchanged text avoids setText resetting the cursor and undo history
            // while the user is typing.
            if (edit->text() != text) edit->setText(text);
            edit->setReadOnly(control.readOnly);
            // Value fields show their numbers right-aligned.
            if (control.kind == EControlKind::ValueField) edit->setAlignment(Qt::AlignRight);
            break;
        }
        case EControlKind::Button: {
            auto* button = static_cast<QAbstractButton*>(widget);
            button->setText(QString::fromStdString(control.text));
            if (control.style == EButtonStyle::Radio) {
                // A script's SetCheck changes only this button, as on the original control.
                button->setAutoExclusive(false);
                // With auto-exclusivity on, setChecked(false) cannot uncheck a checked radio
                // button, and setChecked(true) unchecks its siblings.
                button->setChecked(control.checked);
                button->setAutoExclusive(true);
            } else if (control.style == EButtonStyle::Check) {
                button->setChecked(control.checked);
            }
            break;
        }
        case EControlKind::DropDown: {
            auto* combo = static_cast<QComboBox*>(widget);
            // Items are only ever appended: add the new ones rather than refilling the list for
            // each AddDropDown, which made filling a long list quadratic.
            const auto size = static_cast<int>(control.items.size());
            // A list grown shorter is rebuilt from empty: a combo holding 5 items for a control
            // with 3 is cleared and refilled with 3, while one holding 3 for 5 only gets items 3
            // and 4 added.
            if (combo->count() > size) combo->clear();
            for (int item = combo->count(); item < size; ++item) {
                const SDropDownItem& added = control.items[static_cast<std::size_t>(item)];
                combo->addItem(QString::fromStdString(added.text), added.data);
            }
            // Reapplied on every Apply, so the model's selection always wins over the widget's.
            combo->setCurrentIndex(control.selected);
            break;
        }
    }
}

}  // namespace vantor::pages
