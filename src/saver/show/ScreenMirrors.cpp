/*
 * Covers every monitor except the primary with a frameless, always-on-top MirrorWindow, and keeps
 * that set in step as screens come, go or change role. As a SlideView, ScreenMirrors passes each
 * slide and each prepare to all its windows, and reports every slide as shown at once. It
 * remembers the last slide, so a window for a newly added screen starts with it. Each window
 * decodes pictures itself, sized to its own physical pixels, and passes mouse, key and close
 * events on as ScreenMirrors' signals.
 */
#include "show/ScreenMirrors.h"

#include "display/ImageView.h"
#include "platform/Platform.h"
#include "show/SlideOnView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>

namespace vantrel {

Qt::WindowFlags coveringWindowFlags() {
    const Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // The window manager is bypassed only where the platform says the saver must.
    return platform::saverBypassesWindowManager() ? flags | Qt::BypassWindowManagerHint : flags;
}

MirrorWindow::MirrorWindow(QScreen* target, const SlideLook& look, TransitionClock* clock)
    : m_target(target), m_decoder(decodingForSlides(look)) {
    const QColor background = look.background;
    setWindowFlags(coveringWindowFlags());
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    QPalette colours = palette();
    // The background fills the window until the first picture arrives.
    colours.setColor(QPalette::Window, background);
    setPalette(colours);
    setAutoFillBackground(true);
    m_view = new ImageView(this);
    m_view->setClock(clock);
    m_view->setBackColor(background);
    for (auto signal : {&ImageView::MouseDown, &ImageView::MouseMove, &ImageView::MouseUp}) {
        // The coordinates are dropped; any mouse activity counts as input.
        connect(m_view, signal, this, [this](int, int, int, int) { Q_EMIT input(); });
    }
    setScreen(target);
    // A hidden window ignores geometry changes; its next cover reads the screen anew.
    connect(target, &QScreen::geometryChanged, this, [this] {
        if (isVisible()) {
            cover();
        }
    });
}

// Without a window manager a full-screen request alone leaves the window at its size.
void MirrorWindow::cover() {
    setGeometry(m_target->geometry());
    showFullScreen();
    raise();
}

// Usually decoded ahead, so it comes in with the saver window's picture.
void MirrorWindow::showSlide(const Slide& slide) {
    m_decoder.load(slideRequest(slide.path, slide.partner), decodeBound(),
                   [this, slide](const QString&, DecodedPicture picture) {
                       bringSlideIn(*m_view, slide, rect(), slide.path, std::move(picture));
                   });
}

void MirrorWindow::prepare(const QString& path, const QString& partner) {
    m_decoder.prepare(slideRequest(path, partner), decodeBound());
}

QSize MirrorWindow::decodeBound() const {
    // For example, a 1920 by 1080 window at a pixel ratio of 1.5 decodes to 2880 by 1620.
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void MirrorWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
    Q_EMIT keyPressed(event->key());
}

void MirrorWindow::closeEvent(QCloseEvent* event) {
    // Accepting lets the window close, and the request passes on through closeRequested.
    event->accept();
    Q_EMIT closeRequested();
}

void MirrorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_view->isVisible()) {
        m_view->setGeometry(rect());
    }
}

ScreenMirrors::ScreenMirrors(SlideLook look, TransitionClock* clock)
    : m_look(std::move(look)), m_clock(clock) {
}

ScreenMirrors::~ScreenMirrors() = default;

void ScreenMirrors::show() {
    // Repeated calls neither connect the screen signals twice nor rebuild the windows.
    if (m_shown) {
        return;
    }
    m_shown = true;
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, &ScreenMirrors::followScreens);
    connect(app, &QGuiApplication::screenRemoved, this, &ScreenMirrors::followScreens);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreenMirrors::followScreens);
    followScreens();
}

std::vector<MirrorWindow*> ScreenMirrors::windows() const {
    std::vector<MirrorWindow*> all;
    for (const auto& window : m_windows) {
        all.push_back(window.get());
    }
    return all;
}

// The primary monitor is the saver window's; every other one wants a window of its own.
void ScreenMirrors::followScreens() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Dropping the unique_ptr deletes windows whose screen is gone, has become the primary, or is
    // no longer listed.
    std::erase_if(m_windows, [&](const std::unique_ptr<MirrorWindow>& window) {
        return !window->target() || window->target() == primary ||
               !screens.contains(window->target());
    });
    for (QScreen* screen : screens) {
        const bool covered =
            std::any_of(m_windows.begin(), m_windows.end(),
                        [&](const auto& window) { return window->target() == screen; });
        // Only screens without a window get one, so repeated calls add no duplicates.
        if (screen != primary && !covered) {
            addWindow(screen);
        }
    }
}

// A monitor that comes while the show runs starts with the picture on show, at once.
void ScreenMirrors::addWindow(QScreen* screen) {
    auto window = std::make_unique<MirrorWindow>(screen, m_look, m_clock);
    connect(window.get(), &MirrorWindow::input, this, &ScreenMirrors::input);
    connect(window.get(), &MirrorWindow::keyPressed, this, &ScreenMirrors::keyPressed);
    connect(window.get(), &MirrorWindow::closeRequested, this, &ScreenMirrors::closeRequested);
    // Covering comes first, so decodeBound already reads the screen's size when the slide is
    // decoded.
    window->cover();
    if (m_lastSlide) {
        Slide now = *m_lastSlide;
        // A latecomer shows the current picture without a transition.
        now.transition = false;
        window->showSlide(now);
    }
    m_windows.push_back(std::move(window));
}

void ScreenMirrors::showSlide(const Slide& slide, Shown shown) {
    m_lastSlide = slide;
    for (const auto& window : m_windows) {
        window->showSlide(slide);
    }
    // The slide is reported shown without waiting on the windows' decoding, with load result 0 and
    // no pairing.
    shown(0, false);
}

void ScreenMirrors::prepare(const QString& path, const QString& partner) {
    for (const auto& window : m_windows) {
        window->prepare(path, partner);
    }
}

} // namespace vantrel
