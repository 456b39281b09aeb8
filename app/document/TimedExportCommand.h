// TimedExportCommand: "File → Export…": the note's stamped lines as subtitles, chapters, a
// spreadsheet or labels, written to a file the user picks.
#pragma once

#include "TimedExportChoice.h"

#include <tavrinol/NoteSnapshot.h>

#include <QCoreApplication>
#include <QString>

class QWidget;

namespace tavrinol {

class DocumentPrompts;

class TimedExportCommand {
    Q_DECLARE_TR_FUNCTIONS(TimedExportCommand)

public:
    /// The format as the dialog and the file dialog name it: "SubRip subtitles (.srt)", …
    static QString title(TimedExport::Format format);
    /// The file dialog's filter for \a format: "SubRip subtitles (*.srt)", …
    static QString nameFilter(TimedExport::Format format);
    /// "tavrinol.srt", "tavrinol.vtt", "tavrinol.csv", "tavrinol-chapters.txt" or
    /// "tavrinol-labels.txt" in the folder of \a notePath, or in the documents folder for a note
    /// that has no file yet.
    static QString proposedPath(const QString &notePath, TimedExport::Format format);

    /// Asks through \a prompts for the format, time base and offset (proposing \a choice, which
    /// then holds the answer, so the next export proposes it; the recording's time base only when
    /// \a note has a recording), then for a path, and writes \a note there as UTF-8, replacing
    /// any file: the bytes `Tavrinol --export` prints for the same note and choice. Returns true
    /// when the file was written; false when the user cancelled or the write failed, which is
    /// then shown with its reason.
    static bool run(QWidget *window, DocumentPrompts &prompts, const QString &notePath,
                    const NoteSnapshot &note, TimedExportChoice &choice);
};

} // namespace tavrinol
