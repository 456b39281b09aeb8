// RecoveryJournal: the records of a recovery journal, the edits made after a note's base copy.
#include "RecoveryJournal.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <bit>
#include <chrono>
#include <cstdint>
#include <zlib.h>

namespace tavrinol {

namespace {

// Turns note edits and header state into checksummed binary records and reads them back to rebuild
// a note. The writers give start(), edit() and header() a shared frame; on the way back
// RecordReader checks each frame, beginOf() matches the generation, and readEdit() or readHeader()
// decodes the body for the NoteReplay. Writer and reader agree by field order alone, since no
// field carries a name, so a change on one side needs the same change on the other. Header fields
// added later sit at the end, where a reader can tell from the end of the body that they are
// absent.
const QByteArray magic("TVRJRNL1");

// These numbers are stored as each body's first byte, so renumbering them would make existing
// journals unreadable.
enum class Type : quint8 { begin = 1, edit = 2, header = 3 };

// Stamp fields present, as bits of one byte.
enum StampBits : quint8 {
    // A byte without this bit stands for a line with no stamp, and no fields follow it.
    hasStamp = 1,
    // With neither this bit nor isMedia set, the stamp is read back as a countdown one.
    isClock = 2,
    hasRemaining = 4,
    hasWallClock = 8,
    // A media stamp: its track follows the other fields, then its position when it has one.
    // Journals written before media stamps have neither bit.
    isMedia = 16,
    hasMediaPosition = 32,
};

quint32 checksum(QByteArrayView body)
{
    return quint32(::crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size())));
}

// Wraps a body as length, bytes and checksum, 8 bytes more than the body itself. The byte order is
// set because QDataStream defaults to big-endian, and writeRawData() is used because streaming a
// QByteArray would add a second length.
QByteArray framed(const QByteArray &body)
{
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(body.size());
    out.writeRawData(body.constData(), int(body.size()));
    out << checksum(body);
    return record;
}

// Needed on both the writing and the reading stream: a different byte order or floating-point
// precision on one side would shift or scramble every field after the first number.
void configure(QDataStream &stream)
{
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

// The body of one record being written: its type byte, then the fields.
class Body {
public:
    explicit Body(Type type) : m_out(&m_bytes, QIODevice::WriteOnly)
    {
        configure(m_out);
        m_out << quint8(type);
    }
    QDataStream &out() { return m_out; }
    QByteArray record() const { return framed(m_bytes); }

private:
    // Declared before m_out, which is constructed on its address and writes into it.
    QByteArray m_bytes;
    QDataStream m_out;
};

// Appends little-endian fields to a record as a QDataStream set up by configure() writes them.
class RecordBytes {
public:
    explicit RecordBytes(QByteArray &bytes) : m_bytes(bytes) {}
    void u8(quint8 value) { m_bytes.append(char(value)); }
    void u16(char16_t value) { put(quint16(value)); }
    void u16(std::uint16_t value) { put(quint16(value)); }
    void u32(quint32 value) { put(value); }
    void i64(std::int64_t value) { put(qint64(value)); }
    // Stores the double's 64-bit pattern as an integer, which matches what a little-endian stream
    // with double precision writes.
    void f64(double value) { put(std::bit_cast<quint64>(value)); }
    // A stamp: which fields it has (StampBits), then those fields.
    void stamp(const std::optional<LineStamp> &stamp)
    {
        // Example: a countdown stamp with a remaining time gives 1 + 4 = 5 and takes 9 bytes; a
        // media stamp with a remaining time and a position gives 1 + 4 + 16 + 32 = 53 and takes 1
        // + 8 + 2 + 8 = 19.
        quint8 bits = 0;
        if (stamp) {
            bits |= hasStamp;
            bits = static_cast<quint8>(bits | (stamp->kind == StampMode::clock ? isClock : 0));
            bits = static_cast<quint8>(bits | (stamp->remaining ? hasRemaining : 0));
            bits = static_cast<quint8>(bits | (stamp->wallClock ? hasWallClock : 0));
            bits = static_cast<quint8>(bits | (stamp->kind == StampMode::media ? isMedia : 0));
            bits = static_cast<quint8>(bits | (stamp->mediaPosition ? hasMediaPosition : 0));
        }
        u8(bits);
        if (stamp && stamp->remaining)
            f64(*stamp->remaining);
        if (stamp && stamp->wallClock)
            i64(stamp->wallClock->time_since_epoch().count());
        if (stamp && stamp->kind == StampMode::media)
            u16(stamp->mediaTrack);
        if (stamp && stamp->mediaPosition)
            f64(*stamp->mediaPosition);
    }

private:
    template <class T> void put(T value)
    {
        char bytes[sizeof(T)];
        qToLittleEndian(value, bytes);
        m_bytes.append(bytes, qsizetype(sizeof(T)));
    }

    QByteArray &m_bytes;
};

// Reads the fields in the order RecordBytes::stamp() writes them. A stream that runs out is not
// reported here; readEdit() checks the status once all stamps are read.
std::optional<LineStamp> readStamp(QDataStream &in)
{
    quint8 bits = 0;
    in >> bits;
    if (!(bits & hasStamp))
        return std::nullopt;
    std::optional<double> remaining;
    std::optional<Instant> wallClock;
    if (bits & hasRemaining) {
        double value = 0;
        in >> value;
        remaining = value;
    }
    if (bits & hasWallClock) {
        qint64 ticks = 0;
        in >> ticks;
        // The ticks are in Instant's own unit, unconverted, so changing that unit would change the
        // meaning of stamps already on disk. Recording segments in the header go through
        // nanoseconds instead.
        wallClock = Instant(Instant::duration(ticks));
    }
    // The media bit is tested first and wins if both mode bits are set.
    LineStamp stamp(remaining, wallClock,
                    bits & isMedia   ? StampMode::media
                    : bits & isClock ? StampMode::clock
                                     : StampMode::countdown);
    if (bits & isMedia) {
        quint16 track = 0;
        in >> track;
        stamp.mediaTrack = track;
    }
    if (bits & hasMediaPosition) {
        double position = 0;
        in >> position;
        stamp.mediaPosition = position;
    }
    return stamp;
}

QString toQString(const std::u16string &text)
{
    return QString::fromStdU16String(text);
}

} // namespace

QByteArray RecoveryJournal::start(const QString &generation)
{
    Body body(Type::begin);
    body.out() << generation;
    // The magic stands outside the frame, so the checksum does not cover it; RecordReader compares
    // it separately.
    return magic + body.record();
}

QByteArray RecoveryJournal::edit(const NoteEdit &edit)
{
    // One record per key: written straight into its bytes, the very bytes QDataStream writes
    // (replay() reads them with it), without the stream and the buffer device it opens.
    const auto insertedBytes = qsizetype(edit.inserted.size() * sizeof(char16_t));
    QByteArray record;
    // Length, type, six numbers, text length, text, stamp count, stamps and checksum. Two inserted
    // characters and one stamp reserve 4 + 1 + 48 + 4 + 4 + 4 + 17 + 4 = 86 bytes. A media stamp
    // can exceed its 17, in which case the array simply grows.
    record.reserve(4 + 1 + 6 * 8 + 4 + insertedBytes + 4 +
                   qsizetype(edit.stamps.size()) * (1 + 8 + 8) + 4);
    RecordBytes out(record);
    out.u32(0); // the body's length, known at the end
    out.u8(quint8(Type::edit));
    for (const std::int64_t field : {edit.line, edit.column, edit.removedLength,
                                     edit.removedLineBreaks, edit.lineCount, edit.textLength})
        out.i64(field);
    // QDataStream writes a null QString's length as 0xffffffff; an empty text converts to one.
    if (edit.inserted.empty() && toQString(edit.inserted).isNull()) {
        out.u32(0xffffffffU);
    } else {
        // The length counts bytes, not UTF-16 units, as QDataStream does for a QString: "ab" is
        // stored as 4.
        out.u32(quint32(insertedBytes));
        for (const char16_t unit : edit.inserted)
            out.u16(unit);
    }
    // readEdit() rejects a record with more stamps than inserted units plus one, so an edit must
    // keep within that to be replayed.
    out.u32(quint32(edit.stamps.size()));
    for (const std::optional<LineStamp> &stamp : edit.stamps)
        out.stamp(stamp);
    // Taken before the checksum is appended, so it covers the type byte and the fields but neither
    // end of the frame.
    const qsizetype bodySize = record.size() - 4;
    qToLittleEndian(quint32(bodySize), record.data());
    // The checksum skips the 4 length bytes, as framed() and RecordReader::next() also count the
    // body alone.
    out.u32(checksum(QByteArrayView(record).sliced(4)));
    return record;
}

QByteArray RecoveryJournal::header(const NoteSnapshot &header)
{
    Body body(Type::header);
    QDataStream &out = body.out();
    const StampFormat &format = header.format;
    // One bit per shown part: hours and minutes without the others give 1 + 2 = 3. readHeader()
    // tests the same bits.
    const quint8 formatBits = quint8((format.hours ? 1 : 0) | (format.minutes ? 2 : 0) |
                                     (format.seconds ? 4 : 0) | (format.subseconds ? 8 : 0));
    // The held time takes its 8 bytes even when absent; the flag before it tells a held time of 0
    // from none.
    out << header.duration << quint8(header.heldRemaining ? 1 : 0)
        << header.heldRemaining.value_or(0.0) << formatBits
        << quint8(header.stampMode == StampMode::clock ? 1 : 0);
    // The recording the note is bound to follows; records written before it existed end here.
    if (const std::optional<RecordingTimeline> &recording = header.recording) {
        out << quint8(1) << toQString(recording->file) << quint32(recording->segments.size());
        for (const RecordingSegment &segment : recording->segments)
            out << qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                              segment.start.time_since_epoch())
                              .count())
                << segment.offset;
    } else {
        out << quint8(0);
    }
    // Then the attached media file, as the note's file names it; records written before it
    // existed end before it.
    out << quint8(header.mediaFile ? 1 : 0);
    if (header.mediaFile)
        out << toQString(*header.mediaFile);
    // The media part follows: the stamp mode's media value (the byte above keeps telling clock
    // from countdown to readers before it), the table of tracks and the track followed.
    out << quint8(header.stampMode == StampMode::media ? 1 : 0)
        << quint32(header.mediaTracks.size());
    for (const MediaTrack &track : header.mediaTracks)
        out << toQString(track.location) << toQString(track.title);
    // The flag keeps "follows track 0" apart from "follows no track", which both store 0 as the
    // number.
    out << quint8(header.followedTrack ? 1 : 0) << quint16(header.followedTrack.value_or(0));
    return body.record();
}

namespace {

// Reads framed records one by one from a journal's bytes.
class RecordReader {
public:
    // Starts just past the magic without checking it, so callers ask startsLikeAJournal() first.
    // Bytes shorter than the magic leave a negative remainder, which next() treats as the end. The
    // bytes are held by reference and must outlive the reader.
    explicit RecordReader(const QByteArray &bytes) : m_bytes(bytes), m_at(magic.size()) {}

    bool startsLikeAJournal() const { return m_bytes.startsWith(magic); }

    // The next whole, undamaged record's body; nothing at the end or at a damaged record.
    std::optional<QByteArray> next()
    {
        // Length and checksum take 8 bytes together, so fewer cannot hold a record.
        if (m_bytes.size() - m_at < 8)
            return std::nullopt;
        const auto *at = reinterpret_cast<const uchar *>(m_bytes.constData() + m_at);
        const qint64 length =
            qint64(at[0]) | qint64(at[1]) << 8 | qint64(at[2]) << 16 | qint64(at[3]) << 24;
        // An empty body has no type byte and is refused. The limit keeps the checksum inside the
        // bytes: with 20 left, a body may take at most 12.
        if (length < 1 || length > m_bytes.size() - m_at - 8)
            return std::nullopt;
        QByteArray body = m_bytes.mid(m_at + 4, length);
        const auto *sum = at + 4 + length;
        const quint32 stored =
            quint32(sum[0]) | quint32(sum[1]) << 8 | quint32(sum[2]) << 16 | quint32(sum[3]) << 24;
        if (stored != checksum(body))
            return std::nullopt;
        // Moves on only after the checksum matched, so once a record is damaged each further call
        // stops at it again.
        m_at += 8 + length;
        return body;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_at;
};

// Consumes the first record, leaving the reader at the first edit or header. Bytes left over after
// the generation make the record invalid.
std::optional<QString> beginOf(RecordReader &reader)
{
    if (!reader.startsLikeAJournal())
        return std::nullopt;
    const std::optional<QByteArray> body = reader.next();
    if (!body)
        return std::nullopt;
    QDataStream in(*body);
    configure(in);
    quint8 type = 0;
    QString generation;
    in >> type >> generation;
    if (in.status() != QDataStream::Ok || Type(type) != Type::begin || !in.atEnd())
        return std::nullopt;
    return generation;
}

std::optional<NoteEdit> readEdit(QDataStream &in)
{
    NoteEdit edit;
    // QDataStream extracts into qint64, which may be a different type from std::int64_t though
    // equally wide, hence the locals.
    qint64 line = 0, column = 0, removed = 0, breaks = 0, lines = 0, length = 0;
    QString inserted;
    quint32 stamps = 0;
    in >> line >> column >> removed >> breaks >> lines >> length >> inserted >> stamps;
    // Checked before the reserve and the loop, so a bad count cannot ask for a huge allocation:
    // "ab" allows at most 3 stamps.
    if (in.status() != QDataStream::Ok || stamps > quint32(inserted.size()) + 1)
        return std::nullopt;
    edit.line = line;
    edit.column = column;
    edit.removedLength = removed;
    edit.removedLineBreaks = breaks;
    edit.lineCount = lines;
    edit.textLength = length;
    edit.inserted = inserted.toStdU16String();
    edit.stamps.reserve(stamps);
    for (quint32 i = 0; i < stamps; ++i)
        edit.stamps.push_back(readStamp(in));
    // Leftover bytes are refused too, as they mean the fields were not laid out as read here.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return edit;
}

std::optional<NoteSnapshot> readHeader(QDataStream &in)
{
    double duration = 0, held = 0;
    quint8 hasHeld = 0, formatBits = 0, clock = 0;
    in >> duration >> hasHeld >> held >> formatBits >> clock;
    std::optional<RecordingTimeline> recording;
    quint8 hasRecording = 0;
    // At the end of an older record the flag stays 0, so the note gets no recording; the later
    // optional parts work the same way.
    if (!in.atEnd())
        in >> hasRecording;
    if (hasRecording) {
        QString file;
        quint32 count = 0;
        in >> file >> count;
        recording.emplace();
        recording->file = file.toStdU16String();
        // Each segment takes 16 bytes: a count beyond what is left is damage.
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok && !in.atEnd(); ++i) {
            qint64 start = 0;
            double offset = 0;
            in >> start >> offset;
            recording->segments.push_back(
                RecordingSegment{Instant(std::chrono::duration_cast<Instant::duration>(
                                     std::chrono::nanoseconds(start))),
                                 offset});
        }
        // The loop stops when the data ends, so a shortfall shows up here and the whole header is
        // dropped.
        if (recording->segments.size() != count)
            return std::nullopt;
    }
    std::optional<std::u16string> mediaFile;
    quint8 hasMediaFile = 0;
    if (in.status() == QDataStream::Ok && !in.atEnd())
        in >> hasMediaFile;
    if (hasMediaFile) {
        QString file;
        in >> file;
        mediaFile = file.toStdU16String();
    }
    quint8 media = 0, hasFollowed = 0;
    quint16 followed = 0;
    std::vector<MediaTrack> tracks;
    if (in.status() == QDataStream::Ok && !in.atEnd()) {
        quint32 count = 0;
        in >> media >> count;
        // Stopping at the end of the data bounds the work by the record's size, whatever count it
        // claims.
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok && !in.atEnd(); ++i) {
            QString location, title;
            in >> location >> title;
            tracks.push_back(MediaTrack{location.toStdU16String(), title.toStdU16String()});
        }
        if (tracks.size() != count)
            return std::nullopt;
        in >> hasFollowed >> followed;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    const StampFormat format((formatBits & 1) != 0, (formatBits & 2) != 0, (formatBits & 4) != 0,
                             (formatBits & 8) != 0);
    // The media byte outranks the older clock byte, which is 0 for a media note. The line list
    // stays empty, since a header record carries no lines.
    NoteSnapshot header(1, duration, hasHeld ? std::optional<double>(held) : std::nullopt, format,
                        media   ? StampMode::media
                        : clock ? StampMode::clock
                                : StampMode::countdown,
                        {});
    header.recording = std::move(recording);
    header.mediaFile = std::move(mediaFile);
    header.mediaTracks = std::move(tracks);
    if (hasFollowed)
        header.followedTrack = followed;
    return header;
}

} // namespace

// The bytes may be just the head of a journal, provided the begin record is whole.
// RecoveryStore::append() passes up to 512: a generation of n UTF-16 units needs 21 + 2n bytes, so
// 245 units still fit.
std::optional<QString> RecoveryJournal::generation(const QByteArray &bytes)
{
    RecordReader reader(bytes);
    return beginOf(reader);
}

std::optional<int> RecoveryJournal::replay(const QByteArray &bytes, const QString &generation,
                                           NoteReplay &replay)
{
    RecordReader reader(bytes);
    // An empty result also differs from the generation, so bytes that are no journal leave here as
    // well, before the replay is touched.
    if (beginOf(reader) != generation)
        return std::nullopt;
    int applied = 0;
    while (const std::optional<QByteArray> body = reader.next()) {
        QDataStream in(*body);
        configure(in);
        quint8 type = 0;
        in >> type;
        if (Type(type) == Type::edit) {
            // Continues on the same stream, just past the type byte. A failed edit ends the replay
            // because later edits give positions in the text it would have produced.
            const std::optional<NoteEdit> edit = readEdit(in);
            if (!edit || !replay.apply(*edit))
                break;
        } else if (Type(type) == Type::header) {
            const std::optional<NoteSnapshot> header = readHeader(in);
            if (!header)
                break;
            replay.applyHeader(*header);
        } else {
            // A second begin record ends up here too.
            break;
        }
        ++applied;
    }
    // Zero means a valid journal with nothing applied, unlike the empty result for a wrong
    // generation.
    return applied;
}

} // namespace tavrinol
