/*
 * The saver's window: it shows the slide show's pictures in an ImageView, can run a band of
 * scrolling trivia lines along the bottom, plays sounds, and ends after user input. The
 * constructor builds the hidden child widgets and the timers and leaves the rest to opening. The
 * single-shot tmr drives the pictures: each tick calls ShowNextPicture, which loads the current
 * picture and starts decoding the next one. When transitions are on, the next start waits for the
 * image view's Notify signal. tmrScroll moves the band; registerActivity counts input and closes
 * the window, and closeEvent stops the sound and calls endProgram.
 */
#include "display/frmMainSS.h"

#include "display/ImageView.h"
#include "display/SaverWindowName.h"
#include "display/SlideShow.h"
#include "display/TickerLabel.h"
#include "display/ViewGeometry.h"
#include "sound/SoundRotation.h"
#include "sound/clsSoundManager.h"
#include "storage/Messages.h"
#include "storage/Random.h"
#include "storage/SaverSettings.h"
#include "storage/Settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <utility>

namespace vantrel {

namespace {

/// Input events passed over after a picture change; the next one ends the saver.
constexpr int kFreeInputs = 3;

QColor colourOf(StoredColour c) {
    return QColor(c.red(), c.green(), c.blue());
}

void endAtOnce() {
    QCoreApplication::exit(0);
}

} // namespace

frmMainSS::frmMainSS(Environment environment, QWidget* parent)
    : QWidget(parent), m_env(std::move(environment)), m_random(programRandom()) {
    // The default ends the event loop with code 0, so closeEvent can always call endProgram.
    if (!m_env.endProgram) {
        m_env.endProgram = endAtOnce;
    }
    // The children start hidden; opening and ShowNextPicture show them. The label is a child of
    // m_frame, so it moves with the band.
    m_image = new ImageView(this);
    m_image->hide();
    m_frame = new QWidget(this);
    m_frame->setAutoFillBackground(true);
    m_frame->hide();
    m_label = new TickerLabel(m_frame);
    m_label->hide();
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    // Single shot: each interval has to be started again, either after a picture is shown or on
    // the image view's Notify.
    tmr.setSingleShot(true);
    tmrScroll.setInterval(ticker::kTickMs);
    connect(&tmr, &QTimer::timeout, this, &frmMainSS::tmrTick);
    connect(&tmrScroll, &QTimer::timeout, this, &frmMainSS::tmrScrollTick);
    connect(m_image, &ImageView::Notify, this, &frmMainSS::imgNotify);
    // Mouse input over the picture counts as activity, and its four values are not used.
    for (auto signal : {&ImageView::MouseDown, &ImageView::MouseMove, &ImageView::MouseUp}) {
        connect(m_image, signal, this, [this](int, int, int, int) { registerActivity(); });
    }
    underHandler(QStringLiteral("SS Load"), [this] { opening(); });
}

frmMainSS::~frmMainSS() = default;

void frmMainSS::opening() {
    m_objSoundMan = std::make_unique<clsSoundManager>();
    m_rotation = std::make_unique<SoundRotation>(*m_objSoundMan, m_random);
    // A command line that starts with /p, in either case, marks a preview.
    m_preview = m_env.strCmdLine.left(2).toUpper() == QLatin1String("/P");
    setWindowTitle(m_preview ? kPreviewCaption : kSaverCaption);
    // A preview and a locker's guest leave the cursor and the stacking to their host.
    if (!m_preview && !m_env.hostedByLocker) {
        setCursor(Qt::BlankCursor);
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    const SaverStartSettings settings = readSaverStartSettings(m_env.store);
    setColours(settings);
    readLists();
    // Sounds play only when the saver is not muted, not in a preview, and the sound list has
    // entries.
    if (!settings.muted && !m_preview && m_sounds.count() > 0) {
        m_rotation->start(m_sounds, readRandomSounds(m_env.store));
    }
    // The band is set up only when it is switched on and there are lines to show in it.
    if (settings.quotesBandOn && m_trivia.count() > 0) {
        setUpBand();
    }
    // Resets the count, so the first kFreeInputs inputs are passed over.
    m_intActivityCount = 0;
    m_image->setTransitionsEnabled(!settings.transitionsOff);
    m_lngScrollSpeed = settings.scrollSpeed;
    // Only the first tick uses kFirstTickMs; each later tick reads its interval from the store.
    tmr.start(slides::kFirstTickMs);
}

void frmMainSS::setColours(const SaverStartSettings& s) {
    QPalette window = palette();
    window.setColor(QPalette::Window, colourOf(s.backColor));
    setPalette(window);
    QPalette band = m_frame->palette();
    band.setColor(QPalette::Window, colourOf(s.triviaBackColor));
    m_frame->setPalette(band);
    m_label->setTextColor(colourOf(s.triviaTextColor));
    m_label->setTextBackColor(colourOf(s.triviaBackColor));
    m_image->setBackColor(colourOf(s.backColor));
}

void frmMainSS::readLists() {
    ReadPlayList(m_env.strAppPath, m_playOrder, kPlayListFile, m_lst2);
    // An empty play list gets one chance: when firstRunPlayList is given and returns true, the
    // list is read again, with m_lst2 cleared first.
    if (m_playOrder.count() == 0 && m_env.firstRunPlayList && m_env.firstRunPlayList()) {
        m_lst2.clear();
        ReadPlayList(m_env.strAppPath, m_playOrder, kPlayListFile, m_lst2);
    }
    ReadTriviaList(m_env.strAppPath, m_trivia);
    ReadSounds(m_env.strAppPath, m_sounds);
}

void frmMainSS::setUpBand() {
    // The caption is set before the offset, because the start offset depends on the new line's
    // extent. raise puts the band above the image view.
    tmrScroll.start();
    m_label->show();
    placeBand();
    showNewLine();
    m_frame->show();
    m_label->setTextOffset(ticker::startOffset(m_label->TextExtent()));
    m_frame->raise();
}

// The band sits by the screen's size: in a small preview it lies out of sight below.
void frmMainSS::placeBand() {
    const QSize screen = screenSize();
    const double dpi = logicalDpiY();
    // The band's room is subtracted from the screen height after conversion at the vertical
    // logical DPI.
    const int bandTop = screen.height() - twipsToPixels(slides::kBandRoomTwips, dpi);
    m_frame->setGeometry(0, bandTop, screen.width(), twipsToPixels(ticker::kBandHeightTwips, dpi));
    m_label->setGeometry(0, twipsToPixels(ticker::kLabelTopTwips, dpi), screen.width(),
                         twipsToPixels(ticker::kLabelHeightTwips, dpi));
}

void frmMainSS::showNewLine() {
    // The generator is reseeded from the clock for each new line.
    m_random.reseedFromClock();
    m_label->setCaption(m_trivia.entries.value(m_random.below(m_trivia.count())));
}

void frmMainSS::tmrScrollTick() {
    const ticker::Step step =
        ticker::step(m_label->TextOffset(), m_label->TextExtent(), m_lngScrollSpeed);
    m_label->setTextOffset(step.offset);
    // The step's offset is already set by now; a new line then replaces the caption.
    if (step.newLine) {
        showNewLine();
    }
}

void frmMainSS::showSaver() {
    // A preview, or a guest inside a locker's window, is shown as an ordinary window with no
    // full-screen request.
    if (m_preview || m_env.hostedByLocker) {
        show();
        return;
    }
    // Without a window manager a full-screen request alone leaves the window at its size.
    setGeometry(currentScreen()->geometry());
    showFullScreen();
    raise();
    activateWindow();
    setFocus();
}

// Inside a locker's window, that window is the screen.
QSize frmMainSS::screenSize() const {
    if (m_env.hostedByLocker) {
        return size();
    }
    return currentScreen()->geometry().size();
}

const QScreen* frmMainSS::currentScreen() const {
    // Falls back to the primary screen while the widget has none.
    return screen() ? screen() : QGuiApplication::primaryScreen();
}

void frmMainSS::tmrTick() {
    // Stopping first lets the interval just read from the settings apply to the next start.
    tmr.stop();
    tmr.setInterval(readSlideIntervalMs(m_env.store));
    ShowNextPicture();
    // With transitions on, the restart is left to imgNotify. In a preview it happens only on the
    // failed-load path of ShowNextPicture.
    if (!m_image->TransitionsEnabled() && !m_preview) {
        tmr.start();
    }
}

void frmMainSS::imgNotify() {
    // A preview never restarts the timer from here.
    if (!m_preview) {
        tmr.start();
    }
}

void frmMainSS::ShowNextPicture() {
    // The view stays hidden while its effect, file and geometry change, and is shown again at the
    // end.
    m_image->hide();
    m_image->setTransitionEffect(static_cast<qint16>(slides::drawTransitionEffect(m_random)));
    m_image->setTransitionParam1(slides::kTransitionSpeed);
    m_image->setTransitionParam2(0);
    // The count is taken before a failed load can remove an entry, and the preview draws its place
    // from it.
    const qsizetype count = m_playOrder.count();
    // nextPosition also uses up any place drawn ahead, even in a preview, where the position is
    // then replaced.
    m_playOrder.position = nextPosition(readRandomPictures(m_env.store));
    if (m_preview) {
        m_image->setTransitionsEnabled(false);
        m_playOrder.position = slides::PickRandomPicture(count, m_random);
    }
    m_image->setImageFile(m_playOrder.current());
    // A picture that fails to load is dropped from the list. The place drawn ahead is cleared
    // because the places after the removed entry shift down by one.
    if (m_image->LoadResult() != 0 && m_playOrder.position >= 0) {
        m_playOrder.entries.removeAt(m_playOrder.position);
        m_playOrder.position = -1;
        m_drawnAhead = -1;
        try {
            SavePlayList(m_env.strAppPath, m_playOrder, kPlayListFile);
        } catch (const Failure&) {
            // The list in memory is right; the file is mended at the next failure.
        }
        // QTimer::start restarts a running timer, so tmrTick starting it again afterwards does no
        // harm.
        if (!m_image->TransitionsEnabled()) {
            tmr.start();
        }
    }
    const QSize area = slides::pictureArea(m_preview, size(), screenSize(),
                                           readBandAreaReserved(m_env.store), logicalDpiY());
    m_image->setGeometry(0, 0, area.width(), area.height());
    m_image->setDisplayMode(slides::kFitWholePicture);
    m_image->show();
    m_intActivityCount = 0;
    // The next picture is prepared only after this one is placed and shown.
    prepareNextPicture();
}

qsizetype frmMainSS::nextPosition(bool randomOrder) {
    // std::exchange uses up the place drawn ahead, so it serves at most once.
    const qsizetype drawn = std::exchange(m_drawnAhead, -1);
    if (!randomOrder) {
        return slides::nextInOrder(m_playOrder.position, m_playOrder.count());
    }
    // The place drawn ahead is used only while it is still inside the list; otherwise a new place
    // is drawn.
    return drawn >= 0 && drawn < m_playOrder.count()
               ? drawn
               : slides::PickRandomPicture(m_playOrder.count(), m_random);
}

// The next picture decodes while this one is on show, so its tick only has to bring it in.
// In random order its place is drawn now; should the order change meanwhile, the tick decides
// afresh.
void frmMainSS::prepareNextPicture() {
    // Nothing is prepared in a preview or when the list is empty.
    if (m_preview || m_playOrder.count() == 0) {
        return;
    }
    // In order, the next picture follows the current position. In random order, the place drawn
    // now is kept for nextPosition.
    qsizetype next = slides::nextInOrder(m_playOrder.position, m_playOrder.count());
    if (readRandomPictures(m_env.store)) {
        m_drawnAhead = slides::PickRandomPicture(m_playOrder.count(), m_random);
        next = m_drawnAhead;
    }
    m_image->prepare(m_playOrder.entries[next]);
}

void frmMainSS::registerActivity() {
    // Inside a locker's window, input never ends the saver.
    if (m_env.hostedByLocker) {
        return;
    }
    // The first kFreeInputs inputs since the last picture change are passed over; with 3, the
    // fourth one closes.
    if (m_intActivityCount < kFreeInputs) {
        ++m_intActivityCount;
        return;
    }
    // A preview never closes on input.
    if (!m_preview) {
        m_image->Abort();
        close();
    }
}

void frmMainSS::keyPressEvent(QKeyEvent* event) {
    // The key is accepted, so it is not passed on to the parent.
    event->accept();
    underHandler(QStringLiteral("Key Down"), [this] { registerActivity(); });
}

void frmMainSS::closeEvent(QCloseEvent* event) {
    unsetCursor();
    // Pops every override cursor, however many are stacked.
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
    }
    try {
        m_objSoundMan->StopMIDI();
    } catch (const Failure&) {
        // Closing goes on whatever the sound does.
    }
    // The rotation was built on the sound manager, so it is reset before the manager.
    m_rotation.reset();
    m_objSoundMan.reset();
    event->accept();
    // endProgram comes last, after the sound is stopped and released.
    m_env.endProgram();
}

void frmMainSS::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // In a preview the picture follows the window's size, and inside a locker the band is placed
    // again, since the window's size is the screen size there.
    if (m_preview && m_image->isVisible()) {
        m_image->setGeometry(rect());
    }
    if (m_env.hostedByLocker && m_frame->isVisible()) {
        placeBand();
    }
}

} // namespace vantrel
