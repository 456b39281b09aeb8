// CommittedText: the note's text as of the last committed edit, kept in compact pieces.
#pragma once

#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/TextSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

/// Qt reports an edit only after the document has changed; this copy still holds the text from
/// before, so the removed text and the text around the edit can be read. It holds the text with
/// block breaks as LF in pieces of a few thousand units, one byte per unit where a piece has few
/// units above U+00FF, so a note costs about its length and an edit copies about one piece.
/// The pieces are shared between copies and copied only when changed: a copy costs a pointer a
/// piece and can be read on another thread while this one goes on changing.
class CommittedText final : public TextSource {
public:
    /// The empty text.
    CommittedText() = default;
    /// A copy of \a document's current text.
    explicit CommittedText(const TextSource &document);
    /// \a lines joined by LF, built without holding the joined text anywhere else.
    static CommittedText joined(const std::vector<NoteSnapshot::Line> &lines);

    /// Takes \a document's current text, replacing everything.
    void reset(const TextSource &document);
    /// Takes \a text (from joined()), which \a document was just given, at once or piece by
    /// piece, without reading \a document back; reads it after all if the lengths differ.
    void reset(const TextSource &document, CommittedText &&text);
    /// Follows one edit: the \a removed units at \a position become \a inserted.
    void replace(std::int64_t position, std::int64_t removed, std::u16string_view inserted);

    std::int64_t length() const override { return m_ends.empty() ? 0 : m_ends.back(); }
    /// The units of \a range of the copied text, clamped to it; line breaks read as LF.
    std::u16string copy(TextRange range) const override;
    /// Appends what copy(\a range) gives to \a out, which allocates only when \a out grows.
    void appendTo(std::u16string &out, TextRange range) const;
    /// Reads the text line by line (the text between line feeds), in one walk through the
    /// pieces with no search per line. The text must not change while it is read.
    class LineReader {
    public:
        explicit LineReader(const CommittedText &text) : m_text(text) {}
        /// A reader whose first line starts at \a position (a line's start, clamped to the text).
        LineReader(const CommittedText &text, std::int64_t position);
        /// Appends the next line to \a out; false (nothing appended) past the last line.
        bool next(std::u16string &out);
        /// next() without the copy where it can: when the next line lies in one narrow piece
        /// and holds no unit above U+00FF, sets \a latin1 to its units there, a byte each
        /// (valid while the text is), and returns true; otherwise returns false and leaves the
        /// reader where it was, for next(). Past the last line it gives false too.
        bool nextLatin1(std::string_view &latin1);

    private:
        const CommittedText &m_text;
        std::size_t m_piece = 0;
        std::int64_t m_offset = 0;
        std::size_t m_wideUnit = 0;
        bool m_done = false;
    };
    /// The bytes its pieces hold (their text and its bookkeeping), for measuring.
    std::size_t bytesHeld() const;

private:
    // A unit above U+00FF in a narrow piece: its offset in the piece, and the unit.
    struct WideUnit {
        std::uint16_t at;
        char16_t unit;
    };
    // Adds the units of \a text above U+00FF, at \a offset + their offset in it, to \a units.
    static void appendWideUnits(std::vector<WideUnit> &units, std::u16string_view text,
                                std::size_t offset);
    // A run of the text. Narrow: a byte per unit (Latin-1), with the few units above U+00FF
    // (curly quotes, dashes, an emoji) kept aside in order of offset, their bytes left as zero.
    // Wide once such units are more than a few: two bytes per unit.
    struct Piece {
        std::string narrow;
        std::vector<WideUnit> wideUnits;
        std::u16string wide;
        bool isWide = false;

        std::int64_t size() const;
        void appendTo(std::u16string &out, std::int64_t from, std::int64_t count) const;
        // appendTo() for a reader going through the piece in order: \a wideUnit is the first
        // of wideUnits not yet passed, and moves on past the units appended.
        void appendInOrder(std::u16string &out, std::int64_t from, std::int64_t count,
                           std::size_t &wideUnit) const;
        void replace(std::int64_t from, std::int64_t count, std::u16string_view text);
        std::size_t bytesHeld() const;
        void makeWide();
    };

    class Builder;

    // Piece \a index, first made this text's own when a copy shares it.
    Piece &writablePiece(std::size_t index);
    std::size_t pieceAt(std::int64_t position) const;
    std::int64_t pieceStart(std::size_t piece) const;
    void refreshEnds(std::size_t from);

    std::vector<std::shared_ptr<Piece>> m_pieces;
    // m_ends[i]: the position just after piece i.
    std::vector<std::int64_t> m_ends;
};

} // namespace tavrinol
