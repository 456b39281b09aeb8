// AtomicFileWriter: replaces a file with new bytes only once all of them are on disk.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace tavrinol {

/// Every write that replaces a file the user relies on (a note, a recovery copy, a recovered note)
/// goes through here. The bytes go to a temporary file beside the target, unbuffered so each
/// failing write is seen with the system's reason (a full disk, a file-size limit), are flushed to
/// disk and checked, and only then renamed over the target, and the rename is flushed too. A write
/// that fails anywhere leaves the target as it was and no temporary file behind. AtomicFileStream
/// does the same for bytes given in pieces.
class AtomicFileWriter {
    Q_DECLARE_TR_FUNCTIONS(AtomicFileWriter)

public:
    /// Replaces the file at \a path (the target of a symbolic link) with \a contents, giving it
    /// \a permissions when set, else those of the file it replaces. A folder, a pipe or a device
    /// at \a path is left alone. Returns an empty text on success, else the reason, one sentence
    /// a person can read.
    static QString write(const QString &path, const QByteArray &contents,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);
};

} // namespace tavrinol
