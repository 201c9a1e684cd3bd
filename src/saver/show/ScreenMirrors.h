#pragma once

#include "decoding/BackgroundDecoder.h"
#include "show/SlideOnView.h"
#include "show/SlideShow.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class ImageView;
class TransitionClock;

/// The flags of a window that covers a monitor for the full-screen saver.
Qt::WindowFlags coveringWindowFlags();

/// One more monitor covered by the running saver: the picture alone, fitted to the whole
/// monitor, without band or caption. Input and a close request go to its owner.
class MirrorWindow final : public QWidget {
    Q_OBJECT

public:
    MirrorWindow(QScreen* target, const SlideLook& look, TransitionClock* clock);

    QScreen* target() const { return m_target; }
    ImageView* view() const { return m_view; }
    /// Shows the window over the whole of its monitor, above everything else.
    void cover();
    /// Brings the slide's picture in once it is decoded here, fitted to this monitor.
    void showSlide(const Slide& slide);
    /// Starts decoding the picture due next, and its partner, at this monitor's size.
    void prepare(const QString& path, const QString& partner);

Q_SIGNALS:
    void input();
    void keyPressed(int key);
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize decodeBound() const;

    QPointer<QScreen> m_target;
    ImageView* m_view = nullptr;
    BackgroundDecoder m_decoder;
};

/// The saver on every monitor but the primary one, which the saver window itself covers: one
/// mirror window per monitor, following monitors as they come and go, each showing every slide
/// that the saver window shows, with the same transition.
class ScreenMirrors final : public QObject, public SlideView {
    Q_OBJECT

public:
    /// `clock`: the transitions' clock (not owned); none: the system's.
    explicit ScreenMirrors(SlideLook look, TransitionClock* clock = nullptr);
    ~ScreenMirrors() override;

    /// Puts a window on each monitor but the primary one, now and whenever monitors change.
    void show();
    std::vector<MirrorWindow*> windows() const;

    void showSlide(const Slide& slide, Shown shown) override;
    void prepare(const QString& path, const QString& partner) override;

Q_SIGNALS:
    /// A mouse event on one of the windows: it counts as input on the saver.
    void input();
    /// A key press on one of the windows, which the saver window takes as its own.
    void keyPressed(int key);
    /// One of the windows was asked to close: the saver is to end.
    void closeRequested();

private:
    void followScreens();
    void addWindow(QScreen* screen);

    SlideLook m_look;
    TransitionClock* m_clock;
    bool m_shown = false;
    std::optional<Slide> m_lastSlide; ///< what a monitor that comes later starts with
    std::vector<std::unique_ptr<MirrorWindow>> m_windows;
};

} // namespace vantrel
