// NoteLines: notes written and read in the editor tests' shorthand, one entry per line: its text,
// then "@<seconds left>" when it carries a countdown stamp; and a selection made in the view.
#pragma once

#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <string>
#include <vector>

namespace tavrinol::testing {

/// A line stamped with \a remaining seconds left, or an unstamped one.
inline NoteSnapshot::Line countdownLine(std::u16string text, std::optional<double> remaining)
{
    std::optional<LineStamp> stamp;
    if (remaining)
        stamp = LineStamp(remaining, std::nullopt, StampMode::countdown);
    return NoteSnapshot::Line(std::move(text), stamp);
}

/// The lines of \a entries: "text@5" stamped with 5 seconds left, "text" unstamped.
inline std::vector<NoteSnapshot::Line> linesOf(const QStringList &entries)
{
    std::vector<NoteSnapshot::Line> lines;
    for (const QString &entry : entries) {
        const qsizetype at = entry.lastIndexOf(QLatin1Char('@'));
        lines.push_back(
            countdownLine((at >= 0 ? entry.left(at) : entry).toStdU16String(),
                          at >= 0 ? std::optional(entry.mid(at + 1).toDouble()) : std::nullopt));
    }
    return lines;
}

/// The note in \a controller as entries; a stamp without time left shows as no stamp.
inline QStringList summary(const NoteEditorController &controller)
{
    QStringList result;
    for (const NoteSnapshot::Line &line : controller.lines()) {
        QString entry = QString::fromStdU16String(line.text);
        if (line.stamp && line.stamp->remaining)
            entry += QLatin1Char('@') + QString::number(*line.stamp->remaining);
        result << entry;
    }
    return result;
}

/// Selects the text from note position \a from to \a to in \a controller's view, as a drag of
/// the mouse would.
inline void select(NoteEditorController &controller, int from, int to)
{
    QTextCursor cursor(controller.document());
    cursor.setPosition(static_cast<int>(controller.documentPosition(from)));
    cursor.setPosition(static_cast<int>(controller.documentPosition(to)), QTextCursor::KeepAnchor);
    controller.textView()->setTextCursor(cursor);
}

/// The text the view shows, read block by block, with the pieces of a long line put together
/// again and LF between lines: the note's text when view and note agree.
inline QString shownNote(const NoteEditorController &controller)
{
    QString text;
    for (QTextBlock block = controller.document()->begin(); block.isValid(); block = block.next()) {
        if (block != controller.document()->begin() && !NoteEditorController::continuesLine(block))
            text += QLatin1Char('\n');
        text += block.text();
    }
    return text;
}

} // namespace tavrinol::testing
