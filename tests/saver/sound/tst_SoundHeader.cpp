/*
 * Tests the sound header checks, checkSoundHeader on bytes with a path and checkSoundFile on a
 * file. The helpers at the top build wave, MIDI, Ogg, FLAC and MP3 images in memory, and each case
 * is a data row run through QtTest's _data/fetch pairing. A sound that may be played must be
 * accepted and report the expected SoundKind. Every refused sound must carry a non-empty refusal
 * reason. The last test writes real files to check reading from disk by exact name.
 */
#include "RawNames.h"
#include "SoundFixtures.h"
#include "sound/SoundHeader.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Payload of every built data chunk; the sampler rows measure loop ends against it, with an end of
// 900 accepted and 5000 refused as past the sound.
const QByteArray kSamples(2000, '\0');

// Any extra chunks go between the format chunk and the data chunk, so the checker must walk past
// them to find the data.
QByteArray waveWith(const WaveFormat& f, const QByteArray& more = {}) {
    return wave(formatChunk(f) + more + riffChunk("data", kSamples));
}

// WAVE_FORMAT_EXTENSIBLE around an encoding, with the standard identifier tail unless told.
QByteArray extensibleChunk(quint32 encoding, bool standardTail = true, int extraSize = 22) {
    // The tail here plus the 4-byte encoding make up the 16-byte subformat identifier.
    WaveFormat f;
    f.encoding = 0xFFFE;
    // The hex gives 14 bytes and mid(2) leaves 12; with the 4 encoding bytes that makes the
    // 16-byte identifier.
    QByteArray tail = QByteArray::fromHex("000000001000800000aa00389b71");
    tail = tail.mid(2);
    if (!standardTail) {
        // Changing one byte keeps the identifier's length but makes it unknown, for the refused
        // "unknown kind" row.
        tail[5] = 'X';
    }
    // After the base body come 2+2+4+4+12 bytes; the default extraSize of 22 counts everything
    // after the size field itself.
    return riffChunk("fmt ", formatBody(f) + littleEndian(quint32(extraSize), 2) +
                                 littleEndian(16, 2) + littleEndian(4, 4) +
                                 littleEndian(encoding, 4) + tail);
}

// Nine 4-byte header words (the eighth is the declared loop count), then 24 bytes per loop entry;
// declaredLoops may differ from loops so a count can lie about the entries present.
QByteArray samplerChunk(quint32 loops, quint32 declaredLoops, quint32 start, quint32 end,
                        quint32 playCount) {
    QByteArray body =
        littleEndian(0, 4).repeated(7) + littleEndian(declaredLoops, 4) + littleEndian(0, 4);
    for (quint32 i = 0; i < loops; ++i) {
        body += littleEndian(i, 4) + littleEndian(0, 4) + littleEndian(start, 4) +
                littleEndian(end, 4) + littleEndian(0, 4) + littleEndian(playCount, 4);
    }
    return riffChunk("smpl", body);
}

// The declared INAM size is passed separately from the text, so a title can claim a length with or
// without its closing zero.
QByteArray infoList(const QByteArray& text, quint32 declared) {
    return riffChunk("LIST", "INFO" + QByteArray("INAM") + littleEndian(declared, 4) + text);
}

// Big-endian counterpart of littleEndian, keeping the low count bytes; be(34, 3) gives 00 00 22.
QByteArray be(quint32 value, int count) {
    QByteArray out;
    for (int i = count - 1; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
    return out;
}

// One page carrying one packet in a single segment: version 0, header type 0x02 as the first page
// of a stream, 16 zero bytes of position, serial and sequence, 4 checksum bytes, then the packet's
// size in one lacing byte, so packets must stay under 256 bytes.
QByteArray oggPage(const QByteArray& packet) {
    return "OggS" + QByteArray(1, '\0') + QByteArray(1, '\x02') + QByteArray(16, '\0') +
           QByteArray(4, '\0') + QByteArray(1, '\x01') + QByteArray(1, char(packet.size())) +
           packet;
}

// Identification packet: type 1, version 0, a one-byte channel count, the rate, 12 bytes of
// bitrates, the block size byte under test, then the framing byte.
QByteArray vorbisHead(quint32 channels, quint32 rate, quint8 blockSizes = 0xB8) {
    return "\x01vorbis" + littleEndian(0, 4) + littleEndian(channels, 1) + littleEndian(rate, 4) +
           QByteArray(12, '\0') + QByteArray(1, char(blockSizes)) + QByteArray(1, '\x01');
}

// For a non-zero mapping family the head grows by stream count, coupled count and one mapping byte
// per channel; family 0 leaves it out, which is why three channels with family 0 is refused.
QByteArray opusHead(quint32 channels, quint32 family) {
    return "OpusHead" + littleEndian(1, 1) + littleEndian(channels, 1) + littleEndian(312, 2) +
           littleEndian(48000, 4) + littleEndian(0, 2) + littleEndian(family, 1) +
           (family ? littleEndian(1, 1) + littleEndian(0, 1) + QByteArray(int(channels), '\0')
                   : QByteArray());
}

// One 34-byte stream info block (2+2+6+4+4+16), flagged last unless extraLength adds a second
// block declaring that many bytes against the 200 trailing zeros.
QByteArray flac(quint32 rate, quint32 minBlock, quint32 extraLength = 0) {
    QByteArray info = be(minBlock, 2) + be(4096, 2) + QByteArray(6, '\0');
    // Packs the rate into the top 20 bits, 1 as channels minus one (two channels) and 15 as bits
    // minus one (16 bits).
    info +=
        be((rate << 12) | (1u << 9) | (15u << 4), 4) + QByteArray(4, '\0') + QByteArray(16, '\0');
    const QByteArray last = extraLength ? QByteArray(1, '\x04') + be(extraLength, 3) : QByteArray();
    return "fLaC" + QByteArray(1, extraLength ? '\x00' : '\x80') + be(34, 3) + info + last +
           QByteArray(200, '\0');
}

// Four header bytes and 413 zero bytes, 417 in all.
const QByteArray kMp3Frame = QByteArray::fromHex("fffb9064") + QByteArray(413, '\0');

// Ten-byte tag header whose size goes out as four 7-bit groups so no byte sets its top bit; 100000
// becomes 00 06 0D 20.
QByteArray id3Tag(quint32 size) {
    QByteArray tag = "ID3" + littleEndian(3, 1) + littleEndian(0, 1) + littleEndian(0, 1);
    for (int shift = 21; shift >= 0; shift -= 7) {
        tag.append(char((size >> shift) & 0x7F));
    }
    return tag;
}

} // namespace

class TestSoundHeader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void soundsThatMayBePlayed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        // Kind is stored as int because the column is typed int, and it is compared as int in the
        // test.
        const auto row = [](const char* name, const QByteArray& b, const char* path,
                            SoundKind kind) {
            QTest::newRow(name) << b << QString::fromUtf8(path) << int(kind);
        };
        row("16-bit mono wave", sineWav(100), "/s/tone.wav", SoundKind::Wave);
        row("24-bit stereo wave", waveWith({1, 2, 48000, 6, 24}), "/s/a.WAV", SoundKind::Wave);
        row("float wave", waveWith({3, 2, 44100, 8, 32}), "/s/f.wav", SoundKind::Wave);
        row("A-law wave", waveWith({6, 1, 8000, 1, 8}), "/s/phone.wav", SoundKind::Wave);
        row("extensible PCM wave", wave(extensibleChunk(1) + riffChunk("data", kSamples)),
            "/s/x.wav", SoundKind::Wave);
        // The declared size of 5 includes the closing zero, unlike the refused row whose title has
        // none.
        row("wave with a title", waveWith({}, infoList(QByteArray("Rain\0", 5), 5)), "/s/t.wav",
            SoundKind::Wave);
        row("wave with a loop played twice", waveWith({}, samplerChunk(1, 1, 10, 900, 2)),
            "/s/l.wav", SoundKind::Wave);
        row("MIDI", noteMidi(4), "/s/note.mid", SoundKind::Midi);
        row("MIDI by another name", noteMidi(4), "/s/note.KAR", SoundKind::Midi);
        row("Ogg Vorbis", oggPage(vorbisHead(2, 44100)) + QByteArray(100, '\0'), "/s/a.ogg",
            SoundKind::OggVorbis);
        row("Ogg Opus", oggPage(opusHead(2, 0)) + QByteArray(100, '\0'), "/s/a.opus",
            SoundKind::OggOpus);
        row("FLAC", flac(44100, 4096), "/s/a.flac", SoundKind::Flac);
        row("MP3", kMp3Frame, "/s/a.mp3", SoundKind::Mp3);
        // The tag declares 20 bytes and exactly 20 follow, so the frame starts right after them.
        row("MP3 behind a tag", id3Tag(20) + QByteArray(20, '\0') + kMp3Frame, "/s/b.mp3",
            SoundKind::Mp3);
        // The mixer takes the text after the last full stop for the extension, even in a folder.
        row("no extension", sineWav(100), "/s/My.Sounds/rain", SoundKind::Wave);
        // An empty path is still accepted when the contents are a wave.
        row("no path", sineWav(100), "", SoundKind::Wave);
    }

    void soundsThatMayBePlayed() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, path);
        QFETCH(int, kind);
        const SoundVerdict verdict = checkSoundHeader(bytes, path);
        // QVERIFY2 returns on failure, so the optional kind is only dereferenced once the verdict
        // was accepted.
        QVERIFY2(verdict.accepted(), qPrintable(verdict.refusal));
        QCOMPARE(int(*verdict.kind), kind);
    }

    // Headers that are impossible, or that lie about the file, and contents the mixer would
    // hand to a decoder of last resort: each is refused with a reason, before any decoder runs.
    void soundsThatAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("path");
        // Rows that give no path are checked under a wave name.
        const auto row = [](const char* name, const QByteArray& b, const char* path = "/s/a.wav") {
            QTest::newRow(name) << b << QString::fromUtf8(path);
        };
        const QByteArray good = sineWav(100);
        row("empty", QByteArray());
        // Twenty bytes end before the format fields can be read.
        row("header cut short", good.left(20));
        row("no channels", waveWith({1, 0, 22050, 0, 16}));
        row("nine channels", waveWith({1, 9, 22050, 18, 16}));
        // Refused both for the channel count and for block align not matching channels times
        // sample size.
        row("65535 channels", waveWith({1, 65535, 22050, 65534, 16}));
        row("no sample rate", waveWith({1, 1, 0, 2, 16}));
        row("ten million samples a second", waveWith({1, 1, 10'000'000, 2, 16}));
        row("no bits per sample", waveWith({1, 1, 22050, 2, 0}));
        row("12 bits per sample", waveWith({1, 1, 22050, 2, 12}));
        row("64-bit integer samples", waveWith({1, 1, 22050, 8, 64}));
        row("block align 0", waveWith({1, 1, 22050, 0, 16}));
        row("huge block align", waveWith({1, 1, 22050, 65535, 16}));
        row("MS ADPCM with block align 0", waveWith({2, 1, 22050, 0, 4}));
        // Refused though channels, rate, block align and bits are all non-zero.
        row("IMA ADPCM", waveWith({0x11, 1, 22050, 256, 4}));
        row("format chunk too short",
            wave(riffChunk("fmt ", formatBody({}).left(14)) + riffChunk("data", kSamples)));
        row("extensible format too short",
            wave(riffChunk("fmt ",
                           formatBody(WaveFormat{0xFFFE, 1, 22050, 2, 16}) + littleEndian(0, 2)) +
                 riffChunk("data", kSamples)));
        row("extensible format of an unknown kind",
            wave(extensibleChunk(1, false) + riffChunk("data", kSamples)));
        row("extensible ADPCM", wave(extensibleChunk(2) + riffChunk("data", kSamples)));
        // Dropping the last 100 bytes leaves the data chunk declaring more than remains.
        row("data chunk larger than the file", good.left(good.size() - 100));
        // Written by hand, not with riffChunk, so the size field can claim far more than follows.
        row("format chunk larger than the file",
            wave(QByteArray("fmt ") + littleEndian(0x7FFFFFFF, 4) + formatBody({})));
        row("no format", wave(riffChunk("data", kSamples)));
        row("no data", wave(formatChunk({})));
        row("list chunk shorter than its kind", waveWith({}, riffChunk("LIST", "IN")));
        row("title without its end", waveWith({}, infoList("Rain", 4) + riffChunk("junk", {})));
        row("list chunk larger than the file",
            wave(formatChunk({}) + "LIST" + littleEndian(0x40000000, 4) + "INFO"));
        // One loop entry is written, but the header declares a million.
        row("sampler declaring a million loops", waveWith({}, samplerChunk(1, 1'000'000, 0, 9, 1)));
        row("sampler loop without end", waveWith({}, samplerChunk(1, 1, 0, 900, 0)));
        row("sampler loop past the sound", waveWith({}, samplerChunk(1, 1, 0, 5000, 1)));
        row("sampler loop ending before it starts", waveWith({}, samplerChunk(1, 1, 50, 10, 1)));
        // The chunk holds only a tag header, which declares 500 bytes that are not there.
        row("tag chunk larger than it says", waveWith({}, riffChunk("id3 ", id3Tag(500))));
        row("RIFF of another kind", "RIFF" + littleEndian(100, 4) + "RMID" + QByteArray(100, '\0'),
            "/s/a.mid");
        row("AIFF", "FORM" + be(100, 4) + "AIFF" + QByteArray(100, '\0'), "/s/a.aiff");
        row("a module's bytes", "M.K." + QByteArray(2000, '\x11'), "/s/a.mod");
        // The same bytes accepted as a .wav are refused under these names, so contents and name
        // must agree.
        row("wave named as MP3", good, "/s/a.mp3");
        row("wave named as a module", good, "/s/a.mod");
        row("MIDI header length 2", "MThd" + be(2, 4) + be(0, 2) + QByteArray(20, '\0'),
            "/s/a.mid");
        row("MIDI format 3", midiHeader(3, 1, 480) + chunk("MTrk", endOfTrack(0)), "/s/a.mid");
        row("MIDI without tracks", midiHeader(1, 0, 480) + chunk("MTrk", endOfTrack(0)),
            "/s/a.mid");
        row("MIDI format 0 with two tracks",
            midiHeader(0, 2, 480) + chunk("MTrk", endOfTrack(0)).repeated(2), "/s/a.mid");
        row("MIDI division 0", midiHeader(0, 1, 0) + chunk("MTrk", endOfTrack(0)), "/s/a.mid");
        // The high byte 0xF9 read as signed is -7, a frame rate of 7; the low byte gives the ticks
        // per frame.
        row("MIDI of 7 frames a second", midiHeader(0, 1, 0xF950) + chunk("MTrk", endOfTrack(0)),
            "/s/a.mid");
        row("MIDI track larger than the file", noteMidi(4).chopped(5), "/s/a.mid");
        row("MIDI with fewer tracks than declared",
            midiHeader(1, 3, 480) + chunk("MTrk", endOfTrack(0)), "/s/a.mid");
        row("Vorbis without channels", oggPage(vorbisHead(0, 44100)), "/s/a.ogg");
        row("Vorbis without sample rate", oggPage(vorbisHead(2, 0)), "/s/a.ogg");
        row("Vorbis with impossible block sizes", oggPage(vorbisHead(2, 44100, 0x5E)), "/s/a.ogg");
        row("Opus of three channels without a mapping", oggPage(opusHead(3, 0)), "/s/a.opus");
        // Cutting 10 bytes leaves the lacing byte declaring more packet than the file holds.
        row("Ogg page larger than the file", oggPage(vorbisHead(2, 44100)).chopped(10), "/s/a.ogg");
        row("Ogg of an unknown codec", oggPage("\x01video" + QByteArray(40, '\0')), "/s/a.ogg");
        row("Opus named as Vorbis", oggPage(opusHead(2, 0)) + QByteArray(100, '\0'), "/s/a.ogg");
        row("FLAC without sample rate", flac(0, 4096), "/s/a.flac");
        row("FLAC with block size 0", flac(44100, 0), "/s/a.flac");
        row("FLAC metadata larger than the file", flac(44100, 4096, 0xFFFFFF), "/s/a.flac");
        row("ID3 tag larger than the file", id3Tag(100000) + kMp3Frame, "/s/a.mp3");
        // After the tag and its 20 bytes comes text, with no frame to find.
        row("ID3 tag and then no sound", id3Tag(20) + QByteArray(20, '\0') + "garbage garbage",
            "/s/a.mp3");
    }

    void soundsThatAreRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, path);
        const SoundVerdict verdict = checkSoundHeader(bytes, path);
        QVERIFY(!verdict.accepted());
        // A refusal must say why, not just fail.
        QVERIFY(!verdict.refusal.isEmpty());
    }

    // The file is read by its exact name, and only as far as the header needs.
    void fileIsCheckedByItsExactName() {
        QTemporaryDir dir;
        // The name holds the byte 0xE4, which is not valid UTF-8 on its own; writeRawFile returns
        // an empty path on failure, checked below.
        const QString good = writeRawFile(dir.path(), "Kl\xE4nge.wav", sineWav(100));
        const QString bad =
            writeRawFile(dir.path(), "Kl\xE4nge-2.wav", waveWith({1, 0, 22050, 0, 16}));
        QVERIFY(!good.isEmpty() && !bad.isEmpty());
        QVERIFY(checkSoundFile(good).accepted());
        QVERIFY(!checkSoundFile(bad).accepted());
        QVERIFY(!checkSoundFile(dir.path() + QStringLiteral("/missing.wav")).accepted());
        // A missing file and a folder are both refused rather than read.
        QVERIFY(!checkSoundFile(dir.path()).accepted());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSoundHeader)
#include "tst_SoundHeader.moc"
