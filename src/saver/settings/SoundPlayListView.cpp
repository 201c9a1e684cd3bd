/*
 * Turns every drag over the list into a copy, offered to the model at the end of the list with no
 * row or parent. It also reports the Delete key to the page while still letting the view handle
 * the key.
 */
#include "settings/SoundPlayListView.h"

#include <QDropEvent>
#include <QKeyEvent>

namespace vantrel {

SoundPlayListView::SoundPlayListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

void SoundPlayListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        Q_EMIT deleteKeyPressed();
    }
    // Passed on, so the key still does whatever the view would do with it.
    QListView::keyPressEvent(event);
}

bool SoundPlayListView::acceptsDrop(QDropEvent* event) const {
    return model() &&
           model()->canDropMimeData(event->mimeData(), Qt::CopyAction, -1, 0, QModelIndex());
}

void SoundPlayListView::dragEnterEvent(QDragEnterEvent* event) {
    // An enter event is also a move event, so both go through the same test.
    dragMoveEvent(event);
}

void SoundPlayListView::dragMoveEvent(QDragMoveEvent* event) {
    if (!acceptsDrop(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void SoundPlayListView::dropEvent(QDropEvent* event) {
    // Copy, never move: the source of a moving drag would delete the files it handed over.
    if (!acceptsDrop(event) ||
        !model()->dropMimeData(event->mimeData(), Qt::CopyAction, -1, 0, QModelIndex())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace vantrel
