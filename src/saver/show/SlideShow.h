#pragma once

#include "show/Deck.h"
#include "storage/ListFiles.h"

#include <QSize>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>

namespace vantrel {

class Random;
class SettingsStore;

/// The slide show's rules, apart from any window.
namespace slides {

/// The slide timer's first interval after the saver window opens.
inline constexpr int kFirstTickMs = 10;
/// What a picture change sets on the view besides the effect.
inline constexpr int kTransitionSpeed = 6;
inline constexpr int kFitWholePicture = 4;
/// The strip left free for the quotes and facts band at the bottom of the screen.
inline constexpr int kBandRoomTwips = 500;

/// A transition effect by its family's name and the variant.
struct NamedEffect {
    std::string_view family;
    int variant;
};
/// The effects the show never draws.
inline constexpr std::array<NamedEffect, 4> kLeftOutEffects{
    {{"checkerboard", 3}, {"iris", 3}, {"zoom-in", 3}, {"push", 4}}};

/// Whether the effect of this number is one the show leaves out.
bool isSkippedEffect(int effect);
/// Re-seeds with a fixed number, then draws one of the catalogue's effects, again while it is
/// one left out.
int drawTransitionEffect(Random& random);

/// The next position in list order: after the last entry, or from none (-1), the first one;
/// none in an empty list.
qsizetype nextInOrder(qsizetype position, qsizetype count);
/// A position drawn from every entry after re-seeding from the clock; none in an empty list.
qsizetype PickRandomPicture(qsizetype count, Random& random);

/// Where the picture goes, in pixels: in a preview the window's own size; otherwise the
/// screen, less the band's room at the bottom unless that room is given up.
QSize pictureArea(bool preview, QSize window, QSize screen, bool bandAreaReserved,
                  double dotsPerInchY);

} // namespace slides

/// The slide timer: one shot at a time, armed again by the show. Tests put in one that they run
/// out by hand.
class SlideTimer {
public:
    virtual ~SlideTimer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    /// Counts the interval afresh; when it is up, the timer is off and the handler runs.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void onTimeout(std::function<void()> handler) = 0;
};

/// The slide timer on the event loop.
class QtSlideTimer final : public SlideTimer {
public:
    QtSlideTimer();
    void setInterval(int ms) override { m_timer.setInterval(ms); }
    int interval() const override { return m_timer.interval(); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void onTimeout(std::function<void()> handler) override { m_handler = std::move(handler); }

private:
    QTimer m_timer;
    std::function<void()> m_handler;
};

/// One picture change as the show decides it.
struct Slide {
    QString path; ///< empty when the list is: the background alone
    int effect = 0;
    bool transition = true; ///< brought in with its effect, or at once
    bool bandAreaReserved = true;
    /// With portrait pairs, the picture after it in the order: shown beside it when both stand
    /// upright on a landscape screen. Empty: none.
    QString partner;
    /// With pan and zoom, how long the picture stands: its slow move takes that long. 0: it
    /// stands still.
    int moveMs = 0;
};

/// The picture view as the show sees it; the saver window gives it its ImageView.
class SlideView {
public:
    /// Told when the slide is on show, with its load result (0: loaded) and whether its partner
    /// shows beside it.
    using Shown = std::function<void(qint16 loadResult, bool paired)>;

    virtual ~SlideView() = default;
    /// Puts the slide's picture on show once it is decoded, the one before staying meanwhile,
    /// then calls `shown`. With a transition, its end comes later, as SlideShow::transitionEnded.
    virtual void showSlide(const Slide& slide, Shown shown) = 0;
    /// Starts decoding the picture due next, and its partner, while this one is on show.
    virtual void prepare(const QString& path, const QString& partner) = 0;
};

/// The slide show of the saver window, apart from the window: which picture comes when, the
/// pictures that fail to load leaving the play list and its file, and the input that ends the
/// saver.
class SlideShow {
public:
    struct Options {
        QString dataFolder; ///< where the play list's file is written again after a failure
        bool preview = false;
        bool transitions = true;
        QString deckFile; ///< in random order, where the round without repeats is kept; empty: none
        bool portraitPairs = false; ///< each slide names its partner
        bool panZoom = false;       ///< each slide moves slowly while it stands
    };

    SlideShow(TextList playList, Options options, SettingsStore& store, Random& random,
              SlideTimer& timer, SlideView& view);
    SlideShow(const SlideShow&) = delete;
    SlideShow& operator=(const SlideShow&) = delete;

    /// Arms the timer for the first picture, which comes soon after the window opens.
    void start();
    /// One tick of the slide timer: the next picture is asked of the view. Once it is on show,
    /// the timer is armed with the pause again unless the end of a transition is to do it.
    void tick();
    /// The view has brought the last picture in.
    void transitionEnded();
    /// A key press or a mouse event over the picture; true when it is the one that ends the saver.
    bool input();

    /// The show's own keys, where that option is on: the next picture at once, the one shown
    /// before it, and a pause that holds the picture until it is lifted.
    void showNext();
    void showPrevious();
    void togglePause();
    bool paused() const { return m_paused; }

    const TextList& playList() const { return m_playList; }

private:
    /// Nothing asked of the view, and nothing known yet of the picture after the one on show.
    struct NothingAhead {};
    /// In random order, the next picture's place, drawn while this one shows so that it decodes
    /// meanwhile, and the partner drawn with it.
    struct DrawnAhead {
        qsizetype place;
        std::optional<qsizetype> partner;
    };
    /// In random order, a partner that did not pair with the picture before it: it comes next.
    struct PartnerNext {
        qsizetype place;
    };
    /// A picture asked of the view and not on show yet.
    struct SlideDue {
        std::optional<qsizetype> partner;     ///< goes on after it when the two show side by side
        std::optional<qsizetype> partnerNext; ///< a step back keeps a PartnerNext for after it
    };
    /// Where the show stands between two calls of the view. The pause is apart from it: it
    /// holds through all of them.
    using State = std::variant<NothingAhead, DrawnAhead, PartnerNext, SlideDue>;

    void showNextPicture();
    void showPicture(qsizetype position, int effect, SlideDue due);
    std::optional<qsizetype> partnerOf(qsizetype position, bool randomOrder);
    std::optional<qsizetype> partnerOfNext(qsizetype position, bool randomOrder,
                                           const State& before);
    void armUnlessPaused();
    void slideShown(qint16 loadResult, bool paired);
    std::optional<qsizetype> takeDuePartner();
    qsizetype nextPosition(bool randomOrder, const State& before);
    qsizetype drawRandom();
    bool slideDue() const { return std::holds_alternative<SlideDue>(m_state); }
    bool isPlace(std::optional<qsizetype> place) const;
    void dropFailedPicture();
    void prepareNextPicture();

    TextList m_playList;
    Options m_options;
    SettingsStore& m_store;
    Random& m_random;
    SlideTimer& m_timer;
    SlideView& m_view;
    int m_intActivityCount = 0;
    std::optional<Deck> m_deck;
    State m_state;
    bool m_paused = false;
    QStringList m_history; ///< the pictures shown, the last one on show, at most kHistory
};

} // namespace vantrel
