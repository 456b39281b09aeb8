// NoteFileReading: a note file read, fingerprinted and parsed off the GUI thread.
#pragma once

#include "DiskChangeMonitor.h"
#include "FileReader.h"

#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace tavrinol {

/// What reading a note file gave.
struct NoteFileRead {
    /// The note the file holds, without its lines (they are in `lines`); absent when reading
    /// it failed.
    std::optional<NoteSnapshot> snapshot;
    /// The note's lines, made ready for the editor on the reading's thread; null when reading
    /// failed.
    std::shared_ptr<NoteEditorController::PreparedLoad> lines;
    /// The bytes the note was parsed from.
    QByteArray bytes;
    /// Their fingerprint, with the file's stamp when it held still around the read, for the
    /// watch on the file.
    DiskChangeMonitor::Fingerprint fingerprint;
    /// Why reading failed (notUtf8 when the bytes are not UTF-8 text); none on success.
    FileReader::Failure failure = FileReader::Failure::none;
    /// FileReader's reason for a failure of the file itself; empty otherwise.
    QString reason;
};

/// Reads one note file on the global thread pool: its bytes through FileReader (so a pipe or a
/// device put in the file's place is refused there too), their fingerprint, their strict UTF-8
/// decoding, the note they hold and its lines made ready for the editor
/// (NoteEditorController::prepareLoad), so a window can show while a large note is read and
/// takes the note in without building it on the GUI thread. Only the file's first bytes are read
/// on the calling thread, for the header the window shows at once. GUI thread, except the parse
/// function, which runs on the pool.
class NoteFileReading final : public QObject {
    Q_OBJECT
public:
    /// Turns a file's decoded text into its note; called on a pool thread.
    using Parse = std::function<NoteSnapshot(std::u16string_view text)>;

    /// How many of the file's first bytes are read at once for its header.
    static constexpr qint64 headerBytes = 64 * 1024;

    /// Starts reading the regular file at \a path, to be parsed by \a parse. Null when its first
    /// bytes cannot be read or are not UTF-8 text: the caller then reads it at once, and so
    /// learns why it fails.
    static std::unique_ptr<NoteFileReading> start(const QString &path, Parse parse);
    /// Gives up the reading: its pool thread stops at its next step, and what it read is freed.
    ~NoteFileReading() override;

    /// The note the first bytes of the file hold, without lines: its timer, format, mode,
    /// recording and other header lines, when the header ends within those bytes; the whole
    /// note's header may differ (a longer header, or a file changed meanwhile).
    const NoteSnapshot &header() const { return header_; }

    /// Waits until the file is read, then gives what reading it gave. Call once.
    NoteFileRead take();

signals:
    /// The file is read: take() gives what it gave without waiting.
    void finished();

private:
    NoteFileReading(NoteSnapshot header, QFuture<NoteFileRead> future);

    NoteSnapshot header_;
    QFuture<NoteFileRead> future_;
    QFutureWatcher<NoteFileRead> watcher_;
};

} // namespace tavrinol
