/*
 * A list view that hands the Delete key and key moves to its page as signals, and takes file drops
 * only as copies passed to its model. Each drag event asks the model whether it can use the data,
 * and the drop asks it to take that data. Both calls give no row, so the model decides where
 * entries go. Two free functions count or list selected rows by reading the selection's ranges.
 */
#include "dialog/PageListView.h"

#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace vantrel {

PageListView::PageListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true); // long lists lay out in one step
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    // Until setTakesFiles(true) is called, the list gives drags but refuses every drop.
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

void PageListView::setTakesFiles(bool takes) {
    setAcceptDrops(takes);
    setDragDropMode(takes ? QAbstractItemView::DragDrop : QAbstractItemView::DragOnly);
    setDropIndicatorShown(false); // new entries always go to the end
}

void PageListView::keyboardSearch(const QString& search) {
    if (m_findsByTyping) {
        QListView::keyboardSearch(search);
    }
}

void PageListView::keyPressEvent(QKeyEvent* event) {
    // Delete never reaches QListView; the page decides what is removed.
    if (event->key() == Qt::Key_Delete) {
        event->accept();
        Q_EMIT deletePressed();
        return;
    }
    // Compared after the base handling, so only a key that really changes the current entry emits
    // keyMoved; a key that leaves it in place emits nothing.
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    if (currentIndex() != before) {
        Q_EMIT keyMoved();
    }
}

bool PageListView::acceptsDrop(const QDropEvent* event) const {
    return model() &&
           model()->canDropMimeData(event->mimeData(), Qt::CopyAction, -1, 0, QModelIndex());
}

void PageListView::dragEnterEvent(QDragEnterEvent* event) {
    // An enter event is a move event, so both are judged by the same check.
    dragMoveEvent(event);
}

void PageListView::dragMoveEvent(QDragMoveEvent* event) {
    if (!acceptsDrop(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PageListView::dropEvent(QDropEvent* event) {
    if (!acceptsDrop(event) ||
        !model()->dropMimeData(event->mimeData(), Qt::CopyAction, -1, 0, QModelIndex())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

int countSelected(const QItemSelectionModel& selection, int limit) {
    int count = 0;
    const QItemSelection ranges = selection.selection();
    for (const QItemSelectionRange& range : ranges) {
        // Rows are summed range by range, and counting stops at limit: ranges of 1 and 3 rows with
        // limit 2 give 2 once the second range is added.
        count += range.height();
        if (count >= limit) {
            return limit;
        }
    }
    return count;
}

QList<qsizetype> selectedRowList(const QItemSelectionModel& selection) {
    QList<qsizetype> rows;
    const QItemSelection ranges = selection.selection();
    for (const QItemSelectionRange& range : ranges) {
        // Rows come in the order of the ranges, each range top to bottom; the list is not sorted.
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.append(row);
        }
    }
    return rows;
}

} // namespace vantrel
