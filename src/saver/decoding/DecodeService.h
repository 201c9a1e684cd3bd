#pragma once

#include "decoding/PictureDecoder.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace vantrel {

namespace platform {
class HelperProcess;
}
struct MappedPixels;

/// Decodes pictures in helper processes shut in a sandbox (see vantrel-decode), so that a
/// decoder that crashes, hangs or runs out of memory costs a helper and never the caller: such
/// a picture comes back as one that cannot be loaded, and the next one goes to a new helper.
/// The pixels come back through shared memory, not copied. Any thread may ask; each helper
/// serves one picture at a time, and a caller waits for a free one. Callers that ask for the
/// same picture at the same size at about the same time (the windows on several monitors) share
/// one decode, and its pixels, for as long as one of them holds the picture.
class DecodeService {
public:
    struct Options {
        QString program;        ///< the helper
        QStringList arguments;  ///< for the helper
        int helpers = 2;        ///< how many may run at once
        int timeLimitMs = 8000; ///< a decode that takes longer is ended
    };

    explicit DecodeService(Options options);
    ~DecodeService();

    /// As `decodePicture`, in a helper; a picture that cannot be loaded when no helper starts.
    DecodedPicture decode(const QString& path, QSize bound);

    /// How many helpers have been started so far, restarts included.
    int helpersStarted() const;
    /// How many pictures have been sent to helpers so far.
    int decodesSent() const;
    /// The process ids of the helpers that wait for work.
    std::vector<qint64> idleHelpers() const;

    /// The program's own service: its helper beside the program (in a build tree), in
    /// ../libexec/vantrel/ from it (installed), or where VANTREL_DECODE_HELPER names.
    static DecodeService& instance();
    /// Where `instance` finds its helper; empty when it is nowhere.
    static QString helperProgram();

private:
    struct Shared;

    std::shared_ptr<Shared> sharedDecode(const QString& path, QSize bound, bool& first);
    DecodedPicture decodeAlone(const QString& path, QSize bound,
                               std::shared_ptr<const MappedPixels>& pixels);
    std::unique_ptr<platform::HelperProcess> acquire();
    void release(std::unique_ptr<platform::HelperProcess> helper);
    DecodedPicture exchange(platform::HelperProcess& helper, const QString& path, QSize bound,
                            bool& helperLost, std::shared_ptr<const MappedPixels>& pixels);

    Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_free;
    std::vector<std::unique_ptr<platform::HelperProcess>> m_idle;
    int m_busy = 0;
    int m_started = 0;
    int m_sent = 0;
    std::vector<std::shared_ptr<Shared>> m_recent; ///< decoding, or done a moment ago
};

/// `DecodeService::instance().decode`: what the saver, the dialog and the first run decode
/// with.
DecodedPicture decodeInHelper(const QString& path, QSize bound);

} // namespace vantrel
