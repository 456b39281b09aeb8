// NoteFile: reads and writes the bytes of note files, with reasons a person can read.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <optional>

namespace tavrinol {

/// File access for documents, through the program's file layer (FileReader, AtomicFileWriter).
/// Reading refuses anything but a regular file of at most FileReader::noteSizeLimit bytes;
/// writing is atomic, so a failed write leaves the old file as it was.
class NoteFile {
    Q_DECLARE_TR_FUNCTIONS(NoteFile)

public:
    /// What reading a file gave: its whole contents, or no contents and the reason.
    struct ReadResult {
        std::optional<QByteArray> contents;
        QString error;
    };

    /// The whole contents of the regular file at \a path (symbolic links followed). A folder, a
    /// device, a pipe, a file too large for a note, a name that is not UTF-8 or a missing or
    /// unreadable file gives no contents and a reason, at once.
    static ReadResult read(const QString &path);

    /// Replaces the file at \a path with \a contents once they are all on disk. Returns an empty
    /// text on success, else the reason; the file at \a path is then unchanged.
    static QString write(const QString &path, const QByteArray &contents);
};

} // namespace tavrinol
