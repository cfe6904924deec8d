/*
 * Builds the gauges page: a window that owns its CGaugesPageModel and passes every button press,
 * key, mouse action, menu choice and timer tick to it, then repaints. A row of transport buttons
 * and a display-only slider run along the bottom edge, and the gauges are laid out over the whole
 * page. The model starts and stops the page timer through a callback. Each tick repaints only the
 * gauge rectangles, and every paint ends with FrameDrawn. Loading a script is followed by a fixed
 * order of steps: lay out the gauges, restore their positions, sync the slider, then repaint.
 */
#include "vantor/live/gauges/GaugesPageWindow.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QSlider>

#include "vantor/live/gauges/DialPainter.h"
#include "vantor/live/gauges/GaugeSelectionDialog.h"

namespace vantor::live {

namespace {

struct SButtonSpec {
    EGaugeButton id;
    const char* text;
};

// Entry i pairs with buttons_[i], and Button() relies on that same index; the order here is also
// the order the buttons appear from left to right.
constexpr SButtonSpec kButtons[] = {
    {EGaugeButton::Rewind, "<<"}, {EGaugeButton::Forward, ">>"}, {EGaugeButton::Stop, "[]"},
    {EGaugeButton::Pause, "||"},  {EGaugeButton::Play, ">"},     {EGaugeButton::Record, "O"},
};

constexpr int kControlId = 1070;  // the slider
constexpr int kButtonWidth = 36;
constexpr int kButtonHeight = 26;
constexpr int kBarMargin = 8;

}  // namespace

CGaugesPageWindow::CGaugesPageWindow(ecu::SScriptContext& context, pages::IPageSite* site, QWidget* parent)
    : CPageWindow(pages::EPageClass::Gauges, std::make_unique<CGaugesPageModel>(context, site), parent),
      model_(static_cast<CGaugesPageModel*>(Model())) {
    setObjectName("GaugesPage");
    // paintEvent fills its exposed region black itself, so Qt does not need to erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With tracking off, Qt delivers mouse moves only while a button is held, so MouseMove only
    // sees drags.
    setMouseTracking(false);
    // The model drives the timer through TimerControl: a negative interval stops it, and zero uses
    // the page's default period.
    model_->SetTimerControl([this](int interval) { TimerControl(interval); });
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QPushButton(kButtons[i].text, this);
        const int id = static_cast<int>(kButtons[i].id);
        button->setObjectName(QString("GaugeButton%1").arg(id));
        button->setProperty("controlId", id);
        // The page keeps the keys: Space and the arrows are its own.
        button->setFocusPolicy(Qt::NoFocus);
        // The id is captured by value, so each button reports its own id.
        connect(button, &QPushButton::clicked, this, [this, b = kButtons[i].id] {
            model_->PressGaugeButton(b);
            UpdateSlider();
            update();
        });
        buttons_[i] = button;
    }
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("GaugeSlider");
    slider_->setProperty("controlId", kControlId);
    // This is only a starting range; UpdateSlider replaces it with the model's SliderMaximum.
    slider_->setRange(0, kGaugeBufferSize);
    slider_->setFocusPolicy(Qt::NoFocus);
    // A display of gauge 0's place; it takes no input.
    slider_->setAttribute(Qt::WA_TransparentForMouseEvents);
    PlaceControls();
}

CGaugesPageWindow::~CGaugesPageWindow() = default;

QPushButton* CGaugesPageWindow::Button(EGaugeButton button) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (kButtons[i].id == button) return buttons_[i];
    }
    return nullptr;
}

// "Custom" may appear anywhere in the title, not only at its start.
bool CGaugesPageWindow::IsCustomPage() const { return PageTitle().find("Custom") != std::string::npos; }

void CGaugesPageWindow::TimerControl(int interval) {
    if (interval < 0) {
        StopTimer1();
    } else {
        // For example, 250 starts the timer at 250 ms, and 0 starts it at TimerPeriod().
        StartTimer1(interval == 0 ? TimerPeriod() : interval);
    }
}

void CGaugesPageWindow::PlaceControls() {
    // The top of the button row, clamped to 0 when the page is shorter than 34 px. For example, a
    // height of 300 gives y = 300 - 26 - 8 = 266.
    const int y = std::max(0, height() - kButtonHeight - kBarMargin);
    int x = kBarMargin;
    for (QPushButton* button : buttons_) {
        button->setGeometry(x, y, kButtonWidth, kButtonHeight);
        // Each button takes 36 px plus a 4 px gap, so after n buttons x = 8 + 40n; with six
        // buttons, x is 248.
        x += kButtonWidth + 4;
    }
    // The slider takes the remaining width, never less than 40 px. For example, with a width of
    // 600 and x = 248, it starts at 256 and is max(40, 600 - 248 - 24) = 328 px wide.
    slider_->setGeometry(x + kBarMargin, y, std::max(40, width() - x - 3 * kBarMargin), kButtonHeight);
}

void CGaugesPageWindow::LayoutGauges() {
    // The gauge area is the whole page; its right edge is the page's width.
    model_->Gauges().Layout(width(), height(), width());
}

void CGaugesPageWindow::UpdateSlider() {
    const int maximum = std::max(0, model_->SliderMaximum());
    // The slider is changed only when a value differs. A negative model maximum becomes the empty
    // range 0..0.
    if (slider_->maximum() != maximum) slider_->setRange(0, maximum);
    if (slider_->value() != model_->SliderPosition()) slider_->setValue(model_->SliderPosition());
}

bool CGaugesPageWindow::LoadScript() {
    const bool ok = model_->LoadScript();
    // The page is rebuilt even when the load fails; the returned result is the load's own.
    LayoutGauges();
    model_->RestorePositions();
    UpdateSlider();
    update();
    return ok;
}

void CGaugesPageWindow::ReloadPage() { LoadScript(); }

void CGaugesPageWindow::RefreshPage() { update(); }

void CGaugesPageWindow::RelayoutPage() {
    PlaceControls();
    LayoutGauges();
    update();
}

void CGaugesPageWindow::StartPageTimer(int period) { StartTimer1(period == 0 ? TimerPeriod() : period); }

void CGaugesPageWindow::StopPageTimer() { StopTimer1(); }

void CGaugesPageWindow::DeactivatePage() {
    model_->Deactivate();
    UpdateSlider();
    update();
}

bool CGaugesPageWindow::PreTranslatePageKey(int key, Qt::KeyboardModifiers) {
    bool handled = false;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            handled = model_->PressKey(EGaugeKey::Enter);
            break;
        case Qt::Key_Space:
            handled = model_->PressKey(EGaugeKey::Space);
            break;
        case Qt::Key_Left:
            handled = model_->PressKey(EGaugeKey::Left);
            break;
        case Qt::Key_Right:
            handled = model_->PressKey(EGaugeKey::Right);
            break;
        default:
            break;
    }
    if (handled) update();
    return handled;
}

void CGaugesPageWindow::OnPageTimer() {
    model_->TimerTick();
    UpdateSlider();
    // A tick changes the gauges only; the rest of the page stays as it is.
    QRegion dirty;
    const CGaugeSet& gauges = model_->Gauges();
    for (int i = 0; i < gauges.Count(); ++i) {
        const SGaugeRect& r = gauges.Rect(i);
        dirty += QRect(r.x, r.y, r.width, r.height);
    }
    if (dirty.isEmpty()) {
        model_->FrameDrawn();  // nothing to draw, but playback still moves on
    } else {
        update(dirty);
    }
}

void CGaugesPageWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Only the exposed region is filled, so a tick that dirties only the gauges does not redraw
    // the controls' area.
    for (const QRect& r : event->region()) painter.fillRect(r, Qt::black);
    const CGaugeSet& gauges = model_->Gauges();
    for (int i = 0; i < gauges.Count(); ++i) {
        // faces_ slot i belongs to gauge i.
        PaintGauge(painter, *gauges.Gauge(i), gauges.Rect(i), &faces_[static_cast<std::size_t>(i)]);
    }
    // Every paint reports the frame; OnPageTimer covers the case where there is nothing to paint.
    model_->FrameDrawn();
}

void CGaugesPageWindow::resizeEvent(QResizeEvent* event) {
    CPageWindow::resizeEvent(event);
    PlaceControls();
    // While the page is opening, only the controls are moved; the gauges get their layout later,
    // for example in LoadScript.
    if (IsOpening()) return;
    LayoutGauges();
    update();
}

void CGaugesPageWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        model_->MouseDown(p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        const int gauge = model_->Gauges().HitTest(p.x(), p.y());
        // A right click opens a menu only over a gauge; HitTest returns a negative value
        // elsewhere.
        if (gauge >= 0) ShowGaugeMenu(gauge, event->globalPosition().toPoint());
    }
    // The page takes focus so that Space, Enter and the arrow keys reach PreTranslatePageKey
    // afterwards.
    setFocus();
}

void CGaugesPageWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // repaint() draws at once while dragging instead of waiting for a queued update.
    if (model_->MouseMove(p.x(), p.y(), width(), height())) repaint();
}

void CGaugesPageWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) model_->MouseUp();
}

void CGaugesPageWindow::ShowGaugeMenu(int gauge, const QPoint& globalPos) {
    QMenu menu(this);
    for (const SGaugeMenuEntry& entry : model_->Menu(gauge)) {
        if (entry.item == EGaugeMenuItem::Separator) {
            menu.addSeparator();
        } else {
            // The menu item's enum value is stored in the action, so the choice maps back to a
            // model item.
            menu.addAction(QString::fromStdString(entry.text))->setData(static_cast<int>(entry.item));
        }
    }
    QAction* chosen = menu.exec(globalPos);
    // A dismissed menu changes nothing.
    if (chosen == nullptr) return;
    model_->ChooseMenuItem(static_cast<EGaugeMenuItem>(chosen->data().toInt()), gauge);
    UpdateSlider();
    update();
}

bool CGaugesPageWindow::EditCustomGauges() {
    CGaugeSelectionDialog dialog(*model_, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog has written the page script (or said why it could not): build the page again.
    model_->LoadScript();
    StartPageTimer(0);
    LayoutGauges();
    model_->RestorePositions();
    UpdateSlider();
    update();
    return true;
}

}  // namespace vantor::live
