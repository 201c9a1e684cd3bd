#include "show/SlideShow.h"

#include "base/Failure.h"
#include "base/Random.h"
#include "decoding/LoadResult.h"
#include "display/TransitionCatalogue.h"
#include "display/ViewGeometry.h"
#include "storage/SaverSettings.h"

#include <algorithm>
#include <utility>

namespace vantrel {

namespace slides {

bool isSkippedEffect(int effect) {
    const EffectChoice choice = effectFor(effect);
    return std::ranges::any_of(kLeftOutEffects, [&](const NamedEffect& leftOut) {
        return leftOut.family == choice.family->name && leftOut.variant == choice.variant;
    });
}

// The number mixed in before each draw. It stays as it is whatever the number of effects, so
// a seed brings the same effects as before.
constexpr quint64 kEffectReseed = 113;

int drawTransitionEffect(Random& random) {
    random.reseed(kEffectReseed);
    int effect = 0;
    do {
        effect = static_cast<int>(random.below(effectCount()));
    } while (isSkippedEffect(effect));
    return effect;
}

qsizetype nextInOrder(qsizetype position, qsizetype count) {
    if (count == 0) {
        return -1;
    }
    return position + 1 >= count ? 0 : position + 1;
}

// Every entry can come up, the last one too.
qsizetype PickRandomPicture(qsizetype count, Random& random) {
    if (count == 0) {
        return -1;
    }
    random.reseedFromClock();
    return random.below(count);
}

QSize pictureArea(bool preview, QSize window, QSize screen, bool bandAreaReserved,
                  double dotsPerInchY) {
    if (preview) {
        return window;
    }
    if (!bandAreaReserved) {
        return screen;
    }
    return {screen.width(), screen.height() - twipsToPixels(kBandRoomTwips, dotsPerInchY)};
}

} // namespace slides

namespace {

/// Input events passed over after a picture change; the next one ends the saver.
constexpr int kFreeInputs = 3;
/// How many pictures back the show's key goes.
constexpr qsizetype kHistory = 100;

} // namespace

QtSlideTimer::QtSlideTimer() {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_handler) {
            m_handler();
        }
    });
}

SlideShow::SlideShow(TextList playList, Options options, SettingsStore& store, Random& random,
                     SlideTimer& timer, SlideView& view)
    : m_playList(std::move(playList)), m_options(std::move(options)), m_store(store),
      m_random(random), m_timer(timer), m_view(view) {
    // A preview shows its one picture at once.
    if (m_options.preview) {
        m_options.transitions = false;
    }
    if (!m_options.deckFile.isEmpty() && !m_options.preview) {
        m_deck.emplace(m_options.deckFile);
    }
    m_timer.onTimeout([this] { tick(); });
}

void SlideShow::start() {
    m_timer.setInterval(slides::kFirstTickMs);
    m_timer.start();
}

void SlideShow::tick() {
    m_timer.stop();
    m_timer.setInterval(readSlideIntervalMs(m_store));
    showNextPicture();
}

// The pause counts from the end of the transition; a preview stays on its one picture. The
// next picture decodes from here on, not while the transition holds two frames and paints; and
// not while a picture asked for is still decoding (a transition that ends after the next tick):
// its own transition's end prepares the one after it.
void SlideShow::transitionEnded() {
    if (!m_options.preview) {
        if (!slideDue()) {
            prepareNextPicture();
        }
        armUnlessPaused();
    }
}

void SlideShow::armUnlessPaused() {
    if (!m_paused) {
        m_timer.start();
    }
}

void SlideShow::showNext() {
    if (m_options.preview || slideDue()) {
        return;
    }
    m_timer.stop();
    m_timer.setInterval(readSlideIntervalMs(m_store));
    showNextPicture();
}

void SlideShow::showPrevious() {
    if (m_options.preview || slideDue() || m_history.size() < 2) {
        return;
    }
    m_history.removeLast(); // the one on show
    const qsizetype position = m_playList.entries.indexOf(m_history.takeLast());
    if (position < 0) {
        return; // taken off the list meanwhile
    }
    m_timer.stop();
    // What was drawn ahead is let go; a partner that is to come next still comes, after this one.
    SlideDue due;
    if (const auto* partnerNext = std::get_if<PartnerNext>(&m_state)) {
        due.partnerNext = partnerNext->place;
    }
    showPicture(position, slides::drawTransitionEffect(m_random), due);
}

void SlideShow::togglePause() {
    m_paused = !m_paused;
    if (m_paused) {
        m_timer.stop();
    } else if (!slideDue()) {
        m_timer.start();
    }
}

bool SlideShow::input() {
    if (m_intActivityCount < kFreeInputs) {
        ++m_intActivityCount;
        return false;
    }
    return !m_options.preview;
}

void SlideShow::showNextPicture() {
    const int effect = slides::drawTransitionEffect(m_random);
    const bool randomOrder = readRandomPictures(m_store);
    const State before = std::exchange(m_state, NothingAhead{});
    qsizetype position = nextPosition(randomOrder, before);
    if (m_options.preview) {
        position = slides::PickRandomPicture(m_playList.count(), m_random);
    }
    showPicture(position, effect,
                SlideDue{partnerOfNext(position, randomOrder, before), std::nullopt});
}

void SlideShow::showPicture(qsizetype position, int effect, SlideDue due) {
    Slide slide;
    slide.effect = effect;
    m_playList.position = position;
    slide.path = m_playList.current();
    slide.transition = m_options.transitions;
    slide.bandAreaReserved = readBandAreaReserved(m_store);
    if (due.partner) {
        slide.partner = m_playList.entries[*due.partner];
    }
    if (m_options.panZoom && !m_options.preview) {
        slide.moveMs = readSlideIntervalMs(m_store);
    }
    m_state = due;
    m_view.showSlide(slide,
                     [this](qint16 loadResult, bool paired) { slideShown(loadResult, paired); });
}

// A partner drawn ahead goes with the picture drawn with it; in order it is the next one.
std::optional<qsizetype> SlideShow::partnerOfNext(qsizetype position, bool randomOrder,
                                                  const State& before) {
    const auto* ahead = std::get_if<DrawnAhead>(&before);
    if (randomOrder && ahead && isPlace(ahead->place)) {
        const std::optional<qsizetype> partner = ahead->partner;
        if (!partner || (*partner < m_playList.count() && *partner != position)) {
            return partner;
        }
    }
    return partnerOf(position, randomOrder);
}

// The picture after this one in the order: the next in the list (none after the last one), or
// in random order the next one drawn.
std::optional<qsizetype> SlideShow::partnerOf(qsizetype position, bool randomOrder) {
    if (!m_options.portraitPairs || m_options.preview || position < 0) {
        return std::nullopt;
    }
    if (!randomOrder) {
        return position + 1 < m_playList.count() ? std::optional(position + 1) : std::nullopt;
    }
    const qsizetype drawn = drawRandom();
    return drawn == position ? std::nullopt : std::optional(drawn);
}

// Without a transition no end of one arms the timer, so it is armed here: for the pause, or in
// a preview to try another picture after one that failed.
// A picture that no decoder was there to read is skipped, not dropped: it stays on the list and
// comes again in its turn.
void SlideShow::slideShown(qint16 loadResult, bool paired) {
    const std::optional<qsizetype> partner = takeDuePartner();
    const bool skipped = loadResult == loadresult::Cancelled;
    const bool failed = loadResult != 0 && !skipped && m_playList.position >= 0;
    if (failed) {
        dropFailedPicture();
    }
    m_intActivityCount = 0;
    if (loadResult == 0 && m_playList.position >= 0) {
        m_history.append(m_playList.current());
        if (m_history.size() > kHistory) {
            m_history.removeFirst();
        }
        const bool randomOrder = readRandomPictures(m_store);
        if (m_deck && randomOrder) {
            m_deck->shown(m_playList.current());
        }
        if (partner && paired) {
            // The order goes on after the partner, which has shown too.
            m_playList.position = *partner;
            if (m_deck && randomOrder) {
                m_deck->shown(m_playList.current());
            }
        } else if (partner && randomOrder) {
            m_state = PartnerNext{*partner}; // it stays the next picture
        }
    }
    if (!m_options.transitions) {
        prepareNextPicture();
    }
    if (!m_options.transitions && (!m_options.preview || failed || skipped)) {
        armUnlessPaused();
    }
}

// The picture asked for is on show: the state goes back to what was known of the one after it.
std::optional<qsizetype> SlideShow::takeDuePartner() {
    const auto* due = std::get_if<SlideDue>(&m_state);
    if (!due) {
        return std::nullopt;
    }
    const SlideDue shown = *due;
    m_state = shown.partnerNext ? State(PartnerNext{*shown.partnerNext}) : State(NothingAhead{});
    return shown.partner;
}

qsizetype SlideShow::nextPosition(bool randomOrder, const State& before) {
    if (!randomOrder) {
        return slides::nextInOrder(m_playList.position, m_playList.count());
    }
    std::optional<qsizetype> ahead;
    if (const auto* drawn = std::get_if<DrawnAhead>(&before)) {
        ahead = drawn->place;
    } else if (const auto* partnerNext = std::get_if<PartnerNext>(&before)) {
        ahead = partnerNext->place;
    } else if (const auto* due = std::get_if<SlideDue>(&before)) {
        ahead = due->partnerNext; // a tick that comes while a picture still decodes
    }
    return isPlace(ahead) ? *ahead : drawRandom();
}

bool SlideShow::isPlace(std::optional<qsizetype> place) const {
    return place && *place >= 0 && *place < m_playList.count();
}

qsizetype SlideShow::drawRandom() {
    return m_deck ? m_deck->draw(m_playList.entries, m_random)
                  : slides::PickRandomPicture(m_playList.count(), m_random);
}

// Gone for good: in order the show goes on from the top.
void SlideShow::dropFailedPicture() {
    m_playList.entries.removeAt(m_playList.position);
    m_playList.position = -1;
    m_state = NothingAhead{};
    try {
        SavePlayList(m_options.dataFolder, m_playList, kPlayListFile);
    } catch (const Failure&) {
        // The list in memory is right; the file is mended at the next failure.
    }
}

// The next picture decodes while this one is on show, so its tick only has to bring it in.
// In random order its place is drawn now; should the order change meanwhile, the tick decides
// afresh.
void SlideShow::prepareNextPicture() {
    if (m_options.preview || m_playList.count() == 0) {
        return;
    }
    const bool randomOrder = readRandomPictures(m_store);
    qsizetype next = slides::nextInOrder(m_playList.position, m_playList.count());
    if (randomOrder) {
        const auto* partnerNext = std::get_if<PartnerNext>(&m_state);
        next = partnerNext && isPlace(partnerNext->place) ? partnerNext->place : drawRandom();
    }
    const std::optional<qsizetype> partner = partnerOf(next, randomOrder);
    if (randomOrder) {
        m_state = DrawnAhead{next, partner};
    }
    m_view.prepare(m_playList.entries[next], partner ? m_playList.entries[*partner] : QString());
}

} // namespace vantrel
