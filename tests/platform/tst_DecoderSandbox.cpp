// The decoding helper's sandbox, entered by a child process of the test: what it still may do
// with what it held before, and what it may no longer do. (The whole allow-list is tried from
// inside the real helper in tst_DecodeService.)
#include "platform/DecoderSandbox.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The memory limit handed to the sandbox: half of it must still be allocatable and twice it must
// not.
constexpr qint64 kLimit = 64LL * 1024 * 1024;

/// Runs `probe` in a child inside the sandbox; true when it answered yes.
template <class Probe> bool inSandbox(Probe probe) {
    // Only the forked child enters the sandbox, so the test process keeps all its rights for the
    // probes that follow.
    const pid_t child = ::fork();
    if (child == 0) {
        // `_exit` ends the child without running exit handlers or Qt's teardown inside the
        // sandbox.
        vantrel::platform::enterDecoderSandbox(kLimit);
        ::_exit(probe() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was ended by a signal, rather than by exiting, counts as no.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#if defined(__SANITIZE_ADDRESS__)
// When built with AddressSanitizer, the check that an over-limit allocation fails is skipped.
constexpr bool kMemoryLimited = false;
#else
constexpr bool kMemoryLimited = true;
#endif

} // namespace

class TestDecoderSandbox : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void whatItStillMay() {
        const QByteArray readable = m_dir.filePath(QStringLiteral("picture")).toLocal8Bit();
        QFile file(QString::fromLocal8Bit(readable));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("pixels") == 6);
        file.close();
        // The descriptor is opened before the sandbox is entered; the probe then only reads
        // through it.
        const int held = ::open(readable.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QVERIFY(inSandbox([&] {
            char bytes[8] = {};
            return ::read(held, bytes, sizeof bytes) == 6;
        }));
        ::close(held);
        // The sandboxed code may still start and join threads.
        QVERIFY(inSandbox([] {
            bool ran = false;
            std::thread([&] { ran = true; }).join();
            return ran;
        }));
        // A memory file made before the sandbox may still be written and sealed against further
        // writes from inside it.
        const int memory = ::memfd_create("picture", MFD_ALLOW_SEALING | MFD_CLOEXEC);
        QVERIFY(memory >= 0);
        QVERIFY(inSandbox([&] {
            return ::pwrite(memory, "x", 1, 0) == 1 &&
                   ::fcntl(memory, F_ADD_SEALS, F_SEAL_WRITE) == 0;
        }));
        ::close(memory);
        QVERIFY(inSandbox([] {
            void* block = std::malloc(kLimit / 2);
            return block != nullptr;
        }));
    }

    void whatItMayNoLonger() {
        const QByteArray folder = m_dir.path().toLocal8Bit();
        const QByteArray existing = m_dir.filePath(QStringLiteral("kept")).toLocal8Bit();
        QFile file(QString::fromLocal8Bit(existing));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
        file.close();
        // Each call here must be refused; `&&` stops at the first one that succeeds, which makes
        // the answer no. Opening the existing file just for reading is refused as well: only
        // descriptors held from before stay usable.
        QVERIFY(inSandbox([&] {
            return ::open((folder + "/new").constData(), O_CREAT | O_WRONLY, 0644) < 0 &&
                   ::open(existing.constData(), O_WRONLY) < 0 &&
                   ::open(existing.constData(), O_RDONLY | O_TRUNC) < 0 &&
                   ::unlink(existing.constData()) < 0 &&
                   ::mkdir((folder + "/d").constData(), 0755) < 0 &&
                   ::open(existing.constData(), O_RDONLY) < 0;
        }));
        // The refused O_TRUNC open left the file at its four bytes.
        QCOMPARE(file.size(), 4);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("new"))));
        QVERIFY(inSandbox([] { return ::socket(AF_INET, SOCK_STREAM, 0) < 0; }));
        QVERIFY(inSandbox([] { return ::socket(AF_INET6, SOCK_DGRAM, 0) < 0; }));
        QVERIFY(inSandbox([] {
            char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
            ::execv("/bin/true", argv);
            return true; // still here: refused
        }));
        // Asking for twice the limit must fail, unless the build is one where the limit is not
        // checked.
        if (kMemoryLimited) {
            QVERIFY(inSandbox([] { return std::malloc(kLimit * 2) == nullptr; }));
        }
    }
};

QTEST_GUILESS_MAIN(TestDecoderSandbox)
#include "tst_DecoderSandbox.moc"
