/*
 * Lists the picture files of one folder as a flat, drag-only list model. setFolder resets the
 * model around swapping in the folder and its names, so views drop all rows at once. Dragging
 * hands out the selected rows as local file URLs built from the folder and each name.
 */
#include "settings/AlbumFileModel.h"

#include "settings/PlayLists.h"

#include <QMimeData>
#include <QUrl>

namespace vantrel {

// The whole reset brackets both fields, so no view reads a row while the folder and the name list
// disagree.
void AlbumFileModel::setFolder(const QString& folder) {
    beginResetModel();
    m_folder = folder;
    m_names = pictureFileNames(folder);
    endResetModel();
}

QString AlbumFileModel::filePath(int row) const {
    // A row out of range gives an empty name through QStringList::value, so the path is just the
    // folder and a slash.
    return m_folder + u'/' + fileName(row);
}

int AlbumFileModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

QVariant AlbumFileModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) {
        return {};
    }
    return m_names.value(index.row());
}

Qt::ItemFlags AlbumFileModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // No drop flag, on items or on the invalid root, so this list never takes drops.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList AlbumFileModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* AlbumFileModel::mimeData(const QModelIndexList& indexes) const {
    QModelIndexList sorted = indexes;
    // Sorted so the URLs follow the rows' order in the list, whatever order the view hands the
    // indexes in.
    std::sort(sorted.begin(), sorted.end());
    QList<QUrl> urls;
    for (const QModelIndex& index : std::as_const(sorted)) {
        urls.append(QUrl::fromLocalFile(filePath(index.row())));
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::DropActions AlbumFileModel::supportedDragActions() const {
    return Qt::CopyAction;
}

} // namespace vantrel
