#pragma once

#include "decoding/DecodeService.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace vantrel {

/// Decodes pictures on worker threads for a window on the user-interface thread, which never
/// waits for one. A picture can be decoded ahead of its turn; when it is wanted, the answer comes
/// back on the window's thread as soon as it is there. A decode nobody wants any more runs out on
/// its worker and its picture is dropped there.
class BackgroundDecoder : public QObject {
    Q_OBJECT

public:
    using Decode = std::function<DecodedPicture(const QString& path, QSize bound)>;
    using Done = std::function<void(const QString& path, DecodedPicture picture)>;

    /// Decodes in the helper (decodeInHelper), the photo's date read only with `date`.
    static Decode inHelper(WithDate date = WithDate::Yes);

    /// `decode` runs on the workers; tests put in one they hold back.
    explicit BackgroundDecoder(Decode decode = inHelper(), QObject* parent = nullptr);
    ~BackgroundDecoder() override;

    /// Starts decoding `path` for `bound` unless it is decoding or decoded already. It takes
    /// the place of an earlier picture decoded ahead.
    void prepare(const QString& path, QSize bound);

    /// Asks for `path` at `bound`: `done` runs on this thread with the picture, during this call
    /// when it is decoded already, else once its worker is through. Replaces an earlier request
    /// that has not been answered yet; that one is never answered.
    void load(const QString& path, QSize bound, Done done);

    /// The picture at `path` for `bound` at once, for a caller that cannot go on without it:
    /// the one decoded ahead when it is that one (waiting for its worker), else decoded here.
    DecodedPicture take(const QString& path, QSize bound);

    /// Forgets the request and the picture decoded ahead.
    void cancel();

    /// Whether a load has been asked for and not yet answered.
    bool waiting() const;

    /// The decodes running on workers in this process, wanted or not.
    static int decodesRunning();

private:
    struct Job;
    struct Inbox;

    std::shared_ptr<Job> start(const QString& path, QSize bound);
    void finished(const std::shared_ptr<Job>& job);
    void answer();

    Decode m_decode;
    std::shared_ptr<Inbox> m_inbox;
    std::shared_ptr<Job> m_ahead;  ///< decoding or decoded ahead of its turn
    std::shared_ptr<Job> m_wanted; ///< the picture asked for
    Done m_done;
};

} // namespace vantrel
