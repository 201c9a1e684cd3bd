#pragma once

#include "base/Messages.h"
#include "dialog/DialogPage.h"
#include "dialog/PlayListModel.h"

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QListWidget;

namespace vantrel {

class FolderFileModel;
class PageListView;
class PictureLabel;

/// Where the two play list panels differ: their list file, their folders, their words, their
/// controls' names and places (in twips, relative to the page) and a few rules of their own.
struct PlayListPanelConfig {
    PlayListPolicy list;
    QStringList filePatterns; ///< the files the file list offers; none: every file
    QString folderName;       ///< the folder of the data folder whose sub-folders are listed
    QString folderListFont;   ///< the family of the folder list's font
    QString instructions;     ///< the words above the lists
    QString folderHeading;    ///< the heading of the folder list ("Play List" heads the other)
    QString upTip = QStringLiteral("Move picture up in play list");
    QString downTip = QStringLiteral("Move picture down in play list");
    QString trashTip;
    MessageId removeQuestion = MessageId::RemoveImages; ///< what the Delete key asks
    /// The operation a failing move down reports, ending the program; empty for none, and a
    /// failing rewrite then goes by the list policy.
    QString moveDownReport;
    /// The down arrow does nothing without a current entry, before it looks at the selection.
    bool downNeedsCurrentFirst = false;
    /// The page hears of every change of a list's current entry, not only of clicks and keys;
    /// so a list starts with none, and the user alone picks one.
    bool followsCurrent = false;
    bool findsByTyping = false;        ///< typed characters jump to the entry that starts so
    bool rereadsFolderOnClick = false; ///< a click on the chosen folder reads it again

    struct Names {
        QString playList, up, down, folders, files, trash;
    } names;

    struct Places {
        QRect instructions;
        QPoint playListHeading;
        QRect playList, up, down;
        QLine separator; ///< vertical, between the play list and the folders
        QPoint folderHeading;
        QRect folders, files;
        QLine divider; ///< horizontal, above the trash
        QRect trash;
    } places;
};

/// The play list part that both list pages hold: the play list with its arrows and trash, the
/// folder list and the file list to drag from. It keeps the list file up to date, asks before
/// the Delete key removes, and tells its page by signals which entry the user chose; the page
/// adds what is its own (the preview, the play button).
///
/// It covers its whole page, under the page's own controls, so that the places of its controls
/// are the page's.
class PlayListPanel : public QWidget {
    Q_OBJECT

public:
    PlayListPanel(PlayListPanelConfig config, const QString& dataFolder, QWidget* page);
    ~PlayListPanel() override;

    /// Lists the sub-folders of the folder and shows the first one's files.
    void loadFolders();
    /// Reads the list file; a file that cannot be opened throws Failure.
    void loadPlayList();
    /// Hides the file list when there is no folder.
    void finishLoad();
    /// Lists the sub-folders again as they are now and shows the files of the one named
    /// `current`.
    void reloadFolders(const QString& current);

    /// Makes `row` the current and only selected entry, as a click on it would.
    void makeCurrent(qsizetype row);
    /// Removes every selected entry and rewrites the list file.
    void removeSelected();
    void moveUp();
    void moveDown();
    /// Asks, and removes the selected entries on Yes.
    void deleteKey();

    qsizetype currentRow() const;
    PlayListModel* playList() const { return m_playList; }
    FolderFileModel* files() const { return m_files; }
    PageListView* playListView() const { return m_playListView; }
    PageListView* fileView() const { return m_fileView; }
    QListWidget* folderList() const { return m_folderList; }
    PictureLabel* upArrow() const { return m_up; }
    PictureLabel* downArrow() const { return m_down; }
    PictureLabel* trash() const { return m_trash; }

Q_SIGNALS:
    /// The user chose the entry at `row` of the play list (-1 when a list that follows its
    /// current entry has none).
    void playListChosen(qsizetype row);
    /// The same for the file list.
    void fileChosen(qsizetype row);
    /// Selected entries went, and the list file says so.
    void entriesRemoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void place(QWidget* widget, const QRect& twips);
    PictureLabel* picture(const QString& name, const QString& tip, const QRect& twips);
    void connectLists();
    void showFolder();
    void saveQuietly();
    bool severalSelected() const;

    PlayListPanelConfig m_config;
    QString m_dataFolder;
    bool m_removing = false;

    PlayListModel* m_playList = nullptr;
    FolderFileModel* m_files = nullptr;
    PageListView* m_playListView = nullptr;
    PageListView* m_fileView = nullptr;
    QListWidget* m_folderList = nullptr;
    PictureLabel* m_up = nullptr;
    PictureLabel* m_down = nullptr;
    PictureLabel* m_trash = nullptr;
};

/// A page built round a play list panel, which runs the panel's part of the dialog's load.
class PlayListPage : public DialogPage {
    Q_OBJECT

public:
    PlayListPanel* panel() const { return m_panel; }

    void loadFolders() override;
    void loadPlayList() override;
    void finishLoad() override;

protected:
    PlayListPage(const QString& caption, DialogContext& context, QWidget* parent);
    /// Puts the panel on the page: before the page's own controls, which lie over it.
    void addPanel(PlayListPanelConfig config);

private:
    PlayListPanel* m_panel = nullptr;
};

} // namespace vantrel
