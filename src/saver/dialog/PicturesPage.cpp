#include "dialog/PicturesPage.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "decoding/LoadResult.h"
#include "dialog/AlbumLinks.h"
#include "dialog/FolderFileModel.h"
#include "dialog/PageArt.h"
#include "dialog/PageListView.h"
#include "dialog/PictureLabel.h"
#include "dialog/PlayListConfigs.h"
#include "display/ImageView.h"
#include "display/ViewGeometry.h"
#include "widgets/BusyCursor.h"
#include "widgets/Twips.h"

#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QToolButton>
#include <utility>

namespace vantrel {

namespace {

const QString kCaption = QStringLiteral("Pictures");
const QString kFillAlbum = QStringLiteral("Fill Album");
const QString kFlbNum = QStringLiteral("FLB NUM");
const auto kThumbnailDue = static_cast<QEvent::Type>(QEvent::User + 1);

QString previewCaption(const QString& name) {
    return kCaption + QStringLiteral(" [") + name + u']';
}

QFrame* outline(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    QPalette grey = frame->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Dark));
    frame->setPalette(grey);
    return frame;
}

} // namespace

PicturesPage::PicturesPage(DialogContext& context, PicturesServices services, QWidget* parent)
    : PlayListPage(kCaption, context, parent), m_services(std::move(services)) {
    setGeometry(twipsRect(*this, 0, 0, 8130, 5600));
    addPanel(playListPanelConfig(PlayListKind::Pictures));
    buildPreview();
    buildThumbnail();
    buildAlbumButtons();
    connectHandlers();
}

PicturesPage::~PicturesPage() = default;

void PicturesPage::buildPreview() {
    m_previewBox = outline(this);
    m_previewBox->setGeometry(twipsRect(*this, 690, 825, 3540 - 690, 3015 - 825));
    m_imgPlayOrder = new ImageView(this);
    m_imgPlayOrder->setGeometry(twipsRect(*this, 135, 765, 4185, 2415));
    m_imgPlayOrder->setDisplayMode(kDisplayModeFit);
    m_imgPlayOrder->setBackColor(palette().color(QPalette::Window));
}

void PicturesPage::buildThumbnail() {
    m_shape1 = outline(this);
    // Shows where the thumbnail goes while it is hidden.
    m_shape1->setGeometry(twipsRect(*this, 6525, 4350, 1005, 705));
    m_imgPlayOrder1 = new ImageView(this);
    m_imgPlayOrder1->setGeometry(twipsRect(*this, 6510, 4335, 1035, 765));
    m_imgPlayOrder1->setDisplayMode(kDisplayModeFit);
    m_imgPlayOrder1->setBackColor(palette().color(QPalette::Window));
    m_image1 = new PictureLabel(this);
    m_image1->setGeometry(twipsRect(*this, 6555, 5175, 960, 360));
    m_image1->setPixmap(QPixmap::fromImage(wallpaperCaptionPicture(m_image1->size())));
}

// Beside the albums' heading, at the right end of its row: how photos that lie elsewhere come
// in, and where albums live. Each is as wide as its text, so both fit on every font.
void PicturesPage::buildAlbumButtons() {
    const QRect row = twipsRect(*this, 4830, 750, 3000, 285); // the heading's row, list-wide
    const auto button = [this, &row](const QString& name, const QString& text, const QString& tip,
                                     int right) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setFont(dialogFont(QStringLiteral("MS Sans Serif")));
        const QSize size(b->sizeHint().width(), row.height());
        b->setGeometry(QRect(QPoint(right - size.width() + 1, row.top()), size));
        return b;
    };
    m_cmdOpenAlbums =
        button(QStringLiteral("cmdOpenAlbums"), QStringLiteral("Open"),
               QStringLiteral("Open the albums folder.  Every folder of photos in it is an album."),
               row.right());
    m_cmdAddAlbum = button(QStringLiteral("cmdAddAlbum"), QStringLiteral("Add..."),
                           QStringLiteral("Add a folder of your photos as an album.  Its photos "
                                          "stay where they are: the album links to the folder."),
                           m_cmdOpenAlbums->geometry().left() - 4);
}

void PicturesPage::connectHandlers() {
    connect(panel(), &PlayListPanel::fileChosen, this, &PicturesPage::albumFileClick);
    connect(panel(), &PlayListPanel::playListChosen, this, &PicturesPage::playListClick);
    connect(panel(), &PlayListPanel::entriesRemoved, this, [this] { showViews(false); });
    connect(lstImageNames(), &QListView::pressed, this, &PicturesPage::prepareOnPress);
    connect(m_imgPlayOrder1, &ImageView::Click, this, &PicturesPage::exportWallpaper);
    connect(m_cmdAddAlbum, &QToolButton::clicked, this, &PicturesPage::addFolderAsAlbum);
    connect(m_cmdOpenAlbums, &QToolButton::clicked, this, &PicturesPage::openAlbumsFolder);
}

// ---- the load -------------------------------------------------------------------------------

void PicturesPage::finishLoad() {
    PlayListPage::finishLoad();
    if (playList()->rowCount() > 0) {
        panel()->makeCurrent(0);
    }
}

// ---- albums ---------------------------------------------------------------------------------

int PicturesPage::CountSelectedFiles() const {
    return underHandler(kFlbNum, [&] { return countSelected(*filAlbum()->selectionModel(), 2); });
}

void PicturesPage::albumFileClick() {
    if (CountSelectedFiles() == 2) {
        return;
    }
    underHandler(kFillAlbum, [&] { previewAlbumFile(); });
}

void PicturesPage::previewAlbumFile() {
    const int row = filAlbum()->currentIndex().row();
    if (row < 0) {
        return;
    }
    showViews(true);
    const QString path = albumFiles()->filePath(row);
    m_imgPlayOrder->setImageFile(path);
    if (const qint16 code = m_imgPlayOrder->LoadResult(); code != 0) {
        // Where no decoder could read it, the view says why in its place.
        if (m_services.showLoadError && code != loadresult::Cancelled) {
            m_services.showLoadError(code, path);
        }
        return;
    }
    showThumbnailSoon(path);
    setTitle(previewCaption(albumFiles()->fileName(row)));
}

// ---- the play list --------------------------------------------------------------------------

void PicturesPage::showViews(bool shown) {
    m_imgPlayOrder->setVisible(shown);
    m_imgPlayOrder1->setVisible(shown);
}

void PicturesPage::playListClick() {
    try {
        previewPlayListEntry();
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
}

void PicturesPage::previewPlayListEntry() {
    if (countSelected(*lstImageNames()->selectionModel(), 2) > 1) {
        return;
    }
    BusyCursor busy;
    showViews(true);
    const qsizetype row = panel()->currentRow();
    const QString path = playList()->path(row);
    if (row < 0 || m_imgPlayOrder->ImageFile() == path) {
        return;
    }
    m_imgPlayOrder->setImageFile(path);
    if (const qint16 code = m_imgPlayOrder->LoadResult(); code != 0) {
        // Only a picture a decoder could not read leaves the list; where no decoder could read
        // it, the view says why in its place.
        if (code != loadresult::Cancelled) {
            takeOffUnloadable(row, code, busy);
        }
        return;
    }
    showThumbnailSoon(path);
    setTitle(previewCaption(playList()->name(row)));
}

void PicturesPage::takeOffUnloadable(qsizetype row, qint16 code, BusyCursor& busy) {
    const QString path = playList()->path(row);
    playList()->removeRowList({row});
    playList()->save(); // a failure here ends the click without a word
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
    const QString path = playList()->path(index.row());
    if (!path.isEmpty() && path != m_imgPlayOrder->ImageFile()) {
        m_imgPlayOrder->prepare(path);
    }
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
    if (event->type() == kThumbnailDue) {
        showThumbnailNow();
    }
}

void PicturesPage::showThumbnailNow() {
    if (!m_thumbnailDue.isNull()) {
        m_imgPlayOrder1->setImageFile(std::exchange(m_thumbnailDue, QString()));
    }
}

void PicturesPage::exportWallpaper() {
    showThumbnailNow();
    if (m_services.exportWallpaper) {
        m_services.exportWallpaper(m_imgPlayOrder1->CurrentPicture());
    }
}

// ---- bringing photos in -------------------------------------------------------------------

QString PicturesPage::albumsFolder() const {
    return m_context.strAppPath + QStringLiteral("/albums");
}

void PicturesPage::addFolderAsAlbum() {
    const QString folder = m_services.chooseFolder ? m_services.chooseFolder(window()) : QString();
    if (folder.isEmpty()) {
        return;
    }
    const AlbumLink link = addAlbumLink(albumsFolder(), folder);
    if (!link.error.isEmpty()) {
        showMessage(message(MessageId::AlbumNotAdded, {folder, link.error}));
        return;
    }
    panel()->reloadFolders(link.album);
}

void PicturesPage::openAlbumsFolder() {
    QDir().mkpath(albumsFolder());
    if (m_services.openFolder) {
        m_services.openFolder(window(), albumsFolder());
    }
}

} // namespace vantrel
