#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace vantrel {

/// The files of one folder that match a name filter, by name, as a file list of the dialog
/// shows them. A drag of some of them carries their full paths as a list of files
/// (text/uri-list), as a folder window of the desktop would.
class FolderFileModel : public QAbstractListModel {
    Q_OBJECT

public:
    /// `patterns` as for folderFileNames; with `pathToolTips` each file shows its full path.
    explicit FolderFileModel(QStringList patterns, bool pathToolTips = false,
                             QObject* parent = nullptr);

    /// Shows the matching files of `folder`; none when it cannot be read (it may have gone).
    void setFolder(const QString& folder);
    QString folder() const { return m_folder; }
    QString fileName(qsizetype row) const { return m_names.value(row); }
    /// The folder, the separator and the file name.
    QString filePath(qsizetype row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    QStringList m_patterns;
    bool m_pathToolTips;
    QString m_folder;
    QStringList m_names;
};

} // namespace vantrel
