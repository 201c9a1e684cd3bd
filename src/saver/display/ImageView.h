#pragma once

#include "decoding/BackgroundDecoder.h"
#include "decoding/DecodedPicture.h"
#include "display/Transition.h"
#include "display/TransitionClock.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace vantrel {

/// The picture view of the saver and the settings dialog: shows one picture file fitted into
/// its rectangle and brings each new picture in with a numbered transition effect.
///
/// Member names follow the picture control that the program was written against, so the
/// callers read the same: setting `ImageFile` loads at once, `LoadResult` tells how it went,
/// and `Notify` follows the end of each transition.
class ImageView : public QWidget {
    Q_OBJECT

public:
    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    /// The path last set. Setting it loads the picture at once (an empty path shows the
    /// background alone); with transitions on, the picture comes in when the view is visible.
    QString ImageFile() const { return m_imageFile; }
    void setImageFile(const QString& path);
    /// Puts a picture decoded elsewhere on show as setting `ImageFile` to `path` would.
    void showPicture(const QString& path, DecodedPicture decoded);

    /// 0 after a good load, else a negative code (see LoadResult.h).
    qint16 LoadResult() const { return m_loadResult; }

    qint16 TransitionEffect() const { return m_effect; }
    void setTransitionEffect(qint16 effect) { m_effect = effect; }
    /// The speed of the transition: 6 gives about a second, higher is faster.
    qint16 TransitionParam1() const { return m_param1; }
    void setTransitionParam1(qint16 speed) { m_param1 = speed; }
    /// Kept for the callers that set it; no effect reads it.
    qint16 TransitionParam2() const { return m_param2; }
    void setTransitionParam2(qint16 value) { m_param2 = value; }
    bool TransitionsEnabled() const { return m_transitionsEnabled; }
    void setTransitionsEnabled(bool enabled);

    /// 4 fits the whole picture in, centred; any other mode shows it at its decoded size, centred.
    qint32 DisplayMode() const { return m_displayMode; }
    void setDisplayMode(qint32 mode);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& colour);

    bool Visible() const { return !isHidden(); }
    /// Places and sizes the view, in twips of the screen's logical resolution.
    void Move(int left, int top, int width, int height);

    /// The last picture that loaded successfully, upright, at least as large as the screen when
    /// the file holds that many pixels (it may become the desktop wallpaper).
    QImage CurrentPicture() const;

    /// Starts decoding the picture at `path` in the background at the size the view shows, so
    /// that setting `ImageFile` to it later finds it ready. Another path, or a view resized
    /// meanwhile, simply decodes afresh; the decode that is no longer wanted is not waited for.
    void prepare(const QString& path);

    /// The size, in device pixels, that a picture is decoded at to be shown here.
    QSize decodeBound() const;

    /// Ends a running transition at once with the new picture on show, without `Notify`.
    void Abort();

    /// Whether a transition is running or waits for the view to be shown.
    bool transitionPending() const { return m_pending || m_running; }

    /// While a picture stands after coming in, a slow move from the whole of it to a part
    /// zoomed in, taking `ms`; 0: pictures stand still. For the next picture on.
    void setPanZoom(int ms) { m_moveMs = ms; }
    /// Whether the picture on show is moving.
    bool moving() const { return m_moving; }

    /// Replaces the clock that transitions take their time from (not owned; nullptr for the
    /// system's clock).
    void setClock(TransitionClock* clock);

public Q_SLOTS:
    /// One frame tick: works out the progress from the clock, ends the transition when its time
    /// is over, moves a moving picture on. The frame timer calls it; tests may call it after
    /// moving their clock.
    void advanceTransition();

Q_SIGNALS:
    void Notify();
    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSize frameSize() const;
    QSize screenSize() const;
    double progress() const;
    QImage frameOnShow() const;
    void keepPicture(const QString& path, DecodedPicture decoded);
    void reloadLargerIfNeeded();
    void recompose();
    const QImage& frame() const;
    void startTransition();
    void startMove();
    bool drawsMove() const;
    QRect picturePlace() const;
    void drawMove(QPainter& painter, const QImage& frame, double scale) const;
    void finishTransition(bool notify);
    void emitMouse(QMouseEvent* event, void (ImageView::*signal)(int, int, int, int));

    QString m_imageFile;
    qint16 m_loadResult = 0;
    qint16 m_effect = 0;
    qint16 m_param1 = 6;
    qint16 m_param2 = 0;
    bool m_transitionsEnabled = false;
    qint32 m_displayMode = 0;
    QColor m_backColor = Qt::black;

    QImage m_picture;         ///< the picture on show as decoded; null after a failure
    mutable QImage m_laidOut; ///< its frame as the decoding laid it out, if it did
    QColor m_laidOutOn;       ///< the background of that frame
    QSize m_pictureFullSize;  ///< its upright size in the file
    bool m_pictureReduced = false;
    QString m_outage;          ///< why no decoder could read the picture, said in its place
    QString m_picturePath;     ///< the file of the last good picture
    mutable QImage m_lastGood; ///< CurrentPicture, read again larger on demand
    mutable bool m_lastGoodReduced = false;

    BackgroundDecoder m_decoder; ///< decodes the picture due next ahead of its turn
    mutable QImage m_frame;      ///< the frame being brought in or on show, laid out on demand
    mutable bool m_frameStale = true;
    QImage m_outgoing;        ///< the frame being replaced, while a transition is due
    QImage m_paintBuffer;     ///< effect frames on high-density screens
    QImage m_outgoingPicture; ///< the picture it shows, to lay it out again at another size

    mutable QRegion m_overlay; ///< the parts of the laid-out frame over the picture: they stay
    int m_moveMs = 0;
    bool m_moving = false;
    QRectF m_moveTo; ///< the framing the move ends at, in the picture

    Transition m_transition;
    bool m_pending = false;
    bool m_running = false;
    bool m_pressed = false;
    int m_durationMs = 1000;
    QTimer m_frameTimer;
    SteadyTransitionClock m_steadyClock;
    TransitionClock* m_clock = &m_steadyClock;
};

} // namespace vantrel
