#include "dialog/PictureLabel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>

namespace vantrel {

PictureLabel::PictureLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

void PictureLabel::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void PictureLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) {
        Q_EMIT clicked();
    }
}

void PictureLabel::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void PictureLabel::dragMoveEvent(QDragMoveEvent* event) {
    // A copy, so that no drag source ever takes the drop as leave to delete what it dragged.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PictureLabel::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Q_EMIT dropped();
}

} // namespace vantrel
