#include "decoding/DecodeService.h"

#include "decoding/DecodeMessages.h"
#include "decoding/LoadResult.h"
#include "platform/FileNames.h"
#include "platform/HelperProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace vantrel {

/// A picture's pixels in a sealed memory file mapped here, unmapped when the last image over
/// them goes.
struct MappedPixels {
    const uchar* data;
    qsizetype bytes;
    QSize size;
    qint32 bytesPerLine;
    QImage::Format format;

    MappedPixels(const uchar* mapped, qsizetype length, const DecodeReply& reply)
        : data(mapped), bytes(length), size(reply.size), bytesPerLine(reply.bytesPerLine),
          format(reply.format) {}
    MappedPixels(const MappedPixels&) = delete;
    MappedPixels& operator=(const MappedPixels&) = delete;
    ~MappedPixels() { platform::unmapMemory(data, bytes); }
};

namespace {

const QString kHelperName = QStringLiteral("vantrel-decode");

DecodedPicture failed(qint16 loadResult, const QString& outage = {}) {
    DecodedPicture picture;
    picture.loadResult = loadResult;
    picture.outage = outage;
    return picture;
}

/// How often a helper at work is looked at: whether it spins, or has kept the picture too long.
constexpr int kCheckEveryMs = 100;
/// A picture that ended this many helpers in a row is not sent again in this run.
constexpr int kLossesToGiveUp = 2;

// What went wrong, said to the user in place of a picture and once on standard error.
const QString kNotStarted =
    QStringLiteral("Pictures cannot be shown: the decoding helper could not start (%1)");
const QString kSpun = QStringLiteral("it spun for too long");
const QString kNoAnswer = QStringLiteral("it did not answer");
const QString kRefused = QStringLiteral("its answer broke the protocol");
const QString kGivenUp = QStringLiteral("it failed on it twice");

QString outageText(const QString& path, const QString& why) {
    return QStringLiteral("%1 is skipped for now: the decoding helper failed on it (%2)")
        .arg(platform::readableFileName(QFileInfo(path).fileName()), why);
}

/// An image over `pixels` that holds them for as long as it, or any copy of it, lives.
QImage imageOver(const std::shared_ptr<const MappedPixels>& pixels) {
    return QImage(
        pixels->data, pixels->size.width(), pixels->size.height(), pixels->bytesPerLine,
        pixels->format,
        [](void* held) { delete static_cast<std::shared_ptr<const MappedPixels>*>(held); },
        new std::shared_ptr<const MappedPixels>(pixels));
}

/// The pixels of the memory file `fd`, as the reply describes them; none when the helper has
/// not sealed it.
std::shared_ptr<const MappedPixels> mappedPixels(const DecodeReply& reply, int fd) {
    const qsizetype bytes = reply.pixelBytes();
    const uchar* data = platform::mapSealedMemory(fd, bytes);
    if (!data) {
        return {};
    }
    return std::make_shared<const MappedPixels>(data, bytes, reply);
}

} // namespace

DecodeService::DecodeService(Options options) : m_options(std::move(options)) {
}

DecodeService::~DecodeService() = default;

/// One decode that several callers wait for. Once done it keeps the picture's facts, and its
/// pixels only until the callers that waited have them, and then for as long as any caller still
/// holds them: a finished decode costs no memory of its own.
struct DecodeService::Shared {
    QString path;
    QSize bound;
    WithDate date;
    bool done = false;
    int waiting = 0;      ///< callers that wait for it, or are about to take it
    DecodedPicture facts; ///< without the image
    std::shared_ptr<const MappedPixels> forWaiting;
    std::weak_ptr<const MappedPixels> pixels;
    QElapsedTimer since; ///< since it was done

    /// The picture, when its pixels are still there (or it has none).
    std::optional<DecodedPicture> picture() const {
        DecodedPicture picture = facts;
        if (picture.loadResult != loadresult::Ok) {
            return picture;
        }
        const std::shared_ptr<const MappedPixels> held = pixels.lock();
        if (!held) {
            return std::nullopt;
        }
        picture.image = imageOver(held);
        return picture;
    }
};

namespace {

/// How long a finished decode serves others who ask for the same picture: long enough for the
/// windows of one slide, too short to show a file that has changed since.
constexpr qint64 kShareMs = 2000;
constexpr std::size_t kSharedAtMost = 8;

} // namespace

DecodedPicture DecodeService::decode(const QString& path, QSize bound, WithDate date) {
    for (;;) {
        bool first = false;
        const std::shared_ptr<Shared> shared = sharedDecode(path, bound, date, first);
        if (first) {
            std::shared_ptr<const MappedPixels> pixels;
            DecodedPicture picture = decodeAlone(path, bound, date, pixels);
            const std::lock_guard lock(m_mutex);
            shared->facts = picture;
            shared->facts.image = QImage();
            shared->pixels = pixels;
            if (shared->waiting > 0) {
                shared->forWaiting = pixels;
            }
            shared->done = true;
            shared->since.start();
            m_free.notify_all();
            return picture;
        }
        std::unique_lock lock(m_mutex);
        m_free.wait(lock, [&] { return shared->done; });
        std::optional<DecodedPicture> picture = shared->picture();
        if (--shared->waiting == 0) {
            shared->forWaiting.reset();
        }
        if (picture) {
            return *picture;
        }
        // Everyone let its pixels go already: decoded again.
        std::erase(m_recent, shared);
    }
}

// The decode of the same picture at the same size, with or without its date alike, that is running
// or has just finished, or a new one that this caller (`first`) runs.
std::shared_ptr<DecodeService::Shared> DecodeService::sharedDecode(const QString& path, QSize bound,
                                                                   WithDate date, bool& first) {
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_recent, [](const std::shared_ptr<Shared>& s) {
        return s->done && s->since.elapsed() > kShareMs;
    });
    for (const std::shared_ptr<Shared>& s : m_recent) {
        if (s->path == path && s->bound == bound && s->date == date) {
            first = false;
            ++s->waiting;
            return s;
        }
    }
    first = true;
    auto shared = std::make_shared<Shared>();
    shared->path = path;
    shared->bound = bound;
    shared->date = date;
    m_recent.push_back(shared);
    if (m_recent.size() > kSharedAtMost) {
        m_recent.erase(m_recent.begin());
    }
    return shared;
}

DecodedPicture DecodeService::outage(const QString& text) {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_told.insert(text).second) {
            return failed(loadresult::Cancelled, text);
        }
    }
    std::fprintf(stderr, "vantrel: %s\n", qPrintable(text));
    return failed(loadresult::Cancelled, text);
}

// The picture ended its helper: twice in a row, and it is not sent again in this run.
void DecodeService::helperLost(const QString& path) {
    const std::lock_guard lock(m_mutex);
    ++m_losses[path];
}

DecodedPicture DecodeService::decodeAlone(const QString& path, QSize bound, WithDate date,
                                          std::shared_ptr<const MappedPixels>& pixels) {
    // Opened here, without blocking on a pipe or a device: the helper can open nothing itself.
    int error = 0;
    const std::unique_ptr<QFile> file = platform::openForReading(path, &error);
    if (!file) {
        return failed(error == ENOENT || error == ENOTDIR ? loadresult::FileNotFound
                                                          : loadresult::ReadError);
    }
    DecodeRequest request{0, path, bound, date == WithDate::Yes};
    {
        const std::lock_guard lock(m_mutex);
        const auto losses = m_losses.find(path);
        if (losses != m_losses.end() && losses->second >= kLossesToGiveUp) {
            return failed(loadresult::Cancelled, outageText(path, kGivenUp));
        }
        request.id = ++m_lastId;
    }
    QString lost;
    std::unique_ptr<platform::HelperProcess> helper = acquire(lost);
    if (!helper) {
        release(nullptr);
        return outage(kNotStarted.arg(lost));
    }
    {
        const std::lock_guard lock(m_mutex);
        ++m_sent;
    }
    DecodedPicture picture = exchange(*helper, file->handle(), request, lost, pixels);
    if (!lost.isEmpty()) {
        helper.reset(); // killed and reaped; the next caller starts a new one
        helperLost(path);
        picture = outage(outageText(path, lost));
    } else {
        const std::lock_guard lock(m_mutex);
        m_losses.erase(path);
    }
    release(std::move(helper));
    return picture;
}

// Whatever the helper answers is checked before it is used: a reply that is not the one asked
// for, pixels that are not in the sealed memory file sent with the request, or files nobody
// asked for end the helper as a crash does (`lost` says how).
DecodedPicture DecodeService::exchange(platform::HelperProcess& helper, int file,
                                       const DecodeRequest& request, QString& lost,
                                       std::shared_ptr<const MappedPixels>& pixels) {
    const qint64 room = pixelBytesFor(request.bound);
    const platform::Fd memory = platform::memoryFileToFill("picture", room);
    if (!memory.valid()) {
        return failed(loadresult::OutOfMemory);
    }
    const qint64 cpuBefore = helper.cpuTimeMs();
    const int fds[] = {file, memory.get()};
    if (!helper.send(encodeRequest(request), fds)) {
        helper.kill();
        lost = helper.howItEnded();
        return {};
    }
    const std::optional<platform::HelperMessage> message = awaitReply(helper, cpuBefore, lost);
    if (!message) {
        return {};
    }
    const std::optional<DecodeReply> reply =
        message->fds.empty() ? decodeReply(message->bytes, request) : std::nullopt;
    if (!reply) {
        lost = kRefused;
        helper.kill();
        return {};
    }
    DecodedPicture picture = failed(reply->loadResult);
    picture.reduced = reply->reduced;
    picture.fullSize = reply->fullSize;
    picture.taken = reply->taken;
    if (reply->size.isEmpty()) {
        return picture;
    }
    pixels = mappedPixels(*reply, memory.get());
    if (!pixels) {
        lost = kRefused; // the memory file was not sealed
        helper.kill();
        return {};
    }
    picture.image = imageOver(pixels);
    return picture;
}

// The helper's next message. A helper that ends, spins past its processor time (counted from
// `cpuBefore`; not at all when that is negative), or keeps the picture past the wait limit is
// ended, and `lost` says which.
std::optional<platform::HelperMessage> DecodeService::awaitReply(platform::HelperProcess& helper,
                                                                 qint64 cpuBefore, QString& lost) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const qint64 left = m_options.waitLimitMs - waited.elapsed();
        if (helper.readable(int(std::clamp<qint64>(left, 0, kCheckEveryMs)))) {
            std::optional<platform::HelperMessage> message = helper.receive(0);
            if (!message) {
                helper.kill();
                lost = helper.howItEnded();
            }
            return message;
        }
        if (cpuBefore >= 0 && helper.cpuTimeMs() - cpuBefore > m_options.cpuLimitMs) {
            lost = kSpun;
        } else if (left <= 0) {
            lost = kNoAnswer;
        } else {
            continue;
        }
        helper.kill();
        return std::nullopt;
    }
}

// A new helper, once it has said that it is ready: one that ends or never says so could not
// start.
std::unique_ptr<platform::HelperProcess> DecodeService::startHelper(QString& error) {
    platform::HelperProcess::Options options{m_options.program, m_options.arguments,
                                             m_options.shareStandardError};
    std::unique_ptr<platform::HelperProcess> helper =
        platform::HelperProcess::start(options, error);
    if (!helper) {
        return nullptr;
    }
    const std::optional<platform::HelperMessage> ready = awaitReply(*helper, -1, error);
    if (ready && ready->fds.empty() && isReady(ready->bytes)) {
        return helper;
    }
    if (ready) {
        helper->kill();
        error = QStringLiteral("it did not say it was ready");
    }
    return nullptr;
}

std::unique_ptr<platform::HelperProcess> DecodeService::acquire(QString& error) {
    std::unique_lock lock(m_mutex);
    m_free.wait(lock, [this] { return m_busy < m_options.helpers; });
    ++m_busy;
    while (!m_idle.empty()) {
        std::unique_ptr<platform::HelperProcess> helper = std::move(m_idle.back());
        m_idle.pop_back();
        // A helper that spoke while nobody asked it anything broke the protocol, or ended: it
        // goes, and its words with it.
        if (!helper->readable(0)) {
            return helper;
        }
    }
    ++m_started;
    lock.unlock();
    return startHelper(error);
}

void DecodeService::release(std::unique_ptr<platform::HelperProcess> helper) {
    {
        const std::lock_guard lock(m_mutex);
        --m_busy;
        if (helper) {
            m_idle.push_back(std::move(helper));
        }
    }
    m_free.notify_all(); // it also wakes those who wait for a shared decode
}

int DecodeService::decodesSent() const {
    const std::lock_guard lock(m_mutex);
    return m_sent;
}

std::vector<qint64> DecodeService::idleHelpers() const {
    const std::lock_guard lock(m_mutex);
    std::vector<qint64> ids;
    for (const auto& helper : m_idle) {
        ids.push_back(helper->pid());
    }
    return ids;
}

int DecodeService::helpersStarted() const {
    const std::lock_guard lock(m_mutex);
    return m_started;
}

QString DecodeService::helperProgram() {
    return platform::helperProgram(kHelperName, "VANTREL_DECODE_HELPER");
}

DecodeService& DecodeService::instance() {
    static DecodeService service([] {
        Options options;
        options.program = helperProgram();
        options.shareStandardError = qEnvironmentVariableIsSet("VANTREL_DEBUG");
        return options;
    }());
    return service;
}

DecodedPicture decodeInHelper(const QString& path, QSize bound, WithDate date) {
    return DecodeService::instance().decode(path, bound, date);
}

} // namespace vantrel
