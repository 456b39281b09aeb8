// CommandLine: what the program's arguments ask for, and the commands that need no display.
#include "CommandLine.h"

#include "DetailArgument.h"
#include "HeadlessCommands.h"
#include "ProgramTranslations.h"

#include <tavrinol/SignedDuration.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace tavrinol {

namespace {

// Turns the argument list into a Request and carries out the requests that need no window. Parser
// declares the options, checks how they combine and fills the Request; run() hands it to the
// matching headless command, and runHeadless() writes the resulting bytes and returns the exit
// status. The arguments are read twice there: first without an application object, to learn
// whether windows are wanted, then again once translations are loaded. The window side later reads
// them anew through filesToOpen() and playerToFollow(). No state is kept between calls, since
// parse() and usage() both build a fresh Parser.
constexpr QLatin1String exportOption("export-text");
constexpr QLatin1String detailOption("detail");
constexpr QLatin1String normalizeOption("normalize");
constexpr QLatin1String timedExportOption("export");
constexpr QLatin1String offsetOption("offset");
constexpr QLatin1String timeBaseOption("time-base");
constexpr QLatin1String mediaTrackOption("media-track");
constexpr QLatin1String findOption("find");
constexpr QLatin1String matchCaseOption("match-case");
constexpr QLatin1String wholeWordsOption("whole-words");
constexpr QLatin1String followPlayerOption("follow-player");

// QGuiApplication reads these from the same arguments (with one dash or two); they must not count
// as unknown here, and they are not ours to show in the usage.
const char *const qtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",   "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "display",       "geometry", "session",
    "style",       "stylesheet"};
// These take no value, unlike the names above. The split matters: if "platform" stood here,
// "-platform offscreen" would leave "offscreen" among the positional arguments, and it would be
// opened as a note.
const char *const qtFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

// One parser for parsing and for the usage text, so the two cannot drift apart.
class Parser {
public:
    // The translated texts are fetched while the options are added, so a Parser keeps the language
    // that was in force when it was built. Translations must be loaded before construction to show
    // in the usage.
    Parser()
    {
        // Without this mode, "-platform" would be read as a run of one-letter options (-p, -l, -a
        // and so on) and refused as unknown.
        parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser_.setApplicationDescription(
            CommandLine::tr("Tavrinol, a note editor that stamps every line with the time."));
        // This also brings --help-all, which parse() treats the same as --help. Declaring the
        // options prints nothing, because parse() uses QCommandLineParser::parse() and not
        // process(), which would act on them and exit.
        parser_.addHelpOption();
        parser_.addVersionOption();
        parser_.addOption({exportOption,
                           CommandLine::tr("Print the note FILE as plain text with its stamps, as "
                                           "\"Export as Text…\" writes it, and exit."),
                           CommandLine::tr("FILE")});
        parser_.addOption(
            {detailOption,
             CommandLine::tr("With --export-text: show the stamps in DETAIL instead of "
                             "the note's own format, written as in a note file's "
                             "\"detail:\" line (h:m:s.1, h:m:s, m, none, …)."),
             CommandLine::tr("DETAIL")});
        parser_.addOption(
            {timedExportOption,
             CommandLine::tr("Print the stamped lines of the note FILE (the one argument "
                             "left) in FORMAT, as File > Export… writes them, and exit: srt "
                             "(SubRip), vtt (WebVTT), chapters (a \"0:00 Title\" list), csv, "
                             "labels (Audacity labels), or actions (the note's action items and "
                             "decisions as a Markdown list)."),
             CommandLine::tr("FORMAT")});
        parser_.addOption(
            {offsetOption,
             CommandLine::tr("With --export: add SECONDS to every time (where the recording was "
                             "when the timer started), for example 12, -3.5 or -1:30."),
             CommandLine::tr("SECONDS")});
        parser_.addOption(
            {timeBaseOption,
             CommandLine::tr("With --export: count the times from BASE: timer (the note's timer, "
                             "the default), recording (positions in the note's recording, so "
                             "subtitles line up with the audio file) or media (positions in the "
                             "track the note followed, or its first: chapters for a video)."),
             CommandLine::tr("BASE")});
        parser_.addOption(
            {mediaTrackOption,
             CommandLine::tr("With --time-base media: take the positions in track N of the "
                             "note's media tracks (1 is the first, as the file numbers them)."),
             CommandLine::tr("N")});
        parser_.addOption(
            {followPlayerOption,
             CommandLine::tr("Open the notes following the media player NAME on the desktop "
                             "(its bus name org.mpris.MediaPlayer2.NAME, such as mpv or vlc), "
                             "their new lines stamped with its position."),
             CommandLine::tr("NAME")});
        parser_.addOption(
            {normalizeOption,
             CommandLine::tr("Print the note FILE as Tavrinol would save it, and exit."),
             CommandLine::tr("FILE")});
        parser_.addOption(
            {findOption,
             CommandLine::tr(
                 "Print every line that holds TEXT in the notes (*.md) in FOLDER (the "
                 "one argument left, else the current folder) and its subfolders, "
                 "as \"path:line: [stamp] text\", and exit (with status 1 when nothing is "
                 "found, as grep). Notes that cannot be read are named on standard "
                 "error."),
             CommandLine::tr("TEXT")});
        parser_.addOption({matchCaseOption,
                           CommandLine::tr("With --find: letters match only in the same case.")});
        parser_.addOption({wholeWordsOption,
                           CommandLine::tr("With --find: match whole words only, as the find bar's "
                                           "\"Whole words\".")});
        for (const char *name : qtOptionsWithValue)
            addHidden(
                QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
        for (const char *name : qtFlags)
            addHidden(QCommandLineOption(QString::fromLatin1(name)));
        // This text serves the usage alone and limits nothing. How many positional arguments a
        // command takes, and whether they mean notes or a folder, is checked in parse().
        parser_.addPositionalArgument(CommandLine::tr("FILE"),
                                      CommandLine::tr("Note files to open in windows."),
                                      CommandLine::tr("[FILE…]"));
    }

    // Checks run from general to particular and stop at the first complaint, so one error is
    // reported even when several apply. The later branches rely on the earlier counts: by the time
    // a command's value is taken with first(), repeats of that command have been refused.
    CommandLine::Request parse(const QStringList &arguments)
    {
        using Action = CommandLine::Action;
        CommandLine::Request request;
        // Fails on an unknown option or a missing value. It works without an application object,
        // which the first pass in runHeadless() depends on.
        if (!parser_.parse(arguments))
            return bad(parser_.errorText());
        // Asked before the combination checks, so "--help --offset 3" shows the usage instead of
        // complaining that --export is absent. An unknown option has already been refused above,
        // even next to --help.
        if (parser_.isSet(QStringLiteral("help")) || parser_.isSet(QStringLiteral("help-all"))) {
            request.action = Action::showHelp;
            return request;
        }
        if (parser_.isSet(QStringLiteral("version"))) {
            request.action = Action::showVersion;
            return request;
        }

        // values() returns one entry for each time an option was given, so the sizes below count
        // repeats as well as presence.
        const QStringList exports = parser_.values(exportOption);
        const QStringList normalizes = parser_.values(normalizeOption);
        const QStringList details = parser_.values(detailOption);
        const QStringList timedExports = parser_.values(timedExportOption);
        const QStringList offsets = parser_.values(offsetOption);
        const QStringList timeBases = parser_.values(timeBaseOption);
        const QStringList mediaTracks = parser_.values(mediaTrackOption);
        const QStringList positional = parser_.positionalArguments();
        const QStringList finds = parser_.values(findOption);
        const QStringList players = parser_.values(followPlayerOption);
        // Past this check a player name implies that no printing command was given, so the request
        // ends in the last branch of parse(), the one that opens windows.
        if (!players.isEmpty() &&
            exports.size() + normalizes.size() + timedExports.size() + finds.size() > 0)
            return bad(CommandLine::tr("--follow-player goes with notes opened in windows."));
        if (players.size() > 1)
            return bad(CommandLine::tr("Give --follow-player once."));
        // A name of spaces alone would become empty when trimmed below, and an empty followPlayer
        // means that no player was asked for.
        if (!players.isEmpty() && players.first().trimmed().isEmpty())
            return bad(CommandLine::tr("--follow-player needs the player's NAME."));
        // One sum catches both mixing and repeating: "--find a --find b" and "--find a --normalize
        // n.md" both give 2. From here on at most one of the four lists has an entry, and it has
        // exactly one.
        if (exports.size() + normalizes.size() + timedExports.size() + finds.size() > 1)
            return bad(CommandLine::tr(
                "Give one of --export-text, --export, --normalize and --find, once."));
        if (finds.isEmpty() && (parser_.isSet(matchCaseOption) || parser_.isSet(wholeWordsOption)))
            return bad(CommandLine::tr("--match-case and --whole-words go with --find."));
        // Settled before the other commands because its positional argument is an optional folder,
        // where --export requires a note file.
        if (!finds.isEmpty()) {
            if (finds.first().isEmpty())
                return bad(CommandLine::tr("--find needs a TEXT that is not empty."));
            if (positional.size() > 1)
                return bad(CommandLine::tr("Unexpected argument '%1'.").arg(positional.at(1)));
            if (!details.isEmpty() || !offsets.isEmpty() || !timeBases.isEmpty())
                return bad(CommandLine::tr("--find takes no --detail, --offset or --time-base."));
            request.action = Action::findInNotes;
            request.phrase = finds.first();
            // value(0) gives an empty string when no folder was named, where first() would fail on
            // an empty list. findInNotes() searches the current folder for an empty one.
            request.file = positional.value(0);
            request.matchCase = parser_.isSet(matchCaseOption);
            request.wholeWords = parser_.isSet(wholeWordsOption);
            return request;
        }
        if (!details.isEmpty() && exports.isEmpty())
            return bad(CommandLine::tr("--detail goes with --export-text."));
        if (!offsets.isEmpty() && timedExports.isEmpty())
            return bad(CommandLine::tr("--offset goes with --export."));
        if (offsets.size() > 1)
            return bad(CommandLine::tr("Give --offset once."));
        if (!timeBases.isEmpty() && timedExports.isEmpty())
            return bad(CommandLine::tr("--time-base goes with --export."));
        if (timeBases.size() > 1)
            return bad(CommandLine::tr("Give --time-base once."));
        // Comparing whole lists covers a missing time base and a different one in a single test.
        // The comparison is exact, so "Media" does not count as "media". Because --time-base
        // without --export was refused above, a track that passes here also implies --export.
        if (!mediaTracks.isEmpty() && timeBases != QStringList{QStringLiteral("media")})
            return bad(CommandLine::tr("--media-track goes with --time-base media."));
        if (mediaTracks.size() > 1)
            return bad(CommandLine::tr("Give --media-track once."));
        // The action list has an Action of its own and carries no TimedExport::Format, so it is
        // taken out before the format name is looked up.
        if (timedExports.size() == 1 && timedExports.first() == QLatin1String("actions")) {
            // A --media-track cannot slip through here: it requires --time-base media, which this
            // refuses.
            if (!offsets.isEmpty() || !timeBases.isEmpty())
                return bad(CommandLine::tr("--export actions takes no --offset or --time-base."));
            // The note is the single argument left over, since the option's own value is the
            // format. For "--export srt a.md b.md", and likewise here, the message names b.md, the
            // first argument too many.
            if (positional.size() != 1)
                return bad(
                    positional.isEmpty()
                        ? CommandLine::tr("--export needs the note FILE.")
                        : CommandLine::tr("Unexpected argument '%1'.").arg(positional.at(1)));
            request.action = Action::exportActions;
            request.file = positional.first();
            return request;
        }
        if (!timedExports.isEmpty()) {
            const std::optional<TimedExport::Format> format =
                TimedExport::fromName(timedExports.first().toStdString());
            if (!format)
                return bad(CommandLine::tr("Unknown export format '%1'; give srt, vtt, chapters, "
                                           "csv, labels or actions.")
                               .arg(timedExports.first()));
            if (positional.size() != 1)
                return bad(
                    positional.isEmpty()
                        ? CommandLine::tr("--export needs the note FILE.")
                        : CommandLine::tr("Unexpected argument '%1'.").arg(positional.at(1)));
            request.action = Action::exportTimed;
            request.format = *format;
            request.file = positional.first();
            // Without --offset the request keeps its default of 0, which leaves the times unmoved.
            if (!offsets.isEmpty()) {
                // Seconds, or a signed duration as the export dialog takes it ("-0:12").
                const std::optional<double> offset =
                    SignedDuration::parse(offsets.first().toStdU16String());
                if (!offset)
                    return bad(CommandLine::tr("Unknown offset '%1'; give seconds or minutes and "
                                               "seconds, such as 12, -3.5 or -1:30.")
                                   .arg(offsets.first()));
                request.offset = *offset;
            }
            if (!timeBases.isEmpty()) {
                const std::optional<TimedExport::TimeBase> base =
                    TimedExport::timeBaseFromName(timeBases.first().toStdString());
                if (!base)
                    return bad(CommandLine::tr("Unknown time base '%1'; give timer, recording "
                                               "or media.")
                                   .arg(timeBases.first()));
                request.timeBase = *base;
            }
            if (!mediaTracks.isEmpty()) {
                bool number = false;
                const uint track = mediaTracks.first().toUInt(&number);
                // toUInt() clears the flag for text that is no number and for negative ones such
                // as "-1". Zero does parse, so it needs its own test: the subtraction below would
                // otherwise wrap around to a huge value.
                if (!number || track < 1 || track > maxMediaTracks)
                    return bad(CommandLine::tr("Unknown media track '%1'; give its number, from "
                                               "1.")
                                   .arg(mediaTracks.first()));
                // Users count tracks from 1 and the request holds an index from 0, so
                // "--media-track 3" is stored as 2. An unset value is different from index 0: it
                // leaves the choice of track to the note.
                request.mediaTrack = static_cast<std::uint16_t>(track - 1);
            }
            return request;
        }
        if (details.size() > 1)
            return bad(CommandLine::tr("Give --detail once."));
        // Both commands take their file as the option's value, so whatever is left over is a
        // mistake: "--export-text a.md b.md" complains about b.md.
        if (exports.size() + normalizes.size() == 1 && !positional.isEmpty())
            return bad(CommandLine::tr("Unexpected argument '%1'.").arg(positional.first()));

        if (!exports.isEmpty()) {
            request.action = Action::exportText;
            request.file = exports.first();
            // When no detail is given the field stays unset, and exportText() falls back to the
            // format stored in the note.
            if (!details.isEmpty()) {
                request.detail = DetailArgument::parse(details.first());
                if (!request.detail)
                    return bad(CommandLine::tr("Unknown detail '%1'.").arg(details.first()));
            }
        } else if (!normalizes.isEmpty()) {
            request.action = Action::normalize;
            request.file = normalizes.first();
        } else {
            // Relative names are resolved against the working directory of this moment, so with
            // /tmp as that directory "a.md" becomes "/tmp/a.md". Order and duplicates are kept as
            // typed.
            for (const QString &file : positional)
                request.files.append(QFileInfo(file).absoluteFilePath());
            if (!players.isEmpty())
                request.followPlayer = players.first().trimmed();
        }
        return request;
    }

    QString helpText() const
    {
        // Qt names the program by argv[0], or by a stand-in without an application object; the
        // usage should read the same however the program was started.
        const QString text = parser_.helpText();
        // Replaces the first line of Qt's text and keeps the rest from its line feed on. The
        // "[FILE…]" here is written by hand, so it has to be changed together with the positional
        // argument declared in the constructor.
        return CommandLine::tr("Usage: Tavrinol [options] [FILE…]") +
               text.mid(text.indexOf(QLatin1Char('\n')));
    }

private:
    // Starts from a new Request, so fields that parse() had already filled do not travel along
    // with the error.
    static CommandLine::Request bad(const QString &error)
    {
        CommandLine::Request request;
        request.action = CommandLine::Action::badArguments;
        request.error = error;
        return request;
    }

    // Taken by value because the flag is set on this copy before the parser stores it.
    void addHidden(QCommandLineOption option)
    {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser_.addOption(option);
    }

    // Holds the outcome of the last parse as well as the declared options; the isSet() and
    // values() calls in parse() read from it.
    QCommandLineParser parser_;
};

// Writes all of \a bytes; false when the stream refuses them (a full disk, a closed pipe).
bool writeAll(std::FILE *stream, const QByteArray &bytes)
{
    if (!bytes.isEmpty() &&
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream) !=
            static_cast<std::size_t>(bytes.size()))
        return false;
    // fwrite() may merely fill the stream's buffer, so a full disk often shows up no earlier than
    // this flush. Empty output is flushed too and counts as written.
    return std::fflush(stream) == 0;
}

// Returns the exit status with the bytes for both streams instead of printing them, so that
// runHeadless() decides the final status after seeing whether the writing worked.
HeadlessCommands::Output run(const CommandLine::Request &request)
{
    using Action = CommandLine::Action;
    switch (request.action) {
    case Action::showHelp:
        return {0, CommandLine::usage().toUtf8(), QByteArray()};
    case Action::showVersion:
        return {0, QByteArrayLiteral("Tavrinol " TAVRINOL_VERSION "\n"), QByteArray()};
    case Action::exportText:
        // Given the descriptor, the command may write its output while producing it. The returned
        // bytes are then empty, and outputLost tells whether some of them failed to arrive.
        return HeadlessCommands::exportText(request.file, request.detail, STDOUT_FILENO);
    case Action::exportTimed:
        return HeadlessCommands::exportTimed(request.file, request.format, request.offset,
                                             request.timeBase, request.mediaTrack, STDOUT_FILENO);
    case Action::normalize:
        // Gets no descriptor: its output comes back whole, so a note that proves not to be UTF-8
        // prints nothing on standard output.
        return HeadlessCommands::normalize(request.file);
    case Action::exportActions:
        return HeadlessCommands::exportActions(request.file);
    case Action::findInNotes:
        return HeadlessCommands::findInNotes(
            request.file, {request.phrase, request.matchCase, request.wholeWords});
    // Bad arguments are answered after the switch, while openWindows is filtered out by
    // runHeadless() before this is called. With no default label, a compiler that checks enum
    // switches can point out an Action added later without a case.
    case Action::badArguments:
    case Action::openWindows:
        break;
    }
    // Both texts go into one arg() call, which replaces the two markers in a single pass. The
    // error can quote what the user typed, and with chained calls a typed "%2" would be replaced
    // by the usage.
    return {CommandLine::usageError, QByteArray(),
            QStringLiteral("Tavrinol: %1\n\n%2").arg(request.error, CommandLine::usage()).toUtf8()};
}

} // namespace

CommandLine::Request CommandLine::parse(const QStringList &arguments)
{
    return Parser().parse(arguments);
}

QString CommandLine::usage()
{
    return Parser().helpText();
}

std::optional<int> CommandLine::runHeadless(int argc, char **argv)
{
    QStringList arguments;
    // The same decoding QCoreApplication::arguments() uses, so file names mean the same files.
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    // This pass serves for its action alone. Its messages would be untranslated, and for windows
    // no application object may be left behind, since the QApplication is still to come.
    if (parse(arguments).action == Action::openWindows)
        return std::nullopt;

    // A command that prints speaks the desktop's language too; the arguments are read again so
    // that their messages come translated.
    int applicationArgc = 1;
    // The count of 1 shows Qt just the program's name; the options are read from the list built
    // above. Qt keeps a reference to the count, so that variable has to outlive the application
    // object.
    QCoreApplication application(applicationArgc, argv);
    // Has to come after the application object, which applicationDirPath() needs, and before the
    // second parse, whose error texts are translated as they are made.
    const ProgramTranslations translations(QCoreApplication::applicationDirPath());
    const Request request = parse(arguments);

    const HeadlessCommands::Output output = run(request);
    // The second condition covers commands that wrote to the descriptor themselves: their returned
    // bytes are empty, so writeAll() succeeds even though output was lost.
    if (!writeAll(stdout, output.standardOutput) || output.outputLost) {
        // Output that did not arrive must not end in a status that says it did.
        writeAll(stderr, CommandLine::tr("Tavrinol: cannot write to standard output\n").toUtf8());
        return HeadlessCommands::fileError;
    }
    // Written on success as well, since a command can finish with status 0 and still have a
    // notice, such as the number of lines an export left out. A failure to write it leaves the
    // status unchanged.
    writeAll(stderr, output.standardError);
    return output.exitStatus;
}

QStringList CommandLine::filesToOpen(const QStringList &arguments)
{
    // The list is filled in the last branch of parse() alone, so printing commands and bad
    // arguments give an empty one without a check here.
    return parse(arguments).files;
}

QString CommandLine::playerToFollow(const QStringList &arguments)
{
    // Already trimmed by parse(), so the caller can test for an empty string to learn whether a
    // player was asked for.
    return parse(arguments).followPlayer;
}

} // namespace tavrinol
