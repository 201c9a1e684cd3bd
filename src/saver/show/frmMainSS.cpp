#include "show/frmMainSS.h"

#include "base/Messages.h"
#include "base/Random.h"
#include "display/ImageView.h"
#include "display/ViewGeometry.h"
#include "platform/Platform.h"
#include "show/SaverWindowName.h"
#include "show/ScreenMirrors.h"
#include "show/SlideOnView.h"
#include "show/TickerBand.h"
#include "show/TickerLabel.h"
#include "sound/SoundRotation.h"
#include "sound/clsSoundManager.h"
#include "storage/SaverSettings.h"
#include "storage/Settings.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <utility>

namespace vantrel {

namespace {

QColor colourOf(StoredColour c) {
    return QColor(c.red(), c.green(), c.blue());
}

void endAtOnce() {
    QCoreApplication::exit(0);
}

} // namespace

frmMainSS::frmMainSS(Environment environment, QWidget* parent)
    : QWidget(parent), m_env(std::move(environment)), m_random(programRandom()),
      m_tmr(m_env.slideTimer ? m_env.slideTimer : &m_ownTimer),
      m_bandClock(m_env.bandClock ? m_env.bandClock : &m_ownBandClock) {
    if (!m_env.endProgram) {
        m_env.endProgram = endAtOnce;
    }
    m_image = new ImageView(this);
    m_image->setClock(m_env.transitionClock);
    m_image->hide();
    m_frame = new QWidget(this);
    m_frame->setAutoFillBackground(true);
    m_frame->hide();
    m_label = new TickerLabel(m_frame);
    m_label->hide();
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    tmrScroll.setInterval(ticker::kTickMs);
    connect(&tmrScroll, &QTimer::timeout, this, &frmMainSS::tmrScrollTick);
    connect(m_image, &ImageView::Notify, this, [this] { m_show->transitionEnded(); });
    for (auto signal : {&ImageView::MouseDown, &ImageView::MouseMove, &ImageView::MouseUp}) {
        connect(m_image, signal, this, [this](int, int, int, int) { registerActivity(); });
    }
    underHandler(QStringLiteral("SS Load"), [this] { opening(); });
}

frmMainSS::~frmMainSS() = default;

void frmMainSS::opening() {
    m_objSoundMan = std::make_unique<clsSoundManager>();
    m_rotation = std::make_unique<SoundRotation>(*m_objSoundMan, m_random);
    m_preview = m_env.strCmdLine.left(2).toUpper() == QLatin1String("/P");
    setWindowTitle(m_preview ? kPreviewCaption : kSaverCaption);
    // A preview and a locker's guest leave the cursor and the stacking to their host.
    if (!m_preview && !m_env.hostedByLocker) {
        setCursor(Qt::BlankCursor);
        setWindowFlags(coveringWindowFlags());
    }
    // Each setting is read at its own step, so a bad one stops the opening only there.
    const SaverColours colours = readSaverColours(m_env.store);
    setColours(colours);
    m_decoder = std::make_unique<BackgroundDecoder>(
        decodingForSlides(readSlideLook(m_env.store), m_env.decode));
    TextList playList = readLists();
    if (!readMuted(m_env.store) && !m_preview && m_sounds.count() > 0) {
        m_rotation->start(m_sounds, readRandomSounds(m_env.store));
    }
    if (readQuotesBandOn(m_env.store) && m_trivia.count() > 0) {
        setUpBand();
    }
    const bool transitionsOff = readTransitionsOff(m_env.store);
    m_image->setTransitionsEnabled(!transitionsOff);
    m_views.add(*this);
    if (m_env.mirrors) {
        m_views.add(*m_env.mirrors);
    }
    SlideShow::Options show{m_env.strAppPath, m_preview, !transitionsOff, {}};
    if (showOption(m_env.store, Setting::NoRepeats)) {
        show.deckFile = m_env.strAppPath + QStringLiteral("/deck.txt");
    }
    show.portraitPairs = showOption(m_env.store, Setting::PortraitPairs);
    show.panZoom = showOption(m_env.store, Setting::PanZoom);
    m_show = std::make_unique<SlideShow>(std::move(playList), std::move(show), m_env.store,
                                         m_random, *m_tmr, m_views);
    m_showKeys = !m_preview && !m_env.hostedByLocker && showOption(m_env.store, Setting::ShowKeys);
    m_lngScrollSpeed = readSaverScrollSpeed(m_env.store);
    // The line moves once a frame, or less often when it would not move a whole unit.
    tmrScroll.setInterval(ticker::stepIntervalMs(m_lngScrollSpeed, currentScreen()->refreshRate()));
    m_show->start();
}

void frmMainSS::setColours(const SaverColours& s) {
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

TextList frmMainSS::readLists() {
    TextList playList;
    TextList fileNames; // read with the play list, shown nowhere in the saver
    const ListFileState state = ReadPlayList(m_env.strAppPath, playList, kPlayListFile, fileNames);
    // A play list that is no list file (a pipe, say) is the user's to mend, not a first run's to
    // write over.
    if (state != ListFileState::LeftAlone && playList.count() == 0 && m_env.firstRunPlayList &&
        m_env.firstRunPlayList()) {
        fileNames.clear();
        ReadPlayList(m_env.strAppPath, playList, kPlayListFile, fileNames);
    }
    ReadTriviaList(m_env.strAppPath, m_trivia);
    ReadSounds(m_env.strAppPath, m_sounds);
    return playList;
}

void frmMainSS::setUpBand() {
    m_bandClock->restart();
    tmrScroll.start();
    m_label->show();
    placeBand();
    showNewLine();
    m_frame->show();
    startLine(ticker::startOffset(m_label->TextExtent()));
    m_frame->raise();
}

// The band sits by the screen's size: in a small preview it lies out of sight below.
void frmMainSS::placeBand() {
    const QSize screen = screenSize();
    const double dpi = logicalDpiY();
    const int bandTop = screen.height() - twipsToPixels(slides::kBandRoomTwips, dpi);
    m_frame->setGeometry(0, bandTop, screen.width(), twipsToPixels(ticker::kBandHeightTwips, dpi));
    m_label->setGeometry(0, twipsToPixels(ticker::kLabelTopTwips, dpi), screen.width(),
                         twipsToPixels(ticker::kLabelHeightTwips, dpi));
}

void frmMainSS::showNewLine() {
    m_random.reseedFromClock();
    m_label->setCaption(m_trivia.entries.value(m_random.below(m_trivia.count())));
}

void frmMainSS::startLine(int offset) {
    m_label->setTextOffset(offset);
    m_lineFrom = offset;
    m_lineSinceMs = m_bandClock->elapsedMs();
}

void frmMainSS::tmrScrollTick() {
    const ticker::Step step =
        ticker::step(m_label->TextOffset(), m_label->TextExtent(), m_lngScrollSpeed);
    if (step.newLine) {
        startLine(step.offset);
        showNewLine();
        return;
    }
    // Unchanged when the line has not moved a whole unit yet: nothing is drawn.
    m_label->setTextOffset(
        ticker::offsetAt(m_lineFrom, m_bandClock->elapsedMs() - m_lineSinceMs, m_lngScrollSpeed));
}

void frmMainSS::showSaver() {
    if (m_preview || m_env.hostedByLocker) {
        show();
        return;
    }
    // Without a window manager a full-screen request alone leaves the window at its size.
    setGeometry(currentScreen()->geometry());
    paintAhead();
    showFullScreen();
    raise();
    activateWindow();
    setFocus();
    if (platform::saverBypassesWindowManager()) {
        holdKeyboard(100);
    }
}

// A window that bypasses the window manager is given the keyboard by nobody: it takes it
// itself, once it is on the screen.
void frmMainSS::holdKeyboard(int triesLeft) {
    QWindow* window = windowHandle();
    if (!isVisible() || !window || window->setKeyboardGrabEnabled(true) || triesLeft <= 0) {
        return;
    }
    QTimer::singleShot(50, this, [this, triesLeft] { holdKeyboard(triesLeft - 1); });
}

// A new screen-sized buffer takes many page faults when first written (tens of milliseconds on
// some machines): the window's first frame is painted into it before the window maps, so it
// comes up at once instead of freezing the show for that long.
void frmMainSS::paintAhead() {
    if (isVisible()) {
        return; // moved to another monitor: Qt repaints it as it goes
    }
    create();
    QBackingStore* store = backingStore();
    if (!store) {
        return;
    }
    const QRegion whole(rect());
    store->resize(size());
    store->beginPaint(whole);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter painter(device);
        painter.fillRect(rect(), palette().color(QPalette::Window));
    }
    store->endPaint();
}

// Inside a locker's window, that window is the screen.
QSize frmMainSS::screenSize() const {
    if (m_env.hostedByLocker) {
        return size();
    }
    return currentScreen()->geometry().size();
}

const QScreen* frmMainSS::currentScreen() const {
    return screen() ? screen() : QGuiApplication::primaryScreen();
}

// The picture decodes on a worker; the one on show stays until it is there.
void frmMainSS::showSlide(const Slide& slide, Shown shown) {
    const QSize area = pictureArea(slide.bandAreaReserved);
    m_decoder->load(slideRequest(slide.path, slide.partner), decodeBound(area),
                    [this, slide, area, shown](const QString&, DecodedPicture picture) {
                        const bool paired = picture.paired;
                        bringSlideIn(*m_image, slide, QRect(QPoint(0, 0), area), slide.path,
                                     std::move(picture));
                        shown(m_image->LoadResult(), paired);
                    });
}

void frmMainSS::prepare(const QString& path, const QString& partner) {
    m_decoder->prepare(slideRequest(path, partner),
                       decodeBound(pictureArea(readBandAreaReserved(m_env.store))));
}

QSize frmMainSS::pictureArea(bool bandAreaReserved) const {
    return slides::pictureArea(m_preview, size(), screenSize(), bandAreaReserved, logicalDpiY());
}

QSize frmMainSS::decodeBound(QSize area) const {
    return (QSizeF(area) * devicePixelRatioF()).toSize();
}

void frmMainSS::registerActivity() {
    if (!m_env.hostedByLocker && m_show->input()) {
        m_image->Abort();
        close();
    }
}

void frmMainSS::keyPressEvent(QKeyEvent* event) {
    event->accept();
    pressKey(event->key());
}

void frmMainSS::pressKey(int key) {
    if (m_showKeys) {
        switch (key) {
        case Qt::Key_Left:
            m_show->showPrevious();
            return;
        case Qt::Key_Right:
            m_show->showNext();
            return;
        case Qt::Key_Space:
            m_show->togglePause();
            return;
        default:
            break;
        }
    }
    underHandler(QStringLiteral("Key Down"), [this] { registerActivity(); });
}

void frmMainSS::closeEvent(QCloseEvent* event) {
    if (m_decoder) {
        m_decoder->cancel(); // a picture still decoding is left to its worker
    }
    unsetCursor();
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
    }
    try {
        m_objSoundMan->StopMIDI();
    } catch (const Failure&) {
        // Closing goes on whatever the sound does.
    }
    m_rotation.reset();
    m_objSoundMan.reset();
    event->accept();
    m_env.endProgram();
}

void frmMainSS::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_preview && m_image->isVisible()) {
        m_image->setGeometry(rect());
    }
    // A locker's window and a monitor may change size while the band is up. A locker's window
    // gets its size before the saver window first shows, when nothing in it counts as visible
    // yet: the band follows any size given while it is set up.
    if (!m_preview && !m_frame->isHidden()) {
        placeBand();
    }
}

} // namespace vantrel
