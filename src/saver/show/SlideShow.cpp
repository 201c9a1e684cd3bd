#include "show/SlideShow.h"

#include "decoding/LoadResult.h"
#include "display/TransitionCatalogue.h"
#include "display/ViewGeometry.h"
#include "storage/Failure.h"
#include "storage/Random.h"
#include "storage/SaverSettings.h"

#include <algorithm>
#include <cmath>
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
        if (!m_slideDue) {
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
    if (m_options.preview || m_slideDue) {
        return;
    }
    m_timer.stop();
    m_timer.setInterval(readSlideIntervalMs(m_store));
    showNextPicture();
}

void SlideShow::showPrevious() {
    if (m_options.preview || m_slideDue || m_history.size() < 2) {
        return;
    }
    m_history.removeLast(); // the one on show
    const qsizetype position = m_playList.entries.indexOf(m_history.takeLast());
    if (position < 0) {
        return; // taken off the list meanwhile
    }
    m_timer.stop();
    m_drawnAhead = -1;
    m_partnerAhead = -1;
    showPicture(position, slides::drawTransitionEffect(m_random));
}

void SlideShow::togglePause() {
    m_paused = !m_paused;
    if (m_paused) {
        m_timer.stop();
    } else if (!m_slideDue) {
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
    const bool drawnAhead = m_drawnAhead >= 0 && m_drawnAhead < m_playList.count();
    qsizetype partner = std::exchange(m_partnerAhead, -1);
    qsizetype position = nextPosition(randomOrder);
    if (m_options.preview) {
        position = slides::PickRandomPicture(m_playList.count(), m_random);
    }
    // A partner drawn ahead goes with the picture drawn with it; in order it is the next one.
    if (!(randomOrder && drawnAhead) || partner >= m_playList.count() || partner == position) {
        partner = partnerOf(position, randomOrder);
    }
    showPicture(position, effect, partner);
}

void SlideShow::showPicture(qsizetype position, int effect, qsizetype partner) {
    Slide slide;
    slide.effect = effect;
    m_playList.position = position;
    slide.path = m_playList.current();
    slide.transition = m_options.transitions;
    slide.bandAreaReserved = readBandAreaReserved(m_store);
    if (partner >= 0) {
        slide.partner = m_playList.entries[partner];
    }
    if (m_options.panZoom && !m_options.preview) {
        slide.moveMs = readSlideIntervalMs(m_store);
    }
    m_partner = partner;
    m_slideDue = true;
    m_view.showSlide(slide,
                     [this](qint16 loadResult, bool paired) { slideShown(loadResult, paired); });
}

// The picture after this one in the order: the next in the list (none after the last one), or
// in random order the next one drawn.
qsizetype SlideShow::partnerOf(qsizetype position, bool randomOrder) {
    if (!m_options.portraitPairs || m_options.preview || position < 0) {
        return -1;
    }
    if (!randomOrder) {
        return position + 1 < m_playList.count() ? position + 1 : -1;
    }
    const qsizetype drawn = drawRandom();
    return drawn == position ? -1 : drawn;
}

// Without a transition no end of one arms the timer, so it is armed here: for the pause, or in
// a preview to try another picture after one that failed.
// A picture that no decoder was there to read is skipped, not dropped: it stays on the list and
// comes again in its turn.
void SlideShow::slideShown(qint16 loadResult, bool paired) {
    m_slideDue = false;
    const qsizetype partner = std::exchange(m_partner, -1);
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
        if (partner >= 0 && paired) {
            // The order goes on after the partner, which has shown too.
            m_playList.position = partner;
            if (m_deck && randomOrder) {
                m_deck->shown(m_playList.current());
            }
        } else if (partner >= 0 && randomOrder) {
            m_nextDrawn = partner; // it stays the next picture
        }
    }
    if (!m_options.transitions) {
        prepareNextPicture();
    }
    if (!m_options.transitions && (!m_options.preview || failed || skipped)) {
        armUnlessPaused();
    }
}

qsizetype SlideShow::nextPosition(bool randomOrder) {
    const qsizetype drawn = std::exchange(m_drawnAhead, -1);
    const qsizetype leftOver = std::exchange(m_nextDrawn, -1);
    if (!randomOrder) {
        return slides::nextInOrder(m_playList.position, m_playList.count());
    }
    for (const qsizetype place : {drawn, leftOver}) {
        if (place >= 0 && place < m_playList.count()) {
            return place;
        }
    }
    return drawRandom();
}

qsizetype SlideShow::drawRandom() {
    return m_deck ? m_deck->draw(m_playList.entries, m_random)
                  : slides::PickRandomPicture(m_playList.count(), m_random);
}

// Gone for good: in order the show goes on from the top.
void SlideShow::dropFailedPicture() {
    m_playList.entries.removeAt(m_playList.position);
    m_playList.position = -1;
    m_drawnAhead = -1;
    m_partnerAhead = -1;
    m_nextDrawn = -1;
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
    qsizetype next = slides::nextInOrder(m_playList.position, m_playList.count());
    const bool randomOrder = readRandomPictures(m_store);
    if (randomOrder) {
        const qsizetype leftOver = std::exchange(m_nextDrawn, -1);
        m_drawnAhead = leftOver >= 0 && leftOver < m_playList.count() ? leftOver : drawRandom();
        next = m_drawnAhead;
    }
    m_partnerAhead = partnerOf(next, randomOrder);
    m_view.prepare(m_playList.entries[next],
                   m_partnerAhead >= 0 ? m_playList.entries[m_partnerAhead] : QString());
}

namespace ticker {

Step step(int offset, int extent, int speed) {
    if (offset < -extent) {
        return {startOffset(extent), true};
    }
    return {offset - speed, false};
}

int offsetAt(int from, qint64 elapsedMs, int speed) {
    return from - int(std::max<qint64>(elapsedMs, 0) * speed / kTickMs);
}

int stepIntervalMs(int speed, double refreshHz) {
    const double frameMs = 1000.0 / (refreshHz >= 1.0 ? refreshHz : 60.0);
    const double unitMs = double(kTickMs) / std::max(speed, 1);
    return int(std::ceil(std::max(frameMs, unitMs)));
}

} // namespace ticker

} // namespace vantrel
