/*
 * A widget laid over a dialog page that builds one play list's controls from a
 * PlayListPanelConfig, placing each at twip positions, and wires them to a PlayListModel and a
 * FolderFileModel. Choosing a folder fills the file view, and clicks and key moves in either list
 * are passed on as playListChosen or fileChosen. The trash, the Delete key and the arrows change
 * the list, and each change is saved. The shared m_removing flag holds back those choice signals
 * while rows are being removed. PlayListPage owns one panel, built by addPanel, and passes
 * loadFolders, loadPlayList and finishLoad on to it.
 */
#include "dialog/PlayListPanel.h"

#include "base/Failure.h"
#include "dialog/DialogPage.h"
#include "dialog/FocusFrame.h"
#include "dialog/FolderFileModel.h"
#include "dialog/PageArt.h"
#include "dialog/PageListView.h"
#include "dialog/PictureLabel.h"
#include "widgets/BusyCursor.h"
#include "widgets/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QScopedValueRollback>
#include <new>

namespace vantrel {

namespace {

const QString kSansSerif = QStringLiteral("MS Sans Serif");

/// Half the width of a separator line: 3 pixels at 96 dots per inch.
constexpr int kHalfLine = 22;

// A plain three-pixel-wide frame line, used for both the separator and the divider.
QFrame* line(QWidget* parent, QFrame::Shape shape) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(3);
    // The grey of the desktop's application work space, as the dividers always were.
    QPalette grey = frame->palette();
    // A plain QFrame draws its line in the WindowText colour, so setting it to Dark tints the
    // line.
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Dark));
    frame->setPalette(grey);
    return frame;
}

QLabel* heading(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setFont(dialogFont(kSansSerif, true));
    return label;
}

} // namespace

PlayListPanel::PlayListPanel(PlayListPanelConfig config, const QString& dataFolder, QWidget* page)
    : QWidget(page), m_config(std::move(config)), m_dataFolder(dataFolder),
      m_playList(new PlayListModel(m_config.list, dataFolder, this)),
      m_files(new FolderFileModel(m_config.filePatterns, m_config.list.pathToolTips, this)) {
    // The panel covers the whole page, and the event filter keeps it that size when the page is
    // resized.
    setGeometry(page->rect());
    page->installEventFilter(this);
    lower(); // under the page's own controls, which may lie within its bounds
    build();
    connectLists();
}

PlayListPanel::~PlayListPanel() = default;

bool PlayListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // Returns false, so the page still handles its own resize.
    return false;
}

void PlayListPanel::place(QWidget* widget, const QRect& twips) {
    widget->setGeometry(twipsRect(*this, twips));
}

PictureLabel* PlayListPanel::picture(const QString& name, const QString& tip, const QRect& twips) {
    auto* label = new PictureLabel(this);
    label->setObjectName(name);
    label->setToolTip(tip);
    place(label, twips);
    return label;
}

void PlayListPanel::build() {
    const PlayListPanelConfig::Places& at = m_config.places;
    auto* instructions = new QLabel(m_config.instructions, this);
    instructions->setFont(dialogFont(kSansSerif));
    instructions->setWordWrap(true);
    instructions->setAttribute(Qt::WA_TranslucentBackground);
    place(instructions, at.instructions);

    QLabel* playListHeading = heading(this, QStringLiteral("Play List"));
    // Only a position is given for the heading; adjustSize gives the label the size its text
    // needs.
    playListHeading->move(twipsPoint(*this, at.playListHeading.x(), at.playListHeading.y()));
    playListHeading->adjustSize();
    m_playListView = new PageListView(this);
    m_playListView->setObjectName(m_config.names.playList);
    m_playListView->setFont(dialogFont(kSansSerif));
    m_playListView->setModel(m_playList);
    m_playListView->setTakesFiles(true);
    place(m_playListView, at.playList);
    m_up = picture(m_config.names.up, m_config.upTip, at.up);
    // The arrow is drawn at the label's size, so picture() has to place the label first.
    m_up->setPixmap(QPixmap::fromImage(arrowPicture(m_up->size(), true)));
    m_down = picture(m_config.names.down, m_config.downTip, at.down);
    m_down->setPixmap(QPixmap::fromImage(arrowPicture(m_down->size(), false)));

    const QLine& separator = at.separator;
    place(line(this, QFrame::VLine),
          {separator.x1() - kHalfLine, separator.y1(), 2 * kHalfLine + 1, separator.dy()});
    QLabel* folderHeading = heading(this, m_config.folderHeading);
    folderHeading->move(twipsPoint(*this, at.folderHeading.x(), at.folderHeading.y()));
    folderHeading->adjustSize();
    m_folderList = new QListWidget(this);
    m_folderList->setObjectName(m_config.names.folders);
    m_folderList->setFont(dialogFont(m_config.folderListFont));
    place(m_folderList, at.folders);
    m_fileView = new PageListView(this);
    m_fileView->setObjectName(m_config.names.files);
    m_fileView->setFont(dialogFont(kSansSerif));
    m_fileView->setModel(m_files);
    place(m_fileView, at.files);
    for (QWidget* list : {static_cast<QWidget*>(m_playListView),
                          static_cast<QWidget*>(m_folderList), static_cast<QWidget*>(m_fileView)}) {
        FocusFrame::add(list);
    }
    const QLine& divider = at.divider;
    place(line(this, QFrame::HLine),
          {divider.x1(), divider.y1() - kHalfLine, divider.dx(), 2 * kHalfLine + 1});

    m_trash = picture(m_config.names.trash, m_config.trashTip, at.trash);
    m_trash->setTakesDrops(true);
    // As with the arrows, the can is drawn at the size the label got when it was placed.
    m_trash->setPixmap(QPixmap::fromImage(trashCanPicture(m_trash->size())));
    for (PageListView* view : {m_playListView, m_fileView}) {
        view->setFindsByTyping(m_config.findsByTyping);
    }
}

void PlayListPanel::connectLists() {
    connect(m_folderList, &QListWidget::currentRowChanged, this, &PlayListPanel::showFolder);
    if (m_config.rereadsFolderOnClick) {
        connect(m_folderList, &QListWidget::itemClicked, this, &PlayListPanel::showFolder);
    }
    // tell emits whichever signal it is handed, as a pointer to a member, with the view's current
    // row; nothing is emitted while m_removing is set.
    const auto chooser = [this](PageListView* view, auto chosen) {
        const auto tell = [this, view, chosen] {
            if (!m_removing) {
                Q_EMIT(this->*chosen)(view->currentIndex().row());
            }
        };
        connect(view, &QListView::clicked, this, tell);
        // Either every change of the current entry counts as a choice, or, for the picture list,
        // only keyMoved does; clicks count in both cases.
        if (m_config.followsCurrent) {
            connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, tell);
        } else {
            connect(view, &PageListView::keyMoved, this, tell);
        }
    };
    chooser(m_playListView, &PlayListPanel::playListChosen);
    chooser(m_fileView, &PlayListPanel::fileChosen);
    // The list's own current entry follows the view's, whatever moved it.
    connect(m_playListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { m_playList->setPosition(current.row()); });
    connect(m_playListView, &PageListView::deletePressed, this, &PlayListPanel::deleteKey);
    connect(m_trash, &PictureLabel::dropped, this, &PlayListPanel::removeSelected);
    connect(m_up, &PictureLabel::clicked, this, &PlayListPanel::moveUp);
    connect(m_down, &PictureLabel::clicked, this, &PlayListPanel::moveDown);
}

// ---- the load -------------------------------------------------------------------------------

void PlayListPanel::loadFolders() {
    // Making row 0 current emits currentRowChanged, which calls showFolder and fills the file
    // view.
    m_folderList->addItems(subFolderNames(m_dataFolder + u'/' + m_config.folderName));
    if (m_folderList->count() > 0) {
        m_folderList->setCurrentRow(0); // shows its files
    }
}

void PlayListPanel::loadPlayList() {
    m_playList->load();
    // Pictures leave the current entry that the view picks; only the following-current sound list
    // clears it.
    if (m_config.followsCurrent) {
        // Even when the list takes the keyboard focus, no entry becomes current by itself.
        m_playListView->setCurrentIndex(QModelIndex());
    }
}

void PlayListPanel::finishLoad() {
    if (m_folderList->count() == 0) {
        // With no folders there is nothing to list, so the file view is hidden; reloadFolders
        // shows it again once there are folders.
        m_fileView->hide();
    }
}

void PlayListPanel::reloadFolders(const QString& current) {
    m_folderList->clear();
    m_folderList->addItems(subFolderNames(m_dataFolder + u'/' + m_config.folderName));
    // After a rebuild the same folder is selected again by its exact text, if it is still there.
    const QList<QListWidgetItem*> found = m_folderList->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty()) {
        m_folderList->setCurrentItem(found.first());
    }
    m_fileView->setVisible(m_folderList->count() > 0);
}

void PlayListPanel::showFolder() {
    const QListWidgetItem* folder = m_folderList->currentItem();
    if (!folder) {
        return;
    }
    // A folder deleted since the load simply shows no files.
    m_files->setFolder(m_dataFolder + u'/' + m_config.folderName + u'/' + folder->text());
    // Clearing the current file keeps the next currentChanged from announcing a file the user
    // never chose.
    if (m_config.followsCurrent) {
        m_fileView->setCurrentIndex(QModelIndex());
    }
}

// ---- the play list --------------------------------------------------------------------------

qsizetype PlayListPanel::currentRow() const {
    return m_playListView->currentIndex().row();
}

bool PlayListPanel::severalSelected() const {
    return countSelected(*m_playListView->selectionModel(), 2) > 1;
}

void PlayListPanel::makeCurrent(qsizetype row) {
    const QModelIndex index = m_playList->index(static_cast<int>(row));
    // ClearAndSelect leaves only the moved entry selected, and the explicit signal previews it
    // whichever way the choices are connected.
    m_playListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    Q_EMIT playListChosen(row);
}

// Only Failure is swallowed here; bad_alloc still reaches the caller.
void PlayListPanel::saveQuietly() {
    try {
        m_playList->save();
    } catch (const Failure&) {
        // Nothing to tell: the file catches up at the next change that can be written.
    }
}

void PlayListPanel::removeSelected() {
    const QList<qsizetype> rows = selectedRowList(*m_playListView->selectionModel());
    if (rows.isEmpty()) {
        return;
    }
    const BusyCursor busy;
    bool removed = false;
    try {
        // The entries that become current as others go were not chosen by the user.
        const QScopedValueRollback quiet(m_removing, true);
        // The rollback sets m_removing back to false when the block ends, normally or by
        // exception, before setPosition below reads the view.
        m_playList->removeRowList(rows);
        m_playList->save();
        removed = true;
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
    // Even after a failure the list's position is set again from the view, since rows may have
    // gone before the save failed.
    m_playList->setPosition(currentRow());
    // entriesRemoved follows only when both the removal and the save succeeded.
    if (removed) {
        Q_EMIT entriesRemoved();
    }
}

void PlayListPanel::deleteKey() {
    // The question comes even with nothing selected; only Yes removes.
    if (showMessage(message(m_config.removeQuestion)) == Answer::Yes) {
        removeSelected();
    }
}

void PlayListPanel::moveUp() {
    // With several entries selected, nothing moves; the message explains why.
    if (severalSelected()) {
        showMessage(message(MessageId::MoveOnlyOnePicture));
        return;
    }
    const qsizetype row = currentRow();
    if (!m_playList->moveUp(row)) {
        return;
    }
    // The moved entry becomes current and is chosen again, and the new order is written.
    makeCurrent(row - 1);
    saveQuietly();
}

void PlayListPanel::moveDown() {
    const auto step = [this] {
        const qsizetype row = currentRow();
        // Example: an empty list, or the picture list with no current row, makes Down do nothing
        // without any message.
        if (m_playList->rowCount() == 0 || (row < 0 && m_config.downNeedsCurrentFirst)) {
            return;
        }
        if (severalSelected()) {
            showMessage(message(MessageId::MoveOnlyOnePicture));
            return;
        }
        if (!m_playList->moveDown(row)) {
            return;
        }
        makeCurrent(row + 1);
        if (m_config.moveDownReport.isEmpty()) {
            saveQuietly();
        } else {
            // With a report name the save may throw; the failure goes on to underHandler, which
            // wraps the step.
            m_playList->save();
        }
    };
    if (m_config.moveDownReport.isEmpty()) {
        step();
    } else {
        underHandler(m_config.moveDownReport, step);
    }
}

// ---- the page round it ----------------------------------------------------------------------

PlayListPage::PlayListPage(const QString& caption, DialogContext& context, QWidget* parent)
    : DialogPage(caption, context, parent) {
}

void PlayListPage::addPanel(PlayListPanelConfig config) {
    // The panel takes the application path as its data folder, where the list files and the folder
    // tree are kept.
    m_panel = new PlayListPanel(std::move(config), m_context.strAppPath, this);
}

void PlayListPage::loadFolders() {
    m_panel->loadFolders();
}

void PlayListPage::loadPlayList() {
    m_panel->loadPlayList();
}

void PlayListPage::finishLoad() {
    m_panel->finishLoad();
}

} // namespace vantrel
