/*
 * Builds the Pictures page and runs its play list editing. The constructor places every widget in
 * twips through place, then wires the lists, arrows, trash and thumbnail to the handlers. Loading
 * comes in three calls: loadFolders fills the album lists, loadPlayList reads the list, and
 * finishLoad, which reads what the other two filled, previews the first entry. A click previews a
 * picture in the large view, then posts a low-priority event that hands the same picture to the
 * thumbnail. Removals and moves save the play list at once.
 */
#include "settings/PicturesPage.h"

#include "display/ImageView.h"
#include "display/ViewGeometry.h"
#include "settings/AlbumFileModel.h"
#include "settings/PicturesArt.h"
#include "settings/PicturesWidgets.h"
#include "settings/PlayListModel.h"
#include "storage/Failure.h"
#include "storage/Messages.h"

#include <QFrame>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QScreen>
#include <utility>

namespace vantrel {

namespace {

const QString kCaption = QStringLiteral("Pictures");
const QString kFillAlbum = QStringLiteral("Fill Album");
const QString kFlbNum = QStringLiteral("FLB NUM");
const QString kImgDown = QStringLiteral("Img Down");
// The private event type that tells the page to give the thumbnail its picture.
const auto kThumbnailDue = static_cast<QEvent::Type>(QEvent::User + 1);

// For example "Pictures [beach.jpg]".
QString previewCaption(const QString& name) {
    return kCaption + QStringLiteral(" [") + name + u']';
}

} // namespace

/// The hourglass while the page works; the normal pointer again however the work ends.
class BusyPointer {
public:
    // Restored once only, by release or by the destructor, whichever comes first, so each busy
    // pointer undoes exactly its own override.
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { release(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
    void release() {
        if (m_held) {
            QGuiApplication::restoreOverrideCursor();
            m_held = false;
        }
    }

private:
    bool m_held = true;
};

namespace {

// Plain frames used as dividers and boxes; the line is drawn in the WindowText colour, which is
// why that role is set.
QFrame* line(QWidget* parent, QFrame::Shape shape, int width) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(width);
    // The grey of the desktop's application work space, as the dividers always were.
    QPalette grey = frame->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Dark));
    frame->setPalette(grey);
    return frame;
}

} // namespace

// Adds range heights and stops at limit: ranges of 1 and 3 rows with limit 2 give 1, then 4, so 2
// is returned without reading further ranges.
int countSelected(const QItemSelectionModel& selection, int limit) {
    int count = 0;
    const QItemSelection ranges = selection.selection();
    for (const QItemSelectionRange& range : ranges) {
        count += range.height();
        if (count >= limit) {
            return limit;
        }
    }
    return count;
}

PicturesPage::PicturesPage(DialogContext& context, PicturesServices services, QWidget* parent)
    : DialogPage(kCaption, context, parent), m_services(std::move(services)),
      m_playList(new PlayListModel(context.strAppPath, this)),
      m_albumFiles(new AlbumFileModel(this)) {
    // The page sizes itself in the same units as its widgets.
    place(this, 0, 0, 8130, 5600);
    buildPreview();
    buildPlayList();
    buildAlbums();
    buildTrashAndWallpaper();
    // Handlers are connected last, once every widget they name exists.
    connectHandlers();
}

PicturesPage::~PicturesPage() = default;

void PicturesPage::place(QWidget* widget, int left, int top, int width, int height) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 96 dots per inch is assumed.
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    widget->setGeometry(twipsToPixels(left, dpi), twipsToPixels(top, dpi),
                        twipsToPixels(width, dpi), twipsToPixels(height, dpi));
}

QFont PicturesPage::plainFont(const QString& family) const {
    QFont plain(family);
    plain.setPointSizeF(8.25);
    // The page's bold caption font would otherwise be inherited by the lists and labels.
    plain.setBold(false); // said outright, or the page's bold caption font would show through
    return plain;
}

void PicturesPage::buildPreview() {
    m_label2 = new QLabel(
        QStringLiteral("To add pictures to the play list drag and drop them from the album(s) or "
                       "drag your own pictures from your windows folders.  Remove play list "
                       "pictures by dragging names to trash."),
        this);
    m_label2->setFont(plainFont(QStringLiteral("MS Sans Serif")));
    m_label2->setWordWrap(true);
    m_label2->setAttribute(Qt::WA_TranslucentBackground);
    place(m_label2, 105, 240, 7695, 465);
    // Created before the image view, which is stacked above it; the box shows once the view is
    // hidden.
    m_previewBox = line(this, QFrame::Box, 1);
    place(m_previewBox, 690, 825, 3540 - 690, 3015 - 825);
    m_imgPlayOrder = new ImageView(this);
    place(m_imgPlayOrder, 135, 765, 4185, 2415);
    m_imgPlayOrder->setDisplayMode(kDisplayModeFit);
    m_imgPlayOrder->setBackColor(palette().color(QPalette::Window));
}

void PicturesPage::buildPlayList() {
    m_label5 = new QLabel(QStringLiteral("Play List"), this);
    place(m_label5, 630, 3255, 2000, 240);
    // The placed width is only a start; the label then shrinks to its text.
    m_label5->adjustSize();
    m_lstImageNames = new PageListView(this);
    m_lstImageNames->setFont(plainFont(QStringLiteral("MS Sans Serif")));
    m_lstImageNames->setModel(m_playList);
    m_lstImageNames->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstImageNames->setDragEnabled(true);
    m_lstImageNames->setAcceptDrops(true);
    // Drags out of the play list, onto the trash, copy only, together with the model's drag
    // actions; the rows go only when the trash reports its drop.
    m_lstImageNames->setDragDropMode(QAbstractItemView::DragDrop);
    m_lstImageNames->setDefaultDropAction(Qt::CopyAction);
    m_lstImageNames->setDropIndicatorShown(false); // new entries always go to the end
    place(m_lstImageNames, 630, 3495, 2895, 2010);
    m_imgUp = new PictureLabel(this);
    m_imgUp->setToolTip(QStringLiteral("Move picture up in play list"));
    place(m_imgUp, 3780, 3525, 360, 345);
    m_imgUp->setPixmap(QPixmap::fromImage(arrowPicture(m_imgUp->size(), true)));
    m_imgDown = new PictureLabel(this);
    m_imgDown->setToolTip(QStringLiteral("Move picture down in play list"));
    place(m_imgDown, 3780, 3915, 360, 345);
    m_imgDown->setPixmap(QPixmap::fromImage(arrowPicture(m_imgDown->size(), false)));
}

void PicturesPage::buildAlbums() {
    m_line4 = line(this, QFrame::VLine, 3);
    // Starting 22 twips left of 4590 with a width of 45 centres the divider on 4590.
    place(m_line4, 4590 - 22, 765, 45, 5520 - 765);
    m_label4 = new QLabel(QStringLiteral("Album(s)"), this);
    place(m_label4, 4830, 780, 2000, 240);
    m_label4->adjustSize();
    m_lstAlbums = new QListWidget(this);
    m_lstAlbums->setFont(plainFont(QStringLiteral("Arial")));
    place(m_lstAlbums, 4830, 1050, 3000, 900);
    m_filAlbum = new PageListView(this);
    m_filAlbum->setFont(plainFont(QStringLiteral("MS Sans Serif")));
    m_filAlbum->setModel(m_albumFiles);
    m_filAlbum->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_filAlbum->setDragEnabled(true);
    // The album file list gives drags and takes no drops.
    m_filAlbum->setDragDropMode(QAbstractItemView::DragOnly);
    m_filAlbum->setDefaultDropAction(Qt::CopyAction);
    place(m_filAlbum, 4830, 1995, 3000, 2040);
    m_line5 = line(this, QFrame::HLine, 3);
    place(m_line5, 4590, 4185 - 22, 8025 - 4590, 45);
}

void PicturesPage::buildTrashAndWallpaper() {
    m_imgTrash = new PictureLabel(this);
    m_imgTrash->setToolTip(QStringLiteral("Drag selected pictures to remove them from your current "
                                          "play-list.  You may add them back again later."));
    m_imgTrash->setTakesDrops(true);
    place(m_imgTrash, 4995, 4215, 1050, 1425);
    m_imgTrash->setPixmap(QPixmap::fromImage(trashCanPicture(m_imgTrash->size())));
    m_shape1 = line(this, QFrame::Box, 1);
    place(m_shape1, 6525, 4350, 1005, 705); // shows where the thumbnail goes while it is hidden
    m_imgPlayOrder1 = new ImageView(this);
    place(m_imgPlayOrder1, 6510, 4335, 1035, 765);
    m_imgPlayOrder1->setDisplayMode(kDisplayModeFit);
    m_imgPlayOrder1->setBackColor(palette().color(QPalette::Window));
    m_image1 = new PictureLabel(this);
    place(m_image1, 6555, 5175, 960, 360);
    m_image1->setPixmap(QPixmap::fromImage(wallpaperCaptionPicture(m_image1->size())));
}

void PicturesPage::connectHandlers() {
    connect(m_lstAlbums, &QListWidget::currentRowChanged, this, &PicturesPage::albumClick);
    connect(m_filAlbum, &QListView::clicked, this, &PicturesPage::albumFileClick);
    connect(m_filAlbum, &PageListView::keyMoved, this, &PicturesPage::albumFileClick);
    // A press comes before its click, so the picture can start decoding before the click asks for
    // it.
    connect(m_lstImageNames, &QListView::pressed, this, &PicturesPage::prepareOnPress);
    connect(m_lstImageNames, &QListView::clicked, this, &PicturesPage::playListClick);
    connect(m_lstImageNames, &PageListView::keyMoved, this, &PicturesPage::playListClick);
    connect(m_lstImageNames, &PageListView::deletePressed, this, &PicturesPage::deleteKey);
    connect(m_imgTrash, &PictureLabel::dropped, this, &PicturesPage::RemoveSelectedPictures);
    connect(m_imgUp, &PictureLabel::clicked, this, &PicturesPage::moveUp);
    connect(m_imgDown, &PictureLabel::clicked, this, &PicturesPage::moveDown);
    connect(m_imgPlayOrder1, &ImageView::Click, this, &PicturesPage::exportWallpaper);
}

// ---- the load -------------------------------------------------------------------------------

QString PicturesPage::albumsFolder() const {
    // The albums live in a folder under the program's data path.
    return m_context.strAppPath + QStringLiteral("/albums");
}

void PicturesPage::setDirAlbum(const QString& folder) {
    m_dirAlbum = folder;
    // The file list first shows the pictures of the albums folder itself.
    m_albumFiles->setFolder(folder);
}

void PicturesPage::loadFolders() {
    setDirAlbum(albumsFolder());
    // Folder names are joined to m_dirAlbum by albumClick, so it has to be set before this.
    m_lstAlbums->addItems(subFolderNames(m_dirAlbum));
    if (m_lstAlbums->count() > 0) {
        m_lstAlbums->setCurrentRow(0); // runs the album click
    }
}

void PicturesPage::loadPlayList() {
    m_playList->load();
}

void PicturesPage::finishLoad() {
    // With no album folders the file list is hidden rather than left showing the albums folder's
    // own files.
    if (m_lstAlbums->count() == 0) {
        m_filAlbum->hide();
    }
    // Needs the play list already loaded; an empty list previews nothing.
    if (m_playList->rowCount() > 0) {
        makeCurrent(0);
    }
}

// ---- albums ---------------------------------------------------------------------------------

void PicturesPage::albumClick() {
    const QListWidgetItem* album = m_lstAlbums->currentItem();
    if (album) {
        // Null when no row is current, as while the list is empty; the file list is then left as
        // it was.
        m_albumFiles->setFolder(m_dirAlbum + u'/' + album->text());
    }
}

int PicturesPage::CountSelectedFiles() const {
    // Counting stops at 2, so the answer is 0, 1 or 2 for more.
    return underHandler(kFlbNum, [&] { return countSelected(*m_filAlbum->selectionModel(), 2); });
}

void PicturesPage::albumFileClick() {
    // A multiple selection, mostly the start of a drag, previews nothing.
    if (CountSelectedFiles() == 2) {
        return;
    }
    underHandler(kFillAlbum, [&] { previewAlbumFile(); });
}

void PicturesPage::previewAlbumFile() {
    // -1 when the list has no current entry.
    const int row = m_filAlbum->currentIndex().row();
    if (row < 0) {
        return;
    }
    // Shown before loading, since a removal from the play list may have hidden them.
    showViews(true);
    const QString path = m_albumFiles->filePath(row);
    m_imgPlayOrder->setImageFile(path);
    // A failed album file is only reported; unlike a play list entry it is not taken away, and the
    // title and thumbnail keep the last picture.
    if (const qint16 code = m_imgPlayOrder->LoadResult(); code != 0) {
        if (m_services.showLoadError) {
            m_services.showLoadError(code, path);
        }
        return;
    }
    showThumbnailSoon(path);
    setTitle(previewCaption(m_albumFiles->fileName(row)));
}

// ---- the play list --------------------------------------------------------------------------

qsizetype PicturesPage::currentRow() const {
    return m_lstImageNames->currentIndex().row();
}

QList<qsizetype> PicturesPage::selectedRows() const {
    // Read from the ranges themselves: asking the selection model for its rows takes time that
    // grows with the square of a scattered selection.
    QList<qsizetype> rows;
    const QItemSelection ranges = m_lstImageNames->selectionModel()->selection();
    for (const QItemSelectionRange& range : ranges) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // Rows come range by range in the selection's order, not sorted.
            rows.append(row);
        }
    }
    return rows;
}

void PicturesPage::showViews(bool shown) {
    m_imgPlayOrder->setVisible(shown);
    m_imgPlayOrder1->setVisible(shown);
}

void PicturesPage::saveQuietly() {
    try {
        m_playList->save();
    } catch (const Failure&) {
        // Nothing to tell: the file catches up at the next change that can be written.
    }
}

void PicturesPage::playListClick() {
    try {
        previewPlayListEntry();
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
}

void PicturesPage::previewPlayListEntry() {
    // Several selected entries mean a selection in progress, so nothing is previewed.
    if (countSelected(*m_lstImageNames->selectionModel(), 2) > 1) {
        return;
    }
    BusyPointer busy;
    showViews(true);
    const qsizetype row = currentRow();
    // The model's position follows the current row even when the picture shown stays the same.
    m_playList->setPosition(row);
    // Clicking the entry already shown skips reloading it.
    if (row < 0 || m_imgPlayOrder->ImageFile() == m_playList->path(row)) {
        return;
    }
    const QString path = m_playList->path(row);
    m_imgPlayOrder->setImageFile(path);
    if (const qint16 code = m_imgPlayOrder->LoadResult(); code != 0) {
        takeOffUnloadable(row, code, busy);
        return;
    }
    showThumbnailSoon(path);
    setTitle(previewCaption(m_playList->name(row)));
}

void PicturesPage::takeOffUnloadable(qsizetype row, qint16 code, BusyPointer& busy) {
    // Read before the removal, after which the row names another entry.
    const QString path = m_playList->path(row);
    m_playList->removeRowList({row});
    m_playList->save(); // a failure here ends the click without a word
    // The normal pointer comes back before the message, so the user does not answer it under the
    // hourglass.
    busy.release();
    if (m_services.showLoadError) {
        m_services.showLoadError(code, path);
    }
}

void PicturesPage::prepareOnPress(const QModelIndex& index) {
    // A plain press is most likely a click on its way: the picture decodes while the button is
    // down. A press that extends the selection previews nothing, so it starts nothing.
    if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
        return;
    }
    const QString path = m_playList->path(index.row());
    // A picture already shown is not decoded again.
    if (!path.isEmpty() && path != m_imgPlayOrder->ImageFile()) {
        m_imgPlayOrder->prepare(path);
    }
}

void PicturesPage::makeCurrent(qsizetype row) {
    const QModelIndex index = m_playList->index(static_cast<int>(row));
    // ClearAndSelect leaves this row as the only selected one, so the single-selection test in the
    // preview passes.
    m_lstImageNames->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    playListClick();
}

void PicturesPage::RemoveSelectedPictures() {
    const QList<qsizetype> rows = selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    BusyPointer busy;
    try {
        // If removal or saving throws, the preview stays shown; the busy pointer is restored
        // either way.
        m_playList->removeRowList(rows);
        m_playList->save();
        // The previewed picture may have been among the removed entries.
        showViews(false);
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
}

void PicturesPage::deleteKey() {
    if (showMessage(message(MessageId::RemoveImages)) == Answer::Yes) {
        RemoveSelectedPictures();
    }
}

void PicturesPage::moveUp() {
    // Stops at 2, which is enough to tell one selected entry from several.
    if (countSelected(*m_lstImageNames->selectionModel(), 2) > 1) {
        showMessage(message(MessageId::MoveOnlyOnePicture));
        return;
    }
    const qsizetype row = currentRow();
    // False for the first row or for no current row (-1), leaving nothing to do.
    if (!m_playList->moveUp(row)) {
        return;
    }
    // The selection follows the moved entry to its new row.
    makeCurrent(row - 1);
    // Here a failed save is swallowed; moveDown lets the same failure reach its handler.
    saveQuietly();
}

void PicturesPage::moveDown() {
    underHandler(kImgDown, [&] {
        const qsizetype row = currentRow();
        // Checked before the selection count, so an empty list or no current row shows no message.
        if (m_playList->rowCount() == 0 || row < 0) {
            return;
        }
        if (countSelected(*m_lstImageNames->selectionModel(), 2) > 1) {
            showMessage(message(MessageId::MoveOnlyOnePicture));
            return;
        }
        if (!m_playList->moveDown(row)) {
            return;
        }
        makeCurrent(row + 1);
        m_playList->save();
    });
}

void PicturesPage::showThumbnailSoon(const QString& path) {
    // The big preview is what the user waits for: the thumbnail decodes in the background
    // meanwhile and takes its picture once the preview is on the screen.
    // Posted below the priority of the paint request, so the preview is painted first.
    m_thumbnailDue = path;
    m_imgPlayOrder1->prepare(path);
    QCoreApplication::postEvent(this, new QEvent(kThumbnailDue), Qt::LowEventPriority - 1);
}

void PicturesPage::customEvent(QEvent* event) {
    // Only the page's own thumbnail event is acted on here.
    if (event->type() == kThumbnailDue) {
        showThumbnailNow();
    }
}

void PicturesPage::showThumbnailNow() {
    if (!m_thumbnailDue.isNull()) {
        // The path is cleared as it is handed over, so each request loads the thumbnail at most
        // once.
        m_imgPlayOrder1->setImageFile(std::exchange(m_thumbnailDue, QString()));
    }
}

void PicturesPage::exportWallpaper() {
    // A click that beats the posted event still exports the picture now previewed, not the one
    // before.
    showThumbnailNow();
    if (m_services.exportWallpaper) {
        m_services.exportWallpaper(m_imgPlayOrder1->CurrentPicture());
    }
}

} // namespace vantrel
