/*
 * Lists the names of one folder's sound files and offers them for dragging only. The list takes no
 * drops, and a drag carries the full path of each chosen file as a local file address.
 */
#include "settings/SoundFileListModel.h"

#include "settings/SoundPlayLists.h"

#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace vantrel {

SoundFileListModel::SoundFileListModel(QObject* parent) : QAbstractListModel(parent) {
}

void SoundFileListModel::setFolder(const QString& folder) {
    // A reset, because the whole name list is replaced at once.
    beginResetModel();
    m_folder = folder;
    m_names = soundFileNames(folder);
    endResetModel();
}

QString SoundFileListModel::filePath(qsizetype row) const {
    // A row out of range gives an empty name, so the result is the folder followed by a slash.
    return m_folder + u'/' + m_names.value(row);
}

int SoundFileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant SoundFileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_names.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return m_names[index.row()];
    }
    return role == Qt::ToolTipRole ? QVariant(filePath(index.row())) : QVariant();
}

Qt::ItemFlags SoundFileListModel::flags(const QModelIndex& index) const {
    // An invalid index is the list's empty space; with no drop flag there, the list accepts no
    // drops.
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList SoundFileListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* SoundFileListModel::mimeData(const QModelIndexList& indexes) const {
    // In list order, whatever order the entries were selected in.
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    // Dropping repeats adds each file once.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QUrl> urls;
    for (const int row : std::as_const(rows)) {
        urls.append(QUrl::fromLocalFile(filePath(row)));
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::DropActions SoundFileListModel::supportedDragActions() const {
    // Copy only, so a drop target can never take the drag as a move and delete the source file.
    return Qt::CopyAction;
}

} // namespace vantrel
