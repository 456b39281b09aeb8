// CommittedText: the note's text as of the last committed edit, kept in compact pieces.
#pragma once

#include "tavrinol/TextSource.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

/// Qt reports an edit only after the document has changed; this copy still holds the text from
/// before, so the removed text and the text around the edit can be read. It holds the text with
/// block breaks as LF in pieces of a few thousand units, one byte per unit where a piece has
/// nothing above U+00FF, so a note costs about its length and an edit copies about one piece.
class CommittedText final : public TextSource {
public:
    /// A copy of \a document's current text.
    explicit CommittedText(const TextSource &document);

    /// Takes \a document's current text, replacing everything.
    void reset(const TextSource &document);
    /// Takes \a text, which \a document was just given piece by piece and in which LF is the only
    /// unit that ends a line, without reading it back. Reads \a document after all if the
    /// length of \a text does not fit it.
    void reset(const TextSource &document, std::u16string_view text);
    /// Follows one edit: the \a removed units at \a position become \a inserted.
    void replace(std::int64_t position, std::int64_t removed, std::u16string_view inserted);

    std::int64_t length() const override { return m_ends.empty() ? 0 : m_ends.back(); }
    /// The units of \a range of the copied text, clamped to it; line breaks read as LF.
    std::u16string copy(TextRange range) const override;

private:
    // A run of the text; narrow (Latin-1 bytes) until a unit above U+00FF arrives.
    struct Piece {
        std::string narrow;
        std::u16string wide;
        bool isWide = false;

        std::int64_t size() const;
        void appendTo(std::u16string &out, std::int64_t from, std::int64_t count) const;
        void replace(std::int64_t from, std::int64_t count, std::u16string_view text);
    };

    class Builder;

    std::size_t pieceAt(std::int64_t position) const;
    std::int64_t pieceStart(std::size_t piece) const;
    void refreshEnds(std::size_t from);

    std::vector<Piece> m_pieces;
    // m_ends[i]: the position just after piece i.
    std::vector<std::int64_t> m_ends;
};

} // namespace tavrinol
