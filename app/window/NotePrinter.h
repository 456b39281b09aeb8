// NotePrinter: lays a note out on pages, for File → Print… and File → Export as PDF….
#pragma once

#include "tavrinol/NoteSnapshot.h"
#include "tavrinol/StampFormat.h"

#include <QByteArray>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace tavrinol {

/// Prints a note as its window shows it: each line's stamp in the note's detail (a time of day
/// after an "@", StampMarker), right-aligned in a column left of the text, and left of that the
/// sign of each action item and decision (LineMarkSign) in a note that has any; the text wrapped to
/// the page, soft line breaks as line breaks; a header on every page with the note's name and "Page
/// N of M", and a rule under it. A line's rows may continue on the next page; a stamp stays with
/// its line's first row.
class NotePrinter {
public:
    /// Prints \a lines with stamps in \a format and text in \a font, headed \a name.
    NotePrinter(QString name, std::vector<NoteSnapshot::Line> lines, StampFormat format,
                QFont font);

    /// Told, while a long note is laid out, how far it got (\a done of \a total steps); false
    /// cancels printing.
    using Progress = std::function<bool(int done, int total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    /// True once the progress function cancelled printing.
    bool wasCancelled() const { return m_cancelled; }

    /// Paints every page on \a device (a QPrinter or a QPdfWriter). False when painting could
    /// not start (the printer or file refused) or was cancelled.
    bool print(QPagedPaintDevice &device) const;
    /// The note as a PDF file's bytes, titled with its name, on the paper of the user's locale:
    /// made in memory, so that the caller writes the file in one piece. Nothing when painting
    /// could not start or was cancelled.
    std::optional<QByteArray> pdf() const;

private:
    // Lays out (and, when \a painter is given, paints) all pages; returns their number.
    int layOut(QPagedPaintDevice &device, QPainter *painter, int pageCount) const;

    QString m_name;
    std::vector<NoteSnapshot::Line> m_lines;
    StampFormat m_format;
    QFont m_font;
    Progress m_progress;
    mutable bool m_cancelled = false;
};

} // namespace tavrinol
