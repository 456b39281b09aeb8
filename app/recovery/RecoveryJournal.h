// RecoveryJournal: the records of a recovery journal, the edits made after a note's base copy.
#pragma once

#include "tavrinol/NoteEdit.h"
#include "tavrinol/NoteReplay.h"
#include "tavrinol/NoteSnapshot.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavrinol {

/// A journal file starts with the 8 bytes "TVRJRNL1" and a begin record naming its generation
/// (the base copy it belongs to); edit and header records follow in the order they were made.
/// Each record is framed as: body length (4 bytes, little-endian), body (a type byte, then the
/// fields in little-endian order), CRC-32 of the body (4 bytes). A record cut short or damaged
/// (by a crash in the middle of an append) ends the journal: everything before it counts, nothing
/// after it. Records are small: an edit costs a few dozen bytes plus its inserted text.
class RecoveryJournal {
public:
    /// The file's first bytes: the magic and the begin record of \a generation.
    static QByteArray start(const QString &generation);
    /// The record of one edit.
    static QByteArray edit(const NoteEdit &edit);
    /// The record of the timer, format, mode and recording of \a header (its lines are ignored).
    static QByteArray header(const NoteSnapshot &header);

    /// The generation named by the journal \a bytes, or nothing when they do not start like a
    /// journal.
    static std::optional<QString> generation(const QByteArray &bytes);

    /// Applies the records of journal \a bytes, which must be of \a generation, to \a replay, in
    /// order. Stops at the first record that is cut short, damaged, unknown or does not fit the
    /// note. Returns the number of records applied; nothing when the bytes are no journal of
    /// \a generation (then \a replay is untouched).
    static std::optional<int> replay(const QByteArray &bytes, const QString &generation,
                                     NoteReplay &replay);
};

} // namespace tavrinol
