// vantrel-decode: the helper that decodes the saver's pictures, one at a time, shut in a
// sandbox: a picture that crashes its decoder, hangs it or takes all its memory costs this
// process, never the saver. It reads requests from descriptor 3 and answers each with the
// picture's facts and its pixels in a sealed memory file; it ends when the saver closes its end.
#include "decoding/DecodeMessages.h"
#include "decoding/LoadResult.h"
#include "decoding/PictureDecoder.h"
#include "platform/DecoderSandbox.h"
#include "platform/HelperProcess.h"
#include "platform/LargeMemory.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

using vantrel::platform::HelperProcess;

/// The data a decode may grow to: the budget every decode keeps to, and room for the libraries
/// themselves and the picture handed over.
constexpr qint64 kMemoryLimitBytes = vantrel::kDecodeBudgetBytes + 192LL * 1024 * 1024;

/// The free memory kept from one decode for the next: about what a screen-sized picture's decode
/// uses again. A large picture's planes and coefficients go back to the system once its answer
/// is sent, so that a waiting helper holds little.
constexpr qint64 kKeptFreeBytes = 16LL * 1024 * 1024;

/// With "--test-faults" a file name can ask the helper to fail as a broken decoder would, so
/// that tests see the saver live through each kind: "crash" falls over, "hang" never answers,
/// "hog" takes memory until none is left; "slow" only takes its time.
void actOutFault(const QString& path) {
    if (path.contains(QLatin1String("slow"))) {
        QThread::msleep(400);
    }
    if (path.contains(QLatin1String("crash"))) {
        std::abort();
    }
    if (path.contains(QLatin1String("hang"))) {
        for (;;) {
            QThread::sleep(60);
        }
    }
    if (path.contains(QLatin1String("hog"))) {
        std::vector<char*> held;
        for (;;) {
            // Where nothing limits the memory (a sanitizer's build), it stops at 2 GB.
            char* block = held.size() < 128 ? static_cast<char*>(std::malloc(16 << 20)) : nullptr;
            if (!block) {
                std::abort(); // as a library that does not check would fall over
            }
            for (int i = 0; i < (16 << 20); i += 4096) {
                block[i] = 1;
            }
            held.push_back(block);
        }
    }
}

vantrel::platform::HelperMessage answer(const vantrel::DecodeRequest& request) {
    const vantrel::DecodedPicture picture = vantrel::decodePicture(request.path, request.bound);
    vantrel::DecodeReply reply;
    reply.loadResult = picture.loadResult;
    reply.reduced = picture.reduced;
    reply.fullSize = picture.fullSize;
    reply.taken = picture.taken;
    int fd = -1;
    if (!picture.image.isNull()) {
        fd = vantrel::platform::sealedMemoryFile("picture", picture.image.constBits(),
                                                 picture.image.sizeInBytes());
        if (fd >= 0) {
            reply.size = picture.image.size();
            reply.bytesPerLine = static_cast<qint32>(picture.image.bytesPerLine());
            reply.format = picture.image.format();
        } else {
            reply.loadResult = vantrel::loadresult::OutOfMemory;
        }
    }
    return {vantrel::encodeReply(reply), fd};
}

} // namespace

int main(int argc, char* argv[]) {
    // The allocator keeps what one decode freed for the next, up to kKeptFreeBytes: memory the
    // system hands out anew costs a page fault a page, which on some machines makes a decode
    // several times slower.
    QCoreApplication app(argc, argv);
    const bool testFaults = QCoreApplication::arguments().contains(QStringLiteral("--test-faults"));
    const vantrel::platform::SandboxState sandbox =
        vantrel::platform::enterDecoderSandbox(kMemoryLimitBytes);
    if (QCoreApplication::arguments().contains(QStringLiteral("--sandbox-state"))) {
        std::printf("memory %d filter %d landlock %d\n", sandbox.memoryLimited, sandbox.filtered,
                    sandbox.landlocked);
        return 0;
    }
    for (;;) {
        const auto message = vantrel::platform::receiveOn(HelperProcess::kSocketFd, -1);
        if (!message) {
            return 0; // the saver is gone
        }
        if (message->fd >= 0) {
            ::close(message->fd);
        }
        const std::optional<vantrel::DecodeRequest> request =
            vantrel::decodeRequest(message->bytes);
        if (!request) {
            return 1;
        }
        if (testFaults) {
            actOutFault(request->path);
        }
        const vantrel::platform::HelperMessage reply = answer(*request);
        const bool sent = vantrel::platform::sendOn(HelperProcess::kSocketFd, reply);
        if (reply.fd >= 0) {
            ::close(reply.fd);
        }
        if (!sent) {
            return 0;
        }
        vantrel::platform::returnFreedMemoryBeyond(kKeptFreeBytes);
    }
}
