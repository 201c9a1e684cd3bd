/*
 * Gives the Pictures page its clickable, droppable pictures and lists whose keys report to the
 * page.
 */
#include "settings/PicturesWidgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vantrel {

PictureLabel::PictureLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

void PictureLabel::mousePressEvent(QMouseEvent* event) {
    // Only a left-button press can become a click.
    m_pressed = event->button() == Qt::LeftButton;
}

void PictureLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only when the release is inside the label, so pressing and then sliding off
    // cancels it.
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) {
        Q_EMIT clicked();
    }
}

void PictureLabel::dragEnterEvent(QDragEnterEvent* event) {
    // Any content is taken, with a copy as the action, during the whole drag.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PictureLabel::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PictureLabel::dropEvent(QDropEvent* event) {
    // A copy, so that a list dragged here never takes its rows out by itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Q_EMIT dropped();
}

PageListView::PageListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true); // long lists lay out in one step
}

void PageListView::keyPressEvent(QKeyEvent* event) {
    // Delete is used up here and never reaches the list's own key handling.
    if (event->key() == Qt::Key_Delete) {
        event->accept();
        Q_EMIT deletePressed();
        return;
    }
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    // Emitted only when the current entry really moved: Down on the last row stays put and emits
    // nothing.
    if (currentIndex() != before) {
        Q_EMIT keyMoved();
    }
}

} // namespace vantrel
