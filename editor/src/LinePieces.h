// LinePieces: a note line shown as several blocks, and the map between note and document.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace tavrinol {

/// Qt lays out and paints a whole block again after every change inside it: a key typed into a
/// line of millions of units takes seconds. So a note line longer than a bound is held in the
/// document as consecutive blocks (pieces), each but the first marked as continuing the line of
/// the block before it (QTextBlock::userState). The separator in front of such a block is a
/// join: it belongs to the view, never to the note.
///
/// This class is the one place that knows where the joins are. Note positions count the note's
/// text (line breaks as one unit, joins as none); document positions count the document's. For a
/// note without a long line the map is empty and every mapping is the identity, at no cost.
class LinePieces {
public:
    /// The user state of a block that continues the note line of the block before it.
    static constexpr int continuationState = 0x70696563;

    /// Follows \a document, which must outlive the map.
    explicit LinePieces(const QTextDocument &document) : m_document(document) {}

    /// True when no note line is held in pieces.
    bool isEmpty() const { return m_joins.empty(); }
    /// The number of joins in the document.
    std::int64_t joinCount() const { return static_cast<std::int64_t>(m_joins.size()); }
    /// The joins with a document position in [from, to).
    std::int64_t joinsIn(std::int64_t from, std::int64_t to) const;
    /// True when the separator at document position \a position is a join.
    bool isJoin(std::int64_t position) const;

    /// The note position of document position \a position. Both sides of a join map to the same
    /// note position.
    std::int64_t toNote(std::int64_t position) const;
    /// The document position of note position \a position; at a join, the end of the piece before.
    std::int64_t toDocument(std::int64_t position) const;
    /// The note line that \a block is part of.
    std::int64_t lineOf(const QTextBlock &block) const;
    /// The first block of note line \a line, whose first note position is \a lineStart.
    QTextBlock firstBlockOf(std::int64_t lineStart) const;

    /// True when \a block continues the note line of the block before it.
    static bool isContinuation(const QTextBlock &block);
    /// The first and the last block of the note line that \a block is part of.
    static QTextBlock lineStartBlock(QTextBlock block);
    static QTextBlock lineEndBlock(QTextBlock block);

    /// Follows one report of QTextDocument::contentsChange. For a change of text (\a formatsOnly
    /// false) the joins in the removed range are gone and the later ones move; the marks of the
    /// blocks in the new range are then set from the joins, as Qt may carry either block's mark
    /// into two blocks it merges. A change of formats alone leaves every join. Nothing happens
    /// while there is no join: edits never make one, only markContinuation() does.
    void noteChange(int position, int removed, int added, bool formatsOnly);
    /// The joins with a document position in [from, to), ascending.
    std::vector<std::int64_t> joinsBetween(std::int64_t from, std::int64_t to) const;
    /// For a change made of several edits in one edit block, which Qt reports as one range:
    /// \a joins are the document positions the joins in that range will have after it, and the
    /// next noteChange() keeps them.
    void keepJoinsOfNextChange(std::vector<std::int64_t> joins) { m_kept = std::move(joins); }
    /// Marks \a block (not the first) as continuing the line before it and records its join.
    void markContinuation(QTextBlock block);
    /// The joins at document positions in [\a from, \a to] become \a joins (ascending, within
    /// that range), and the marks of the blocks there follow them: for a line cut anew in one
    /// edit block, which Qt reports as one change over all of it.
    void setJoins(std::int64_t from, std::int64_t to, const std::vector<std::int64_t> &joins);
    /// Forgets every join, as for a document that was just cleared or given new text.
    void clear() { m_joins.clear(); }

    /// \a text (lines joined by LF) with a paragraph separator put in every line longer than
    /// \a bound, cutting it into pieces of at most \a bound / 2 units where cutPoints() puts the
    /// cuts. Adds the offset in the result of each separator put in to \a joins. Empty when no
    /// line is that long.
    static QString cut(QStringView text, qsizetype bound, std::vector<qsizetype> &joins);
    /// Where to cut a run of \a text starting at \a from so that the piece before is about
    /// \a length units: after a space within its last eighth if there is one, and never inside
    /// a grapheme cluster (a surrogate pair, a letter and its marks, an emoji sequence) unless
    /// the whole run is one. Always past \a from.
    static qsizetype cutPoint(QStringView text, qsizetype from, qsizetype length);
    /// The offsets in \a line, longer than \a bound, where it is cut into pieces of about
    /// \a bound / 2 units, each found by cutPoint() from the one before.
    static std::vector<qsizetype> cutPoints(QStringView line, qsizetype bound);

private:
    // Marks the blocks starting in [from, to] as continuations or not, as the joins say.
    void markFromJoins(std::int64_t from, std::int64_t to);

    const QTextDocument &m_document;
    // The document positions of the joins' separators, ascending.
    std::vector<std::int64_t> m_joins;
    std::vector<std::int64_t> m_kept;
};

} // namespace tavrinol
