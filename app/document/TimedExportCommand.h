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
    /// The note's name with the format's extension in the folder of \a notePath: for
    /// "meeting.md", "meeting.srt", "meeting.vtt", "meeting.csv", "meeting-chapters.txt" or
    /// "meeting-labels.txt"; "Untitled.srt" and so on in the documents folder for a note that has
    /// no file yet.
    static QString proposedPath(const QString &notePath, TimedExport::Format format);

    /// Asks through \a prompts for the format, time base and offset (proposing \a choice, which
    /// then holds the answer, so the next export proposes it; the recording's time base only when
    /// \a note has a recording), then for a path, and writes \a note there as UTF-8, replacing
    /// any file: the bytes `Tavrinol --export` prints for the same note and choice. Returns true
    /// when the file was written (a notice then says how many lines written before the recording
    /// began it leaves out, if any); false when the user cancelled or the write failed, which is
    /// then shown with its reason.
    static bool run(QWidget *window, DocumentPrompts &prompts, const QString &notePath,
                    const NoteSnapshot &note, TimedExportChoice &choice);
};

} // namespace tavrinol
