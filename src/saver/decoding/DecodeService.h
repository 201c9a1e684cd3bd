#pragma once

#include "decoding/DecodedPicture.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

namespace platform {
class HelperProcess;
struct HelperMessage;
} // namespace platform
struct MappedPixels;
struct DecodeRequest;

/// Decodes pictures in helper processes shut in a sandbox (see vantrel-decode), so that a
/// decoder that crashes, hangs or runs out of memory costs a helper and never the caller. The
/// file is opened here and handed over open; the pixels come back through a memory file made
/// here and sealed there, not copied, and every reply is checked before it is used.
///
/// Only a helper's answer can say that a picture cannot be read. A helper that cannot start,
/// ends, takes too long or breaks the protocol says nothing about the picture: it comes back
/// `loadresult::Cancelled` with the `outage` told, once, on standard error too. A picture that
/// ended two helpers in a row is not sent again. The next picture goes to a new helper.
///
/// Any thread may ask; each helper serves one picture at a time, and a caller waits for a free
/// one. Callers that ask for the same picture at the same size at about the same time (the
/// windows on several monitors) share one decode, and its pixels, for as long as one of them
/// holds the picture.
class DecodeService {
public:
    struct Options {
        QString program;       ///< the helper; empty when it is not installed
        QStringList arguments; ///< for the helper
        int helpers = 2;       ///< how many may run at once
        /// The processor time one decode may take: a decoder that spins. A file that reads
        /// slowly costs no processor time.
        int cpuLimitMs = 8000;
        /// How long a helper may keep a picture at all, busy or not.
        int waitLimitMs = 30000;
        bool shareStandardError = false; ///< the helpers' own output goes to ours
    };

    explicit DecodeService(Options options);
    ~DecodeService();

    /// As `decodePicture`, in a helper.
    DecodedPicture decode(const QString& path, QSize bound, WithDate date = WithDate::Yes);

    /// How many helpers have been started so far, restarts included.
    int helpersStarted() const;
    /// How many pictures have been sent to helpers so far.
    int decodesSent() const;
    /// The process ids of the helpers that wait for work.
    std::vector<qint64> idleHelpers() const;

    /// The program's own service: its helper beside the program (in a build tree), in
    /// ../libexec/vantrel/ from it (installed), or where VANTREL_DECODE_HELPER names. With
    /// VANTREL_DEBUG set, the helpers write to the program's standard error.
    static DecodeService& instance();
    /// Where `instance` finds its helper; empty when it is nowhere.
    static QString helperProgram();

private:
    struct Shared;

    std::shared_ptr<Shared> sharedDecode(const QString& path, QSize bound, WithDate date,
                                         bool& first);
    DecodedPicture decodeAlone(const QString& path, QSize bound, WithDate date,
                               std::shared_ptr<const MappedPixels>& pixels);
    DecodedPicture exchange(platform::HelperProcess& helper, int file, const DecodeRequest& request,
                            QString& lost, std::shared_ptr<const MappedPixels>& pixels);
    std::optional<platform::HelperMessage> awaitReply(platform::HelperProcess& helper,
                                                      qint64 cpuBefore, QString& lost);
    std::unique_ptr<platform::HelperProcess> startHelper(QString& error);
    std::unique_ptr<platform::HelperProcess> acquire(QString& error);
    void release(std::unique_ptr<platform::HelperProcess> helper);
    DecodedPicture outage(const QString& text);
    void helperLost(const QString& path);

    Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_free;
    std::vector<std::unique_ptr<platform::HelperProcess>> m_idle;
    int m_busy = 0;
    int m_started = 0;
    int m_sent = 0;
    quint64 m_lastId = 0;
    std::vector<std::shared_ptr<Shared>> m_recent; ///< decoding, or done a moment ago
    std::map<QString, int> m_losses;               ///< helpers each picture ended in a row
    std::set<QString> m_told;                      ///< what has been said on standard error
};

/// `DecodeService::instance().decode`: what the saver, the dialog and the first run decode
/// with.
DecodedPicture decodeInHelper(const QString& path, QSize bound, WithDate date = WithDate::Yes);

} // namespace vantrel
