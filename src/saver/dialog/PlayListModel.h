#pragma once

#include "dialog/PlayList.h"

#include <QAbstractListModel>

namespace vantrel {

/// What sets one play list of the dialog apart from the other.
struct PlayListPolicy {
    /// What a rewrite of the list file that fails does.
    enum class SaveFailure {
        PassOn,    ///< the failure goes to the caller, whose handling decides
        StayQuiet, ///< the change stands without a message; the next rewrite catches up
    };

    QString fileName;     ///< the list file that every change rewrites
    QString loadFileName; ///< the name the dialog's load reads it by
    qsizetype limit = 0;  ///< the most entries, 0 for no limit
    SaveFailure saveFailure = SaveFailure::PassOn;
    QString rowsMimeType;      ///< what a drag of entries carries: their rows, as text
    bool pathToolTips = false; ///< entries show their full path as a tool tip
};

/// A play list of the settings dialog, with the list file in the data folder that every change
/// rewrites.
///
/// Files dropped on the list (a list of files, text/uri-list) go to its end as they come, with
/// no test of type or duplicates. Dragging entries out carries only their rows, never files, so
/// a drag of the list onto itself adds nothing, and the trash can tell what is meant.
class PlayListModel : public QAbstractListModel {
    Q_OBJECT

public:
    /// The full path of an entry.
    static constexpr int PathRole = Qt::UserRole + 1;

    PlayListModel(PlayListPolicy policy, QString dataFolder, QObject* parent = nullptr);

    const PlayListPolicy& policy() const { return m_policy; }
    const PlayList& list() const { return m_list; }
    QString path(qsizetype row) const { return m_list.path(row); }
    QString name(qsizetype row) const { return m_list.name(row); }

    /// Reads the list file as the dialog's load names it. Failures pass to the caller.
    void load();
    /// Rewrites the list file; false when a quiet policy let a failure go. Otherwise a file that
    /// cannot be created throws Failure.
    bool save();

    /// Appends files at the end; past the policy's limit, what fits and Failure 6 (overflow).
    void append(const QStringList& paths);
    bool moveUp(qsizetype row);
    bool moveDown(qsizetype row);
    /// Removes the given rows (any order, repeats allowed).
    void removeRowList(const QList<qsizetype>& rows);
    void setPosition(qsizetype row) { m_list.setPosition(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    /// Only drops that carry at least one file the list can hold.
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    /// Appends the dropped files and rewrites the file. A failure ends the drop quietly: the
    /// entries added so far stay, and the file catches up at the next change.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

private:
    PlayListPolicy m_policy;
    QString m_dataFolder;
    PlayList m_list;
};

} // namespace vantrel
