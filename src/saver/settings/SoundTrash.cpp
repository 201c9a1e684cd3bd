#include "settings/SoundTrash.h"

#include <QDropEvent>

namespace vantrel {

SoundTrash::SoundTrash(QWidget* parent) : QLabel(parent) {
    setAcceptDrops(true);
}

void SoundTrash::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void SoundTrash::dragMoveEvent(QDragMoveEvent* event) {
    // A copy, so that no drag source ever takes the drop as leave to delete what it dragged.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void SoundTrash::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Q_EMIT dropped();
}

} // namespace vantrel
