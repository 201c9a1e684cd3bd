#pragma once

#include "settings/PlayLists.h"

#include <QAbstractListModel>

namespace vantrel {

/// The picture play list of the settings dialog: the names the user sees, with the full paths
/// kept beside them, and the play list file in the data folder that every change rewrites.
///
/// Files dropped on the list (a list of files, text/uri-list) go to its end as they come, with
/// no test of type or duplicates. Dragging entries out carries only their rows, never files, so
/// a drag of the list onto itself adds nothing, and the trash can tell what is meant.
class PlayListModel : public QAbstractListModel {
    Q_OBJECT

public:
    /// The full path of an entry.
    static constexpr int PathRole = Qt::UserRole + 1;
    /// What a drag of play list entries carries.
    static const QString kRowsMimeType;

    explicit PlayListModel(QString dataFolder, QObject* parent = nullptr);

    const PlayLists& lists() const { return m_lists; }
    QString path(qsizetype row) const { return m_lists.paths.entries.value(row); }
    QString name(qsizetype row) const { return m_lists.names.entries.value(row); }

    /// Reads the play list file as the dialog's load names it. Failures pass to the caller.
    void load();
    /// Rewrites the play list file. Throws Failure when it cannot be created.
    void save() const;

    /// Appends files at the end (see appendEntries; Failure 6 past the limit).
    void append(const QStringList& paths);
    bool moveUp(qsizetype row);
    bool moveDown(qsizetype row);
    /// Removes the given rows from both lists.
    void removeRowList(const QList<qsizetype>& rows);
    void setPosition(qsizetype row) { m_lists.setPosition(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    /// Appends the dropped files and rewrites the file. A failure ends the drop quietly: the
    /// entries added so far stay, and the file catches up at the next change.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

private:
    QString m_dataFolder;
    PlayLists m_lists;
};

} // namespace vantrel
