#include "sound/SoundHelpers.h"

#include "platform/ProgramOptions.h"
#include "sound/SoundMessages.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>

namespace vantrel {

namespace {

/// How often the streams are looked at while nothing else happens.
constexpr auto kLookEvery = std::chrono::milliseconds(100);
constexpr int kPollMs = 50;

} // namespace

/// A sound whose helper is still writing its stream.
struct SoundHelpers::Streaming {
    std::shared_ptr<SoundPlayback> sound;
    std::unique_ptr<platform::HelperProcess> helper;
    qint64 cpuAtStart = 0;
    QElapsedTimer since;
};

SoundHelpers::SoundHelpers(Options options)
    : m_options(std::move(options)), m_thread([this] { run(); }) {
}

SoundHelpers::~SoundHelpers() {
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_woken.notify_all();
    m_thread.join();
}

void SoundHelpers::play(std::shared_ptr<SoundPlayback> sound) {
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(sound));
    }
    m_woken.notify_all();
}

void SoundHelpers::wake() {
    {
        const std::lock_guard lock(m_mutex);
        m_woke = true;
    }
    m_woken.notify_all();
}

std::vector<qint64> SoundHelpers::helperIds() const {
    const std::lock_guard lock(m_mutex);
    return m_ids;
}

SoundHelpers::Options SoundHelpers::programOptions() {
    Options options;
    options.program =
        platform::helperProgram(QStringLiteral("vantrel-sound"), "VANTREL_SOUND_HELPER");
    options.shareStandardError = qEnvironmentVariableIsSet("VANTREL_DEBUG");
    return options;
}

void SoundHelpers::run() {
    for (;;) {
        std::shared_ptr<SoundPlayback> next;
        {
            std::unique_lock lock(m_mutex);
            m_woken.wait_for(lock, kLookEvery,
                             [this] { return m_quit || m_woke || !m_waiting.empty(); });
            if (m_quit) {
                break;
            }
            m_woke = false;
            if (!m_waiting.empty()) {
                next = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
        }
        if (next) {
            open(next);
        }
        watchStreams();
        keepOneReady();
        std::vector<qint64> ids;
        for (const Streaming& streaming : m_streaming) {
            ids.push_back(streaming.helper->pid());
        }
        if (m_ready) {
            ids.push_back(m_ready->pid());
        }
        const std::lock_guard lock(m_mutex);
        m_ids = std::move(ids);
    }
    m_streaming.clear(); // every helper is ended as it goes
    m_ready.reset();
}

void SoundHelpers::open(const std::shared_ptr<SoundPlayback>& playback) {
    SoundPlayback& sound = *playback;
    const auto fail = [&sound] {
        sound.phase = SoundPlayback::Phase::Failed;
    };
    if (sound.closed) {
        return fail();
    }
    QString error;
    std::unique_ptr<platform::HelperProcess> helper = readyHelper(error);
    m_startFailed = !helper;
    if (!helper) {
        say(error);
        return fail();
    }
    sound.mappedBytes = SoundStream::bytesFor(m_options.streamFrames);
    sound.memory = platform::memoryFileToFill("sound", sound.mappedBytes);
    sound.mapped = sound.memory.valid()
                       ? platform::mapSharedMemory(sound.memory.get(), sound.mappedBytes)
                       : nullptr;
    if (sound.mapped == nullptr) {
        m_ready = std::move(helper);
        return fail();
    }
    sound.stream.emplace(sound.mapped, sound.mappedBytes);
    sound.stream->begin();
    const SoundRequest request{++m_lastId};
    const int fds[] = {sound.file->handle(), sound.memory.get()};
    const qint64 cpuAtStart = helper->cpuTimeMs();
    std::optional<platform::HelperMessage> answer;
    if (helper->send(encodeSoundRequest(request), fds)) {
        answer = awaitAnswer(*helper, &sound);
    }
    sound.file.reset();
    const std::optional<SoundReply> reply =
        answer && answer->fds.empty() ? decodeSoundReply(answer->bytes, request) : std::nullopt;
    if (!reply) {
        return fail(); // the helper goes with it
    }
    if (!reply->playable) {
        m_ready = std::move(helper);
        return fail();
    }
    sound.lengthMs = reply->lengthMs;
    sound.midi = reply->midi;
    sound.phase = SoundPlayback::Phase::Ready;
    m_streaming.push_back({playback, std::move(helper), cpuAtStart, {}});
    m_streaming.back().since.start();
}

std::unique_ptr<platform::HelperProcess> SoundHelpers::readyHelper(QString& error) {
    // A ready helper that spoke while nobody asked it anything broke the protocol, or ended.
    if (m_ready && !m_ready->readable(0)) {
        return std::move(m_ready);
    }
    m_ready.reset();
    return startHelper(error);
}

// A new helper, once it has said that it is ready: one that ends or never says so could not
// start.
std::unique_ptr<platform::HelperProcess> SoundHelpers::startHelper(QString& error) {
    if (m_options.program.isEmpty()) {
        error = QStringLiteral("it is not installed");
        return nullptr;
    }
    auto helper = platform::HelperProcess::start(
        {m_options.program, m_options.arguments, m_options.shareStandardError}, error);
    if (!helper) {
        return nullptr;
    }
    const std::optional<platform::HelperMessage> ready = awaitAnswer(*helper, nullptr);
    if (ready && ready->fds.empty() && isSoundHelperReady(ready->bytes)) {
        return helper;
    }
    error = ready ? QStringLiteral("it did not say it was ready") : helper->howItEnded();
    return nullptr;
}

// The helper's next message. A helper that ends or does not answer within the limit (busy or
// not), or whose sound is closed meanwhile, is ended.
std::optional<platform::HelperMessage> SoundHelpers::awaitAnswer(platform::HelperProcess& helper,
                                                                 const SoundPlayback* sound) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < m_options.answerLimitMs && !(sound && sound->closed)) {
        if (helper.readable(kPollMs)) {
            std::optional<platform::HelperMessage> message = helper.receive(0);
            if (!message) {
                helper.kill();
            }
            return message;
        }
    }
    helper.kill();
    return std::nullopt;
}

void SoundHelpers::watchStreams() {
    std::erase_if(m_streaming, [this](Streaming& s) {
        SoundPlayback& sound = *s.sound;
        if (s.sound->stream->finished() && !sound.broken && !s.helper->readable(0)) {
            if (!m_ready) {
                m_ready = std::move(s.helper); // it waits for the next sound
            }
            return true;
        }
        const qint64 cpuAllowed =
            s.since.elapsed() * m_options.cpuSharePercent / 100 + m_options.cpuAllowanceMs;
        if (sound.closed || sound.broken || s.helper->readable(0) ||
            s.helper->cpuTimeMs() - s.cpuAtStart > cpuAllowed) {
            if (!sound.closed) {
                sound.phase = SoundPlayback::Phase::Failed;
            }
            return true; // the helper is ended as it goes
        }
        return false;
    });
}

void SoundHelpers::keepOneReady() {
    // Not while one streams, which is ready again once its sound is written; not while a helper
    // could not start: the next sound tries again, and says why.
    if (!m_ready && m_streaming.empty() && !m_startFailed) {
        QString error;
        m_ready = startHelper(error);
        m_startFailed = !m_ready;
    }
}

void SoundHelpers::say(const QString& why) {
    if (m_told.insert(why).second) {
        platform::sayMissing(platform::Missing::SoundHelper, why);
    }
}

} // namespace vantrel
