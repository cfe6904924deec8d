/*
 * Qt window for a scope page that builds the oscilloscope control, a row of transport buttons, a
 * position slider and a time-base box, and routes their events to the model's recorder. Button
 * presses change the recorder's state and start or stop the page timer. Each timer tick calls the
 * model's TimerTick and mirrors the position into the slider. The model keeps a view pointer back
 * to this window for DrawLive and ResetImages; it is set in the constructor and cleared in the
 * destructor.
 */
#include "vantor/live/scope/ScopePageWindow.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "vantor/ecu/ScriptState.h"
#include "vantor/live/scope/PlotSelectionDialog.h"

namespace vantor::live {

namespace {

// One transport button: its control id, label and tooltip.
struct SButtonSpec {
    int control;
    const char* text;
    const char* tooltip;
};

// In the order of the page's button row.
constexpr SButtonSpec kButtons[] = {
    {kScopeRewind, "<<", "Rewind"},         {kScopeStop, "<>", "Stop"},
    {kScopePause, "||", "Pause"},           {kScopePlay, ">", "Play"},
    {kScopeRecord, "O", "Record"},          {kScopeForward, ">>", "Forward"},
    {kScopeSave, "S", "Save to .CSV file"}, {kScopeLoad, "L", "Load from .CSV file"},
};

}  // namespace

CScopePageWindow::CScopePageWindow(ecu::SScriptContext& context, pages::IPageSite* site, QWidget* parent)
    : CPageWindow(pages::EPageClass::Scope, std::make_unique<CScopePageModel>(context, site), parent),
      scope_(static_cast<CScopePageModel*>(Model())) {
    setProperty(kDeclinesRecordProperty, true);
    // Lets the model forward live drawing and image resets to this window.
    scope_->SetView(this);
    CScopeRecorder& r = scope_->Recorder();

    scopeWidget_ = new COScopeWidget(r, this);
    scopeWidget_->setObjectName("Oscilloscope");
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    for (const SButtonSpec& spec : kButtons) {
        auto* button = new QPushButton(spec.text, this);
        button->setObjectName(QString("ScopeButton%1").arg(spec.control));
        button->setToolTip(spec.tooltip);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(36);
        // Each button captures its own control id and passes it to Press.
        connect(button, &QPushButton::clicked, this, [this, c = spec.control] { Press(c); });
        buttons->addWidget(button);
        // Kept by id so Button can look it up.
        buttons_[spec.control] = button;
    }
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("ScopeSlider");
    // The slider covers the whole ring while recording; Play narrows it to the recorded count.
    slider_->setRange(0, kScopeFrames);
    slider_->setFocusPolicy(Qt::NoFocus);
    connect(slider_, &QSlider::sliderMoved, this, [this](int v) { SliderMoved(v); });
    buttons->addWidget(slider_, 1);
    timeBase_ = new QComboBox(this);
    timeBase_->setObjectName("ScopeTimeBase");
    timeBase_->setFocusPolicy(Qt::NoFocus);
    for (const STimeScale& scale : kTimeScales) timeBase_->addItem(scale.text);
    timeBase_->setCurrentIndex(kDefaultTimeScaleIndex);
    // activated fires only on a user's choice, so the setCurrentIndex above does not trigger it.
    connect(timeBase_, &QComboBox::activated, this, [this](int i) { TimeBaseChosen(i); });
    buttons->addWidget(timeBase_);

    auto* layout = new QVBoxLayout(this);
    // The control leaves 2 pixels on the left and top and 8 on the right; the buttons sit below it.
    layout->setContentsMargins(2, 2, 8, 4);
    layout->setSpacing(4);
    layout->addWidget(scopeWidget_, 1);
    layout->addLayout(buttons);

    // What the page's first update sets before the script runs.
    r.SetYUnits("");
    r.SetXUnits("Time");
    r.SetBackground(0);
    r.SetGridColour(0xFFC0C0);
    r.SetColour(0, 0x00FF00);
    r.SetMsPerPixel(kTimeScales[kDefaultTimeScaleIndex].msPerPixel);
    // The page starts out recording.
    r.Record();
}

CScopePageWindow::~CScopePageWindow() {
    // Cleared first so the model no longer calls back into this window.
    scope_->SetView(nullptr);
    // The control shows the model's recorder, which goes with the base class: the control goes first.
    delete scopeWidget_;
}

QPushButton* CScopePageWindow::Button(int control) const {
    const auto it = buttons_.find(control);
    return it == buttons_.end() ? nullptr : it->second;
}

// True when the page title starts with kCustomPagePrefix.
bool CScopePageWindow::IsCustomPage() const { return PageTitle().rfind(kCustomPagePrefix, 0) == 0; }

void CScopePageWindow::Press(int control) {
    CScopeRecorder& r = scope_->Recorder();
    switch (control) {
        case kScopeRecord:
            // Record refuses when already recording, and then nothing else happens.
            if (!r.Record()) return;
            emit recordFlagChanged(true);
            // Back to the full ring range, since Play may have narrowed it.
            slider_->setRange(0, kScopeFrames);
            StartPageTimer(0);
            break;
        case kScopeStop:
            r.Stop();
            emit recordFlagChanged(false);
            StartPageTimer(0);
            break;
        case kScopePause: {
            const EScopeState before = r.State();
            r.Pause();
            // Pause toggles: the timer stops when the recorder is now paused and restarts when it
            // was paused before.
            if (IsPaused(r.State())) {
                StopPageTimer();
            } else if (IsPaused(before)) {
                StartPageTimer(0);
            }
            break;
        }
        case kScopePlay:
            if (!r.Play()) return;
            if (r.State() == EScopeState::Replaying) slider_->setRange(0, r.Count());
            StartPageTimer(0);
            break;
        case kScopeRewind:
            // Rewind and Forward act only while playback is paused; the slider update below shows
            // the new position.
            r.Rewind();
            break;
        case kScopeForward:
            r.Forward();
            break;
        case kScopeSave:
            scope_->SaveCsv();
            break;
        case kScopeLoad:
            scope_->LoadCsv();
            break;
        default:
            // Unknown ids return without touching the slider or the control.
            return;
    }
    UpdateSlider();
    scopeWidget_->update();
}

void CScopePageWindow::UpdateSlider() {
    // Signals are blocked while the slider mirrors the recorder position, so setting it does not
    // feed back as a user move.
    const QSignalBlocker block(slider_);
    slider_->setValue(scope_->Recorder().Position());
}

void CScopePageWindow::SliderMoved(int value) {
    // SeekTo succeeds only while playback is paused, so dragging at other times leaves the
    // position unchanged.
    if (scope_->Recorder().SeekTo(value)) scopeWidget_->update();
}

void CScopePageWindow::TimeBaseChosen(int index) {
    // Indexes outside kTimeScales are ignored.
    if (index < 0 || index >= static_cast<int>(std::size(kTimeScales))) return;
    scope_->Recorder().SetMsPerPixel(kTimeScales[index].msPerPixel);
}

bool CScopePageWindow::PreTranslatePageKey(int key, Qt::KeyboardModifiers modifiers) {
    CScopeRecorder& r = scope_->Recorder();
    // The axis keys are those of the main keyboard; the number pad's plus and minus stay with the window.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) return false;
    switch (key) {
        case Qt::Key_Space:
            // Space forces twenty live steps and repaints at once; a step carries no shift unless
            // a full msPerPixel has passed since the last drawn column.
            for (int i = 0; i < 20; ++i) DrawLive(r.PlotUpdate());
            scopeWidget_->repaint();
            return true;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            r.NextAxisChannel();
            // The axis channel decides the left margin and labels, so the cached images are
            // rebuilt.
            ResetImages();
            return true;
        case Qt::Key_Minus:
            r.PreviousAxisChannel();
            ResetImages();
            return true;
        default:
            return false;
    }
}

void CScopePageWindow::ActivatePage() {
    CPageWindow::ActivatePage();
    // The slider is reset to the full range each time the page is shown.
    slider_->setRange(0, kScopeFrames);
}

void CScopePageWindow::RelayoutPage() { ResetImages(); }

// The argument is ignored; the timer runs only while recording or replaying, at TimerPeriod.
void CScopePageWindow::StartPageTimer(int) {
    const EScopeState s = scope_->Recorder().State();
    if (s == EScopeState::Recording || s == EScopeState::Replaying) StartTimer1(TimerPeriod());
}

void CScopePageWindow::StopPageTimer() { StopTimer1(); }

void CScopePageWindow::RefreshPage() { scopeWidget_->update(); }

void CScopePageWindow::ReloadPage() { LoadScript(); }

bool CScopePageWindow::LoadScript() { return scope_->LoadScript(); }

void CScopePageWindow::ResetImages() { scopeWidget_->ResetImages(); }

void CScopePageWindow::DrawLive(const SLiveStep& step) { scopeWidget_->DrawLive(step); }

void CScopePageWindow::OnPageTimer() {
    // The model ticks first, so the slider shows the frame it moved to.
    scope_->TimerTick();
    UpdateSlider();
}

void CScopePageWindow::resizeEvent(QResizeEvent* event) {
    CPageWindow::resizeEvent(event);
    // The cached images are rebuilt after the base class has handled the new size.
    RelayoutPage();
}

void CScopePageWindow::EditCustomPlots() {
    // Only named channels are offered to the dialog, with their current ranges and decimals.
    std::vector<CPlotSelection::SChannelInfo> channels;
    const CScopeRecorder& r = scope_->Recorder();
    for (int c = 0; c < kScopeChannels; ++c) {
        const SScopeChannel& ch = r.Channel(c);
        if (!ch.name.empty()) channels.push_back({ch.name, ch.minimum, ch.maximum, ch.decimals});
    }
    CPlotSelectionDialog dialog(scope_->Context().scriptFolder, ScriptPath(), PageTitle(), channels,
                                scope_->Context().ui, this);
    // The timer stays off while the modal dialog runs and is restarted afterwards, whether or not
    // the choices were saved.
    StopPageTimer();
    const bool saved = dialog.exec() == QDialog::Accepted;
    // Saved choices clear the channel names and reload the script.
    if (saved) scope_->ReloadAfterPlotEdit();
    StartPageTimer(0);
}

}  // namespace vantor::live
