/*
 * Shows decoded pictures with timed transition effects and an optional slow pan-and-zoom. A new
 * picture goes through showPicture, which takes what is on show as the outgoing frame, keeps the
 * new decode, marks the frame stale, and then starts or defers a transition or starts the move at
 * once. frame() lays out the composed frame lazily, when painting needs it. One QTimer drives both
 * transitions and moves through advanceTransition, with time read from a replaceable clock.
 * finishTransition ends a transition, starts the move and emits Notify. Mouse events go out again
 * as button and shift bit codes with coordinates in twips.
 */
#include "display/ImageView.h"

#include "decoding/DecodeService.h"
#include "decoding/LoadResult.h"
#include "display/Caption.h"
#include "display/ViewGeometry.h"
#include "platform/LargeMemory.h"
#include "widgets/Twips.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTransform>

namespace vantrel {
namespace {

// About 60 frames a second; the progress comes from the clock, so a late tick only skips ahead.
constexpr int kFrameIntervalMs = 16;
/// How far a standing picture's move zooms in.
constexpr double kMoveZoom = 1.12;

// Left 1, right 2, middle 4: left with right held gives 3.
int buttonCode(Qt::MouseButtons buttons) {
    return (buttons.testFlag(Qt::LeftButton) ? 1 : 0) |
           (buttons.testFlag(Qt::RightButton) ? 2 : 0) |
           (buttons.testFlag(Qt::MiddleButton) ? 4 : 0);
}

// Shift 1, Control 2, Alt 4: Control with Alt gives 6.
int shiftCode(Qt::KeyboardModifiers modifiers) {
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) |
           (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
           (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

} // namespace

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    // paintEvent covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(kFrameIntervalMs);
    connect(&m_frameTimer, &QTimer::timeout, this, &ImageView::advanceTransition);
    // Hidden at first, so a transition set before the first show waits in m_pending until
    // showEvent.
    setVisible(false);
}

ImageView::~ImageView() = default;

void ImageView::setImageFile(const QString& path) {
    // The decode is asked for at decodeBound(), the same size that prepare() uses.
    showPicture(path, m_decoder.take(path, decodeBound()));
}

void ImageView::showPicture(const QString& path, DecodedPicture decoded) {
    // Taken before finishTransition clears the transition state, so a picture replaced
    // mid-transition or mid-move leaves exactly as it looked.
    QImage outgoing = frameOnShow();
    QImage outgoingPicture = m_picture;
    // false: a transition cut short here emits no Notify; the move it may start is stopped again
    // by the next two lines.
    finishTransition(false);
    m_moving = false; // the new picture moves once it is in
    m_frameTimer.stop();
    m_imageFile = path;
    keepPicture(path, std::move(decoded));
    recompose();
    // With transitions on and the view hidden, the transition waits for showEvent; with them off,
    // the new picture is on show at once and its move starts.
    if (m_transitionsEnabled) {
        m_outgoing = std::move(outgoing);
        m_outgoingPicture = std::move(outgoingPicture);
        m_pending = true;
        if (isVisible())
            startTransition();
    } else {
        startMove();
    }
    update();
}

void ImageView::setTransitionsEnabled(bool enabled) {
    m_transitionsEnabled = enabled;
}

void ImageView::setDisplayMode(qint32 mode) {
    m_displayMode = mode;
    // Only marks the frame stale; the layout happens in frame() at the next paint.
    recompose();
    update();
}

void ImageView::setBackColor(const QColor& colour) {
    m_backColor = colour;
    recompose();
    update();
}

void ImageView::Move(int left, int top, int width, int height) {
    setGeometry(twipsRect(*this, left, top, width, height));
}

QImage ImageView::CurrentPicture() const {
    const QSize wanted = screenSize();
    // The file is read again only when the last good picture was reduced and is smaller than the
    // screen in both directions; otherwise it is returned as kept.
    const bool smallerThanScreen =
        m_lastGood.width() < wanted.width() && m_lastGood.height() < wanted.height();
    if (m_lastGood.isNull() || !m_lastGoodReduced || !smallerThanScreen)
        return m_lastGood;
    // Shown small (a thumbnail), but wanted whole: read the file again at screen size.
    DecodedPicture larger = decodeInHelper(m_picturePath, wanted);
    // After a failed re-read the reduced copy stays and is returned.
    if (larger.loadResult == loadresult::Ok) {
        m_lastGood = std::move(larger.image);
        m_lastGoodReduced = larger.reduced;
    }
    return m_lastGood;
}

void ImageView::Abort() {
    finishTransition(false);
}

void ImageView::setClock(TransitionClock* clock) {
    // nullptr falls back to the member clock, so m_clock is never null.
    m_clock = clock ? clock : &m_steadyClock;
}

void ImageView::advanceTransition() {
    // During a move, only the picture's place is repainted, converted from device to logical
    // pixels; once the move's time is over the timer stops after this last repaint.
    if (m_moving) {
        if (m_clock->elapsedMs() >= m_moveMs)
            m_frameTimer.stop(); // it stands at the end of its move
        const QRect place = picturePlace();
        update(QRectF(QPointF(place.topLeft()) / devicePixelRatioF(),
                      QSizeF(place.size()) / devicePixelRatioF())
                   .toAlignedRect());
        return;
    }
    if (!m_running)
        return;
    // Progress at or past 1.0 ends the transition and emits Notify.
    if (progress() >= 1.0) {
        finishTransition(true);
        return;
    }
    update();
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The frame is in device pixels; it differs from the logical size on a screen with a pixel
    // ratio other than 1.
    const bool scaled = frameSize() != size();
    // A moving fitted picture is drawn straight onto the widget, its device pixels scaled down by
    // the pixel ratio.
    if (drawsMove()) {
        drawMove(painter, frame(), 1.0 / devicePixelRatioF());
        return;
    }
    // With no transition running, the composed frame is stretched over the widget's logical
    // rectangle.
    if (!m_running) {
        painter.drawImage(QRect(rect()), frame());
        return;
    }
    if (!scaled) {
        m_transition.paint(painter, m_outgoing, frame(), easedProgress(progress()));
        return;
    }
    // On a high-density screen the effect works in device pixels, then goes up in one piece.
    if (m_paintBuffer.size() != frameSize())
        m_paintBuffer = platform::largeImage(frameSize(), QImage::Format_RGB32);
    QPainter buffer(&m_paintBuffer);
    m_transition.paint(buffer, m_outgoing, frame(), easedProgress(progress()));
    buffer.end();
    painter.drawImage(QRect(rect()), m_paintBuffer);
}

void ImageView::resizeEvent(QResizeEvent*) {
    // A larger view may need more pixels than a reduced decode holds; while a transition runs, its
    // outgoing frame and effect are also rebuilt at the new size.
    reloadLargerIfNeeded();
    recompose();
    if (m_running) {
        m_outgoing = composeFrame(m_outgoingPicture, frameSize(), m_backColor, m_displayMode);
        m_transition = Transition(m_effect, frameSize());
    }
}

void ImageView::showEvent(QShowEvent*) {
    // A transition set while the view was hidden begins when it is shown.
    if (m_pending)
        startTransition();
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    emitMouse(event, &ImageView::MouseDown);
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    emitMouse(event, &ImageView::MouseMove);
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    emitMouse(event, &ImageView::MouseUp);
    // A click needs the press on this view and the release inside it; a release outside emits no
    // Click.
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Q_EMIT Click();
}

QSize ImageView::decodeBound() const {
    // Before the first Move the view's size means nothing yet; the screen bounds what it can show.
    if (testAttribute(Qt::WA_Resized) && !size().isEmpty())
        return frameSize();
    return screenSize();
}

QSize ImageView::frameSize() const {
    // Device pixels: 800x600 at a ratio of 1.5 gives 1200x900.
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

QSize ImageView::screenSize() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen, 1920x1080 logical pixels are taken.
    const QSize logical = s ? s->size() : QSize(1920, 1080);
    return (QSizeF(logical) * devicePixelRatioF()).toSize();
}

double ImageView::progress() const {
    // Not clamped: past the duration the value exceeds 1.0; a zero or negative duration counts as
    // 1 ms.
    return static_cast<double>(m_clock->elapsedMs()) / std::max(1, m_durationMs);
}

// What the view shows at this moment, at device size (the moving framing, the plain frame, or the
// transition's current mix), so the next transition starts from it.
QImage ImageView::frameOnShow() const {
    if (drawsMove()) {
        QImage now = platform::largeImage(frameSize(), QImage::Format_RGB32);
        QPainter painter(&now);
        drawMove(painter, frame(), 1.0);
        return now;
    }
    if (!m_running)
        return frame();
    QImage mid = platform::largeImage(frameSize(), QImage::Format_RGB32);
    QPainter painter(&mid);
    m_transition.paint(painter, m_outgoing, frame(), easedProgress(progress()));
    return mid;
}

void ImageView::prepare(const QString& path) {
    m_decoder.prepare(path, decodeBound());
}

void ImageView::keepPicture(const QString& path, DecodedPicture decoded) {
    // Every field follows the new decode, so a failed one leaves a null picture and its outage
    // text; only a good load replaces the last good picture and its path, which CurrentPicture
    // goes on returning after later failures.
    m_loadResult = decoded.loadResult;
    m_outage = decoded.outage;
    m_picture = decoded.image;
    m_laidOut = std::move(decoded.frame);
    m_laidOutOn = decoded.frameBackground;
    m_overlay = decoded.overlay;
    m_pictureFullSize = decoded.fullSize;
    m_pictureReduced = decoded.reduced;
    if (m_loadResult == loadresult::Ok) {
        m_picturePath = path;
        m_lastGood = std::move(decoded.image);
        m_lastGoodReduced = decoded.reduced;
    }
}

void ImageView::reloadLargerIfNeeded() {
    // Only a reduced decode in fit mode can need more pixels. Example: a 4000x3000 file decoded at
    // 1600x1200 for a 1600x1200 view, then resized to 2400x1800, now fits at 2400x1800 and is read
    // again.
    if (m_picture.isNull() || !m_pictureReduced || m_displayMode != kDisplayModeFit)
        return;
    const QSize needed = fitRect(m_pictureFullSize, frameSize()).size();
    if (needed.width() > m_picture.width() || needed.height() > m_picture.height())
        keepPicture(m_imageFile, decodeInHelper(m_imageFile, decodeBound()));
}

// Several changes often come together (picture, size, mode): the frame is laid out once, when
// it is next needed.
void ImageView::recompose() {
    m_frameStale = true;
}

const QImage& ImageView::frame() const {
    // Also when the screen's pixel ratio changed under us.
    if (m_frameStale || m_frame.size() != frameSize()) {
        // The decoder's layout is reused only when frame size, fit mode and background all match;
        // otherwise it and its overlay are dropped, so a move no longer spares caption areas.
        const bool laidOutFits = !m_laidOut.isNull() && m_laidOut.size() == frameSize() &&
                                 m_displayMode == kDisplayModeFit && m_laidOutOn == m_backColor;
        if (!laidOutFits) {
            m_laidOut = QImage();
            m_overlay = QRegion(); // laid out here, without captions
        }
        // An empty widget gets a null frame.
        m_frame = laidOutFits ? m_laidOut
                  : size().isEmpty()
                      ? QImage()
                      : composeFrame(m_picture, frameSize(), m_backColor, m_displayMode);
        // A picture that failed with an outage message shows that message centred on the
        // background.
        if (m_picture.isNull() && !m_outage.isEmpty() && !m_frame.isNull())
            drawCaption(m_frame, m_frame.rect(), m_outage, Qt::AlignCenter);
        m_frameStale = false;
    }
    return m_frame;
}

void ImageView::startTransition() {
    m_pending = false;
    // With nothing to draw on, the transition ends at once, with Notify.
    if (size().isEmpty()) {
        finishTransition(true);
        return;
    }
    // The outgoing frame is laid out again if the view was resized while waiting; the effect is
    // rebuilt only when the size or the chosen effect changed.
    if (m_outgoing.size() != frameSize())
        m_outgoing = composeFrame(m_outgoingPicture, frameSize(), m_backColor, m_displayMode);
    if (m_transition.size() != frameSize() || m_transition.choice() != effectFor(m_effect))
        m_transition = Transition(m_effect, frameSize());
    // Read now, so a speed change applies from the next transition on.
    m_durationMs = transitionDurationMs(m_param1);
    m_clock->restart();
    m_running = true;
    // Reset because a move may have set another interval.
    m_frameTimer.setInterval(kFrameIntervalMs);
    m_frameTimer.start();
    update();
}

void ImageView::finishTransition(bool notify) {
    // Only a transition that was running or waiting starts the move and may notify; called with
    // nothing due, this only clears.
    const bool wasDue = m_running || m_pending;
    m_running = false;
    m_pending = false;
    m_frameTimer.stop();
    m_outgoing = QImage();
    m_outgoingPicture = QImage();
    m_transition.releaseScratch();
    update();
    if (wasDue)
        startMove();
    if (notify && wasDue)
        Q_EMIT Notify();
}

// The move ends on a part of the picture drawn at random; it starts from the whole picture,
// which is how the picture came in. Only a picture fitted whole into the view is drawn moving.
void ImageView::startMove() {
    m_moving = false;
    // Without move time or without a picture, the picture stands still.
    if (m_moveMs <= 0 || m_picture.isNull())
        return;
    auto* random = QRandomGenerator::global();
    // A random point in [0, 1) on each axis picks where the zoomed framing lies in the picture.
    m_moveTo = zoomedFraming(m_picture.size(), kMoveZoom,
                             QPointF(random->bounded(1.0), random->bounded(1.0)));
    m_moving = true;
    m_clock->restart();
    // A picture decoded for the view has about one of its pixels to one of the screen's; the
    // move enlarges it up to its zoom.
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    // The tick interval comes from moveStepMs with the screen's refresh rate, or 0 when no screen
    // is known.
    m_frameTimer.setInterval(moveStepMs(QRectF(QPointF(0, 0), QSizeF(m_picture.size())), m_moveTo,
                                        kMoveZoom, m_moveMs,
                                        shownOn ? shownOn->refreshRate() : 0.0));
    m_frameTimer.start();
}

bool ImageView::drawsMove() const {
    // Moves are drawn only in fit mode; other modes keep m_moving set but paint the still frame.
    return m_moving && m_displayMode == kDisplayModeFit;
}

QRect ImageView::picturePlace() const {
    // The fitted place of the whole picture in the frame, in device pixels.
    return fitRect(m_picture.size(), frameSize());
}

// The frame stays around the picture and over it where captions are; between them the picture's
// framing of the moment, drawn sub-pixel exact. `scale` takes the frame's pixels to the painter's.
void ImageView::drawMove(QPainter& painter, const QImage& frame, double scale) const {
    const QRect place = picturePlace();
    const QRectF target(QPointF(place.topLeft()) * scale, QSizeF(place.size()) * scale);
    // The moving region is the picture's place minus the overlay (the parts the decode laid over
    // it), both scaled into painter coordinates.
    const QRegion moving = QRegion(target.toAlignedRect())
                               .subtracted(QTransform::fromScale(scale, scale).map(m_overlay));
    const QRectF framing = framingAt(QRectF(QPointF(0, 0), QSizeF(m_picture.size())), m_moveTo,
                                     double(m_clock->elapsedMs()) / std::max(1, m_moveMs));
    painter.save();
    // First the frame outside the moving region, captions included, then the current framing
    // inside it, smoothly scaled; save and restore keep the clip from reaching later painting.
    painter.setClipRegion(
        QRegion(QRectF(QPointF(0, 0), QSizeF(frame.size()) * scale).toAlignedRect())
            .subtracted(moving));
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(frame.size()) * scale), frame);
    painter.setClipRegion(moving);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture, framing);
    painter.restore();
}

void ImageView::emitMouse(QMouseEvent* event, void (ImageView::*signal)(int, int, int, int)) {
    // Move events report every button held; press and release report only the button that changed.
    const int button = buttonCode(
        signal == &ImageView::MouseMove ? event->buttons() : Qt::MouseButtons(event->button()));
    const QPoint p = pointInTwips(*this, event->position());
    Q_EMIT(this->*signal)(button, shiftCode(event->modifiers()), p.x(), p.y());
}

} // namespace vantrel
