// NoteClipboard: encodes copied text and stamps as JSON beside text/plain, and reads them back.
#include "tavrinol/editor/NoteClipboard.h"

#include "tavrinol/NormalText.h"
#include "tavrinol/ParagraphIndex.h"
#include "tavrinol/SoftLineBreak.h"
#include "tavrinol/StampMode.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <system_error>

namespace tavrinol {

namespace {

// Numbers travel as text: the shortest form that reads back to the same double (also for
// infinities, which JSON numbers cannot hold), and whole nanoseconds for instants.
QString numberText(double value)
{
    // The shortest form of a double takes at most 24 characters, so the buffer always suffices and
    // result.ec needs no check.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Undoes numberText() and the nanosecond count written by stampJson(). A bare JSON number is
// refused, since the writer always uses strings.
template <typename Number> std::optional<Number> parsedNumber(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QByteArray text = value.toString().toLatin1();
    Number number{};
    const auto result = std::from_chars(text.constData(), text.constData() + text.size(), number);
    // The whole text must be the number: "12x" stops at the x and fails, as do an empty string, a
    // leading space and a value out of range.
    if (result.ec != std::errc() || result.ptr != text.constData() + text.size())
        return std::nullopt;
    return number;
}

// A line without a stamp becomes null rather than being skipped, so entry n of the array stays the
// stamp of line n.
QJsonValue stampJson(const std::optional<LineStamp> &stamp)
{
    if (!stamp)
        return QJsonValue::Null;
    QJsonObject object;
    const std::string_view kind = rawValue(stamp->kind);
    object.insert(QStringLiteral("kind"),
                  QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size())));
    if (stamp->remaining)
        object.insert(QStringLiteral("remaining"), numberText(*stamp->remaining));
    if (stamp->wallClock) {
        // A JSON number read as a double is exact only up to 2^53, and that many nanoseconds are
        // just about 104 days; hence the count goes out as a string.
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
            stamp->wallClock->time_since_epoch());
        object.insert(QStringLiteral("wallClock"), QString::number(nanoseconds.count()));
    }
    if (stamp->mediaPosition)
        object.insert(QStringLiteral("mediaPosition"), numberText(*stamp->mediaPosition));
    // Track 0 is expressed by leaving the key out; stampFromJson() then leaves the field as the
    // new LineStamp has it.
    if (stamp->mediaTrack != 0)
        object.insert(QStringLiteral("mediaTrack"), int(stamp->mediaTrack));
    return object;
}

// A stamp entry; the outer nothing means the entry does not decode.
std::optional<std::optional<LineStamp>> stampFromJson(const QJsonValue &value)
{
    // The outer optional is set and the inner one empty: a valid entry for an unstamped line. A
    // plain std::nullopt here would make read() reject the whole content.
    if (value.isNull())
        return std::optional<LineStamp>();
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<StampMode> kind =
        stampModeFromRawValue(object.value(QStringLiteral("kind")).toString().toStdString());
    if (!kind)
        return std::nullopt;
    std::optional<double> remaining;
    // An absent key means no value, but a key that is present and malformed fails the entry
    // instead of quietly losing the value.
    if (object.contains(QStringLiteral("remaining"))) {
        remaining = parsedNumber<double>(object.value(QStringLiteral("remaining")));
        if (!remaining)
            return std::nullopt;
    }
    std::optional<Instant> wallClock;
    if (object.contains(QStringLiteral("wallClock"))) {
        const auto count = parsedNumber<std::int64_t>(object.value(QStringLiteral("wallClock")));
        if (!count)
            return std::nullopt;
        wallClock = Instant(
            std::chrono::duration_cast<Instant::duration>(std::chrono::nanoseconds(*count)));
    }
    LineStamp stamp(remaining, wallClock, kind);
    if (object.contains(QStringLiteral("mediaPosition"))) {
        stamp.mediaPosition = parsedNumber<double>(object.value(QStringLiteral("mediaPosition")));
        if (!stamp.mediaPosition)
            return std::nullopt;
    }
    if (object.contains(QStringLiteral("mediaTrack"))) {
        // A string, a fraction such as 2.5 or any other value that is no int yields -1 and is
        // refused with the negative ones.
        const int track = object.value(QStringLiteral("mediaTrack")).toInt(-1);
        if (track < 0 || track >= int(maxMediaTracks))
            return std::nullopt;
        stamp.mediaTrack = static_cast<std::uint16_t>(track);
    }
    return std::optional<LineStamp>(stamp);
}

} // namespace

QString NoteClipboard::mimeType()
{
    return QStringLiteral("application/x-tavrinol-lines");
}

// The result has no parent, so the caller takes ownership. content.stamps needs one entry per line
// of the text, or read() will refuse what is written here.
QMimeData *NoteClipboard::mimeData(const Content &content)
{
    auto *data = new QMimeData;
    std::u16string plain = content.text;
    // Only the text/plain copy loses its soft breaks; the JSON below keeps them, so a paste
    // through read() can restore them.
    for (char16_t &unit : plain) {
        if (unit == softLineBreak)
            unit = u'\n';
    }
    data->setText(QString::fromStdU16String(plain));
    QJsonArray stamps;
    for (const std::optional<LineStamp> &stamp : content.stamps)
        stamps.append(stampJson(stamp));
    QJsonObject object;
    object.insert(QStringLiteral("text"), QString::fromStdU16String(content.text));
    object.insert(QStringLiteral("stamps"), stamps);
    if (!content.mediaTracks.empty()) {
        QJsonArray tracks;
        // The order must be kept, as each stamp's mediaTrack is an index into this list.
        for (const MediaTrack &track : content.mediaTracks)
            tracks.append(
                QJsonObject{{QStringLiteral("location"), QString::fromStdU16String(track.location)},
                            {QStringLiteral("title"), QString::fromStdU16String(track.title)}});
        object.insert(QStringLiteral("mediaTracks"), tracks);
    }
    data->setData(mimeType(), QJsonDocument(object).toJson(QJsonDocument::Compact));
    return data;
}

// Decodes all or nothing: one bad stamp discards the content, because dropping it alone would
// shift later stamps onto the wrong lines.
std::optional<NoteClipboard::Content> NoteClipboard::read(const QMimeData *data)
{
    if (!data || !data->hasFormat(mimeType()))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data->data(mimeType()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue stamps = object.value(QStringLiteral("stamps"));
    if (!text.isString() || !stamps.isArray())
        return std::nullopt;
    Content content;
    // Normalised before the line count is checked below, so the check applies to the text the
    // caller receives.
    content.text = NormalText::of(text.toString().toStdU16String());
    for (const QJsonValue &entry : stamps.toArray()) {
        const auto stamp = stampFromJson(entry);
        if (!stamp)
            return std::nullopt;
        content.stamps.push_back(*stamp);
    }
    // Copied by a release that kept no tracks: its media stamps are of a track unknown here.
    for (const QJsonValue &entry : object.value(QStringLiteral("mediaTracks")).toArray()) {
        // An entry that is no object becomes a track with empty strings rather than being skipped,
        // which keeps the indexes of the tracks after it.
        const QJsonObject track = entry.toObject();
        content.mediaTracks.push_back(
            MediaTrack{track.value(QStringLiteral("location")).toString().toStdU16String(),
                       track.value(QStringLiteral("title")).toString().toStdU16String()});
    }
    // Two lines "a" and "b" hold one break and need two stamps; an empty text still needs one.
    if (static_cast<std::int64_t>(content.stamps.size()) !=
        ParagraphIndex::lineBreakCount(content.text) + 1)
        return std::nullopt;
    return content;
}

// Prefers the text of our own format, where soft breaks survive, and falls back to text/plain when
// read() gives nothing, malformed data included.
std::optional<std::u16string> NoteClipboard::pastedText(const QMimeData *data)
{
    if (const std::optional<Content> content = read(data))
        return content->text;
    if (!data || !data->hasText())
        return std::nullopt;
    return NormalText::of(data->text().toStdU16String());
}

} // namespace tavrinol
