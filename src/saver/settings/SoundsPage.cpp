/*
 * Builds the sound play list page and runs it. The constructor creates the controls, places them,
 * then connects them; the dialog afterwards calls loadFolders, loadPlayList and finishLoad. Edits
 * to the play list go through the play list model, using the row that the view has as current or
 * the rows it has selected. Clicks in either list set m_strSelectedSound, and the last click wins;
 * that path is what the play picture previews. The preview state lives as the text of the hidden
 * label m_lblMusic: the play picture toggles it, the sound manager's SoundFinished signal resets
 * it, and the timer polls the sound manager.
 */
#include "settings/SoundsPage.h"

#include "settings/SoundFileListModel.h"
#include "settings/SoundPictures.h"
#include "settings/SoundPlayListModel.h"
#include "settings/SoundPlayListView.h"
#include "settings/SoundTrash.h"
#include "sound/clsSoundManager.h"
#include "storage/Messages.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QToolButton>
#include <new>

namespace vantrel {

namespace {

// The name given to underHandler for the play picture's handler.
const QString kImgMusicClick = QStringLiteral("Img Music Click");
const QString kCaption = QStringLiteral("Sound Files");
// Five polls a second.
constexpr int kPreviewPollMs = 200;

/// Twips to pixels at 96 dots per inch.
constexpr int px(int twips) {
    // One pixel is 15 twips at 96 dots per inch, whatever the screen's real resolution, and adding
    // 7 rounds to the nearest pixel. For example, 22 twips gives 29/15 = 1 pixel and 23 twips
    // gives 30/15 = 2 pixels.
    return (twips + 7) / 15;
}

QRect twipsRect(int left, int top, int width, int height) {
    return {px(left), px(top), px(width), px(height)};
}

// For example, "bell.wav" gives "Sounds [bell.wav]".
QString soundCaption(const QString& name) {
    return QStringLiteral("Sounds [") + name + u']';
}

// Bold is used only for the two list headings (see placeControls).
QFont pageFont(bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

/// The hourglass for as long as it lives, also when the step it covers fails.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copies are deleted, so each setOverrideCursor is matched by exactly one
    // restoreOverrideCursor.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

/// A list filled anew has no current entry until the user picks one, even when it takes the
/// keyboard focus: a sound is chosen only by the user.
void settleWithoutCurrent(QAbstractItemView* view) {
    // If an entry was current, this emits currentChanged. The connected click handler then sees no
    // valid index and returns early; for the play list, it first sets the model's current entry to
    // -1.
    view->setCurrentIndex(QModelIndex());
}

// The line is a child of parent, which owns it; no pointer to it is kept.
QFrame* makeLine(QWidget* parent, QFrame::Shape shape, const QRect& place) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(place);
    return line;
}

} // namespace

// The order matters. placeControls sets fonts and pictures on controls that must already exist,
// and connectControls needs the selection models that setModel creates.
SoundsPage::SoundsPage(DialogContext& context, QWidget* parent)
    : DialogPage(kCaption, context, parent) {
    setObjectName(QStringLiteral("fraSounds"));
    tmrPreviewSound.setObjectName(QStringLiteral("tmrPreviewSound"));
    // The interval is set here, but the timer is started only by the play picture.
    tmrPreviewSound.setInterval(kPreviewPollMs);
    createControls();
    placeControls();
    connectControls();
}

SoundsPage::~SoundsPage() = default;

QToolButton* SoundsPage::makePictureButton(const char* name, const QString& toolTip) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // NoFocus leaves the keyboard focus, and so the current row, in the list when a picture is
    // clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void SoundsPage::createControls() {
    m_playList = new SoundPlayListModel(m_context.strAppPath, this);
    m_files = new SoundFileListModel(this);
    createLabels();
    createLists();
    createPictures();
}

void SoundsPage::createLabels() {
    m_label1 = new QLabel(
        QStringLiteral("To add sounds to the play list drag and drop them from the Available "
                       "Sounds list or drag your own .wav or .mid sound files from your windows "
                       "folders.  Remove sounds by dragging names to trash."),
        this);
    m_label1->setWordWrap(true);
    m_label3 = new QLabel(QStringLiteral("Play List"), this);
    m_label9 = new QLabel(QStringLiteral("Available Sounds"), this);
    // Its text is the preview state that previewState() returns; it starts as kIdle.
    m_lblMusic = new QLabel(kIdle, this);
    m_lblMusic->setObjectName(QStringLiteral("lblMusic"));
    m_lblMusic->hide();
}

void SoundsPage::createLists() {
    m_lstSoundList = new SoundPlayListView(this);
    m_lstSoundList->setObjectName(QStringLiteral("lstSoundList"));
    m_lstSoundList->setModel(m_playList);
    m_lstSoundDir = new QListWidget(this);
    m_lstSoundDir->setObjectName(QStringLiteral("lstSoundDir"));
    m_filSounds = new QListView(this);
    m_filSounds->setObjectName(QStringLiteral("filSounds"));
    m_filSounds->setModel(m_files);
    // ExtendedSelection lets several sounds be dragged at once. A default CopyAction keeps the
    // view from removing dragged rows, which it would do for a move.
    m_filSounds->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_filSounds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_filSounds->setDragEnabled(true);
    m_filSounds->setDragDropMode(QAbstractItemView::DragOnly);
    m_filSounds->setDefaultDropAction(Qt::CopyAction);
}

void SoundsPage::createPictures() {
    m_imgSndUp = makePictureButton("imgSndUp", QStringLiteral("Move picture up in play list"));
    m_imgSndDown =
        makePictureButton("imgSndDown", QStringLiteral("Move picture down in play list"));
    // The trash is a label with a pixmap, not a button; its only action is the drop signal.
    m_imgSoundTrash = new SoundTrash(this);
    m_imgSoundTrash->setObjectName(QStringLiteral("imgSoundTrash"));
    m_imgSoundTrash->setToolTip(
        QStringLiteral("Drag selected sounds here to remove them from your current play-list.  "
                       "You may add them back again later."));
    m_imgMusic = makePictureButton("imgMusic", QStringLiteral("Play Music"));
}

void SoundsPage::placeControls() {
    // Only direct children that exist at this point get the font; the lines made below do not.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setFont(pageFont(child == m_label3 || child == m_label9));
    }
    // For example, 180 and 300 twips come to 12 and 20 pixels, and 7695 by 585 twips to 513 by 39.
    m_label1->setGeometry(twipsRect(180, 300, 7695, 585));
    m_label3->move(px(180), px(1035));
    m_lstSoundList->setGeometry(twipsRect(180, 1305, 2745, 4155));
    m_imgSndUp->setGeometry(twipsRect(3060, 1365, 360, 345));
    m_imgSndDown->setGeometry(twipsRect(3060, 1770, 360, 345));
    // A 90-twip-wide line centred on x = 3750 twips, running from 870 to 5445 twips down.
    makeLine(this, QFrame::VLine, twipsRect(3750 - 45, 870, 90, 5445 - 870));
    m_label9->move(px(3945), px(1035));
    m_lstSoundDir->setGeometry(twipsRect(3945, 1305, 3165, 900));
    m_filSounds->setGeometry(twipsRect(3945, 2250, 3165, 1455));
    // A 90-twip-high line centred on y = 3885 twips, from x = 3765 to 7110 twips.
    makeLine(this, QFrame::HLine, twipsRect(3765, 3885 - 45, 7110 - 3765, 90));
    m_imgSoundTrash->setGeometry(twipsRect(4200, 3960, 1050, 1425));
    m_imgMusic->setGeometry(twipsRect(5715, 3960, 1050, 1425));
    // Pictures are drawn only after setGeometry, since soundPicture is given each control's size;
    // drawn earlier, they would get the default size.
    m_imgSndUp->setIcon(soundPicture(SoundPicture::Up, m_imgSndUp->size()));
    m_imgSndDown->setIcon(soundPicture(SoundPicture::Down, m_imgSndDown->size()));
    m_imgSoundTrash->setPixmap(soundPicture(SoundPicture::Trash, m_imgSoundTrash->size()));
    // Making the icon as large as the button lets the picture fill it.
    for (QToolButton* button : {m_imgSndUp, m_imgSndDown, m_imgMusic}) {
        button->setIconSize(button->size());
    }
    // This shows the play picture at the play button's final size.
    setPreviewState(kIdle);
}

void SoundsPage::connectControls() {
    // A click on the row that is already current emits no currentRowChanged, so itemClicked is
    // connected too, to reload that folder's sounds.
    connect(m_lstSoundDir, &QListWidget::currentRowChanged, this, &SoundsPage::lstSoundDirClick);
    connect(m_lstSoundDir, &QListWidget::itemClicked, this, &SoundsPage::lstSoundDirClick);
    connect(m_filSounds->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &SoundsPage::filSoundsClick);
    // clicked lets a click on the current file set the caption again after the other list has
    // changed it.
    connect(m_filSounds, &QListView::clicked, this, &SoundsPage::filSoundsClick);
    connect(m_lstSoundList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &SoundsPage::lstSoundListClick);
    connect(m_lstSoundList, &QListView::clicked, this, &SoundsPage::lstSoundListClick);
    connect(m_lstSoundList, &SoundPlayListView::deleteKeyPressed, this,
            &SoundsPage::lstSoundListDeleteKey);
    connect(m_imgSoundTrash, &SoundTrash::dropped, this, &SoundsPage::RemoveSelectedSounds);
    connect(m_imgSndUp, &QToolButton::clicked, this, &SoundsPage::imgSndUpClick);
    connect(m_imgSndDown, &QToolButton::clicked, this, &SoundsPage::imgSndDownClick);
    connect(m_imgMusic, &QToolButton::clicked, this, &SoundsPage::imgMusicClick);
    // The tick polls the preview.
    connect(&tmrPreviewSound, &QTimer::timeout, this, &SoundsPage::tmrPreviewSoundTick);
    // When a sound ends, the play picture comes back.
    connect(&m_context.objSoundMan, &clsSoundManager::SoundFinished, this,
            &SoundsPage::objSoundManSoundFinished);
}

void SoundsPage::loadFolders() {
    m_lstSoundDir->addItems(subFolderNames(m_context.strAppPath + QStringLiteral("/sounds")));
    if (m_lstSoundDir->count() > 0) {
        // This emits currentRowChanged, so lstSoundDirClick shows the first folder's sounds.
        m_lstSoundDir->setCurrentRow(0);
    }
}

void SoundsPage::loadPlayList() {
    m_playList->load();
    settleWithoutCurrent(m_lstSoundList);
}

void SoundsPage::finishLoad() {
    if (m_lstSoundDir->count() == 0) {
        // Only the file list is hidden; the folder list and its heading stay.
        m_filSounds->hide();
    }
}

QString SoundsPage::previewState() const {
    return m_lblMusic->text();
}

void SoundsPage::lstSoundDirClick() {
    const QListWidgetItem* item = m_lstSoundDir->currentItem();
    // There is no item when the folder list is empty or nothing is current.
    if (!item) {
        return;
    }
    // A folder deleted since the load simply shows no sounds.
    m_files->setFolder(m_context.strAppPath + QStringLiteral("/sounds/") + item->text());
    // Cleared after the refill, so no file is selected until the user clicks one.
    settleWithoutCurrent(m_filSounds);
}

void SoundsPage::filSoundsClick() {
    const QModelIndex current = m_filSounds->currentIndex();
    if (!current.isValid()) {
        return;
    }
    // The full path goes to the preview, while the caption shows only the name.
    m_strSelectedSound = m_files->filePath(current.row());
    setTitle(soundCaption(m_files->fileName(current.row())));
}

void SoundsPage::lstSoundListClick() {
    // Removing rows moves the view's current index and emits currentChanged. Without this guard,
    // the caption and m_strSelectedSound would jump to a neighbouring entry.
    if (m_removing) {
        return; // the caption keeps naming the sound it named before the removal
    }
    const qsizetype row = currentRow();
    // The model's current entry is kept in step with the view, including -1 for no current entry.
    m_playList->setCurrent(row);
    if (row < 0) {
        return;
    }
    m_strSelectedSound = m_playList->lists().lstSound.current();
    setTitle(soundCaption(m_playList->lists().lstSoundList.current()));
}

void SoundsPage::lstSoundListDeleteKey() {
    // The question comes even with nothing selected; only Yes removes.
    if (showMessage(message(MessageId::RemoveSounds)) == Answer::Yes) {
        RemoveSelectedSounds();
    }
}

void SoundsPage::RemoveSelectedSounds() {
    // Rows come in selection order; removeEntries receives them as they are.
    const QList<qsizetype> rows = selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    WaitCursor hourglass;
    {
        // m_removing goes back to false at the end of the block, even if removeEntries throws.
        const QScopedValueRollback quiet(m_removing, true);
        m_playList->removeEntries(rows);
    }
    // The model's current entry is synced with the view's current row after removal, without
    // touching the caption.
    m_playList->setCurrent(currentRow());
}

void SoundsPage::imgSndUpClick() {
    // Only a single entry can be moved; with zero or one selected, the move goes ahead.
    if (severalSelected()) {
        showMessage(message(MessageId::MoveOnlyOnePicture));
        return;
    }
    // With no current row, or at the top, the model returns nothing and the selection stays as it
    // was.
    if (const auto moved = m_playList->moveUp(currentRow())) {
        makeCurrent(*moved);
    }
}

void SoundsPage::imgSndDownClick() {
    // An empty list returns quietly, before the check on several selected entries.
    if (m_playList->rowCount() == 0) {
        return;
    }
    if (severalSelected()) {
        showMessage(message(MessageId::MoveOnlyOnePicture));
        return;
    }
    if (const auto moved = m_playList->moveDown(currentRow())) {
        makeCurrent(*moved);
    }
}

void SoundsPage::imgMusicClick() {
    underHandler(kImgMusicClick, [this] {
        WaitCursor hourglass;
        // From idle, the label turns to kPlaying and the selected sound starts; otherwise the
        // label returns to kIdle and the playback stops.
        if (previewState() == kIdle) {
            setPreviewState(kPlaying);
            m_context.objSoundMan.PreviewSound(m_strSelectedSound);
        } else {
            setPreviewState(kIdle);
            m_context.objSoundMan.StopMIDI();
        }
        if (!tmrPreviewSound.isActive()) {
            tmrPreviewSound.start(); // a running poll keeps its beat
        }
    });
}

void SoundsPage::tmrPreviewSoundTick() {
    // A poll that breaks down is not worth the user's attention: the next one asks again.
    try {
        // The result of PreviewStatus is not used. Only Failure and bad_alloc are swallowed; any
        // other exception passes on.
        m_context.objSoundMan.PreviewStatus();
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
}

void SoundsPage::objSoundManSoundFinished() {
    setPreviewState(kIdle);
    m_context.objSoundMan.StopMIDI();
}

void SoundsPage::setPreviewState(const QString& state) {
    m_lblMusic->setText(state);
    // Idle shows the play picture; any other state shows the stop picture.
    const SoundPicture picture = state == kIdle ? SoundPicture::Play : SoundPicture::Stop;
    m_imgMusic->setIcon(soundPicture(picture, m_imgMusic->size()));
}

QList<qsizetype> SoundsPage::selectedRows() const {
    QList<qsizetype> rows;
    // In this single-column list, each selected item counts as a selected row.
    for (const QModelIndex& index : m_lstSoundList->selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    return rows;
}

bool SoundsPage::severalSelected() const {
    return m_lstSoundList->selectionModel()->selectedRows().size() > 1;
}

qsizetype SoundsPage::currentRow() const {
    const QModelIndex current = m_lstSoundList->currentIndex();
    // -1 means the view has no current entry.
    return current.isValid() ? current.row() : -1;
}

void SoundsPage::makeCurrent(qsizetype row) {
    // ClearAndSelect leaves only this row selected.
    m_lstSoundList->selectionModel()->setCurrentIndex(m_playList->index(int(row)),
                                                      QItemSelectionModel::ClearAndSelect);
    // Called directly as well, because currentChanged fires only when the index actually differs;
    // when it does fire, the handler just runs twice with the same values.
    lstSoundListClick();
}

} // namespace vantrel
