// NoteFile: reads and writes the bytes of note files, with reasons a person can read.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <optional>

namespace tavrinol {

/// File access for documents. Reading refuses anything but a regular file; writing is atomic, so a
/// failed write leaves the old file as it was.
class NoteFile {
    Q_DECLARE_TR_FUNCTIONS(NoteFile)

public:
    /// What reading a file gave: its whole contents, or no contents and the reason.
    struct ReadResult {
        std::optional<QByteArray> contents;
        QString error;
    };

    /// The whole contents of the regular file at \a path (symbolic links followed). A folder, a
    /// device, a pipe or a missing or unreadable file gives no contents and a reason.
    static ReadResult read(const QString &path);

    /// Replaces the file at \a path with \a contents through QSaveFile. Returns an empty text on
    /// success, else the reason; the file at \a path is then unchanged.
    static QString write(const QString &path, const QByteArray &contents);
};

} // namespace tavrinol
