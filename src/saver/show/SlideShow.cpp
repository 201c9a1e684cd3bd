#include "show/SlideShow.h"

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
    return effect == 84 || effect == 86 || effect == 92 || effect == 101;
}

int drawTransitionEffect(Random& random) {
    random.reseed(113);
    int effect = 0;
    do {
        effect = static_cast<int>(random.below(114));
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
    qsizetype position = nextPosition(readRandomPictures(m_store));
    if (m_options.preview) {
        position = slides::PickRandomPicture(m_playList.count(), m_random);
    }
    showPicture(position, effect);
}

void SlideShow::showPicture(qsizetype position, int effect) {
    Slide slide;
    slide.effect = effect;
    m_playList.position = position;
    slide.path = m_playList.current();
    slide.transition = m_options.transitions;
    slide.bandAreaReserved = readBandAreaReserved(m_store);
    m_slideDue = true;
    m_view.showSlide(slide, [this](qint16 loadResult) { slideShown(loadResult); });
}

// Without a transition no end of one arms the timer, so it is armed here: for the pause, or in
// a preview to try another picture after one that failed.
void SlideShow::slideShown(qint16 loadResult) {
    m_slideDue = false;
    const bool failed = loadResult != 0 && m_playList.position >= 0;
    if (failed) {
        dropFailedPicture();
    }
    m_intActivityCount = 0;
    if (!failed && m_playList.position >= 0) {
        m_history.append(m_playList.current());
        if (m_history.size() > kHistory) {
            m_history.removeFirst();
        }
        if (m_deck && readRandomPictures(m_store)) {
            m_deck->shown(m_playList.current());
        }
    }
    if (!m_options.transitions) {
        prepareNextPicture();
    }
    if (!m_options.transitions && (!m_options.preview || failed)) {
        armUnlessPaused();
    }
}

qsizetype SlideShow::nextPosition(bool randomOrder) {
    const qsizetype drawn = std::exchange(m_drawnAhead, -1);
    if (!randomOrder) {
        return slides::nextInOrder(m_playList.position, m_playList.count());
    }
    if (drawn >= 0 && drawn < m_playList.count()) {
        return drawn;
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
    if (readRandomPictures(m_store)) {
        m_drawnAhead = drawRandom();
        next = m_drawnAhead;
    }
    m_view.prepare(m_playList.entries[next]);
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
