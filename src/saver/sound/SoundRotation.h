#pragma once

#include "storage/ListFiles.h"

#include <QObject>
#include <QTimer>

namespace vantrel {

class clsSoundManager;
class Random;

/// The order of the sound play list, apart from any player.
namespace sounds {

inline constexpr int kPollMs = 2000;

/// The first entry: a random one in random order, else the first.
qsizetype firstIndex(qsizetype count, bool randomOrder, Random& random);
/// The entry after `index`: after the last one always the first; in random order never the
/// same one again; else the next.
qsizetype nextIndex(qsizetype index, qsizetype count, bool randomOrder, Random& random);

} // namespace sounds

/// The saver's sounds: while it runs, the list plays one sound after another, each starting at
/// the first poll after the one before has ended.
class SoundRotation : public QObject {
    Q_OBJECT

public:
    SoundRotation(clsSoundManager& player, Random& random, QObject* parent = nullptr);

    /// Starts the first sound at once and polls from then on; a list without entries starts
    /// nothing.
    void start(const TextList& list, bool randomOrder);
    bool running() const { return tmrSounds.isActive(); }
    qsizetype intSoundIndex() const { return m_index; }

    /// Asks the player to play the entry at the index; it does so only when the device is free.
    void PlayNextSound();

    QTimer tmrSounds;

private:
    void chooseNext();

    clsSoundManager& m_player;
    Random& m_random;
    QStringList m_list;
    bool m_randomOrder = false;
    qsizetype m_index = 0;
};

} // namespace vantrel
