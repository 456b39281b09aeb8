// NoteClipboard: the clipboard form of copied note text, exact for Tavrinol, plain for the rest.
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/MediaTrack.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace tavrinol {

/// Copied or cut note text goes on the clipboard twice: as text/plain, which other programs
/// read (soft line breaks as line feeds, every other character as it is), and under our own
/// type `mimeType` with the exact text and the stamps of the lines it came from, so that a paste
/// inside Tavrinol changes no character and Paste with Stamps can put the stamps back.
struct NoteClipboard {
    /// The private type: a JSON object {"text": exact text, "stamps": one entry per piece,
    /// "mediaTracks": the tracks media stamps name, each {"location", "title"}}.
    static QString mimeType();

    /// Copied text: \a text with hard line breaks as LF and one entry in \a stamps for each of
    /// its pieces (the texts between the breaks): the stamp of the line the piece came from, or
    /// none.
    struct Content {
        std::u16string text;
        std::vector<std::optional<LineStamp>> stamps;
        /// The media tracks of the note copied from, which its media stamps name by index: a
        /// paste into another note finds each in that note's own table.
        std::vector<MediaTrack> mediaTracks = {};

        friend bool operator==(const Content &, const Content &) = default;
    };

    /// New mime data holding \a content in both forms; the caller owns it.
    static QMimeData *mimeData(const Content &content);
    /// The content of our own type in \a data; nothing when it is absent, does not decode, or
    /// its stamps do not fit its text. Its text is in the note's normal form.
    static std::optional<Content> read(const QMimeData *data);
    /// The text a plain paste of \a data inserts, in the note's normal form: the exact text of
    /// our own type when there is one, else the plain text; nothing when \a data holds no text.
    static std::optional<std::u16string> pastedText(const QMimeData *data);
};

} // namespace tavrinol
