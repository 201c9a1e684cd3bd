#pragma once

#include "SoundFixtures.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <ogg/ogg.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

namespace vantrel::test {

/// The kinds of sound file a sound decoder must neither hang on nor let take the player with it:
/// a wave of thousands of large metadata chunks (sparse: they take no room), a MIDI file of a
/// gigabyte (sparse too), an Ogg Vorbis file of a million comments, and a MIDI piece one of
/// whose notes lasts years.
inline QStringList hostileSoundKinds() {
    return {QStringLiteral("wave of sparse chunks"), QStringLiteral("gigabyte MIDI"),
            QStringLiteral("Ogg of a million comments"), QStringLiteral("MIDI note of years")};
}

namespace hostile {

inline bool writeAt(int fd, const QByteArray& bytes, off_t offset) {
    return ::pwrite(fd, bytes.constData(), size_t(bytes.size()), offset) == bytes.size();
}

inline bool sparseChunkWave(int fd) {
    constexpr int kChunks = 2000;
    constexpr quint32 kChunkBytes = 1 << 20;
    const QByteArray data = sineWav(200).mid(12); // its format and data chunks
    const qint64 total = 4 + qint64(kChunks) * (8 + kChunkBytes) + data.size();
    if (!writeAt(fd, "RIFF" + littleEndian(quint32(total), 4) + "WAVE", 0)) {
        return false;
    }
    off_t at = 12;
    for (int i = 0; i < kChunks; ++i, at += 8 + kChunkBytes) {
        if (!writeAt(fd, "LIST" + littleEndian(kChunkBytes, 4), at)) {
            return false;
        }
    }
    return writeAt(fd, data, at);
}

inline bool gigabyteMidi(int fd) {
    constexpr quint32 kTrackBytes = 1u << 30;
    return writeAt(fd, midiHeader(0, 1, 480) + "MTrk" + bigEndian(kTrackBytes, 4), 0) &&
           ::ftruncate(fd, off_t(14 + 8) + kTrackBytes) == 0;
}

inline bool noteOfYears(int fd) {
    QByteArray track = tempoEvent(0, 16'000'000) + midiEvent(0, bytes({0xC0, 0}));
    track += midiEvent(0, bytes({0x90, 60, 100}));
    for (int i = 0; i < 64; ++i) {
        track += midiEvent(0x0FFFFFFF, bytes({0xB0, 7, 100})); // the longest delta, again and again
    }
    track += midiEvent(0, bytes({0x80, 60, 0})) + endOfTrack(0);
    return writeAt(fd, midiHeader(0, 1, 1) + chunk("MTrk", track), 0);
}

/// An Ogg Vorbis stream of a second of silence whose comment header holds a million comments.
inline bool commentedOgg(int fd) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, 44100, 0.1f) != 0) {
        return false;
    }
    vorbis_comment comments;
    vorbis_comment_init(&comments);
    for (int i = 0; i < 1'000'000; ++i) {
        vorbis_comment_add(&comments, "COMMENT=x");
    }
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentHeader, codebooks;
    vorbis_analysis_headerout(&dsp, &comments, &header, &commentHeader, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codebooks);
    bool written = true;
    off_t at = 0;
    ogg_page page;
    const auto put = [&] {
        written =
            written &&
            writeAt(fd, QByteArray(reinterpret_cast<char*>(page.header), int(page.header_len)),
                    at) &&
            writeAt(fd, QByteArray(reinterpret_cast<char*>(page.body), int(page.body_len)),
                    at + page.header_len);
        at += page.header_len + page.body_len;
    };
    while (ogg_stream_flush(&stream, &page) != 0) {
        put();
    }
    float** buffer = vorbis_analysis_buffer(&dsp, 44100);
    for (int i = 0; i < 44100; ++i) {
        buffer[0][i] = 0;
    }
    vorbis_analysis_wrote(&dsp, 44100);
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page) != 0) {
                put();
            }
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0) {
        put();
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comments);
    vorbis_info_clear(&info);
    return written;
}

} // namespace hostile

/// Makes a sound of that kind at `path`; false when it could not.
inline bool makeHostileSound(const QString& kind, const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    bool made = false;
    if (kind == QLatin1String("wave of sparse chunks")) {
        made = hostile::sparseChunkWave(fd);
    } else if (kind == QLatin1String("gigabyte MIDI")) {
        made = hostile::gigabyteMidi(fd);
    } else if (kind == QLatin1String("Ogg of a million comments")) {
        made = hostile::commentedOgg(fd);
    } else if (kind == QLatin1String("MIDI note of years")) {
        made = hostile::noteOfYears(fd);
    }
    return ::close(fd) == 0 && made;
}

} // namespace vantrel::test
