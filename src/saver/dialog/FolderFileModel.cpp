/*
 * Lists the names of one folder's files that match the model's patterns, and lets a drag carry
 * them as file URLs. setFolder is the only place the names change. It reloads them inside a model
 * reset, so views drop every old row at once. filePath joins the current folder to a row's name;
 * the path tool tip and the drag both use it.
 */
#include "dialog/FolderFileModel.h"

#include "dialog/PlayList.h"

#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace vantrel {

FolderFileModel::FolderFileModel(QStringList patterns, bool pathToolTips, QObject* parent)
    : QAbstractListModel(parent), m_patterns(std::move(patterns)), m_pathToolTips(pathToolTips) {
}

void FolderFileModel::setFolder(const QString& folder) {
    beginResetModel();
    m_folder = folder;
    m_names = folderFileNames(folder, m_patterns);
    endResetModel();
}

QString FolderFileModel::filePath(qsizetype row) const {
    return m_folder + u'/' + fileName(row);
}

int FolderFileModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows, and any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

QVariant FolderFileModel::data(const QModelIndex& index, int role) const {
    // A stale index past the end of the names gives no data instead of reading beyond the list.
    if (!index.isValid() || index.row() >= m_names.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return m_names[index.row()];
    }
    return role == Qt::ToolTipRole && m_pathToolTips ? QVariant(filePath(index.row())) : QVariant();
}

Qt::ItemFlags FolderFileModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList FolderFileModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* FolderFileModel::mimeData(const QModelIndexList& indexes) const {
    // In list order, whatever order the entries were selected in.
    QList<int> rows;
    // A view may pass several indexes for one row, so the same row can come more than once.
    for (const QModelIndex& index : indexes) {
        rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    // Sorting, then unique, keeps each row once. For example, rows 5, 2, 5 become 2, 5.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QUrl> urls;
    for (const int row : std::as_const(rows)) {
        urls.append(fileUrl(filePath(row)));
    }
    // The drag that asked for this data takes ownership of the new object.
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::DropActions FolderFileModel::supportedDragActions() const {
    return Qt::CopyAction;
}

} // namespace vantrel
