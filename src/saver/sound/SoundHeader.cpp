/*
 * Vets a sound file before any decoder sees it. The file's kind is taken from its leading bytes
 * and must agree with the path's extension. A per-kind walk then checks that header fields lie
 * within plausible limits and that every declared size fits in the file. All reading goes through
 * `SoundBytes::read`, so the same checks run over bytes in memory or over an open file. A refusal
 * carries a short reason phrase, and an acceptance carries the kind.
 */
#include "sound/SoundHeader.h"

#include "platform/FileNames.h"

#include <QFile>
#include <array>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

// Limits well beyond any real sound; beyond them a header is taken for a lie.
constexpr int kMaxChannels = 8; // the most the audio output mixes
constexpr quint32 kMinSampleRate = 1000;
constexpr quint32 kMaxSampleRate = 384000;
constexpr qint64 kMaxMetadataChunk = 16 * 1024 * 1024; // the mixer reads these whole
// Caps every chunk, track and metadata-block walk, so a file made of countless tiny chunks is
// refused rather than walked at length.
constexpr int kMaxChunks = 4096;
// How far past an ID3 tag the MP3 check reads; the zero padding and the first frame header must
// fall inside this window.
constexpr qint64 kMp3SearchBytes = 64 * 1024;

SoundVerdict refused(const char* why) {
    return {std::nullopt, QString::fromLatin1(why)};
}

SoundVerdict accepted(SoundKind kind) {
    return {kind, {}};
}

// Little-endian read of 1 to 4 bytes; for example, bytes 0x34 0x12 give 0x1234. The caller must
// make sure the bytes exist.
quint32 le(QByteArrayView b, qsizetype at, int bytes) {
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | quint8(b[at + i]);
    }
    return value;
}

// Big-endian counterpart of `le`; bytes 0x12 0x34 give 0x1234.
quint32 be(QByteArrayView b, qsizetype at, int bytes) {
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | quint8(b[at + i]);
    }
    return value;
}

bool startsWith(QByteArrayView b, qsizetype at, QByteArrayView magic) {
    // Answers false, instead of reading out of range, when `b` is too short to hold `magic` at
    // `at`.
    return b.size() >= at + magic.size() && b.sliced(at, magic.size()) == magic;
}

/// The kind the mixer takes a file's extension for: the text after the last full stop of the
/// whole path, as the mixer finds it. Nothing for no extension; `known` false for one that
/// stands for no kind here.
std::optional<SoundKind> extensionKind(QStringView path, bool& hasExtension) {
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot inside a directory name does not count. For "a/b.d/song", the text after the dot is
    // "d/song", which holds '/', so the path has no extension.
    hasExtension = dot >= 0 && !path.sliced(dot + 1).contains(u'/');
    if (!hasExtension) {
        return std::nullopt;
    }
    // Lower-cased, so "SONG.WAV" matches "wav". A path ending in a dot has an empty extension,
    // which names no kind and so fails the agreement test in `checkSoundHeader`.
    const QString ext = path.sliced(dot + 1).toString().toLower();
    static const std::pair<const char*, SoundKind> kTable[] = {
        {"wav", SoundKind::Wave},  {"mid", SoundKind::Midi},      {"midi", SoundKind::Midi},
        {"kar", SoundKind::Midi},  {"ogg", SoundKind::OggVorbis}, {"opus", SoundKind::OggOpus},
        {"flac", SoundKind::Flac}, {"mp3", SoundKind::Mp3},       {"mpg", SoundKind::Mp3},
        {"mpeg", SoundKind::Mp3},  {"mad", SoundKind::Mp3},
    };
    for (const auto& [name, kind] : kTable) {
        if (ext == QLatin1String(name)) {
            return kind;
        }
    }
    return std::nullopt;
}

// ---- Wave audio, walked chunk by chunk as the mixer walks it ----

struct WaveFormat {
    quint16 encoding = 0;
    quint16 channels = 0;
    quint16 blockAlign = 0;
};

struct SampleLoop {
    quint32 start;
    quint32 end;
};

struct WaveState {
    // Chunks may come in any order; the parts are only checked together once the walk has ended.
    std::optional<WaveFormat> format;
    std::optional<quint32> dataLength;
    std::vector<SampleLoop> loops;
};

constexpr quint16 kPcm = 1;
constexpr quint16 kFloat = 3;
constexpr quint16 kALaw = 6;
constexpr quint16 kMuLaw = 7;
constexpr quint16 kExtensible = 0xFFFE;
constexpr quint32 kDataChunk = 0x61746164; // "data"

// The tail of every standard sub-format identifier of an extensible wave format.
constexpr std::array<quint8, 12> kSubFormatTail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                   0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool decodableBits(quint16 encoding, quint16 bits) {
    switch (encoding) {
    case kPcm:
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kFloat:
        return bits == 32 || bits == 64;
    case kALaw:
    case kMuLaw:
        return bits == 8;
    default:
        return false;
    }
}

const char* checkFormat(QByteArrayView c, WaveState& state) {
    if (c.size() < 16) {
        return "its wave format is too short";
    }
    quint16 encoding = quint16(le(c, 0, 2));
    if (encoding == kExtensible) {
        // In the extensible form, the extra-size field at 16 must be at least 22. The sub-format
        // identifier at 24 starts with the real encoding and must end with the standard tail at
        // 28.
        if (c.size() < 40 || le(c, 16, 2) < 22) {
            return "its extensible wave format is too short";
        }
        for (std::size_t i = 0; i < kSubFormatTail.size(); ++i) {
            if (quint8(c[28 + qsizetype(i)]) != kSubFormatTail[i]) {
                return "its extensible wave format names an unknown encoding";
            }
        }
        encoding = quint16(le(c, 24, 2));
    }
    const quint16 channels = quint16(le(c, 2, 2));
    const quint32 rate = le(c, 4, 4);
    const quint16 blockAlign = quint16(le(c, 12, 2));
    const quint16 bits = quint16(le(c, 14, 2));
    if (encoding != kPcm && encoding != kFloat && encoding != kALaw && encoding != kMuLaw) {
        return "its wave encoding is compressed in a way the player cannot decode";
    }
    if (channels < 1 || channels > kMaxChannels) {
        return "its channel count is impossible";
    }
    if (rate < kMinSampleRate || rate > kMaxSampleRate) {
        return "its sample rate is impossible";
    }
    if (!decodableBits(encoding, bits)) {
        return "its bits per sample do not fit its encoding";
    }
    // For example, 2 channels of 16 bits need a block align of 4. The integer `bits / 8` relies on
    // `decodableBits` having allowed only whole-byte sizes.
    if (blockAlign != channels * (bits / 8)) {
        return "its block align does not match its channels and bits per sample";
    }
    state.format = WaveFormat{encoding, channels, blockAlign};
    return nullptr;
}

const char* checkSampler(QByteArrayView c, WaveState& state) {
    if (c.size() < 36) {
        return "its sampler chunk is too short";
    }
    // Held in 64 bits, so `loops * 24` cannot overflow even for the largest count.
    const quint64 loops = le(c, 28, 4);
    if (36 + loops * 24 > quint64(c.size())) {
        return "its sampler chunk declares more loops than it holds";
    }
    for (qsizetype i = 0; i < qsizetype(loops); ++i) {
        const qsizetype at = 36 + i * 24;
        // Each loop record is 24 bytes: a loop type at +4 (0 is forward), start and end at +8 and
        // +12, and a play count at +20, where 0 means repeat for ever.
        if (le(c, at + 4, 4) != 0) {
            continue; // only forward loops are played
        }
        if (le(c, at + 20, 4) == 0) {
            return "it loops without end";
        }
        const quint32 start = le(c, at + 8, 4);
        const quint32 end = le(c, at + 12, 4);
        if (start > end) {
            return "a sample loop ends before it starts";
        }
        state.loops.push_back({start, end});
    }
    return nullptr;
}

/// The mixer scans an INFO list byte by byte for four tags, and copies each one's text up to
/// its first zero byte: every such text must lie inside the chunk and end there.
const char* checkList(QByteArrayView c) {
    if (c.size() < 4) {
        return "its list chunk is too short";
    }
    if (c.first(4) != QByteArrayView("INFO")) {
        return nullptr;
    }
    const qsizetype size = c.size();
    // When `length` is out of range, `i` has moved only past the tag, so scanning resumes at the
    // length bytes. For "INAM", length 5, "abcd\0" starting at 4, `i` goes to 12, finds the zero,
    // and ends at 17.
    for (qsizetype i = 4; i < size - 4;) {
        const QByteArrayView tag = c.sliced(i, 4);
        if (tag != QByteArrayView("INAM") && tag != QByteArrayView("IART") &&
            tag != QByteArrayView("IALB") && tag != QByteArrayView("BCPR")) {
            ++i;
            continue;
        }
        if (i + 8 > size) {
            return "a text in its list chunk runs past the chunk";
        }
        const quint32 length = le(c, i + 4, 4);
        i += 4;
        if (length > quint32(size)) {
            continue; // the mixer passes over a length this wrong
        }
        i += 4;
        // The zero byte may lie anywhere from the text's start to the chunk's end, not necessarily
        // within `length`.
        if (i >= size || !c.sliced(i).contains('\0')) {
            return "a text in its list chunk has no end";
        }
        i += qsizetype(length);
    }
    return nullptr;
}

/// An ID3 tag's header: its version and a size in seven-bit bytes that fits in `room`.
std::optional<qint64> id3TagSize(QByteArrayView b, qint64 room) {
    if (b.size() < 10 || !startsWith(b, 0, "ID3")) {
        return std::nullopt;
    }
    const quint8 major = quint8(b[3]);
    // Only ID3v2.2 to v2.4 are taken, and a revision byte of 0xFF is refused.
    if (major < 2 || major > 4 || quint8(b[4]) == 0xFF) {
        return std::nullopt;
    }
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) {
        if (quint8(b[i]) & 0x80) {
            return std::nullopt;
        }
        // Each size byte carries seven bits. Bytes 00 00 02 01 give 2<<7 | 1 = 257, so the whole
        // tag is 267 bytes, or 277 when the footer flag 0x10 in byte 5 is set.
        size = (size << 7) | quint8(b[i]);
    }
    const qint64 whole = 10 + size + ((quint8(b[5]) & 0x10) ? 10 : 0);
    return whole <= room ? std::optional(whole) : std::nullopt;
}

const char* checkChunk(quint32 type, QByteArrayView c, WaveState& state) {
    switch (type) {
    case 0x20746D66: // "fmt "
        return checkFormat(c, state);
    case 0x6C706D73: // "smpl"
        return checkSampler(c, state);
    case 0x5453494C: // "LIST"
        return checkList(c);
    case 0x20336469: // "id3 "
        // An "id3 " chunk inside wave audio must hold a complete ID3 tag that fits within the
        // chunk.
        return id3TagSize(c, c.size()) ? nullptr : "its tag chunk is damaged";
    default:
        return nullptr;
    }
}

bool chunkIsRead(quint32 type) {
    // The same four types that `checkChunk` inspects; only these are read and size-capped, and
    // every other chunk is skipped by its length.
    return type == 0x20746D66 || type == 0x6C706D73 || type == 0x5453494C || type == 0x20336469;
}

SoundVerdict checkWave(const SoundBytes& bytes) {
    WaveState state;
    // The walk begins past the 12-byte RIFF/WAVE header; the RIFF size field is not consulted.
    qint64 pos = 12;
    for (int chunks = 0;; ++chunks) {
        if (chunks == kMaxChunks) {
            return refused("it holds too many chunks");
        }
        // The mixer reads what is there and takes missing bytes for zeros; a zero length ends.
        QByteArray header = bytes.read(pos, 8);
        // A chunk header cut short by the end of the file is padded with zeros. When the length
        // bytes are missing, the length reads as 0 and ends the walk.
        header.append(QByteArray(8 - header.size(), '\0'));
        const quint32 type = le(header, 0, 4);
        const quint32 length = le(header, 4, 4);
        if (length == 0) {
            break;
        }
        // A chunk's declared body must end within the file. Because the sum is done in 64 bits, a
        // length near 4 GiB cannot wrap.
        if (pos + 8 + qint64(length) > bytes.size) {
            return refused("a chunk is larger than the file");
        }
        if (chunkIsRead(type) && length > kMaxMetadataChunk) {
            return refused("a header chunk is too large");
        }
        if (type == kDataChunk) {
            state.dataLength = length; // the sound itself is not read, only its length counts
        } else if (chunkIsRead(type)) {
            const QByteArray body = bytes.read(pos + 8, length);
            if (body.size() != qsizetype(length)) {
                return refused("a chunk cannot be read whole");
            }
            if (const char* why = checkChunk(type, body, state)) {
                return refused(why);
            }
        }
        pos += 8 + qint64(length); // the mixer does not pad chunks to even lengths
    }
    if (!state.format) {
        return refused("it has no wave format");
    }
    if (!state.dataLength) {
        return refused("it has no sound data");
    }
    // For example, 4000 data bytes at a block align of 4 hold 1000 frames, so every loop end must
    // be below 1000. A zero block align cannot reach here, since `checkFormat` refuses one that
    // does not equal channels times bytes per sample.
    const quint64 frames = *state.dataLength / state.format->blockAlign;
    for (const SampleLoop& loop : state.loops) {
        if (loop.end >= frames) {
            return refused("a sample loop lies outside the sound");
        }
    }
    return accepted(SoundKind::Wave);
}

// ---- MIDI ----

SoundVerdict checkMidi(const SoundBytes& bytes) {
    const QByteArray head = bytes.read(0, 14);
    if (head.size() < 14) {
        return refused("its MIDI header is too short");
    }
    const quint32 headerLength = be(head, 4, 4);
    // Format 0 holds a single track; formats 1 and 2 may hold more, so format 0 must declare
    // exactly one.
    const quint32 format = be(head, 8, 2);
    const quint32 tracks = be(head, 10, 2);
    const quint32 division = be(head, 12, 2);
    if (headerLength < 6 || 8 + qint64(headerLength) > bytes.size) {
        return refused("its MIDI header length is impossible");
    }
    if (format > 2 || tracks == 0 || (format == 0 && tracks != 1)) {
        return refused("its MIDI format or track count is impossible");
    }
    if (division & 0x8000) {
        // A set high bit means SMPTE timing, with the negated frame rate in the high byte. For
        // division 0xE728, 256 − 0xE7 gives 25 fps at 40 ticks per frame.
        const int fps = 256 - int(division >> 8);
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || (division & 0xFF) == 0) {
            return refused("its MIDI timing is impossible");
        }
    } else if (division == 0) {
        return refused("its MIDI timing is impossible");
    }
    qint64 pos = 8 + headerLength;
    quint32 found = 0;
    // Chunks that are not "MTrk" are skipped but still count toward the cap. The walk stops once
    // the declared number of tracks is found, leaving any bytes after them unchecked.
    for (int chunks = 0; found < tracks; ++chunks) {
        if (chunks == kMaxChunks) {
            return refused("it holds too many chunks");
        }
        const QByteArray chunk = bytes.read(pos, 8);
        if (chunk.size() < 8) {
            return refused("it holds fewer MIDI tracks than it declares");
        }
        const qint64 length = be(chunk, 4, 4);
        if (pos + 8 + length > bytes.size) {
            return refused("a MIDI track is larger than the file");
        }
        if (chunk.first(4) == QByteArrayView("MTrk")) {
            ++found;
        }
        pos += 8 + length;
    }
    return accepted(SoundKind::Midi);
}

// ---- Ogg: the first page and the stream header it opens with ----

SoundVerdict checkVorbisHeader(QByteArrayView p) {
    // The identification packet has its version at 7, channels at 11, rate at 12, two block-size
    // exponents in byte 28 (low nibble the small one), and the framing bit in byte 29.
    if (p.size() < 30 || le(p, 7, 4) != 0) {
        return refused("its Vorbis header is damaged");
    }
    const int channels = quint8(p[11]);
    const quint32 rate = le(p, 12, 4);
    const int small = quint8(p[28]) & 0x0F;
    const int large = quint8(p[28]) >> 4;
    if (channels < 1 || channels > kMaxChannels) {
        return refused("its channel count is impossible");
    }
    if (rate < kMinSampleRate || rate > kMaxSampleRate) {
        return refused("its sample rate is impossible");
    }
    // The exponents must lie from 6 to 13, that is 64 to 8192 samples, with the small size not
    // above the large.
    if (small < 6 || large > 13 || small > large || (quint8(p[29]) & 1) == 0) {
        return refused("its Vorbis block sizes are impossible");
    }
    return accepted(SoundKind::OggVorbis);
}

SoundVerdict checkOpusHeader(QByteArrayView p) {
    // Only the upper nibble of the version byte must be zero; minor versions pass.
    if (p.size() < 19 || (quint8(p[8]) >> 4) != 0) {
        return refused("its Opus header is damaged");
    }
    const int channels = quint8(p[9]);
    const int family = quint8(p[18]);
    if (channels < 1 || channels > kMaxChannels || (family == 0 && channels > 2)) {
        return refused("its channel count is impossible");
    }
    // Mapping families other than 0 carry a stream count, a coupled count and one byte per channel
    // after byte 18, hence 21 + channels bytes.
    if (family != 0 && p.size() < 21 + channels) {
        return refused("its Opus channel mapping is too short");
    }
    return accepted(SoundKind::OggOpus);
}

SoundVerdict checkOgg(const SoundBytes& bytes) {
    // 27 header bytes plus the largest possible segment table of 255 entries.
    const QByteArray head = bytes.read(0, 27 + 255);
    // Version byte 4 must be 0, and flag 0x02 in byte 5 must mark the page as the stream's first.
    if (head.size() < 27 || quint8(head[4]) != 0 || (quint8(head[5]) & 0x02) == 0) {
        return refused("its first Ogg page is damaged");
    }
    const int segments = quint8(head[26]);
    if (head.size() < 27 + segments) {
        return refused("its first Ogg page is larger than the file");
    }
    qint64 body = 0;
    qint64 packet = -1;
    for (int i = 0; i < segments; ++i) {
        body += quint8(head[27 + i]);
        // The first packet ends at the first lacing value below 255. For the values 255, 255, 10,
        // the packet is 520 bytes long.
        if (packet < 0 && quint8(head[27 + i]) < 255) {
            packet = body;
        }
    }
    // A page with no segments, or one whose first packet carries on into the next page, leaves
    // `packet` at −1 and is refused.
    if (27 + segments + body > bytes.size || packet < 0) {
        return refused("its first Ogg page is larger than the file");
    }
    const QByteArray first = bytes.read(27 + segments, packet);
    if (startsWith(first, 0, "\x01vorbis")) {
        return checkVorbisHeader(first);
    }
    if (startsWith(first, 0, "OpusHead")) {
        return checkOpusHeader(first);
    }
    return refused("its Ogg stream is neither Vorbis nor Opus");
}

// ---- FLAC: the stream information and the metadata blocks' sizes ----

SoundVerdict checkFlac(const SoundBytes& bytes) {
    // Reads from just past "fLaC": a 4-byte block header, then the 34-byte stream information
    // block, which must come first (type 0, with the last-block bit masked off).
    const QByteArray info = bytes.read(4, 4 + 34);
    if (info.size() < 38 || (quint8(info[0]) & 0x7F) != 0 || be(info, 1, 3) != 34) {
        return refused("its FLAC stream information is damaged");
    }
    const QByteArrayView s = QByteArrayView(info).sliced(4);
    const quint32 minBlock = be(s, 0, 2);
    const quint32 maxBlock = be(s, 2, 2);
    // The sample rate is 20 bits; stored bytes 0A C4 4x shift down to 0xAC44, which is 44100.
    const quint32 rate = be(s, 10, 3) >> 4;
    // Bits per sample are stored as 5 bits minus one, so a stored 15 means 16 bits.
    const int bits = int(((quint8(s[12]) & 1) << 4) | (quint8(s[13]) >> 4)) + 1;
    if (minBlock < 16 || maxBlock < minBlock) {
        return refused("its FLAC block sizes are impossible");
    }
    if (rate < kMinSampleRate || rate > kMaxSampleRate) {
        return refused("its sample rate is impossible");
    }
    if (bits < 4) {
        return refused("its bits per sample are impossible");
    }
    // The walk starts again at the stream information header and follows each 24-bit block length.
    // It succeeds only at a block whose last-block flag (0x80) is set and that still ends inside
    // the file.
    qint64 pos = 4;
    for (int blocks = 0;; ++blocks) {
        const QByteArray block = bytes.read(pos, 4);
        if (blocks == kMaxChunks || block.size() < 4) {
            return refused("its FLAC metadata does not end");
        }
        pos += 4 + be(block, 1, 3);
        if (pos > bytes.size) {
            return refused("a FLAC metadata block is larger than the file");
        }
        if (quint8(block[0]) & 0x80) {
            return accepted(SoundKind::Flac);
        }
    }
}

// ---- MP3: an optional ID3 tag, then an MPEG audio frame ----

/// The frame header test the mixer itself uses to tell MPEG audio.
bool isFrameHeader(QByteArrayView b, qsizetype at) {
    if (b.size() < at + 4) {
        return false;
    }
    const quint8 b1 = quint8(b[at + 1]);
    const quint8 b2 = quint8(b[at + 2]);
    // A frame header needs 12 sync bits, a layer other than the reserved 00, a bitrate index other
    // than 0 or 15, and a sample-rate index other than 3.
    return quint8(b[at]) == 0xFF && (b1 & 0xF0) == 0xF0 && (b2 & 0xF0) != 0x00 &&
           (b2 & 0xF0) != 0xF0 && (b2 & 0x0C) != 0x0C && (b1 & 0x06) != 0x00;
}

SoundVerdict checkMp3(const SoundBytes& bytes) {
    qint64 pos = 0;
    if (const QByteArray head = bytes.read(0, 10); startsWith(head, 0, "ID3")) {
        // The tag, footer included, must fit inside the file; its end is where the audio must
        // begin.
        const auto tag = id3TagSize(head, bytes.size);
        if (!tag) {
            return refused("its ID3 tag is damaged or larger than the file");
        }
        pos = *tag;
    }
    const QByteArray after = bytes.read(pos, kMp3SearchBytes);
    qsizetype at = 0;
    while (at < after.size() && after[at] == '\0') {
        ++at; // padding after a tag
    }
    // A window of nothing but zeros leaves `at` at the window's end, where no frame header can be
    // read, so the file is refused.
    if (!isFrameHeader(after, at)) {
        return refused("it holds no MPEG audio frame where one must begin");
    }
    return accepted(SoundKind::Mp3);
}

/// The kind the mixer's own content test gives, or nothing for a kind it would hand to a
/// decoder of last resort.
std::optional<SoundKind> contentKind(const SoundBytes& bytes) {
    const QByteArray head = bytes.read(0, 36);
    if (startsWith(head, 0, "RIFF") && startsWith(head, 8, "WAVE")) {
        return SoundKind::Wave;
    }
    if (startsWith(head, 0, "MThd")) {
        return SoundKind::Midi;
    }
    if (startsWith(head, 0, "OggS")) {
        // "OpusHead" is looked for only at 28, just past a one-entry segment table. Any other
        // first page counts as Vorbis at this step, and `checkOgg` then judges by the actual first
        // packet.
        return startsWith(head, 28, "OpusHead") ? SoundKind::OggOpus : SoundKind::OggVorbis;
    }
    if (startsWith(head, 0, "fLaC")) {
        return SoundKind::Flac;
    }
    if (startsWith(head, 0, "ID3") || isFrameHeader(head, 0)) {
        return SoundKind::Mp3;
    }
    return std::nullopt;
}

} // namespace

SoundVerdict checkSoundHeader(const SoundBytes& bytes, QStringView path) {
    // Twelve bytes is the smallest file that can hold a RIFF/WAVE header, and the least any kind
    // here needs.
    if (bytes.size < 12) {
        return refused("it is too short to be a sound");
    }
    const auto kind = contentKind(bytes);
    if (!kind) {
        return refused("it is no kind of sound the player knows");
    }
    bool hasExtension = false;
    const auto named = extensionKind(path, hasExtension);
    // A path with no extension passes with any kind. A "song.mp3" that holds wave audio is
    // refused, as is a recognised kind under an unknown extension.
    if (hasExtension && named != kind) {
        return refused("its contents are not the kind of sound its name says");
    }
    switch (*kind) {
    case SoundKind::Wave:
        return checkWave(bytes);
    case SoundKind::Midi:
        return checkMidi(bytes);
    case SoundKind::OggVorbis:
    case SoundKind::OggOpus:
        return checkOgg(bytes);
    case SoundKind::Flac:
        return checkFlac(bytes);
    case SoundKind::Mp3:
        return checkMp3(bytes);
    }
    // Reached only if `kind` holds a value outside the enumeration.
    return refused("it is no kind of sound the player knows");
}

SoundVerdict checkSoundHeader(QByteArrayView data, QStringView path) {
    SoundBytes bytes;
    bytes.size = data.size();
    // The lambda captures the view, not a copy, so `data` must stay alive while the check runs.
    // Offsets past the end and non-positive lengths give an empty array, and reads near the end
    // are clipped.
    bytes.read = [data](qint64 offset, qint64 length) {
        if (offset < 0 || offset >= data.size() || length <= 0) {
            return QByteArray();
        }
        return data.sliced(offset, std::min(length, data.size() - offset)).toByteArray();
    };
    return checkSoundHeader(bytes, path);
}

SoundVerdict checkSoundFile(const QString& path) {
    const std::unique_ptr<QFile> file = platform::openForReading(path);
    if (!file) {
        return refused("it cannot be read");
    }
    SoundBytes bytes;
    bytes.size = file->size();
    QFile* device = file.get();
    // `file` is owned by this function and outlives every read the check makes. A failed seek or a
    // non-positive length reads as an empty array, and `QFile::read` gives fewer bytes at the end.
    bytes.read = [device](qint64 offset, qint64 length) {
        if (offset < 0 || length <= 0 || !device->seek(offset)) {
            return QByteArray();
        }
        return device->read(length);
    };
    return checkSoundHeader(bytes, path);
}

} // namespace vantrel
