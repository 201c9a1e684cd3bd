#pragma once

#include "settings/SoundPlayLists.h"

#include <QAbstractListModel>

namespace vantrel {

/// The sound play list as the page shows it: the names for display, the full paths beside them,
/// and "sounds.txt" rewritten after every change. Files dropped as addresses are added; a drag
/// out of the list carries its rows, never file names, so dropping it back adds nothing.
///
/// A change whose rewrite fails stands in the lists without a message: the next change that can
/// be written brings the file up to date.
class SoundPlayListModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int PathRole = Qt::UserRole + 1;
    /// What a drag of play list entries carries: their rows, as text.
    static inline const QString kRowsMimeType = QStringLiteral("application/x-vantrel-sound-rows");

    explicit SoundPlayListModel(QString dataFolder, QObject* parent = nullptr);

    const SoundPlayLists& lists() const { return m_lists; }
    QString path(qsizetype row) const;

    /// Reads "sounds.txt"; a file that cannot be opened or created throws Failure.
    void load();
    /// Appends the files and rewrites the list file; true when it was rewritten.
    bool addFiles(const QStringList& paths);
    /// Removes the entries at `rows` and rewrites the list file; true when it was rewritten.
    bool removeEntries(const QList<qsizetype>& rows);
    /// Moves the entry at `current` one place up or down and rewrites the list file; the moved
    /// entry's new row, or nothing when it cannot move.
    std::optional<qsizetype> moveUp(qsizetype current);
    std::optional<qsizetype> moveDown(qsizetype current);
    /// Follows the view's current entry.
    void setCurrent(qsizetype row) { setCurrentSound(m_lists, row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

private:
    bool save();
    std::optional<qsizetype> moved(qsizetype from, std::optional<qsizetype> to);

    QString m_dataFolder;
    SoundPlayLists m_lists;
};

} // namespace vantrel
