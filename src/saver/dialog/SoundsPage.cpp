/*
 * Runs the Sound Files page. It puts the sound play list panel on the page, adds a play picture
 * and a hidden state label, and keeps the path of the sound last clicked in either list. A click
 * on the picture switches between previewing that sound and stopping it through the shared sound
 * manager, and starts a 200 ms status poll. The manager's SoundFinished signal brings the page
 * back to idle. The hidden label's text is the only record of the preview state.
 */
#include "dialog/SoundsPage.h"

#include "base/Messages.h"
#include "dialog/FolderFileModel.h"
#include "dialog/PageArt.h"
#include "dialog/PlayListConfigs.h"
#include "sound/clsSoundManager.h"
#include "widgets/BusyCursor.h"
#include "widgets/Twips.h"

#include <QLabel>
#include <QToolButton>
#include <new>

namespace vantrel {

namespace {

const QString kImgMusicClick = QStringLiteral("Img Music Click");
const QString kCaption = QStringLiteral("Sound Files");
constexpr int kPreviewPollMs = 200;

QString soundCaption(const QString& name) {
    return QStringLiteral("Sounds [") + name + u']';
}

} // namespace

SoundsPage::SoundsPage(DialogContext& context, QWidget* parent)
    : PlayListPage(kCaption, context, parent) {
    setObjectName(QStringLiteral("fraSounds"));
    tmrPreviewSound.setObjectName(QStringLiteral("tmrPreviewSound"));
    tmrPreviewSound.setInterval(kPreviewPollMs);
    addPanel(playListPanelConfig(PlayListKind::Sounds));
    m_imgMusic = new QToolButton(this);
    m_imgMusic->setObjectName(QStringLiteral("imgMusic"));
    m_imgMusic->setToolTip(QStringLiteral("Play Music"));
    m_imgMusic->setAutoRaise(true);
    m_imgMusic->setFocusPolicy(Qt::NoFocus);
    // Placed in twips relative to the page; the icon is then sized to fill the whole button.
    m_imgMusic->setGeometry(twipsRect(*this, 5715, 3960, 1050, 1425));
    m_imgMusic->setIconSize(m_imgMusic->size());
    m_lblMusic = new QLabel(kIdle, this);
    m_lblMusic->setObjectName(QStringLiteral("lblMusic"));
    m_lblMusic->setFont(dialogFont(QStringLiteral("MS Sans Serif")));
    m_lblMusic->hide();
    // Draws the idle picture at once, so the button has an icon before any click.
    setPreviewState(kIdle);

    connect(panel(), &PlayListPanel::fileChosen, this, &SoundsPage::filSoundsClick);
    connect(panel(), &PlayListPanel::playListChosen, this, &SoundsPage::lstSoundListClick);
    connect(m_imgMusic, &QToolButton::clicked, this, &SoundsPage::imgMusicClick);
    connect(&tmrPreviewSound, &QTimer::timeout, this, &SoundsPage::tmrPreviewSoundTick);
    connect(&m_context.objSoundMan, &clsSoundManager::SoundFinished, this,
            &SoundsPage::objSoundManSoundFinished);
}

SoundsPage::~SoundsPage() = default;

QString SoundsPage::previewState() const {
    return m_lblMusic->text();
}

void SoundsPage::filSoundsClick(qsizetype row) {
    // A row of -1 means there is no current entry; the last chosen sound and the caption stay as
    // they were.
    if (row < 0) {
        return;
    }
    m_strSelectedSound = availableSounds().filePath(row);
    setTitle(soundCaption(availableSounds().fileName(row)));
}

void SoundsPage::lstSoundListClick(qsizetype row) {
    if (row < 0) {
        return;
    }
    // Same as a file click, but the path and the name come from the play list model.
    m_strSelectedSound = playList().path(row);
    setTitle(soundCaption(playList().name(row)));
}

void SoundsPage::imgMusicClick() {
    underHandler(kImgMusicClick, [this] {
        const BusyCursor hourglass;
        // Decides by the label's text: while idle a click starts the preview, and any other state
        // stops it. So two clicks start one preview and then stop it.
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
        // Only the call is made here; its result is not used.
        m_context.objSoundMan.PreviewStatus();
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
}

void SoundsPage::objSoundManSoundFinished() {
    // Runs on SoundFinished, which the dialog also emits itself, so this must be harmless when
    // nothing plays.
    setPreviewState(kIdle);
    m_context.objSoundMan.StopMIDI();
}

void SoundsPage::setPreviewState(const QString& state) {
    // previewState reads this text back. The icon shows the playing picture only for kPlaying.
    m_lblMusic->setText(state);
    m_imgMusic->setIcon(
        QPixmap::fromImage(playButtonPicture(m_imgMusic->size(), state == kPlaying)));
}

} // namespace vantrel
