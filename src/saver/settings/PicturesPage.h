#pragma once

#include "settings/DialogPage.h"

#include <QImage>
#include <functional>

class QFrame;
class QItemSelectionModel;
class QLabel;
class QListWidget;
class QModelIndex;

namespace vantrel {

class AlbumFileModel;
class BusyPointer;
class ImageView;
class PageListView;
class PictureLabel;
class PlayListModel;

/// What the Pictures page asks of other parts of the program.
struct PicturesServices {
    /// Tells the user that a picture failed to load: the view's code and the picture's path.
    std::function<void(qint16, const QString&)> showLoadError;
    /// Makes a picture the desktop wallpaper and says so.
    std::function<void(const QImage&)> exportWallpaper;
};

/// The number of selected rows of a list, counting stops at `limit`.
int countSelected(const QItemSelectionModel& selection, int limit);

/// The Pictures page: the user builds the picture play list from the albums or from any folder
/// of the desktop by dragging files onto it, previews pictures, moves and removes entries, and
/// makes the previewed picture the wallpaper. Every change rewrites the play list file at once.
class PicturesPage : public DialogPage {
    Q_OBJECT

public:
    PicturesPage(DialogContext& context, PicturesServices services, QWidget* parent = nullptr);
    ~PicturesPage() override;

    void loadFolders() override;
    void loadPlayList() override;
    void finishLoad() override;

    /// Removes every selected play list entry and hides the preview.
    void RemoveSelectedPictures();
    /// The number of selected entries of the album file list: 0, 1 or 2 for more.
    int CountSelectedFiles() const;

    /// Shows the current album's files.
    void albumClick();
    /// Previews the current album file.
    void albumFileClick();
    /// Previews the current play list entry; an entry whose picture cannot be loaded goes.
    void playListClick();
    void moveUp();
    /// Ends in the error report on a failure (ReportError does not return).
    void moveDown();
    /// Asks, and removes the selected entries on Yes.
    void deleteKey();
    void exportWallpaper();
    /// Gives the thumbnail the picture that the preview shows, if it has not got it yet.
    void showThumbnailNow();

    // The page's parts, for the dialog and for tests.
    PlayListModel* playList() const { return m_playList; }
    AlbumFileModel* albumFiles() const { return m_albumFiles; }
    PageListView* lstImageNames() const { return m_lstImageNames; }
    PageListView* filAlbum() const { return m_filAlbum; }
    QListWidget* lstAlbums() const { return m_lstAlbums; }
    ImageView* imgPlayOrder() const { return m_imgPlayOrder; }
    ImageView* imgPlayOrder1() const { return m_imgPlayOrder1; }
    PictureLabel* imgUp() const { return m_imgUp; }
    PictureLabel* imgDown() const { return m_imgDown; }
    PictureLabel* imgTrash() const { return m_imgTrash; }
    PictureLabel* image1() const { return m_image1; }

protected:
    void customEvent(QEvent* event) override;

private:
    void buildPreview();
    void buildPlayList();
    void buildAlbums();
    void buildTrashAndWallpaper();
    void connectHandlers();
    void place(QWidget* widget, int left, int top, int width, int height);
    QFont plainFont(const QString& family) const;

    void setDirAlbum(const QString& folder);
    void prepareOnPress(const QModelIndex& index);
    void previewPlayListEntry();
    void previewAlbumFile();
    void showThumbnailSoon(const QString& path);
    void takeOffUnloadable(qsizetype row, qint16 code, BusyPointer& busy);
    void makeCurrent(qsizetype row);
    void saveQuietly();
    void showViews(bool shown);
    QList<qsizetype> selectedRows() const;
    qsizetype currentRow() const;
    QString albumsFolder() const;

    PicturesServices m_services;
    PlayListModel* m_playList = nullptr;
    AlbumFileModel* m_albumFiles = nullptr;
    QString m_dirAlbum;     ///< the folder the hidden folder list points at
    QString m_thumbnailDue; ///< the picture the thumbnail is to show next; null for none

    QLabel* m_label2 = nullptr;
    ImageView* m_imgPlayOrder = nullptr;
    QFrame* m_previewBox = nullptr;
    QLabel* m_label5 = nullptr;
    PageListView* m_lstImageNames = nullptr;
    PictureLabel* m_imgUp = nullptr;
    PictureLabel* m_imgDown = nullptr;
    QFrame* m_line4 = nullptr;
    QLabel* m_label4 = nullptr;
    QListWidget* m_lstAlbums = nullptr;
    PageListView* m_filAlbum = nullptr;
    QFrame* m_line5 = nullptr;
    PictureLabel* m_imgTrash = nullptr;
    ImageView* m_imgPlayOrder1 = nullptr;
    QFrame* m_shape1 = nullptr;
    PictureLabel* m_image1 = nullptr;
};

} // namespace vantrel
