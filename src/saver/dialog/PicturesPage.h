#pragma once

#include "dialog/PlayListPanel.h"

#include <QImage>
#include <functional>

class QFrame;
class QListWidget;
class QToolButton;
class QModelIndex;

namespace vantrel {

class BusyCursor;
class FolderFileModel;
class ImageView;
class PageListView;
class PictureLabel;

/// What the Pictures page asks of other parts of the program.
struct PicturesServices {
    /// Tells the user that a picture failed to load: the view's code and the picture's path.
    std::function<void(qint16, const QString&)> showLoadError;
    /// Makes a picture the desktop wallpaper and says so.
    std::function<void(const QImage&)> exportWallpaper;
    /// Asks the user for a folder of photos; empty when the user chose none.
    std::function<QString(QWidget* owner)> chooseFolder;
    /// Opens a folder in the desktop's file manager.
    std::function<void(QWidget* owner, const QString& folder)> openFolder;
};

/// The Pictures page: the user builds the picture play list from the albums or from any folder
/// of the desktop by dragging files onto it, previews pictures, moves and removes entries, and
/// makes the previewed picture the wallpaper. Every change rewrites the play list file at once.
class PicturesPage : public PlayListPage {
    Q_OBJECT

public:
    PicturesPage(DialogContext& context, PicturesServices services, QWidget* parent = nullptr);
    ~PicturesPage() override;

    /// Previews the first entry once the list is loaded.
    void finishLoad() override;

    /// The number of selected entries of the album file list: 0, 1 or 2 for more.
    int CountSelectedFiles() const;

    /// Previews the current album file.
    void albumFileClick();
    /// Previews the current play list entry; an entry whose picture cannot be loaded goes.
    void playListClick();
    void exportWallpaper();
    /// Asks for a folder of photos and makes it an album, linked, not copied.
    void addFolderAsAlbum();
    /// Opens the albums folder in the file manager, where the user puts albums of their own.
    void openAlbumsFolder();
    /// Gives the thumbnail the picture that the preview shows, if it has not got it yet.
    void showThumbnailNow();

    // The page's parts, for the dialog and for tests.
    PlayListModel* playList() const { return panel()->playList(); }
    FolderFileModel* albumFiles() const { return panel()->files(); }
    PageListView* lstImageNames() const { return panel()->playListView(); }
    PageListView* filAlbum() const { return panel()->fileView(); }
    QListWidget* lstAlbums() const { return panel()->folderList(); }
    ImageView* imgPlayOrder() const { return m_imgPlayOrder; }
    ImageView* imgPlayOrder1() const { return m_imgPlayOrder1; }
    PictureLabel* imgTrash() const { return panel()->trash(); }
    PictureLabel* image1() const { return m_image1; }
    QToolButton* cmdAddAlbum() const { return m_cmdAddAlbum; }
    QToolButton* cmdOpenAlbums() const { return m_cmdOpenAlbums; }

protected:
    void customEvent(QEvent* event) override;

private:
    void buildPreview();
    void buildThumbnail();
    void buildAlbumButtons();
    QString albumsFolder() const;
    void connectHandlers();

    void prepareOnPress(const QModelIndex& index);
    void previewPlayListEntry();
    void previewAlbumFile();
    void showThumbnailSoon(const QString& path);
    void takeOffUnloadable(qsizetype row, qint16 code, BusyCursor& busy);
    void showViews(bool shown);

    PicturesServices m_services;
    QString m_thumbnailDue; ///< the picture the thumbnail is to show next; null for none

    ImageView* m_imgPlayOrder = nullptr;
    QFrame* m_previewBox = nullptr;
    ImageView* m_imgPlayOrder1 = nullptr;
    QFrame* m_shape1 = nullptr;
    PictureLabel* m_image1 = nullptr;
    QToolButton* m_cmdAddAlbum = nullptr;
    QToolButton* m_cmdOpenAlbums = nullptr;
};

} // namespace vantrel
