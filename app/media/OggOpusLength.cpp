// OggOpusLength: a walk over the Ogg pages and Opus packets of a file.
#include "OggOpusLength.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>

namespace tavrinol {

namespace {

// Samples at 48 kHz an Opus packet decodes to, from its table-of-contents byte (and the frame
// count byte of a code 3 packet).
std::int64_t packetSamples(std::uint8_t toc, std::uint8_t second)
{
    const int config = toc >> 3;
    int frame = 0; // samples per frame
    if (config < 12)
        frame = (config & 3) == 3 ? 2880 : 480 << (config & 3);
    else if (config < 16)
        frame = (config & 1) ? 960 : 480;
    else
        frame = 120 << (config & 3);
    const int code = toc & 3;
    const int frames = code == 0 ? 1 : code < 3 ? 2 : (second & 0x3F);
    return static_cast<std::int64_t>(frame) * frames;
}

} // namespace

std::optional<OggOpusLength> OggOpusLength::of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    const auto byte = [&](qsizetype i) { return static_cast<std::uint8_t>(data[i]); };
    const auto little = [&](qsizetype at, int size) {
        std::uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | byte(at + i);
        return value;
    };

    OggOpusLength length;
    bool head = false;
    std::int64_t granule = 0;
    int packets = 0;        // packets of the stream so far, the two headers included
    QByteArray packetStart; // the first two bytes of the packet being read
    qsizetype at = 0;
    while (at + 27 <= data.size() && data.mid(at, 4) == "OggS") {
        const int segments = byte(at + 26);
        if (at + 27 + segments > data.size())
            break;
        qsizetype body = 0;
        for (int i = 0; i < segments; ++i)
            body += byte(at + 27 + i);
        const qsizetype start = at + 27 + segments;
        const qsizetype end = start + body;
        if (end > data.size())
            break;
        const auto serial = static_cast<std::uint32_t>(little(at + 14, 4));
        if (!head) {
            if (body < 12 || data.mid(start, 8) != "OpusHead")
                return std::nullopt;
            head = true;
            length.serial = serial;
            length.preSkip = static_cast<std::int64_t>(little(start + 10, 2));
        } else if (serial != length.serial) {
            return std::nullopt; // another stream: a chained file is not ours to continue
        }
        qsizetype in = start;
        for (int i = 0; i < segments; ++i) {
            const int lacing = byte(at + 27 + i);
            if (packetStart.size() < 2)
                packetStart += data.mid(in, std::min<qsizetype>(lacing, 2 - packetStart.size()));
            in += lacing;
            if (lacing < 255) {
                if (packets >= 2 && !packetStart.isEmpty())
                    length.decodedSamples += packetSamples(
                        static_cast<std::uint8_t>(packetStart[0]),
                        packetStart.size() > 1 ? static_cast<std::uint8_t>(packetStart[1]) : 0);
                ++packets;
                packetStart.clear();
            }
        }
        // -1 marks a page on which no packet ends.
        const auto position = static_cast<std::int64_t>(little(at + 6, 8));
        if (position > 0)
            granule = position;
        length.lastSequence = static_cast<std::uint32_t>(little(at + 18, 4));
        length.lastPageAt = at;
        length.completeBytes = end;
        at = end;
    }
    if (!head)
        return std::nullopt;
    length.samples = std::max<std::int64_t>(granule - length.preSkip, 0);
    length.seconds = static_cast<double>(length.samples) / 48000.0;
    return length;
}

} // namespace tavrinol
