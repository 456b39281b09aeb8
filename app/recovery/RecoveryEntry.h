// RecoveryEntry: one recovery copy left behind by a run of the program that did not end cleanly.
#pragma once

#include <QDateTime>
#include <QString>

namespace tavrinol {

struct RecoveryEntry {
    /// The document's recovery id; pass it to RecoveryStore::remove() or to a RecoveryWriter that
    /// takes the copy over.
    QString id;
    /// The note file the copy belongs to; empty for a note that was never saved.
    QString originalPath;
    /// The note's Markdown text as it was when the copy was written.
    QString text;
    /// When the copy was written (UTC).
    QDateTime written;
    /// Why the text is offered as it is, when that needs saying (its file changed or went away
    /// since, and the text was rebuilt from the copy the store kept of it); usually empty.
    QString notice;
    /// The process that wrote it (for information only: liveness is decided by the run lock).
    qint64 pid = 0;
};

} // namespace tavrinol
