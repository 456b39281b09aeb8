// HeadlessCommands: the command-line commands that work on a note file without a window.
#pragma once

#include <tavrinol/StampFormat.h>
#include <tavrinol/TimedExport.h>

#include "PhraseMatcher.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <optional>

namespace tavrinol {

/// Each command reads one note file and yields the bytes for standard output and standard error
/// and the exit status, leaving the writing to the caller so the commands are testable as values.
class HeadlessCommands {
    Q_DECLARE_TR_FUNCTIONS(HeadlessCommands)

public:
    /// What a command produced.
    struct Output {
        int exitStatus = 0;
        QByteArray standardOutput;
        QByteArray standardError;
        /// Set when the output went straight to the file descriptor given, and not all of it
        /// could be written there.
        bool outputLost = false;
    };

    // Given an \a outputFd, the plain text and the SubRip subtitles on the timer's time base of a
    // ".md" file are written there while they are made (the writing of a large note's export
    // goes on meanwhile) instead of being returned; nothing is written for a file that is not
    // UTF-8 text. Every other export, and any without one (-1), is returned.

    // A file named ".md" is read as a note; any other file as plain text, every line unstamped.

    /// The note at \a path as "Export as Text…" writes it: its lines with their stamps in
    /// \a detail, by default the note's own stamp format, as UTF-8.
    static Output exportText(const QString &path, std::optional<StampFormat> detail,
                             int outputFd = -1);

    /// The stamped lines of the note at \a path in \a format, every time moved by \a offset
    /// seconds on \a base, as UTF-8: the bytes File > Export… writes. On the recording's time
    /// base a note without a recording fails with badInput. On the media time base the
    /// positions are those of track \a mediaTrack, by default the one the note followed.
    static Output exportTimed(const QString &path, TimedExport::Format format, double offset,
                              TimedExport::TimeBase base = TimedExport::TimeBase::timer,
                              std::optional<std::uint16_t> mediaTrack = std::nullopt,
                              int outputFd = -1);

    /// The actions and decisions of the note at \a path as a Markdown list (NoteActions::markdown,
    /// stamps in the note's own format), as UTF-8.
    static Output exportActions(const QString &path);

    /// The note at \a path as the program saves it, as UTF-8.
    static Output normalize(const QString &path);

    /// Every line holding \a query in the notes below \a folder (empty: the current folder), one
    /// "path:line: [stamp] text" line each, the path as given below \a folder, the line as
    /// `grep -n` counts it, the stamp only where the line has one. Notes that cannot be read are
    /// named with the reason on standard error. Exit status 0 with hits, 1 (as grep) without,
    /// fileError too when the folder cannot be searched.
    static Output findInNotes(const QString &folder, const NotesQuery &query);

    /// The commands fail with exit status 1 and a one-line message on standard error naming the
    /// file when it cannot be read or is not valid UTF-8.
    static constexpr int fileError = 1;
    /// A request the note cannot answer ends as arguments that make no sense do
    /// (CommandLine::usageError).
    static constexpr int badInput = 2;
};

} // namespace tavrinol
