/*
 * Shows a variables page: a canvas for the control widgets plus a horizontal scroll bar beneath it
 * that appears only when the layout asks for one. Size changes, script loads and scroll stops go
 * to the model's Refresh or ScrollTo. AfterLayout then places the canvas and bar, syncs the
 * widgets to the controls, and moves the focus to the control the model asks for, scrolling to it
 * if needed. Key shortcuts reach the model's save, group save and load commands.
 */
#include "vantor/pages/VariablesPageWindow.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include "common/UserInteraction.h"
#include "vantor/ecu/ScriptState.h"

namespace vantor::pages {

CVariablesPageWindow::CVariablesPageWindow(ecu::SScriptContext& context, IPageSite* site,
                                           const SControlFonts& fonts, QWidget* parent)
    : CPageWindow(EPageClass::Variables, std::make_unique<CVariablesPageModel>(context, site), parent),
      variables_(static_cast<CVariablesPageModel*>(Model())),
      canvas_(new QWidget(this)),
      bar_(new QScrollBar(Qt::Horizontal, this)) {
    setAutoFillBackground(true);
    canvas_->setObjectName(QStringLiteral("variablesCanvas"));
    bar_->hide();
    bar_->setSingleStep(10);
    widgets_ = std::make_unique<CControlWidgets>(*variables_, *canvas_, fonts);
    SVariablesMetrics metrics;
    metrics.labelFontPixels = fonts.labelPixels;
    metrics.boxFontPixels = fonts.boxPixels;
    // Drop-down width is the advance of a fixed sample text in the box font.
    metrics.comboTextWidth =
        QFontMetrics(fonts.boxes).horizontalAdvance(QStringLiteral("A long combo is long enough"));
    variables_->VariablesLayout().SetMetrics(metrics);
    connect(bar_, &QScrollBar::sliderReleased, this, [this] { ScrollEnded(); });
    // actionTriggered comes before the new value is set, so steps and page clicks read the bar's
    // value from a queued call. A drag is handled once, on release.
    connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            QMetaObject::invokeMethod(
                this, [this] { ScrollEnded(); }, Qt::QueuedConnection);
    });
    if (context.ui) ui_ = context.ui;
}

CVariablesPageWindow::~CVariablesPageWindow() {
    // The timer stops before the control widgets are destroyed, so no tick reaches them.
    StopTimer1();
    widgets_.reset();
}

lua_State* CVariablesPageWindow::GetPageState() { return variables_->State(); }

bool CVariablesPageWindow::PreTranslatePageKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ctrl) {
        // Enter acts as Tab: the field commits as the focus moves on.
        focusNextChild();
        return true;
    }
    if (ctrl && key == Qt::Key_S && ui_) {
        variables_->SaveValuesCommand(*ui_);
        return true;
    }
    if (ctrl && key == Qt::Key_Y && ui_) {
        variables_->GroupSaveCommand(*ui_);
        return true;
    }
    if (ctrl && key == Qt::Key_L && ui_) {
        variables_->LoadValuesCommand(*ui_);
        // A load can change values in the model, so the widgets are synced afterwards.
        widgets_->SyncAll();
        return true;
    }
    return false;
}

void CVariablesPageWindow::StartPageTimer(int) { StartTimer1(TimerPeriod()); }

void CVariablesPageWindow::StopPageTimer() { StopTimer1(); }

void CVariablesPageWindow::RefreshPage() {
    // Page functions act on this page's own state, so being the current variables page needs no
    // bookkeeping here; the main window's current page changes only on opening and activation.
    if (variables_->Refresh(width(), height(), IsOpening())) AfterLayout();
}

void CVariablesPageWindow::ReloadPage() { RefreshPage(); }

bool CVariablesPageWindow::LoadScript() {
    // The first load lays the page out at its present size.
    variables_->ForgetStoredSize();
    RefreshPage();
    return variables_->LastError().empty();
}

void CVariablesPageWindow::AfterLayout() {
    const SScrollDecision& scroll = variables_->Scroll();
    const int barHeight = scroll.show ? CVariablesLayout::kScrollBarHeight : 0;
    canvas_->setGeometry(0, 0, width(), height() - barHeight);
    if (scroll.show) {
        // The blocker keeps the range and value changes from emitting signals while the bar is set
        // up.
        const QSignalBlocker blocker(bar_);
        bar_->setGeometry(0, height() - barHeight, width(), barHeight);
        bar_->setRange(0, std::max(0, scroll.range - scroll.pageSize));
        bar_->setPageStep(scroll.pageSize);
        bar_->setValue(std::max(0, variables_->VariablesLayout().ScrollOffset()));
        bar_->show();
    } else {
        bar_->hide();
    }
    widgets_->SyncAll();
    const int focus = variables_->TakeFocusPosition();
    if (QWidget* target = widgets_->WidgetAt(focus)) {
        const SControl& c = variables_->Controls().At(focus);
        // A focus target past the right edge is scrolled 10 pixels inside: a right edge of 1250 in
        // a 1000-wide window scrolls to 260.
        if (scroll.show && c.rect.Right() > width()) {
            variables_->ScrollTo(c.rect.Right() - width() + 10);
            widgets_->SyncAll();
            const QSignalBlocker blocker(bar_);
            bar_->setValue(std::max(0, variables_->VariablesLayout().ScrollOffset()));
            // The widget is looked up again after the sync, because the focused control has been
            // laid out again.
            target = widgets_->WidgetAt(focus);
        }
        if (target) target->setFocus();
    }
}

void CVariablesPageWindow::ScrollEnded() {
    if (!bar_->isVisible()) return;
    // When the bar already matches the layout offset, nothing is laid out again.
    if (bar_->value() == variables_->VariablesLayout().ScrollOffset()) return;
    // The timer is paused while ScrollTo reruns the script.
    StopPageTimer();
    variables_->ScrollTo(bar_->value());
    widgets_->SyncAll();
    StartPageTimer(0);
}

void CVariablesPageWindow::OnPageTimer() {
    CPageWindow::OnPageTimer();
    const bool online = variables_->IsOnline();
    if (online != online_) {
        // Live-value fields show 0 while offline.
        online_ = online;
        widgets_->SyncAll();
    }
}

void CVariablesPageWindow::resizeEvent(QResizeEvent* event) {
    CPageWindow::resizeEvent(event);
    if (!IsOpening()) RefreshPage();
    // When Refresh skipped the layout, the canvas still follows the new size.
    if (!bar_->isVisible()) canvas_->setGeometry(0, 0, width(), height());
}

}  // namespace vantor::pages
