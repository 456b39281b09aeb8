// AtomicFileStream: replaces a file with bytes given piece by piece, only once all are on disk.
#pragma once

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

#include <optional>

namespace tavrinol {

/// What AtomicFileWriter::write() does, for bytes that come in pieces: the temporary file beside
/// the target is written as each piece comes, so that a writer that builds the next piece
/// meanwhile needs no buffer for the whole file, and the system is asked to start putting each
/// large piece on disk at once, so that the flush at the end waits for little. Nothing but
/// commit() replaces the target; a stream destroyed before (or after a failure) leaves the
/// target as it was and no temporary file behind. One thread at a time.
class AtomicFileStream {
    Q_DECLARE_TR_FUNCTIONS(AtomicFileStream)

public:
    /// Opens the temporary file for the file at \a path (the target of a symbolic link), which
    /// gets \a permissions when set, else those of the file it replaces. A folder, a pipe or a
    /// device at \a path is left alone: error() then says why, as it does for a temporary file
    /// that cannot be made.
    explicit AtomicFileStream(const QString &path,
                              std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    ~AtomicFileStream();
    AtomicFileStream(const AtomicFileStream &) = delete;
    AtomicFileStream &operator=(const AtomicFileStream &) = delete;

    /// Empty while the stream can go on; else the reason it cannot, one sentence a person can
    /// read (the system's for a write that failed).
    const QString &error() const { return error_; }

    /// Writes \a bytes after those written so far; false (error() set) when they could not all
    /// be written.
    bool append(QByteArrayView bytes);
    /// Forgets every byte written, for a writer that starts again; false (error() set) when
    /// the file cannot be emptied.
    bool restart();
    /// Flushes the file to disk, renames it over the target and flushes the folder. Returns an
    /// empty text on success, else the reason; the target is then as it was (but for a folder
    /// that could not be flushed after the rename). Once only.
    QString commit();

private:
    void fail();

    QSaveFile file_;
    QString error_;
    qint64 written_ = 0;
    // Bytes up to here were given to the system to put on disk.
    qint64 pushed_ = 0;
    bool done_ = false;
};

} // namespace tavrinol
