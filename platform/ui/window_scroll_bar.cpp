#include "platform/ui/window_scroll_bar.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

TWindowScrollBar::TWindowScrollBar(TWindow* parent, bool vertical)
    : TWindow(parent), vertical_(vertical) {}

int TWindowScrollBar::Thickness() {
    return qApp ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
}

QWidget* TWindowScrollBar::CreateHost(QWidget* parentWidget) {
    auto* bar = new QScrollBar(vertical_ ? Qt::Vertical : Qt::Horizontal, parentWidget);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setRange(min_, max_);
    bar->setValue(pos_);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar](int action) {
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = SB_LINEUP;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = SB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = SB_BOTTOM;
            break;
        case QAbstractSlider::SliderMove:
            code = SB_THUMBTRACK;
            break;
        default:
            break;
        }
        if (code < 0 || !Parent())
            return;
        // The parent decides the position; the bar shows what it sets. Only the thumb
        // follows the mouse while it is dragged, as the parent may wait for the drop.
        const int pos = code == SB_THUMBTRACK ? bar->sliderPosition() : pos_;
        if (code != SB_THUMBTRACK)
            bar->setSliderPosition(pos_);
        Parent()->SendMessage(vertical_ ? WM_VSCROLL : WM_HSCROLL, WPARAM(code),
                              MAKELPARAM(uint16_t(int16_t(pos)), 0));
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this, bar] {
        if (Parent())
            Parent()->SendMessage(vertical_ ? WM_VSCROLL : WM_HSCROLL, WPARAM(SB_THUMBPOSITION),
                                  MAKELPARAM(uint16_t(int16_t(bar->sliderPosition())), 0));
        // Dropped where the parent did not follow: back to the position it set.
        if (bar->value() != pos_ || bar->sliderPosition() != pos_)
            bar->setValue(pos_);
    });
    return bar;
}

void TWindowScrollBar::SetRange(int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
    pos_ = std::clamp(pos_, min_, max_);
    if (auto* bar = qobject_cast<QScrollBar*>(HostWidget())) {
        bar->setRange(min_, max_);
        bar->setValue(pos_);
    }
}

void TWindowScrollBar::GetRange(int& min, int& max) const {
    min = min_;
    max = max_;
}

int TWindowScrollBar::GetPosition() const {
    return pos_;
}

void TWindowScrollBar::SetPosition(int pos) {
    pos_ = std::clamp(pos, min_, max_);
    if (auto* bar = qobject_cast<QScrollBar*>(HostWidget()))
        bar->setValue(pos_);
}
