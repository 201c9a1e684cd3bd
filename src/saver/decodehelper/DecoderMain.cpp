// vantrel-decode: the helper that decodes the saver's pictures, one at a time, shut in a
// sandbox: a picture that crashes its decoder, hangs it or takes all its memory costs this
// process, never the saver. It reads requests from descriptor 3, each with the picture's file
// open and a memory file for the pixels, and answers each with the picture's facts once the
// pixels are in that file and it is sealed; it ends when the saver closes its end, or ends.
#include "decodehelper/HelperFaults.h"
#include "decodehelper/PictureDecoder.h"
#include "decoding/DecodeMessages.h"
#include "decoding/LoadResult.h"
#include "platform/DecoderSandbox.h"
#include "platform/FileNames.h"
#include "platform/HelperProcess.h"
#include "platform/LargeMemory.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <cerrno>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using vantrel::platform::HelperProcess;

/// The data a decode may grow to: the budget every decode keeps to, and room for the libraries
/// themselves and the picture handed over. The memory file of the pixels comes on top, as
/// long as the saver made it: no longer than the picture asked for can be.
constexpr qint64 kMemoryLimitBytes = vantrel::kDecodeBudgetBytes + 192LL * 1024 * 1024;

/// The free memory kept from one decode for the next: about what a screen-sized picture's decode
/// uses again. A large picture's planes and coefficients go back to the system once its answer
/// is sent, so that a waiting helper holds little.
constexpr qint64 kKeptFreeBytes = 16LL * 1024 * 1024;

/// Decodes a small picture of each kind Qt writes, from a memory file as a picture comes: every
/// plug-in, table and setting the readers and the date's reader load on first use is loaded
/// now, while files can still be opened.
void loadEverythingOnce() {
    QImage sample(8, 8, QImage::Format_RGB32);
    sample.fill(Qt::darkCyan);
    for (const char* format : {"png", "jpeg", "bmp", "gif", "tiff", "webp", "ico"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, format).write(sample);
        const int fd = ::memfd_create("sample", MFD_CLOEXEC);
        QFile file;
        if (fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
            ::lseek(fd, 0, SEEK_SET) == 0 &&
            file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            vantrel::decodePicture(file, QStringLiteral("sample"), QSize(4, 4));
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    // Something that is no picture at all: every reader is asked whether it is one of its own.
    QByteArray nothing(64, 'x');
    QBuffer unknown(&nothing);
    unknown.open(QIODevice::ReadOnly);
    QImageReader(&unknown).canRead();
    (void)QDateTime::currentDateTime().toString(); // the time zone
}

/// Writes the picture's rows one after another, without padding, into the memory file `fd`
/// of `room` bytes, and seals it.
bool writePixels(const QImage& image, int fd, qint64 room, bool seal) {
    const qint64 row = qint64(image.width()) * 4;
    if (row * image.height() > room) {
        return false;
    }
    for (int y = 0; y < image.height(); ++y) {
        const char* bytes = reinterpret_cast<const char*>(image.constScanLine(y));
        for (qint64 done = 0; done < row;) {
            const ssize_t n = ::pwrite(fd, bytes + done, size_t(row - done), y * row + done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            done += n;
        }
    }
    return !seal || vantrel::platform::sealAgainstWrites(fd);
}

/// The picture no larger than the bound: every decoder keeps to it, and the saver takes
/// nothing larger.
QImage withinBound(QImage image, QSize bound) {
    if (bound.isEmpty() || (image.width() <= bound.width() && image.height() <= bound.height())) {
        return image;
    }
    return image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QByteArray sizeText(QSize size) {
    return size.isValid()
               ? QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height())
               : QByteArrayLiteral("?");
}

/// The debugging log's line of one decode, on standard error (the saver's own only when
/// VANTREL_DEBUG is set): the picture's format, what decoded it, its size in the file and as
/// decoded, and how long it took, the handing over of its pixels included.
void logDecode(const QString& path, const vantrel::DecodedPicture& decoded,
               const vantrel::DecodeReply& reply, qint64 ms) {
    const QByteArray name =
        vantrel::platform::readableFileName(QFileInfo(path).fileName()).toUtf8();
    const QByteArray read =
        decoded.format.isEmpty()
            ? QByteArrayLiteral("not read")
            : decoded.format + " by " + (decoded.decoder.isEmpty() ? "?" : decoded.decoder);
    const QByteArray result = reply.loadResult == vantrel::loadresult::Ok
                                  ? sizeText(decoded.fullSize) + " to " + sizeText(reply.size)
                                  : "load result " + QByteArray::number(reply.loadResult);
    std::fprintf(stderr, "vantrel-decode: %s: %s, %s, %lld ms\n", name.constData(),
                 read.constData(), result.constData(), static_cast<long long>(ms));
}

vantrel::DecodeReply answer(const vantrel::DecodeRequest& request, int picture, int pixels,
                            bool seal) {
    static const bool debugging = qEnvironmentVariableIsSet("VANTREL_DEBUG");
    QElapsedTimer timer;
    timer.start();
    QFile file;
    vantrel::DecodedPicture decoded;
    if (file.open(picture, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        decoded = vantrel::decodePicture(file, request.path, request.bound,
                                         request.withDate ? vantrel::WithDate::Yes
                                                          : vantrel::WithDate::No);
    } else {
        decoded.loadResult = vantrel::loadresult::ReadError;
    }
    vantrel::DecodeReply reply;
    reply.id = request.id;
    reply.loadResult = decoded.loadResult;
    reply.reduced = decoded.reduced;
    reply.fullSize = decoded.fullSize;
    reply.taken = decoded.taken;
    if (!decoded.image.isNull()) {
        const QImage image = withinBound(std::move(decoded.image), request.bound);
        if (writePixels(image, pixels, vantrel::pixelBytesFor(request.bound), seal)) {
            reply.size = image.size();
            reply.bytesPerLine = qint32(image.width()) * 4;
            reply.format = image.format();
        } else {
            reply.loadResult = vantrel::loadresult::OutOfMemory;
        }
    }
    if (debugging) {
        logDecode(request.path, decoded, reply, timer.elapsed());
    }
    return reply;
}

} // namespace

int main(int argc, char* argv[]) {
    if (!vantrel::platform::endWithParent(HelperProcess::kSocketFd)) {
        return 0; // the saver is gone already
    }
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool testFaults = arguments.contains(QStringLiteral("--test-faults"));
    loadEverythingOnce();
    const bool tryCalls = arguments.contains(QStringLiteral("--test-calls"));
    const int probeFile = tryCalls ? ::memfd_create("probe", MFD_ALLOW_SEALING) : -1;
    const vantrel::platform::SandboxState sandbox =
        vantrel::platform::enterDecoderSandbox(kMemoryLimitBytes);
    if (arguments.contains(QStringLiteral("--sandbox-state"))) {
        std::printf("memory %d filter %d landlock %d\n", sandbox.memoryLimited, sandbox.filtered,
                    sandbox.landlocked);
        return 0;
    }
    if (tryCalls) {
        return vantrel::tryForbiddenCalls(probeFile);
    }
    if (!vantrel::platform::sendOn(HelperProcess::kSocketFd, vantrel::encodeReply({}))) {
        return 0;
    }
    for (;;) {
        auto message = vantrel::platform::receiveOn(HelperProcess::kSocketFd, -1);
        if (!message) {
            return 0; // the saver is gone
        }
        const std::optional<vantrel::DecodeRequest> request =
            vantrel::decodeRequest(message->bytes);
        if (!request || message->fds.size() != 2) {
            return 1;
        }
        const int picture = message->fds[0].get();
        const int pixels = message->fds[1].get();
        if (testFaults) {
            vantrel::actOutFault(request->path);
        }
        const bool seal = !testFaults || vantrel::sealsPixels(request->path);
        const vantrel::DecodeReply reply = answer(*request, picture, pixels, seal);
        const bool sent = testFaults ? vantrel::sendWithLies(request->path, reply, picture, pixels)
                                     : vantrel::platform::sendOn(HelperProcess::kSocketFd,
                                                                 vantrel::encodeReply(reply));
        message.reset(); // both files closed: the saver holds the pixels alone
        if (!sent) {
            return 0;
        }
        vantrel::platform::returnFreedMemoryBeyond(kKeptFreeBytes);
    }
}
