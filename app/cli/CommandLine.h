// CommandLine: what the program's arguments ask for, and the commands that need no display.
#pragma once

#include <tavrinol/StampFormat.h>
#include <tavrinol/TimedExport.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrinol {

/// The program's arguments:
///
///     Tavrinol [FILE…]                               open the notes in windows
///     Tavrinol --follow-player NAME [FILE…]          and follow the media player NAME
///     Tavrinol --export-text FILE [--detail DETAIL]  print the note as "Export as Text…" writes it
///     Tavrinol --export FORMAT FILE [--offset SECONDS] [--time-base BASE]  print the note's
///     stamped lines in FORMAT
///                                                    (srt, vtt, chapters, csv, labels), or its
///                                                    actions and decisions (actions, Markdown)
///     Tavrinol --normalize FILE                      print the note as the program saves it
///     Tavrinol --find TEXT [--match-case] [--whole-words] [FOLDER]  print the lines of every
///                                                    note below FOLDER (default: here) that hold
///                                                    TEXT, as "path:line: [stamp] text"
///     Tavrinol --help | --version
///
/// Qt's own window-system options ("-platform", "-style", …) are accepted and left to the
/// QApplication. Exit statuses: 0 done, 1 the note file cannot be read or is not UTF-8, 2 bad
/// arguments (the usage then goes to standard error).
class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    /// What the arguments ask for.
    enum class Action {
        openWindows,   ///< start the program with windows for `files` (none: an empty note)
        showHelp,      ///< print the usage on standard output
        showVersion,   ///< print the program's name and version on standard output
        exportText,    ///< print the note `file` as plain text with stamps, in `detail` if given
        exportTimed,   ///< print the note `file` in `format`, its moments moved by `offset`
        normalize,     ///< print the note `file` as the program saves it
        findInNotes,   ///< print the lines holding `phrase` in every note below `file`
        exportActions, ///< print the actions and decisions of the note `file` as Markdown
        badArguments   ///< print `error` and the usage on standard error
    };

    /// The arguments, understood.
    struct Request {
        Action action = Action::openWindows;
        QStringList files;                 ///< openWindows: the files, made absolute, in order
        QString file;                      ///< exportText and normalize: the note file
        std::optional<StampFormat> detail; ///< exportText: the format asked for with --detail
        TimedExport::Format format = TimedExport::Format::subRip; ///< exportTimed: --export's
        double offset = 0; ///< exportTimed: seconds given with --offset, else 0
        /// exportTimed: the time base given with --time-base, else the timer.
        TimedExport::TimeBase timeBase = TimedExport::TimeBase::timer;
        /// exportTimed: the index of the track given with --media-track, else nothing.
        std::optional<std::uint16_t> mediaTrack;
        QString phrase;          ///< findInNotes: the text to find
        bool matchCase = false;  ///< findInNotes: --match-case given
        bool wholeWords = false; ///< findInNotes: --whole-words given
        QString followPlayer;    ///< openWindows: the player given with --follow-player, or empty
        QString error;           ///< badArguments: what is wrong, one line
    };

    /// Exit status for arguments that cannot be understood.
    static constexpr int usageError = 2;

    /// Reads \a arguments, the program's name first (as QCoreApplication::arguments() gives them).
    static Request parse(const QStringList &arguments);

    /// The usage text printed by --help and after a bad argument, ending with a line feed.
    static QString usage();

    /// Handles the commands that need no display. Call it first in main(), before any
    /// QApplication exists: it prints what --help, --version, --export-text, --export and
    /// --normalize ask for (or the usage for bad arguments) and returns the exit status; it returns
    /// nothing when the arguments ask for windows, and the program should start. Creates no
    /// QCoreApplication.
    static std::optional<int> runHeadless(int argc, char **argv);

    /// The files to open in windows, made absolute, from \a arguments (program name first, e.g.
    /// QApplication::arguments()). Meant for arguments that runHeadless() let through; for any
    /// others it gives an empty list.
    static QStringList filesToOpen(const QStringList &arguments);
    /// The player the windows are to follow (--follow-player), empty when none; as filesToOpen().
    static QString playerToFollow(const QStringList &arguments);
};

} // namespace tavrinol
