#include "decoding/DecodeService.h"

#include "decoding/DecodeMessages.h"
#include "decoding/LoadResult.h"
#include "platform/HelperProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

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

DecodedPicture failed(qint16 loadResult) {
    DecodedPicture picture;
    picture.loadResult = loadResult;
    return picture;
}

/// An image over `pixels` that holds them for as long as it, or any copy of it, lives.
QImage imageOver(const std::shared_ptr<const MappedPixels>& pixels) {
    return QImage(
        pixels->data, pixels->size.width(), pixels->size.height(), pixels->bytesPerLine,
        pixels->format,
        [](void* held) { delete static_cast<std::shared_ptr<const MappedPixels>*>(held); },
        new std::shared_ptr<const MappedPixels>(pixels));
}

/// The pixels of the sealed memory file `fd`, as the reply describes them; none when the file
/// is not what the reply says.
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

DecodedPicture DecodeService::decode(const QString& path, QSize bound) {
    for (;;) {
        bool first = false;
        const std::shared_ptr<Shared> shared = sharedDecode(path, bound, first);
        if (first) {
            std::shared_ptr<const MappedPixels> pixels;
            DecodedPicture picture = decodeAlone(path, bound, pixels);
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

// The decode of the same picture at the same size that is running or has just finished, or a
// new one that this caller (`first`) runs.
std::shared_ptr<DecodeService::Shared> DecodeService::sharedDecode(const QString& path, QSize bound,
                                                                   bool& first) {
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_recent, [](const std::shared_ptr<Shared>& s) {
        return s->done && s->since.elapsed() > kShareMs;
    });
    for (const std::shared_ptr<Shared>& s : m_recent) {
        if (s->path == path && s->bound == bound) {
            first = false;
            ++s->waiting;
            return s;
        }
    }
    first = true;
    auto shared = std::make_shared<Shared>();
    shared->path = path;
    shared->bound = bound;
    m_recent.push_back(shared);
    if (m_recent.size() > kSharedAtMost) {
        m_recent.erase(m_recent.begin());
    }
    return shared;
}

DecodedPicture DecodeService::decodeAlone(const QString& path, QSize bound,
                                          std::shared_ptr<const MappedPixels>& pixels) {
    std::unique_ptr<platform::HelperProcess> helper = acquire();
    if (!helper) {
        release(nullptr);
        return failed(loadresult::InvalidFormat);
    }
    bool lost = false;
    {
        const std::lock_guard lock(m_mutex);
        ++m_sent;
    }
    DecodedPicture picture = exchange(*helper, path, bound, lost, pixels);
    if (lost) {
        helper.reset(); // killed and reaped; the next caller starts a new one
    }
    release(std::move(helper));
    return picture;
}

// A decoder that crashed, hung or ran out of memory leaves its helper dead or ended here: the
// picture is one that cannot be loaded, like any other the libraries refuse.
DecodedPicture DecodeService::exchange(platform::HelperProcess& helper, const QString& path,
                                       QSize bound, bool& helperLost,
                                       std::shared_ptr<const MappedPixels>& pixels) {
    helperLost = true;
    if (!helper.send({encodeRequest({path, bound}), -1})) {
        return failed(loadresult::InvalidFormat);
    }
    const std::optional<platform::HelperMessage> message = helper.receive(m_options.timeLimitMs);
    if (!message) {
        helper.kill();
        return failed(loadresult::InvalidFormat);
    }
    const std::optional<DecodeReply> reply = decodeReply(message->bytes);
    DecodedPicture picture;
    if (reply) {
        helperLost = false;
        picture.loadResult = reply->loadResult;
        picture.reduced = reply->reduced;
        picture.fullSize = reply->fullSize;
        picture.taken = reply->taken;
        if (!reply->size.isEmpty()) {
            pixels = message->fd >= 0 ? mappedPixels(*reply, message->fd) : nullptr;
            if (pixels) {
                picture.image = imageOver(pixels);
            }
            if (picture.image.isNull()) {
                picture = failed(loadresult::InvalidFormat);
                helperLost = true; // it says what is not so: no more work for it
            }
        }
    } else {
        picture = failed(loadresult::InvalidFormat);
    }
    if (message->fd >= 0) {
        ::close(message->fd);
    }
    if (helperLost) {
        helper.kill();
    }
    return picture;
}

std::unique_ptr<platform::HelperProcess> DecodeService::acquire() {
    std::unique_lock lock(m_mutex);
    m_free.wait(lock, [this] { return m_busy < m_options.helpers; });
    ++m_busy;
    if (!m_idle.empty()) {
        auto helper = std::move(m_idle.back());
        m_idle.pop_back();
        return helper;
    }
    ++m_started;
    lock.unlock();
    return platform::HelperProcess::start(m_options.program, m_options.arguments);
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
    const QString named = qEnvironmentVariable("VANTREL_DECODE_HELPER");
    if (!named.isEmpty()) {
        return named;
    }
    const QString own = QCoreApplication::applicationDirPath();
    for (const QString& place :
         {own + u'/' + kHelperName, own + QStringLiteral("/../libexec/vantrel/") + kHelperName}) {
        const QFileInfo helper(place);
        if (helper.isFile() && helper.isExecutable()) {
            return helper.absoluteFilePath();
        }
    }
    return {};
}

DecodeService& DecodeService::instance() {
    static DecodeService service([] {
        Options options;
        options.program = helperProgram();
        if (options.program.isEmpty()) {
            std::fprintf(stderr, "vantrel: %s is missing: no picture can be shown\n",
                         qPrintable(kHelperName));
        }
        return options;
    }());
    return service;
}

DecodedPicture decodeInHelper(const QString& path, QSize bound) {
    return DecodeService::instance().decode(path, bound);
}

} // namespace vantrel
