#pragma once

#include "sound/SoundPlayback.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vantrel {

/// Has sounds decoded in helper processes shut in a sandbox (see vantrel-sound), so that a
/// sound that crashes, hangs or swamps its decoder costs a helper and never the caller, and
/// nobody waits: everything here happens on a thread of its own.
///
/// A sound handed over goes to a ready helper with its file, and a memory file for its stream;
/// the helper answers whether it plays and how long it is, then writes its frames into the
/// stream as the card takes them. A sound that cannot be read, or whose helper ends, breaks the
/// protocol, takes too long to answer or spins, is Failed; the helper is ended and the next
/// sound gets a new one. A closed sound still being written ends its helper too. One helper is
/// kept ready for the next sound.
class SoundHelpers {
public:
    struct Options {
        QString program;       ///< the helper; empty when it is not installed
        QStringList arguments; ///< for the helper
        bool shareStandardError = false;
        /// How long a helper may take to start or to answer for a sound.
        int answerLimitMs = 10000;
        /// The processor time a helper may use while it streams, beyond this share of the
        /// time that passed (in percent) plus a start allowance.
        int cpuSharePercent = 50;
        int cpuAllowanceMs = 2000;
        /// The frames of each stream: what the helper may write ahead.
        qint64 streamFrames = 2 * kStreamRate;
    };

    explicit SoundHelpers(Options options);
    ~SoundHelpers();
    SoundHelpers(const SoundHelpers&) = delete;
    SoundHelpers& operator=(const SoundHelpers&) = delete;

    /// Has the sound decoded; its phase tells what came of it.
    void play(std::shared_ptr<SoundPlayback> sound);
    /// Something about a sound changed (it was closed, or its stream broke): look now.
    void wake();

    /// The helpers' process ids, ready or streaming, for tests.
    std::vector<qint64> helperIds() const;

    /// The program's own helper, found as `platform::helperProgram` finds one, with
    /// VANTREL_SOUND_HELPER; with VANTREL_DEBUG set, the helpers write to standard error.
    static Options programOptions();

private:
    struct Streaming;

    void run();
    void open(const std::shared_ptr<SoundPlayback>& sound);
    std::unique_ptr<platform::HelperProcess> readyHelper(QString& error);
    std::unique_ptr<platform::HelperProcess> startHelper(QString& error);
    std::optional<platform::HelperMessage> awaitAnswer(platform::HelperProcess& helper,
                                                       const SoundPlayback* sound);
    void watchStreams();
    void keepOneReady();
    void say(const QString& line);

    Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_woken;
    std::deque<std::shared_ptr<SoundPlayback>> m_waiting;
    bool m_woke = false;
    bool m_quit = false;
    std::vector<qint64> m_ids;

    // The thread's own.
    std::unique_ptr<platform::HelperProcess> m_ready;
    std::vector<Streaming> m_streaming;
    quint64 m_lastId = 0;
    bool m_startFailed = false;
    std::set<QString> m_told;

    std::thread m_thread; // last: it starts once everything above is in place
};

} // namespace vantrel
