#include "platform/FileNames.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

/// Makes a new file beside `target`, with a name no other file has; -1 on failure.
int createBeside(const QByteArray& target, QByteArray& name) {
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + ".new" + QByteArray::number(::getpid()) + '.' + QByteArray::number(attempt);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            if (fd >= 0 && replacing) {
                ::fchmod(fd, old.st_mode & 07777);
            }
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

} // namespace

namespace {

/// The steps of a safe replacement around `writeContents(fd)`, which gives 0 or an errno.
template <class WriteContents>
ReplaceResult replaceWith(const QString& path, WriteContents&& writeContents) {
    const QByteArray target = fileNameBytes(path);
    // A folder (or a device) in the file's place is not to be replaced: nothing is made.
    if (struct stat old{}; ::stat(target.constData(), &old) == 0 && !S_ISREG(old.st_mode)) {
        return {S_ISDIR(old.st_mode) ? EISDIR : EINVAL, false};
    }
    QByteArray temporary;
    const int fd = createBeside(target, temporary);
    if (fd < 0) {
        return {errno, false};
    }
    int error = writeContents(fd);
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.constData());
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

} // namespace vantrel::platform
