#include "dialog/FocusFrame.h"

#include <QEvent>
#include <QPainter>

namespace vantrel {

namespace {

constexpr int kWidth = 2;

} // namespace

void FocusFrame::add(QWidget* control) {
    new FocusFrame(control);
}

FocusFrame::FocusFrame(QWidget* control) : QWidget(control), m_control(control) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(control->rect());
    raise(); // over a list's viewport and scroll bars
    control->installEventFilter(this);
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_control->rect());
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            raise();
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent*) {
    if (!m_control->hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), kWidth));
    // The pen straddles its line: half a width in from the edge keeps it whole.
    const qreal in = kWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(in, in, -in, -in));
}

} // namespace vantrel
