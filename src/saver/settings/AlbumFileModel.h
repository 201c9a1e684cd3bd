#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace vantrel {

/// The picture files of one album folder, by name. Dragging a selection carries the files as a
/// list of files (text/uri-list), as a folder window of the desktop would.
class AlbumFileModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    /// Shows the picture files of `folder`; none when it cannot be read (it may have gone).
    void setFolder(const QString& folder);
    QString folder() const { return m_folder; }
    QString fileName(int row) const { return m_names.value(row); }
    /// The folder, the separator and the file name.
    QString filePath(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    QString m_folder;
    QStringList m_names;
};

} // namespace vantrel
