#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vantrel::platform {

/// An open file descriptor, closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

/// A message between this program and a helper process as it arrives: its bytes, and every
/// open file handed over with it, owned by the receiver.
struct HelperMessage {
    QByteArray bytes;
    std::vector<Fd> fds;
};

/// A helper program started with one end of a message socket as its descriptor 3, the other
/// end kept here. Messages keep their bounds; files may travel with each. The helper ends when
/// this end closes, and with this program. Not copyable; moving is not needed.
class HelperProcess {
public:
    /// The descriptor a helper finds its end of the socket on.
    static constexpr int kSocketFd = 3;

    struct Options {
        QString program;
        QStringList arguments;
        /// The helper writes to this program's standard error; otherwise its output goes
        /// nowhere.
        bool shareStandardError = false;
    };

    /// Starts the helper; nothing when it cannot be started, and `error` says why.
    static std::unique_ptr<HelperProcess> start(const Options& options, QString& error);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    /// Sends one message with `fds` (still the caller's); false when the helper is gone.
    bool send(const QByteArray& bytes, std::span<const int> fds = {});

    /// Whether a message, or the helper's end, has come within `timeoutMs`.
    bool readable(int timeoutMs);
    /// The helper's next message, waiting at most `timeoutMs`; nothing when the helper ended,
    /// sent what no side sends, or did not answer in time.
    std::optional<HelperMessage> receive(int timeoutMs);

    /// The processor time the helper has used so far, in milliseconds (its threads together).
    qint64 cpuTimeMs() const;

    /// Ends the helper at once and reaps it.
    void kill();
    /// How the helper ended ("it ended with status 127", "it was ended by signal 11 ..."), once
    /// `kill` reaped it.
    QString howItEnded() const;

    qint64 pid() const { return m_pid; }

private:
    HelperProcess(qint64 pid, int socket) : m_pid(pid), m_socket(socket) {}

    qint64 m_pid;
    int m_socket;
    int m_status = -1;
};

/// The largest message either side sends, and the most files that come with one.
inline constexpr int kMaxHelperMessage = 16 * 1024;
inline constexpr int kMaxHelperFds = 4;

/// The helper's side: sends and receives on its socket in the same way.
bool sendOn(int socket, const QByteArray& bytes, std::span<const int> fds = {});
std::optional<HelperMessage> receiveOn(int socket, int timeoutMs);

/// A memory file of `size` bytes that another process fills and seals: its size is sealed
/// already, so whatever the other process does, the file stays that long. -1 on failure.
Fd memoryFileToFill(const char* name, qsizetype size);

/// Seals a memory file filled here against any further change; false when it cannot be.
bool sealAgainstWrites(int fd);

/// Maps a memory file read-only when it can no longer change (sealed against writes, growing
/// and shrinking) and holds at least `size` bytes; nothing otherwise. `unmapMemory` frees it.
const uchar* mapSealedMemory(int fd, qsizetype size);
void unmapMemory(const uchar* data, qsizetype size);

/// Maps a memory file that both processes write, for reading and writing, when its size can no
/// longer change (sealed against growing and shrinking) and it holds at least `size` bytes;
/// nothing otherwise. Touching the mapping can then never fault, whatever the other process
/// does. `unmapMemory` frees it.
uchar* mapSharedMemory(int fd, qsizetype size);

/// A helper program of this one: where the environment variable `variable` names it, else
/// `name` beside the program (a build tree) or in ../libexec/vantrel/ from it (installed);
/// empty when it is nowhere.
QString helperProgram(const QString& name, const char* variable);

} // namespace vantrel::platform
