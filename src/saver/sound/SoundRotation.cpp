/*
 * Picks which entry of the sound list plays next and drives playback from a poll timer. start
 * stores the list, starts the timer and plays the first entry at once; each timeout asks the
 * player again. The player plays only when its device is free, and it raises SoundFinished just
 * before opening the file it was given. chooseNext therefore moves the index on for the request
 * after this one.
 */
#include "sound/SoundRotation.h"

#include "base/Random.h"
#include "sound/clsSoundManager.h"

namespace vantrel {

namespace sounds {

qsizetype firstIndex(qsizetype count, bool randomOrder, Random& random) {
    if (!randomOrder) {
        return 0;
    }
    random.reseedFromClock();
    return random.below(count);
}

qsizetype nextIndex(qsizetype index, qsizetype count, bool randomOrder, Random& random) {
    if (index + 1 >= count) {
        return 0;
    }
    if (!randomOrder) {
        return index + 1;
    }
    qsizetype next = index;
    // This loop is only reached with at least two entries: with a count of 1, index + 1 >= 1 has
    // already returned 0, so another entry always exists to land on.
    while (next == index) {
        random.reseedFromClock();
        next = random.below(count);
    }
    return next;
}

} // namespace sounds

SoundRotation::SoundRotation(clsSoundManager& player, Random& random, QObject* parent)
    : QObject(parent), m_player(player), m_random(random) {
    tmrSounds.setInterval(sounds::kPollMs);
    connect(&tmrSounds, &QTimer::timeout, this, &SoundRotation::PlayNextSound);
    // The player says the device is free just before it opens the file handed to it, so the
    // index moves on for the request after this one.
    connect(&m_player, &clsSoundManager::SoundFinished, this, &SoundRotation::chooseNext);
}

void SoundRotation::start(const TextList& list, bool randomOrder) {
    if (list.entries.isEmpty()) {
        return;
    }
    m_list = list.entries;
    m_randomOrder = randomOrder;
    tmrSounds.start();
    m_index = sounds::firstIndex(m_list.size(), m_randomOrder, m_random);
    PlayNextSound();
}

void SoundRotation::PlayNextSound() {
    if (m_index >= 0 && m_index < m_list.size()) {
        m_player.PlayMIDIorWAV(m_list[m_index]);
    }
}

void SoundRotation::chooseNext() {
    if (!m_list.isEmpty()) {
        m_index = sounds::nextIndex(m_index, m_list.size(), m_randomOrder, m_random);
    }
}

} // namespace vantrel
