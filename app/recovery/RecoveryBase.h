// RecoveryBase: what a note's recovery journal is replayed over: its file or a full copy.
#pragma once

#include <QByteArray>
#include <QString>

namespace tavrinol {

/// Names one generation of a note's recovery copy. Its edits are replayed over the note's own
/// file when `fileHash` is set (the file as the program last read or saved it: its size and
/// ContentHash; the store checks the file against them when it writes the copy, and names it by
/// its BLAKE2b-256 hash on disk, which is checked before anything is replayed over it), else
/// over the full copy written with it. `lineCount`
/// and `textLength` (UTF-16 units, a line break counting one) describe the note as the editor
/// held it at that point, so a base that reads back differently is never replayed over.
struct RecoveryBase {
    QString generation;
    qint64 fileSize = 0;
    QByteArray fileHash;
    /// The file is read as plain text (every line an unstamped line), not as a note.
    bool filePlainText = false;
    qint64 lineCount = 1;
    qint64 textLength = 0;

    bool isFile() const { return !fileHash.isEmpty(); }
};

} // namespace tavrinol
