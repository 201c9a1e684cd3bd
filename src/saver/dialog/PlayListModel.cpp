#include "dialog/PlayListModel.h"

#include "base/Failure.h"

#include <QMimeData>
#include <new>

namespace vantrel {

namespace {

/// Up to this many runs of rows go one by one, so that the view keeps its place and its
/// current entry; more are removed in one go.
constexpr qsizetype kMaxSeparateRemovals = 16;

} // namespace

PlayListModel::PlayListModel(PlayListPolicy policy, QString dataFolder, QObject* parent)
    : QAbstractListModel(parent), m_policy(std::move(policy)), m_dataFolder(std::move(dataFolder)) {
}

void PlayListModel::load() {
    beginResetModel();
    m_list = {};
    try {
        ReadPlayList(m_dataFolder, m_list.paths, m_policy.loadFileName);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

bool PlayListModel::save() {
    // Under the quiet policy a folder where the file cannot be made (read-only, or gone) must not
    // cost the user the dialog. A failure while writing is the list file's own report.
    const bool passOn = m_policy.saveFailure == PlayListPolicy::SaveFailure::PassOn;
    try {
        SavePlayList(m_dataFolder, m_list.paths, m_policy.fileName);
        return true;
    } catch (const Failure&) {
        if (passOn) {
            throw;
        }
    } catch (const std::bad_alloc&) {
        if (passOn) {
            throw;
        }
    }
    return false;
}

void PlayListModel::append(const QStringList& paths) {
    const qsizetype taken = roomFor(m_list.count(), paths.size(), m_policy.limit);
    if (taken > 0) {
        const int first = static_cast<int>(m_list.count());
        beginInsertRows({}, first, first + static_cast<int>(taken) - 1);
        appendEntries(m_list, paths.first(taken));
        endInsertRows();
    }
    if (taken < paths.size()) {
        throw Failure(failure::Overflow);
    }
}

bool PlayListModel::moveUp(qsizetype row) {
    if (row <= 0 || row >= m_list.count()) {
        return false;
    }
    beginMoveRows({}, static_cast<int>(row), static_cast<int>(row), {}, static_cast<int>(row - 1));
    moveEntryUp(m_list, row);
    endMoveRows();
    return true;
}

bool PlayListModel::moveDown(qsizetype row) {
    if (row < 0 || row + 1 >= m_list.count()) {
        return false;
    }
    // Qt counts the destination before the move: past the neighbour means row + 2.
    beginMoveRows({}, static_cast<int>(row), static_cast<int>(row), {}, static_cast<int>(row + 2));
    moveEntryDown(m_list, row);
    endMoveRows();
    return true;
}

void PlayListModel::removeRowList(const QList<qsizetype>& rows) {
    const auto runs = rowRunsFromLast(rows, m_list.count());
    if (runs.size() > kMaxSeparateRemovals) {
        // Thousands of separate removals cost seconds; one new list costs milliseconds.
        beginResetModel();
        removeEntryRows(m_list, rows);
        endResetModel();
        return;
    }
    for (const auto& [first, count] : runs) {
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
        removeEntries(m_list, first, count);
        endRemoveRows();
    }
}

int PlayListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_list.count());
}

QVariant PlayListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_list.count()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return name(index.row());
    case Qt::ToolTipRole:
        return m_policy.pathToolTips ? QVariant(path(index.row())) : QVariant();
    case PathRole:
        return path(index.row());
    default:
        return {};
    }
}

Qt::ItemFlags PlayListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList PlayListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), m_policy.rowsMimeType};
}

QMimeData* PlayListModel::mimeData(const QModelIndexList& indexes) const {
    QStringList rows;
    for (const QModelIndex& index : indexes) {
        rows.append(QString::number(index.row()));
    }
    auto* data = new QMimeData;
    data->setData(m_policy.rowsMimeType, rows.join(u',').toLatin1());
    return data;
}

bool PlayListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                    const QModelIndex&) const {
    return data && data->hasUrls() && !droppedFiles(*data).isEmpty();
}

bool PlayListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                 const QModelIndex&) {
    if (!data || action == Qt::IgnoreAction) {
        return false;
    }
    // Dropped files always go to the end of the list, wherever the drop was let go.
    const QStringList files = droppedFiles(*data);
    if (files.isEmpty()) {
        return false;
    }
    try {
        append(files);
        save();
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
    return true;
}

Qt::DropActions PlayListModel::supportedDropActions() const {
    // The list takes its own copy of the names; a file manager must never delete a file that
    // was dragged here.
    return Qt::CopyAction;
}

Qt::DropActions PlayListModel::supportedDragActions() const {
    // Copy only: a view whose drag ends in a move would take the rows out by itself.
    return Qt::CopyAction;
}

} // namespace vantrel
