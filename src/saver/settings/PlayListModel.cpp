/*
 * Holds the play list's paths and names as a list model over one data folder. load replaces
 * everything with what ReadPlayList gives, and save writes the paths back through SavePlayList.
 * Edits (append, move, remove) tell attached views through the begin and end calls around each
 * change. Dragging out carries only row numbers in a private MIME type, while drops of file URLs
 * are appended to the end and saved.
 */
#include "settings/PlayListModel.h"

#include "storage/Failure.h"

#include <QMimeData>

namespace vantrel {

namespace {

/// Up to this many runs of rows go one by one, so that the view keeps its place and its
/// current entry; more are removed in one go.
constexpr qsizetype kMaxSeparateRemovals = 16;

} // namespace

const QString PlayListModel::kRowsMimeType = QStringLiteral("application/x-vantrel-play-list-rows");

PlayListModel::PlayListModel(QString dataFolder, QObject* parent)
    : QAbstractListModel(parent), m_dataFolder(std::move(dataFolder)) {
}

void PlayListModel::load() {
    beginResetModel();
    m_lists = {};
    try {
        // Reads the dialog's play list file but save writes kPlayListFile.
        ReadPlayList(m_dataFolder, m_lists.paths, kDialogPlayListFile, m_lists.names);
    } catch (...) {
        // The reset is ended before rethrowing, so views leave their reset state and the exception
        // still reaches the caller.
        endResetModel();
        throw;
    }
    endResetModel();
}

void PlayListModel::save() const {
    SavePlayList(m_dataFolder, m_lists.paths, kPlayListFile);
}

void PlayListModel::append(const QStringList& paths) {
    // Free places, never below zero: with 3 places left and 5 paths dropped, the first 3 are
    // appended and Overflow is then thrown.
    const qsizetype room = std::max<qsizetype>(0, kMaxPlayListEntries - m_lists.count());
    const QStringList fitting = paths.first(std::min(room, paths.size()));
    if (!fitting.isEmpty()) {
        const int first = static_cast<int>(m_lists.count());
        beginInsertRows({}, first, first + static_cast<int>(fitting.size()) - 1);
        appendEntries(m_lists, fitting);
        endInsertRows();
    }
    // Entries that fitted stay in the list even though Overflow is thrown.
    if (fitting.size() < paths.size()) {
        throw Failure(failure::Overflow);
    }
}

bool PlayListModel::moveUp(qsizetype row) {
    // Row 0 has nothing above it, and rows out of range are refused.
    if (row <= 0 || row >= m_lists.count()) {
        return false;
    }
    beginMoveRows({}, static_cast<int>(row), static_cast<int>(row), {}, static_cast<int>(row - 1));
    moveEntryUp(m_lists, row);
    endMoveRows();
    return true;
}

bool PlayListModel::moveDown(qsizetype row) {
    // The last row has nothing below it.
    if (row < 0 || row + 1 >= m_lists.count()) {
        return false;
    }
    // Qt counts the destination before the move: past the neighbour means row + 2.
    beginMoveRows({}, static_cast<int>(row), static_cast<int>(row), {}, static_cast<int>(row + 2));
    moveEntryDown(m_lists, row);
    endMoveRows();
    return true;
}

void PlayListModel::removeRowList(const QList<qsizetype>& rows) {
    const auto runs = rowRunsFromLast(rows);
    // Above this many runs the model is reset and views lose their current entry and scroll place.
    if (runs.size() > kMaxSeparateRemovals) {
        // Thousands of separate removals cost seconds; one new list costs milliseconds.
        beginResetModel();
        removeEntryRows(m_lists, rows);
        endResetModel();
        return;
    }
    // Each run is a first row and a count of rows below it.
    for (const auto& [first, count] : runs) {
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
        removeEntries(m_lists, first, count);
        endRemoveRows();
    }
}

int PlayListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lists.count());
}

QVariant PlayListModel::data(const QModelIndex& index, int role) const {
    // Rows beyond the list give an empty value rather than reading out of range.
    if (!index.isValid() || index.row() >= m_lists.count()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return name(index.row());
    }
    return role == PathRole ? QVariant(path(index.row())) : QVariant();
}

Qt::ItemFlags PlayListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        // The empty area of the list takes drops while the items do not, so every drop lands on
        // the list as a whole and appends.
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList PlayListModel::mimeTypes() const {
    // The URL list type is what lets files dragged from desktop folders be taken.
    return {QStringLiteral("text/uri-list"), kRowsMimeType};
}

QMimeData* PlayListModel::mimeData(const QModelIndexList& indexes) const {
    QStringList rows;
    for (const QModelIndex& index : indexes) {
        rows.append(QString::number(index.row()));
    }
    auto* data = new QMimeData;
    // For example rows 0, 3 and 4 travel as "0,3,4"; digits and commas fit Latin-1.
    data->setData(kRowsMimeType, rows.join(u',').toLatin1());
    return data;
}

bool PlayListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                    const QModelIndex&) const {
    // Row drags of this model carry no URLs, so the list refuses them and takes only files.
    return data && data->hasUrls();
}

bool PlayListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                 const QModelIndex&) {
    if (!data || action == Qt::IgnoreAction) {
        return false;
    }
    try {
        // Nothing usable among the dropped data refuses the drop.
        const QStringList files = droppedFiles(*data);
        if (files.isEmpty()) {
            return false;
        }
        append(files);
        save();
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
    return true;
}

Qt::DropActions PlayListModel::supportedDropActions() const {
    // All three, so a drop is taken whichever action the source offers.
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions PlayListModel::supportedDragActions() const {
    // Copy only: a view whose drag ends in a move would take the rows out by itself.
    return Qt::CopyAction;
}

} // namespace vantrel
