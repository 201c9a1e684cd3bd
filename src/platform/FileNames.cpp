#include "platform/FileNames.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vantrel::platform {

namespace {

constexpr char16_t kRawByteBase = 0xDC00; // + the byte, 0x80 to 0xFF: U+DC80 to U+DCFF

/// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there does not begin one.
/// Overlong forms, surrogates and code points past U+10FFFF are not valid.
qsizetype validSequenceLength(const unsigned char* at, qsizetype left, char32_t& codePoint) {
    const unsigned char lead = at[0];
    qsizetype length = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, lowest = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, lowest = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, lowest = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (left < length) {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (at[i] & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < lowest || surrogate || codePoint > 0x10FFFF ? 0 : length;
}

bool isRawByte(char16_t c) {
    return c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF;
}

FileKind kindOf(const struct stat& facts) {
    if (S_ISREG(facts.st_mode)) {
        return FileKind::Regular;
    }
    return S_ISDIR(facts.st_mode) ? FileKind::Folder : FileKind::Other;
}

} // namespace

QString readableFileName(const QString& name) {
    QString readable = name;
    for (QChar& c : readable) {
        if (c.isSurrogate()) {
            c = QChar::ReplacementCharacter;
        }
    }
    // A valid pair stays a pair: only lone halves are replaced.
    for (qsizetype i = 0; i + 1 < name.size(); ++i) {
        if (name[i].isHighSurrogate() && name[i + 1].isLowSurrogate()) {
            readable[i] = name[i];
            readable[i + 1] = name[i + 1];
            ++i;
        }
    }
    return readable;
}

QString fileNameFromBytes(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    QString name;
    name.reserve(size);
    for (qsizetype i = 0; i < size;) {
        if (data[i] < 0x80) {
            name.append(QChar(char16_t(data[i++])));
            continue;
        }
        char32_t codePoint = 0;
        if (const qsizetype length = validSequenceLength(data + i, size - i, codePoint)) {
            name.append(QChar::fromUcs4(codePoint));
            i += length;
        } else {
            name.append(QChar(char16_t(kRawByteBase + data[i++])));
        }
    }
    return name;
}

char* writeFileNameBytes(QStringView name, char* out) {
    const char16_t* at = name.utf16();
    const char16_t* const end = at + name.size();
    while (at != end) {
        // Plain ASCII, by far the most common, goes straight across, sixteen units at a time
        // where the processor has the instructions, else eight.
#ifdef __SSE2__
        while (end - at >= 16) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8));
            const __m128i beyond =
                _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi16(static_cast<short>(0xff80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xffff) {
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
            at += 16;
            out += 16;
        }
#endif
        while (end - at >= 8) {
            char16_t any = 0;
            for (int i = 0; i < 8; ++i) {
                any = char16_t(any | at[i]);
            }
            if (any >= 0x80) {
                break;
            }
            for (int i = 0; i < 8; ++i) {
                out[i] = char(at[i]);
            }
            at += 8;
            out += 8;
        }
        while (at != end && *at < 0x80) {
            *out++ = char(*at++);
        }
        if (at == end) {
            break;
        }
        char32_t c = *at++;
        if (isRawByte(char16_t(c))) {
            *out++ = char(c - kRawByteBase);
            continue;
        }
        if (QChar::isHighSurrogate(c) && at != end && QChar::isLowSurrogate(*at)) {
            c = QChar::surrogateToUcs4(char16_t(c), *at++);
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
        } else {
            if (c < 0x10000) {
                *out++ = char(0xE0 | (c >> 12));
            } else {
                *out++ = char(0xF0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3F));
            }
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

QByteArray fileNameBytes(const QString& name) {
    QByteArray bytes(name.size() * kMostFileNameBytesPerUnit, Qt::Uninitialized);
    char* const start = bytes.data();
    bytes.truncate(writeFileNameBytes(name, start) - start);
    return bytes;
}

bool holdsRawBytes(const QString& name) {
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return isRawByte(c.unicode()); });
}

FileFacts fileFacts(const QString& path) {
    struct stat facts {};
    if (::stat(fileNameBytes(path).constData(), &facts) != 0) {
        return {errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Unreadable, 0};
    }
    return {kindOf(facts), qint64(facts.st_size)};
}

std::unique_ptr<QFile> openForReading(const QString& path, int* error) {
    // Never blocks on a pipe that nobody writes to: non-blocking for the open, then switched back.
    const int fd = ::open(fileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error) {
            *error = errno;
        }
        return nullptr;
    }
    struct stat facts {};
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        // Only plain files: reading a device node or a pipe could block forever.
        const int refusal = S_ISDIR(facts.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        if (error) {
            *error = refusal;
        }
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error) {
            *error = EIO;
        }
        return nullptr;
    }
    return file;
}

namespace {

/// What a file that is no regular file is, for the line that says why it was left alone.
QString kindText(mode_t mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("is a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("is a named pipe");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("is a device");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("is a socket");
    }
    return QStringLiteral("is no regular file");
}

QString tooLargeText(qint64 mostBytes) {
    constexpr qint64 kMiB = 1024 * 1024;
    return mostBytes % kMiB == 0 ? QStringLiteral("is larger than %1 MB").arg(mostBytes / kMiB)
                                 : QStringLiteral("is larger than %1 bytes").arg(mostBytes);
}

FileRead refused(QString why) {
    FileRead result;
    result.outcome = FileRead::Outcome::Refused;
    result.refusal = std::move(why);
    return result;
}

FileRead failed(int error) {
    FileRead result;
    result.outcome = error == ENOENT || error == ENOTDIR ? FileRead::Outcome::Missing
                                                         : FileRead::Outcome::Failed;
    result.error = error;
    return result;
}

/// Reads `fd` from its start into `into`, no more than `mostBytes` in all, room made first for
/// the `expected` bytes and one more (to tell a file that grew); false when there was more than
/// `mostBytes`, with `error` 0, or when a read failed.
bool readUpTo(int fd, qint64 expected, qint64 mostBytes, QByteArray& into, int& error) {
    into.resize(std::min(expected, mostBytes) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == into.size()) {
            if (used > mostBytes) {
                return false;
            }
            into.resize(
                std::min<qsizetype>(std::max<qsizetype>(used * 2, 64 * 1024), mostBytes + 1));
        }
        const ssize_t got = ::read(fd, into.data() + used, size_t(into.size() - used));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            return false;
        }
        if (got == 0) {
            into.truncate(used);
            return true;
        }
        used += got;
    }
}

FileRead examine(const QString& path, qint64 mostBytes, bool read) {
    const QByteArray name = fileNameBytes(path);
    // Asked first by name, so that no device is even opened; then again on what was opened,
    // in case something else took the file's place in between.
    struct stat facts {};
    if (::stat(name.constData(), &facts) != 0) {
        return failed(errno);
    }
    if (!S_ISREG(facts.st_mode)) {
        return refused(kindText(facts.st_mode));
    }
    if (facts.st_size > mostBytes) {
        return refused(tooLargeText(mostBytes));
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return failed(errno);
    }
    FileRead result;
    result.outcome = FileRead::Outcome::Read;
    if (::fstat(fd, &facts) != 0) {
        result = failed(errno);
    } else if (!S_ISREG(facts.st_mode)) {
        result = refused(kindText(facts.st_mode));
    } else if (read) {
        int error = 0;
        if (!readUpTo(fd, facts.st_size, mostBytes, result.contents, error)) {
            result = error != 0 ? failed(error) : refused(tooLargeText(mostBytes));
            result.opened = true;
        }
    }
    ::close(fd);
    return result;
}

} // namespace

FileRead readRegularFile(const QString& path, qint64 mostBytes) {
    return examine(path, mostBytes, true);
}

FileRead inspectRegularFile(const QString& path, qint64 mostBytes) {
    return examine(path, mostBytes, false);
}

std::optional<QList<FolderEntry>> folderEntries(const QString& folder, int* error) {
    DIR* dir = ::opendir(fileNameBytes(folder).constData());
    if (!dir) {
        if (error) {
            *error = errno;
        }
        return std::nullopt;
    }
    QList<FolderEntry> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        struct stat facts {};
        // An entry that vanished meanwhile, or a link that leads nowhere, counts as "other".
        const FileKind kind = ::fstatat(::dirfd(dir), entry->d_name, &facts, 0) == 0
                                  ? kindOf(facts)
                                  : FileKind::Other;
        entries.append({fileNameFromBytes(name), kind});
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        if (error) {
            *error = readError;
        }
        return std::nullopt;
    }
    return entries;
}

bool noRoomLeft(const QString& folder) {
    struct statvfs facts {};
    if (::statvfs(fileNameBytes(folder).constData(), &facts) != 0) {
        return false;
    }
    // The superuser may write into the blocks kept in reserve; everyone else may not.
    const auto blocks = ::geteuid() == 0 ? facts.f_bfree : facts.f_bavail;
    return blocks == 0;
}

namespace {

/// Writes all of `contents`, going on after a partial write; 0 or the system's error number.
int writeAll(int fd, QByteArrayView contents) {
    const char* at = contents.data();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        at += written;
        left -= written;
    }
    return 0;
}

/// A descriptor closed when it goes.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    /// Closes it now; 0 or the system's error number.
    int close() {
        const int result = ::close(std::exchange(fd, -1)) == 0 ? 0 : errno;
        return result;
    }
};

constexpr int kHeldSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::mutex g_heldLock;
int g_heldDepth = 0;
struct sigaction g_heldBefore[std::size(kHeldSignals)];
std::atomic<int> g_heldSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);

void noteHeldSignal(int signal) {
    g_heldSignal = signal;
}

/// Holds SIGTERM, SIGINT and SIGHUP back for as long as it lives, whichever thread they come to:
/// one that comes meanwhile is given again at the end, when the file is whole and the temporary
/// gone, and then does what it would have done.
class TerminationHeld {
public:
    TerminationHeld() {
        const std::lock_guard lock(g_heldLock);
        if (g_heldDepth++ > 0) {
            return;
        }
        struct sigaction note {};
        note.sa_handler = noteHeldSignal;
        sigemptyset(&note.sa_mask);
        note.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(kHeldSignals); ++i) {
            ::sigaction(kHeldSignals[i], &note, &g_heldBefore[i]);
        }
    }
    ~TerminationHeld() {
        const std::lock_guard lock(g_heldLock);
        if (--g_heldDepth > 0) {
            return;
        }
        for (std::size_t i = 0; i < std::size(kHeldSignals); ++i) {
            ::sigaction(kHeldSignals[i], &g_heldBefore[i], nullptr);
        }
        if (const int signal = g_heldSignal.exchange(0)) {
            ::kill(::getpid(), signal);
        }
    }
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;
};

/// Temporaries are named by the process that made them, so that a later start can tell those
/// of processes that are gone; the name is short whatever the file's, so that it fits wherever
/// the file does. The second form is the one older versions made beside the file.
const QByteArray kTemporaryPrefix = QByteArrayLiteral(".vantrel-new.");
const QRegularExpression
    kTemporaryName(QStringLiteral(R"(^(?:\.vantrel-new\.|.+\.new)(\d+)\.\d+$)"));

/// Makes a new file in `folder` with a name no other file has; -1 on failure.
int createTemporary(int folder, mode_t mode, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name =
            kTemporaryPrefix + QByteArray::number(::getpid()) + '.' + QByteArray::number(attempt);
        const int fd =
            ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            if (fd >= 0 && mode != 0) {
                ::fchmod(fd, mode & 07777);
            }
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

/// Writes the whole of `from`, from its start, over the contents of `to`, and syncs it.
int copyOver(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) != 0) {
        return errno;
    }
    std::vector<char> buffer(256 * 1024);
    off_t total = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            if (got < 0) {
                return errno;
            }
            break;
        }
        if (const int error = writeAll(to, QByteArrayView(buffer.data(), got)); error != 0) {
            return error;
        }
        total += got;
    }
    if (::ftruncate(to, total) != 0 || ::fsync(to) != 0) {
        return errno;
    }
    return 0;
}

/// Puts the complete temporary in the place of `name`: renamed over it, or, for a file with
/// other names too, written over it in place.
int putInPlace(int folder, const QByteArray& temporary, int temporaryFd, const QByteArray& name,
               bool inPlace) {
    if (!inPlace) {
        return ::renameat(folder, temporary.constData(), folder, name.constData()) == 0 ? 0 : errno;
    }
    Descriptor target(
        ::openat(folder, name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat facts {};
    if (target.fd < 0 || ::fstat(target.fd, &facts) != 0) {
        return errno;
    }
    if (!S_ISREG(facts.st_mode)) {
        return EINVAL;
    }
    if (const int error = copyOver(temporaryFd, target.fd); error != 0) {
        return error;
    }
    return target.close();
}

/// The steps of a safe replacement around `writeContents(fd)`, which gives 0 or an errno. The
/// folder is opened once and every name taken from it, so that no path grows past what the
/// system allows.
template <class WriteContents>
ReplaceResult replaceWith(const QString& path, WriteContents&& writeContents) {
    const std::optional<QByteArray> target = linkTarget(fileNameBytes(path));
    if (!target) {
        return {ELOOP, false};
    }
    const qsizetype slash = target->lastIndexOf('/');
    const QByteArray folderName =
        slash < 0 ? QByteArray(".") : target->left(std::max<qsizetype>(slash, 1));
    const QByteArray name = target->mid(slash + 1);
    Descriptor folder(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) {
        return {errno, false};
    }
    struct stat old {};
    const bool replacing = ::fstatat(folder.fd, name.constData(), &old, 0) == 0;
    // A folder (or a device) in the file's place is not to be replaced: nothing is made.
    if (replacing && !S_ISREG(old.st_mode)) {
        return {S_ISDIR(old.st_mode) ? EISDIR : EINVAL, false};
    }
    const TerminationHeld held;
    QByteArray temporary;
    Descriptor file(createTemporary(folder.fd, replacing ? old.st_mode : 0, temporary));
    if (file.fd < 0) {
        return {errno, false};
    }
    int error = writeContents(file.fd);
    if (error == 0 && ::fsync(file.fd) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = putInPlace(folder.fd, temporary, file.fd, name, replacing && old.st_nlink > 1);
    }
    if (const int closed = file.close(); error == 0) {
        error = closed;
    }
    if (error != 0 || (replacing && old.st_nlink > 1)) {
        ::unlinkat(folder.fd, temporary.constData(), 0);
    }
    return {error, true};
}

} // namespace

ReplaceResult replaceFile(const QString& path, QByteArrayView contents) {
    return replaceWith(path, [&](int fd) { return writeAll(fd, contents); });
}

ReplaceResult replaceFileInPieces(const QString& path,
                                  const std::function<QByteArrayView()>& next) {
    return replaceWith(path, [&](int fd) {
        for (QByteArrayView piece = next(); !piece.isEmpty(); piece = next()) {
            if (const int error = writeAll(fd, piece); error != 0) {
                return error;
            }
        }
        return 0;
    });
}

std::optional<QByteArray> linkTarget(const QByteArray& path) {
    QByteArray at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat facts {};
        if (::lstat(at.constData(), &facts) != 0 || !S_ISLNK(facts.st_mode)) {
            return at; // the file itself, or nothing there yet
        }
        QByteArray leads(facts.st_size > 0 ? qsizetype(facts.st_size) + 1 : 4096,
                         Qt::Uninitialized);
        const ssize_t length = ::readlink(at.constData(), leads.data(), size_t(leads.size()));
        if (length < 0 || length >= leads.size()) {
            return std::nullopt;
        }
        leads.truncate(length);
        if (!leads.startsWith('/')) {
            const qsizetype slash = at.lastIndexOf('/');
            leads.prepend(slash < 0 ? QByteArray() : at.left(slash + 1));
        }
        at = leads;
    }
    return std::nullopt; // links that go round in a circle
}

int removeStaleTemporaries(const QString& folder) {
    Descriptor dir(::open(fileNameBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* listing = dir.fd >= 0 ? ::fdopendir(::dup(dir.fd)) : nullptr;
    if (!listing) {
        return 0;
    }
    std::vector<QByteArray> stale;
    while (const dirent* entry = ::readdir(listing)) {
        const QRegularExpressionMatch match =
            kTemporaryName.match(QString::fromLatin1(entry->d_name));
        if (!match.hasMatch()) {
            continue;
        }
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        struct stat facts {};
        const bool gone = ok && pid > 0 && pid != ::getpid() && pid <= INT_MAX &&
                          ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        if (gone && ::fstatat(dir.fd, entry->d_name, &facts, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(facts.st_mode)) {
            stale.emplace_back(entry->d_name);
        }
    }
    ::closedir(listing);
    int removed = 0;
    for (const QByteArray& name : stale) {
        removed += ::unlinkat(dir.fd, name.constData(), 0) == 0 ? 1 : 0;
    }
    return removed;
}

bool somethingAt(const QString& path) {
    struct stat facts {};
    return ::lstat(fileNameBytes(path).constData(), &facts) == 0 || errno != ENOENT;
}

int createNewFile(const QString& path, QByteArrayView contents) {
    const QByteArray name = fileNameBytes(path);
    Descriptor file(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.fd < 0) {
        return errno;
    }
    int error = writeAll(file.fd, contents);
    if (const int closed = file.close(); error == 0) {
        error = closed;
    }
    if (error != 0) {
        ::unlink(name.constData());
    }
    return error;
}

int appendToRegularFile(const QString& path, QByteArrayView bytes) {
    const QByteArray name = fileNameBytes(path);
    // As for reading: nothing but a regular file is opened, and nothing waits for a reader.
    if (struct stat facts{}; ::stat(name.constData(), &facts) == 0 && !S_ISREG(facts.st_mode)) {
        return EINVAL;
    }
    Descriptor file(::open(
        name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    struct stat facts {};
    if (file.fd < 0 || ::fstat(file.fd, &facts) != 0) {
        return errno;
    }
    if (!S_ISREG(facts.st_mode)) {
        return EINVAL;
    }
    if (const int error = writeAll(file.fd, bytes); error != 0) {
        return error;
    }
    return file.close();
}

} // namespace vantrel::platform
