// OggOpusLength: the playing time of an Ogg Opus file, read from its pages.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>

namespace tavrinol::testing {

/// Seconds of sound in the Ogg Opus file at \a path: the granule position of its last complete
/// page less the pre-skip of its OpusHead, at 48 kHz. Nothing when the file has no head or no
/// audio page. A page cut short by a crash is not counted, as a player would not play it.
inline std::optional<double> oggOpusLength(const QString &path)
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
    const qsizetype head = data.indexOf("OpusHead");
    if (head < 0 || head + 12 > data.size())
        return std::nullopt;
    const auto preSkip = static_cast<std::int64_t>(little(head + 10, 2));

    std::optional<std::int64_t> granule;
    qsizetype at = 0;
    while (at + 27 <= data.size() && data.mid(at, 4) == "OggS") {
        const int segments = byte(at + 26);
        if (at + 27 + segments > data.size())
            break;
        qsizetype body = 0;
        for (int i = 0; i < segments; ++i)
            body += byte(at + 27 + i);
        const qsizetype end = at + 27 + segments + body;
        if (end > data.size())
            break;
        const auto position = static_cast<std::int64_t>(little(at + 6, 8));
        if (position > 0)
            granule = position;
        at = end;
    }
    if (!granule)
        return std::nullopt;
    return static_cast<double>(*granule - preSkip) / 48000.0;
}

} // namespace tavrinol::testing
