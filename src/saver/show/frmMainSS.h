#pragma once

#include "decoding/BackgroundDecoder.h"
#include "display/TransitionClock.h"
#include "show/FanOutSlideView.h"
#include "show/SlideShow.h"
#include "storage/ListFiles.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace vantrel {

class ImageView;
class Random;
class SettingsStore;
struct SaverColours;
class SoundRotation;
class TickerLabel;
class TransitionClock;
class clsSoundManager;

/// The one window of the running saver: the picture view, the quotes and facts band, the lists
/// read from the data folder and the three timers. Its opening reads everything it needs; the
/// slide show it runs decides which picture comes and which input ends the program.
class frmMainSS : public QWidget, private SlideView {
    Q_OBJECT

public:
    /// What the saver needs from outside its own window.
    struct Environment {
        QString strCmdLine;
        QString strAppPath;
        SettingsStore& store;
        /// Builds a play list from the albums when the list is empty; true when it wrote one.
        std::function<bool()> firstRunPlayList;
        /// Ends the program; by default the application's event loops end at once.
        std::function<void()> endProgram;
        /// Drawn inside a screen locker's window: the locker owns input, the cursor and the end.
        bool hostedByLocker = false;
        /// The slide timer and the clock of the transitions (not owned); none: the real ones.
        SlideTimer* slideTimer = nullptr;
        TransitionClock* transitionClock = nullptr;
        /// The clock the band's line moves by (not owned); none: the real one.
        TransitionClock* bandClock = nullptr;
        /// Decodes a picture on a worker thread; none: the real decoder.
        BackgroundDecoder::Decode decode = {};
        /// Shows every slide on the other monitors too (not owned); none: this window alone.
        SlideView* mirrors = nullptr;
    };

    /// Creates the window hidden and runs its whole opening; a failure in it ends in the
    /// "SS Load" report.
    explicit frmMainSS(Environment environment, QWidget* parent = nullptr);
    ~frmMainSS() override;

    bool blnPreview() const { return m_preview; }
    /// Shows the window over the whole screen, or as it is in a preview.
    void showSaver();

    ImageView* imgSS() const { return m_image; }
    QWidget* frame() const { return m_frame; }
    TickerLabel* lblScroll() const { return m_label; }
    const TextList& lstPlayOrder() const { return m_show->playList(); }
    const TextList& lstTrivia() const { return m_trivia; }
    SoundRotation& soundRotation() const { return *m_rotation; }
    SlideShow& slideShow() const { return *m_show; }
    SlideTimer& tmr() const { return *m_tmr; }
    /// Whether the picture of the last tick is still decoding (the one before stays on show).
    bool pictureDue() const { return m_decoder && m_decoder->waiting(); }
    /// A key press or mouse event over a picture: the input rule may end the saver.
    void registerActivity();
    /// A key press here or on a mirror: one of the show's keys where that option is on, else
    /// input.
    void pressKey(int key);

    QTimer tmrScroll;

public Q_SLOTS:
    /// One step of the band: the line moves on as far as the time since its start says, or a
    /// new one starts.
    void tmrScrollTick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintAhead();
    void holdKeyboard(int triesLeft);
    void opening();
    void setColours(const SaverColours& colours);
    TextList readLists();
    void setUpBand();
    void placeBand();
    void showSlide(const Slide& slide, Shown shown) override;
    void prepare(const QString& path, const QString& partner) override;
    QSize pictureArea(bool bandAreaReserved) const;
    QSize decodeBound(QSize area) const;
    void showNewLine();
    void startLine(int offset);
    QSize screenSize() const;
    const QScreen* currentScreen() const;

    Environment m_env;
    Random& m_random;
    bool m_preview = false;
    int m_lngScrollSpeed = 5;
    bool m_showKeys = false; ///< Left, Right and Space step and pause the show
    bool m_closing = false;

    ImageView* m_image = nullptr;
    QWidget* m_frame = nullptr;
    TickerLabel* m_label = nullptr;
    std::unique_ptr<BackgroundDecoder> m_decoder; ///< made once the colours are known
    QtSlideTimer m_ownTimer;
    SlideTimer* m_tmr = nullptr;
    FanOutSlideView m_views;
    std::unique_ptr<SlideShow> m_show;
    TextList m_trivia;
    TextList m_sounds;
    std::unique_ptr<clsSoundManager> m_objSoundMan;
    std::unique_ptr<SoundRotation> m_rotation;
    SteadyTransitionClock m_ownBandClock;
    TransitionClock* m_bandClock = nullptr;
    int m_lineFrom = 0;       ///< where the line on show started
    qint64 m_lineSinceMs = 0; ///< when, by the band's clock
};

} // namespace vantrel
