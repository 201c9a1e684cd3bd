#include "settings/SoundPlayListModel.h"

#include "storage/Failure.h"

#include <QMimeData>
#include <algorithm>
#include <new>

namespace vantrel {

SoundPlayListModel::SoundPlayListModel(QString dataFolder, QObject* parent)
    : QAbstractListModel(parent), m_dataFolder(std::move(dataFolder)) {
}

QString SoundPlayListModel::path(qsizetype row) const {
    return m_lists.lstSound.entries.value(row);
}

void SoundPlayListModel::load() {
    beginResetModel();
    m_lists = {};
    try {
        ReadPlayList(m_dataFolder, m_lists.lstSound, kSoundsFile, m_lists.lstSoundList);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

bool SoundPlayListModel::addFiles(const QStringList& paths) {
    if (paths.isEmpty()) {
        return false;
    }
    const auto first = int(m_lists.count());
    beginInsertRows({}, first, first + int(paths.size()) - 1);
    appendSounds(m_lists, paths);
    endInsertRows();
    return save();
}

bool SoundPlayListModel::removeEntries(const QList<qsizetype>& rows) {
    for (const qsizetype row : lastToFirst(rows)) {
        if (row >= 0 && row < m_lists.count()) {
            beginRemoveRows({}, int(row), int(row));
            removeSounds(m_lists, {row});
            endRemoveRows();
        }
    }
    return save();
}

std::optional<qsizetype> SoundPlayListModel::moveUp(qsizetype current) {
    return moved(current, moveSoundUp(m_lists, current));
}

std::optional<qsizetype> SoundPlayListModel::moveDown(qsizetype current) {
    return moved(current, moveSoundDown(m_lists, current));
}

std::optional<qsizetype> SoundPlayListModel::moved(qsizetype from, std::optional<qsizetype> to) {
    if (to) {
        const auto top = int(std::min(from, *to));
        Q_EMIT dataChanged(index(top), index(top + 1));
        save();
    }
    return to;
}

bool SoundPlayListModel::save() {
    // A folder where the file cannot be made (read-only, or gone) must not cost the user the
    // dialog: the change stays on screen and goes to the file with the next one that can be
    // written. A failure while writing is the list file's own report.
    try {
        SavePlayList(m_dataFolder, m_lists.lstSound, kSoundsFile);
        return true;
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

int SoundPlayListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lists.count());
}

QVariant SoundPlayListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lists.count()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return m_lists.lstSoundList.entries[index.row()];
    case Qt::ToolTipRole:
    case PathRole:
        return m_lists.lstSound.entries[index.row()];
    default:
        return {};
    }
}

Qt::ItemFlags SoundPlayListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList SoundPlayListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* SoundPlayListModel::mimeData(const QModelIndexList& indexes) const {
    QStringList rows;
    for (const QModelIndex& index : indexes) {
        rows.append(QString::number(index.row()));
    }
    auto* data = new QMimeData;
    data->setData(kRowsMimeType, rows.join(u',').toLatin1());
    return data;
}

bool SoundPlayListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                         const QModelIndex&) const {
    return data && data->hasUrls() && !droppedFilePaths(*data).isEmpty();
}

bool SoundPlayListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                      int column, const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent) || action == Qt::IgnoreAction) {
        return false;
    }
    // Dropped files always go to the end of the list, wherever the drop was let go.
    const QStringList paths = droppedFilePaths(*data);
    addFiles(paths);
    return !paths.isEmpty();
}

Qt::DropActions SoundPlayListModel::supportedDropActions() const {
    // The list takes its own copy of the names; a file manager must never delete a file that
    // was dragged here.
    return Qt::CopyAction;
}

Qt::DropActions SoundPlayListModel::supportedDragActions() const {
    // Entries dragged to the trash leave through the trash's own removal, not by the drag.
    return Qt::CopyAction;
}

} // namespace vantrel
