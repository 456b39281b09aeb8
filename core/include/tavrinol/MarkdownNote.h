// MarkdownNote: the note file, a Markdown text with a settings header and one line per note line.
#pragma once

#include "tavrinol/ByteSink.h"
#include "tavrinol/LineStamp.h"
#include "tavrinol/NoteSnapshot.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

/// Writer and reader of note files. The grammar of the file is documented beside the writer
/// (MarkdownNoteWriter.cpp) and the reader (MarkdownNoteReader.cpp).
struct MarkdownNote {
    /// What a stamp without the value its kind needs is written as, between its brackets.
    static constexpr std::u16string_view placeholderField = u"--:--:--.---";
    /// What a media stamp's brackets begin with, before the media position.
    static constexpr std::u16string_view mediaMark = u"media ";

    /// The complete file text of \a snapshot: line feeds only, each line ended by one, no
    /// byte-order mark. Times carry milliseconds and instants local date-times in the user's
    /// current zone, whatever the format shows. Never fails; values that are not finite or too
    /// large for the clock form are written in a form that reads back unchanged.
    static std::u16string text(const NoteSnapshot &snapshot);

    /// text() a few lines at a time, for a note too large to copy whole: scan() every piece of
    /// the lines in order, then appendHeader() (the snapshot's lines are not read), then
    /// appendLines() every piece in order, then finish(). What is appended, joined, is what
    /// text() gives for that header and those lines: some of the header depends on the lines.
    class PieceWriter {
    public:
        PieceWriter();
        ~PieceWriter();
        PieceWriter(const PieceWriter &) = delete;
        PieceWriter &operator=(const PieceWriter &) = delete;

        void scan(const std::vector<NoteSnapshot::Line> &lines);
        void appendHeader(std::u16string &out, const NoteSnapshot &header);
        void appendLines(std::u16string &out, const std::vector<NoteSnapshot::Line> &lines);
        /// scan() and appendLines() of one line at a time, for a caller that holds no line
        /// records: every line scanned in order, then every line appended in order.
        /// appendLine() returns true when reading the file surely gives back that line's text
        /// and whether it is stamped (a line it drops, changes or cannot tell about gives false).
        void scanLine(std::u16string_view text, bool stamped);
        /// True once a line scanned needs an escape (the header then announces escapes).
        bool needsEscapes() const;
        bool appendLine(std::u16string &out, std::u16string_view text,
                        const std::optional<LineStamp> &stamp);
        void finish(std::u16string &out);
        /// scanLine() and appendLine() at once for a line whose units are \a latin1 (a byte a
        /// unit, U+0000 to U+00FF), written straight as UTF-8 at \a out, which has room for
        /// directRoom(latin1.size()) bytes; gives the end of the bytes written and sets
        /// \a exact to what appendLine() would return. Gives null, having done nothing, for a
        /// line that takes more than copying its text after its stamp (one whose first units
        /// could read as something else, with spaces at its end, before the note's first
        /// line): call scanLine() and appendLine() for it as usual.
        char *appendLatin1Line(char *out, std::string_view latin1,
                               const std::optional<LineStamp> &stamp, bool &exact);
        /// appendLatin1Line() for a line of UTF-16 \a text; null also for one with a soft
        /// break or a surrogate.
        char *appendUtf16Line(char *out, std::u16string_view text,
                              const std::optional<LineStamp> &stamp, bool &exact);
        /// appendLatin1Line() for a line whose text is \a utf8 (as LineReader gives it),
        /// copied as it is; null also for one with a soft break.
        char *appendUtf8Line(char *out, std::string_view utf8,
                             const std::optional<LineStamp> &stamp, bool &exact);
        /// For a writer of the lines after others that some other writer writes: instead of
        /// appendHeader(), starts as if lines had been written that began the note's text,
        /// without escapes (a line that needs one makes needsEscapes() true).
        void continueLines();
        /// True once a line has been written that the reader takes as the note's first.
        bool hasBegunText() const;
        /// The room the two above need for a line of \a units units.
        static constexpr std::size_t directRoom(std::size_t units) { return 3 * units + 128; }

    private:
        struct State;
        std::unique_ptr<State> m_state;
    };

    /// The snapshot a file text holds, from any text at all: unknown header keys are ignored,
    /// settings that do not parse keep their defaults, and lines that are not stamped lines are
    /// kept as text. Version 1 and at least one line. Linear in the length of the text.
    static NoteSnapshot snapshot(std::u16string_view text);

    /// The reader of snapshot() a line at a time, straight over a file's UTF-8 bytes (without
    /// a byte-order mark; a malformed byte reads as U+FFFD), so that a command that writes the
    /// note as it reads it never holds the note whole: the header is read at once, then next()
    /// hands over one line after another, its stamp read, its continuation lines joined with
    /// soft breaks (U+2028), in UTF-8. header() and the lines joined give what snapshot() gives
    /// for the same text. The bytes are read in place and must outlive the reader.
    class LineReader {
    public:
        explicit LineReader(std::string_view utf8);
        ~LineReader();
        LineReader(const LineReader &) = delete;
        LineReader &operator=(const LineReader &) = delete;

        /// The note's settings, recording and other header lines, without lines.
        const NoteSnapshot &header() const;
        /// The next line: false after the last. \a text, in UTF-8, stays valid until the next
        /// call; it lies in the bytes read where it could be taken as it stands there.
        bool next(std::optional<LineStamp> &stamp, std::string_view &text);
        /// Whether the text next() gave last holds a soft line break: a writer that splits a
        /// line at them need not look for any in the others.
        bool holdsSoftBreak() const;

    private:
        struct State;
        std::unique_ptr<State> m_state;
    };

    /// The note file that text() gives for the note in the file's bytes \a utf8 (as LineReader
    /// reads them), in UTF-8, appended to \a out a line at a time: what a window saves, with
    /// neither the note nor its text ever held whole. \a out may be cleared once on the way.
    static void normalize(std::string_view utf8, ByteSink &out);
};

} // namespace tavrinol
