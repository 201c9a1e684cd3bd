#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace vantrel::platform {

/// A message between this program and a helper process: its bytes, and at most one open file
/// handed over with it (owned by the receiver, -1 for none).
struct HelperMessage {
    QByteArray bytes;
    int fd = -1;
};

/// A helper program started with one end of a message socket as its descriptor 3, the other
/// end kept here. Messages keep their bounds; a file descriptor may travel with each. The
/// helper ends when this end closes. Not copyable; moving is not needed.
class HelperProcess {
public:
    /// The descriptor a helper finds its end of the socket on.
    static constexpr int kSocketFd = 3;

    /// Starts `program` with `arguments`; nothing when it cannot be started.
    static std::unique_ptr<HelperProcess> start(const QString& program,
                                                const QStringList& arguments);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    /// Sends one message; false when the helper is gone.
    bool send(const HelperMessage& message);

    /// The helper's next message, waiting at most `timeoutMs`; nothing when the helper ended
    /// or did not answer in time.
    std::optional<HelperMessage> receive(int timeoutMs);

    /// Ends the helper at once and reaps it.
    void kill();

    qint64 pid() const { return m_pid; }

private:
    HelperProcess(qint64 pid, int socket) : m_pid(pid), m_socket(socket) {}

    qint64 m_pid;
    int m_socket;
};

/// The largest message either side sends.
inline constexpr int kMaxHelperMessage = 16 * 1024;

/// The helper's side: sends and receives on its socket in the same way.
bool sendOn(int socket, const HelperMessage& message);
std::optional<HelperMessage> receiveOn(int socket, int timeoutMs);

/// A sealed, read-only block of memory in a file of its own that another process can map: the
/// way a helper hands over a picture without copying it through the socket.
/// Writes `bytes` into a new memory file and seals it; returns its descriptor, -1 on failure.
int sealedMemoryFile(const char* name, const uchar* bytes, qsizetype size);

/// Maps a sealed memory file read-only; nothing when it is not one, or is smaller than `size`.
/// `unmap` frees the mapping.
const uchar* mapSealedMemory(int fd, qsizetype size);
void unmapMemory(const uchar* data, qsizetype size);

} // namespace vantrel::platform
