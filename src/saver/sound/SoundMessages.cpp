/*
 * Encodes and decodes the two messages between the saver and a sound helper: a request carrying
 * only an id, and a reply carrying id, playability, length and the MIDI flag. Each message leads
 * with a magic number of its own, so one kind never reads as the other. readReply is shared:
 * decodeSoundReply also checks that the id matches the request and that the length is sensible,
 * while isSoundHelperReady accepts any well-formed reply whose id is 0.
 */
#include "sound/SoundMessages.h"

#include "platform/MessageCoding.h"

namespace vantrel {

namespace {

constexpr quint32 kRequestMagic = 0x56535251; // "VSRQ"
constexpr quint32 kReplyMagic = 0x56535250;   // "VSRP"

std::optional<SoundReply> readReply(const QByteArray& bytes) {
    return platform::decodedMessage(bytes, [](QDataStream& in) -> std::optional<SoundReply> {
        quint32 magic = 0;
        SoundReply reply;
        in >> magic >> reply.id >> reply.playable >> reply.lengthMs >> reply.midi;
        if (magic != kReplyMagic) {
            return std::nullopt;
        }
        return reply;
    });
}

} // namespace

QByteArray encodeSoundRequest(const SoundRequest& request) {
    return platform::encodedMessage([&](QDataStream& out) { out << kRequestMagic << request.id; });
}

std::optional<SoundRequest> decodeSoundRequest(const QByteArray& bytes) {
    return platform::decodedMessage(bytes, [](QDataStream& in) -> std::optional<SoundRequest> {
        quint32 magic = 0;
        SoundRequest request;
        in >> magic >> request.id;
        if (magic != kRequestMagic) {
            return std::nullopt;
        }
        return request;
    });
}

QByteArray encodeSoundReply(const SoundReply& reply) {
    return platform::encodedMessage([&](QDataStream& out) {
        out << kReplyMagic << reply.id << reply.playable << reply.lengthMs << reply.midi;
    });
}

std::optional<SoundReply> decodeSoundReply(const QByteArray& bytes, const SoundRequest& request) {
    std::optional<SoundReply> reply = readReply(bytes);
    // A length of -1 stands for an unknown one, so only values below it are refused; 0 and up
    // pass.
    if (!reply || reply->id != request.id || reply->lengthMs < -1) {
        return std::nullopt;
    }
    return reply;
}

bool isSoundHelperReady(const QByteArray& bytes) {
    const std::optional<SoundReply> reply = readReply(bytes);
    return reply && reply->id == 0;
}

} // namespace vantrel
