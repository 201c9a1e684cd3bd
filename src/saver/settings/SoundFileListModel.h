#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace vantrel {

/// The sound files of one folder, by name, as the list of available sounds shows them. A drag
/// of some of them carries their full paths as addresses, as a file manager's drag does.
class SoundFileListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit SoundFileListModel(QObject* parent = nullptr);

    /// Lists the sound files of `folder`; a folder that is gone lists nothing.
    void setFolder(const QString& folder);
    QString folder() const { return m_folder; }
    QString fileName(qsizetype row) const { return m_names.value(row); }
    /// The full path of the file at `row`.
    QString filePath(qsizetype row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    QString m_folder;
    QStringList m_names;
};

} // namespace vantrel
