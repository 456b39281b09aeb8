// Tests of the command line: how arguments are understood, and the display-free commands run as a
// child process (the driver, or the program named by $TAVRINOL_CLI), checked byte for byte.
#include "CommandLine.h"
#include "DetailArgument.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using tavrinol::CommandLine;
using tavrinol::DetailArgument;
using tavrinol::StampFormat;
using Action = CommandLine::Action;

// Qt Test keeps the cells of a data table as QVariants, so a type used with addColumn and QFETCH
// has to be known to the meta-type system. The macro belongs at global scope, outside the
// anonymous namespace below.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(std::optional<StampFormat>)

namespace {

// The flags stand for hours, minutes, seconds and tenths. A format with no field is a valid value,
// the one "none" parses to, and differs from an empty optional, which means no detail was given or
// the text was refused.
constexpr StampFormat noFields{false, false, false, false};

// A note with a header, countdown stamps with and without an instant, a plain line and a clock
// stamp given in UTC (read in the local zone, which the tests fix to UTC).
const QByteArray meetingNote = "---\n"
                               "timer: 00:30:00\n"
                               "---\n"
                               "\n"
                               "[00:29:58.100] hi\n"
                               "[00:25:00.000 @ 2024-03-05T10:15:02.250] second\n"
                               "plain\n"
                               "[@ 2024-03-05T09:15:02Z] call\n";

// The default status of -1 is what run() returns for a child that did not start, crashed or took
// too long, so a test that expects 0, 1 or 2 fails on it.
struct Run {
    int exitStatus = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// A variable that is set but empty counts as unset, and the driver named by the build is used.
QString program()
{
    const QString override = qEnvironmentVariable("TAVRINOL_CLI");
    return override.isEmpty() ? QStringLiteral(TAVRINOL_CLI_DRIVER) : override;
}

// Runs the program to its end with the arguments. waitForFinished() takes in both output channels
// while it waits, so a child with much to print does not block on a full pipe. After 30 seconds
// the result is an empty Run, and the QProcess destructor kills what is still running.
Run run(const QStringList &arguments)
{
    QProcess process;
    process.start(program(), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

// The parsing tests call CommandLine and DetailArgument in this process; the others start the
// program through QProcess and look at its exit status and both output channels. Qt Test calls
// each slot ending in _data first and then runs the slot of the same name once per row, so a new
// case usually needs only a row. The slots share one folder, and a file written by one row stays
// there for the next unless it is overwritten or removed.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parsesArguments_data();
    void parsesArguments();
    void parsesTimedExport_data();
    void parsesTimedExport();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void readsDetail_data();
    void readsDetail();
    void printsCommandOutput_data();
    void printsCommandOutput();
    void readsOtherFilesAsPlainText();
    void reportsUnreadableFile_data();
    void reportsUnreadableFile();
    void reportsOutputCutShortByAFileSizeLimit();
    void reportsNoteCutShortWhileRead();
    void printsUsageForBadArguments_data();
    void printsUsageForBadArguments();
    void refusesRecordingTimeBaseWithoutRecording();
    void exportsOnTheMediaTimeBase();
    void printsHelpAndVersion();
    void findsInNotes();

private:
    // Writes a fixture into folder_ and returns its full path.
    QString write(const QString &name, const QByteArray &contents);

    // Lives as long as the test object; the folder and the fixtures in it are removed with it.
    QTemporaryDir folder_;
};

// Opening with WriteOnly empties an existing file, so rows can use the same name again. The file
// is closed on return, which puts the bytes on disk before a child reads them. Folders in the name
// must exist already. A fixture that cannot be written aborts the whole run, since results based
// on it would mean nothing.
QString CommandLineTest::write(const QString &name, const QByteArray &contents)
{
    QFile file(folder_.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write the fixture %s", qPrintable(file.fileName()));
    return file.fileName();
}

// The columns tell the one file a command works on, which stays as typed, from the files to open
// in windows, which become absolute paths.
void CommandLineTest::parsesArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<std::optional<StampFormat>>("detail");
    QTest::addColumn<QStringList>("files");

    const QString cwd = QDir::currentPath();
    const std::optional<StampFormat> none;
    QTest::newRow("nothing") << QStringList{} << Action::openWindows << QString() << none
                             << QStringList{};
    QTest::newRow("files, made absolute")
        << QStringList{"a.md", "/tmp/b.md"} << Action::openWindows << QString() << none
        << QStringList{cwd + "/a.md", "/tmp/b.md"};
    // "offscreen" is the value of -platform and must not end up among the files; the options
    // themselves must not be refused as unknown.
    QTest::newRow("Qt's options pass")
        << QStringList{"-platform", "offscreen", "--reverse", "a.md"} << Action::openWindows
        << QString() << none << QStringList{cwd + "/a.md"};
    // Everything after "--" is a file name, even when it is spelled like a command.
    QTest::newRow("a file after --") << QStringList{"--", "--normalize"} << Action::openWindows
                                     << QString() << none << QStringList{cwd + "/--normalize"};
    QTest::newRow("export") << QStringList{"--export-text", "n.md"} << Action::exportText << "n.md"
                            << none << QStringList{};
    // Covers the "=" spelling of both options; the next row gives the values as separate arguments
    // and the options in the other order.
    QTest::newRow("export with detail")
        << QStringList{"--detail=h:m:s.1", "--export-text=n.md"} << Action::exportText << "n.md"
        << std::optional(StampFormat::exact) << QStringList{};
    QTest::newRow("export without fields")
        << QStringList{"--export-text", "n.md", "--detail", "none"} << Action::exportText << "n.md"
        << std::optional(noFields) << QStringList{};
    QTest::newRow("normalize") << QStringList{"--normalize", "n.md"} << Action::normalize << "n.md"
                               << none << QStringList{};
    QTest::newRow("help") << QStringList{"--help"} << Action::showHelp << QString() << none
                          << QStringList{};
    // The file named before -h is dropped from the request as well.
    QTest::newRow("short help wins over files")
        << QStringList{"a.md", "-h"} << Action::showHelp << QString() << none << QStringList{};
    QTest::newRow("help with Qt's options")
        << QStringList{"--help-all"} << Action::showHelp << QString() << none << QStringList{};
    QTest::newRow("version") << QStringList{"--version"} << Action::showVersion << QString() << none
                             << QStringList{};
    // The player's name is the option's value, so only a.md is a file to open. The test body
    // checks the name itself.
    QTest::newRow("following a player")
        << QStringList{"--follow-player", "mpv", "a.md"} << Action::openWindows << QString() << none
        << QStringList{cwd + "/a.md"};
}

void CommandLineTest::parsesArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, file);
    QFETCH(std::optional<StampFormat>, detail);
    QFETCH(QStringList, files);

    // The parser expects the program's name first, as in argv, so every parsing test puts one in
    // front.
    const CommandLine::Request request =
        CommandLine::parse(QStringList{QStringLiteral("Tavrinol")} + arguments);
    QCOMPARE(request.action, action);
    QCOMPARE(request.file, file);
    QVERIFY(request.detail == detail);
    QCOMPARE(request.files, files);
    QCOMPARE(request.error, QString());
    // filesToOpen() answers the same question separately and has to agree with parse(): for the
    // rows with a command, both lists are empty.
    QCOMPARE(CommandLine::filesToOpen(QStringList{QStringLiteral("Tavrinol")} + arguments), files);
    // The expected player is taken from the row itself, as the argument after the option, which
    // spares the table a column. Rows without the option expect an empty name.
    const qsizetype follow = arguments.indexOf(QStringLiteral("--follow-player"));
    QCOMPARE(request.followPlayer, follow < 0 ? QString() : arguments.at(follow + 1));
}

void CommandLineTest::parsesTimedExport_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("offset");

    QTest::newRow("srt") << QStringList{"--export", "srt", "n.md"} << "srt" << 0.0;
    QTest::newRow("file first, offset with =")
        << QStringList{"n.md", "--export=labels", "--offset=12.5"} << "labels" << 12.5;
    // A value that starts with a dash must be read as the offset, not as an unknown option.
    QTest::newRow("negative offset as its own argument")
        << QStringList{"--export", "vtt", "--offset", "-3", "n.md"} << "vtt" << -3.0;
    // A plus sign and a missing digit before the point are both allowed.
    QTest::newRow("signed fraction")
        << QStringList{"--export", "csv", "n.md", "--offset", "+.25"} << "csv" << 0.25;
    QTest::newRow("chapters") << QStringList{"--export", "chapters", "n.md"} << "chapters" << 0.0;
    // The sign covers the whole value: -(1 * 60 + 30.5) is -90.5, not -60 + 30.5.
    QTest::newRow("minutes and seconds")
        << QStringList{"--export", "srt", "n.md", "--offset", "-1:30.5"} << "srt" << -90.5;
}

void CommandLineTest::parsesTimedExport()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, format);
    QFETCH(double, offset);

    const CommandLine::Request request =
        CommandLine::parse(QStringList{QStringLiteral("Tavrinol")} + arguments);
    QCOMPARE(request.error, QString());
    QCOMPARE(request.action, Action::exportTimed);
    // The format is turned back into its name, so the table can hold the very word used on the
    // command line.
    QCOMPARE(QString::fromStdString(std::string(tavrinol::TimedExport::name(request.format))),
             format);
    QCOMPARE(request.offset, offset);
    // Unlike the files to open in windows, the file of a command is not made absolute.
    QCOMPARE(request.file, QStringLiteral("n.md"));
}

// Each row must be refused by parse() alone, before a file is looked at, so the files named here
// need not exist.
void CommandLineTest::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("unknown option") << QStringList{"--bogus", "a.md"};
    QTest::newRow("export without file") << QStringList{"--export-text"};
    QTest::newRow("normalize without file") << QStringList{"--normalize"};
    // --detail belongs to --export-text; without it there is nothing for it to act on.
    QTest::newRow("detail alone") << QStringList{"--detail", "m", "a.md"};
    QTest::newRow("follow-player without name") << QStringList{"--follow-player"};
    // A name made of spaces only counts as empty.
    QTest::newRow("follow-player with an empty name") << QStringList{"--follow-player", " "};
    QTest::newRow("follow-player twice")
        << QStringList{"--follow-player", "mpv", "--follow-player", "vlc"};
    QTest::newRow("follow-player with an export")
        << QStringList{"--follow-player", "mpv", "--normalize", "a.md"};
    QTest::newRow("detail with normalize") << QStringList{"--normalize", "a.md", "--detail", "m"};
    QTest::newRow("bad detail") << QStringList{"--export-text", "a.md", "--detail", "hours"};
    QTest::newRow("empty detail") << QStringList{"--export-text", "a.md", "--detail="};
    QTest::newRow("two details") << QStringList{"--export-text", "a.md", "--detail", "m",
                                                "--detail",      "h"};
    QTest::newRow("two commands") << QStringList{"--export-text", "a.md", "--normalize", "b.md"};
    QTest::newRow("two exports") << QStringList{"--export-text", "a.md", "--export-text", "b.md"};
    QTest::newRow("command and file") << QStringList{"--normalize", "a.md", "b.md"};
    QTest::newRow("find without text") << QStringList{"--find"};
    // An actions list has no times to move, so an offset with it is refused rather than ignored.
    QTest::newRow("export actions with offset")
        << QStringList{"--export", "actions", "a.md", "--offset", "3"};
    QTest::newRow("export actions of two files") << QStringList{"--export", "actions", "a", "b"};
    // The option has a value here, but an empty one; the row "find without text" leaves the value
    // out altogether.
    QTest::newRow("find empty text") << QStringList{"--find="};
    QTest::newRow("find in two folders") << QStringList{"--find", "x", "a", "b"};
    QTest::newRow("match case alone") << QStringList{"--match-case", "a.md"};
    QTest::newRow("find and normalize") << QStringList{"--find", "x", "--normalize", "a.md"};
    QTest::newRow("export without file") << QStringList{"--export", "srt"};
    QTest::newRow("export of two files") << QStringList{"--export", "srt", "a.md", "b.md"};
    QTest::newRow("unknown export format") << QStringList{"--export", "ass", "a.md"};
    // Format names are matched by case, unlike the fields of --detail, where "S" and "None" are
    // accepted.
    QTest::newRow("export format in capitals") << QStringList{"--export", "SRT", "a.md"};
    QTest::newRow("export and export-text")
        << QStringList{"--export", "srt", "a.md", "--export-text", "a.md"};
    QTest::newRow("offset alone") << QStringList{"--offset", "3", "a.md"};
    QTest::newRow("offset with export-text")
        << QStringList{"--export-text", "a.md", "--offset", "3"};
    QTest::newRow("detail with export") << QStringList{"--export", "srt", "a.md", "--detail", "m"};
    QTest::newRow("offset not a number")
        << QStringList{"--export", "srt", "a.md", "--offset", "12s"};
    QTest::newRow("offset in exponent form")
        << QStringList{"--export", "srt", "a.md", "--offset", "1e3"};
    QTest::newRow("offset infinite") << QStringList{"--export", "srt", "a.md", "--offset", "inf"};
    // This is plain decimal notation and fits a double, so it is the size that has to be refused,
    // not the spelling.
    QTest::newRow("offset too large")
        << QStringList{"--export", "srt", "a.md", "--offset", "99999999999999999999"};
    // After a minutes field the seconds must stay below 60; "-1:30.5" in the accepted rows shows
    // the valid form.
    QTest::newRow("offset with a bad minutes field")
        << QStringList{"--export", "srt", "a.md", "--offset", "1:75"};
    QTest::newRow("unknown time base")
        << QStringList{"--export", "srt", "a.md", "--time-base", "audio"};
    QTest::newRow("time base with export-text")
        << QStringList{"--export-text", "a.md", "--time-base", "recording"};
    QTest::newRow("two offsets") << QStringList{"--export", "srt",      "a.md", "--offset",
                                                "1",        "--offset", "2"};
    // A track number says nothing on the timer's or the recording's time base, so it needs
    // --time-base media beside it.
    QTest::newRow("media track without the media time base")
        << QStringList{"--export", "srt", "a.md", "--media-track", "2"};
    // Tracks are counted from 1 on the command line.
    QTest::newRow("media track 0")
        << QStringList{"--export", "srt", "a.md", "--time-base", "media", "--media-track", "0"};
    // exportTimed takes the track as a std::uint16_t, which has 65536 values. Counted from 1,
    // 65537 is the first number for which no value is left.
    QTest::newRow("media track past the last")
        << QStringList{"--export", "srt", "a.md", "--time-base", "media", "--media-track", "65537"};
    QTest::newRow("media track not a number")
        << QStringList{"--export", "srt", "a.md", "--time-base", "media", "--media-track", "two"};
}

void CommandLineTest::refusesBadArguments()
{
    QFETCH(QStringList, arguments);

    const CommandLine::Request request =
        CommandLine::parse(QStringList{QStringLiteral("Tavrinol")} + arguments);
    QCOMPARE(request.action, Action::badArguments);
    QVERIFY(!request.error.isEmpty());
    // The message has to stay on one line, as it is meant for standard error.
    QVERIFY(!request.error.contains(QLatin1Char('\n')));
}

// A refused text gives an empty optional. That is not the result of "none", which is a format
// without fields.
void CommandLineTest::readsDetail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<StampFormat>>("format");

    const std::optional<StampFormat> refused;
    QTest::newRow("exact") << "h:m:s.1" << std::optional(StampFormat::exact);
    QTest::newRow("clock") << "h:m:s" << std::optional(StampFormat::clock);
    QTest::newRow("minutes only") << "m" << std::optional(StampFormat::minutesOnly);
    // Neither the order of the fields nor their case nor the spaces around them matter: " S : H "
    // gives hours and seconds.
    QTest::newRow("any order, case, spaces")
        << " S : H " << std::optional(StampFormat(true, false, true, false));
    // The tenths are written as part of the seconds field, so "s.1" sets both flags.
    QTest::newRow("tenths imply seconds")
        << "s.1" << std::optional(StampFormat(false, false, true, true));
    QTest::newRow("none") << "None" << std::optional(noFields);
    // Nothing typed is an error and not a short form of "none".
    QTest::newRow("empty") << "" << refused;
    // The option is stricter than the header line of a note, so a word allowed there can still be
    // refused here.
    QTest::newRow("word the note reader would take") << "seconds" << refused;
    QTest::newRow("empty field") << "h::m" << refused;
    QTest::newRow("trailing colon") << "h:m:" << refused;
    // "none" stands alone; it cannot be one field among others.
    QTest::newRow("none with fields") << "none:h" << refused;
    // Only the exact ending ".1" asks for tenths.
    QTest::newRow("tenths spelled out") << "s.10" << refused;
}

void CommandLineTest::readsDetail()
{
    QFETCH(QString, text);
    QFETCH(std::optional<StampFormat>, format);

    QVERIFY(DetailArgument::parse(text) == format);
}

// Each row is a note's bytes, the options put before its path and the exact bytes expected on
// standard output. An exported text has no line end after its last line, while a normalized note
// ends with one.
void CommandLineTest::printsCommandOutput_data()
{
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");

    // The header of this note names no detail, so the stamps come out as h:m:s and the tenth of
    // 00:29:58.100 is dropped. The stamp with an instant shows only its countdown part here.
    QTest::newRow("export in the note's format")
        << meetingNote << QStringList{"--export-text"}
        << QByteArray("[00:29:58] hi\n[00:25:00] second\nplain\n[09:15:02] call");
    QTest::newRow("export exact") << meetingNote
                                  << QStringList{"--detail", "h:m:s.1", "--export-text"}
                                  << QByteArray("[00:29:58.1] hi\n[00:25:00.0] second\nplain\n"
                                                "[09:15:02.0] call");
    // Fields are cut, not rounded: 00:29:58 gives 29. The clock stamp 09:15:02 gives 15, its
    // minutes.
    QTest::newRow("export minutes") << meetingNote << QStringList{"--detail", "m", "--export-text"}
                                    << QByteArray("[29] hi\n[25] second\nplain\n[15] call");
    QTest::newRow("export without stamps")
        << meetingNote << QStringList{"--detail", "none", "--export-text"}
        << QByteArray("hi\nsecond\nplain\ncall");
    // The header's "detail: m" turns 00:02:30 into [02]. The continuation line's two spaces become
    // five, the width of "[02] ", so b stands right under a.
    QTest::newRow("export in the file's own detail")
        << QByteArray("---\ndetail: m\n---\n\n[00:02:30.000] a\n  b\n")
        << QStringList{"--export-text"} << QByteArray("[02] a\n     b");
    QTest::newRow("export of an empty file")
        << QByteArray() << QStringList{"--export-text"} << QByteArray();
    // On a 30-minute timer 00:29:58.100 is 1.9 seconds in and 00:25:00 is 300 seconds in. Less 1.5
    // seconds that makes 0.4 and 298.5, the latter written as 00:04:58,500. The last cue has no
    // successor and lasts five seconds, to 00:05:03,500. The unstamped "plain" stays in the cue of
    // the line before it.
    QTest::newRow("export as SubRip, offset")
        << meetingNote
        << QStringList{"--offset", "-1.5", "--export", "srt"}
        // "call" runs at the start for less than the shortest cue, so "hi" joins it.
        << QByteArray("1\n00:00:00,000 --> 00:04:58,500\ncall\nhi\n\n"
                      "2\n00:04:58,500 --> 00:05:03,500\nsecond\nplain\n");
    // The segment maps 10:00:00Z to position 0, so the instant 10:00:07Z lies at 7 seconds.
    // "plain" has a countdown stamp but no instant, hence no position of its own in the recording,
    // and joins the label before it.
    QTest::newRow("export on the recording's time base")
        << QByteArray("---\ntimer: 00:30:00\nrecording: a.opus\n"
                      "recording-segment: 2024-03-05T10:00:00Z 00:00:00.000\n---\n\n"
                      "[00:29:00.000 @ 2024-03-05T10:00:07Z] hi\n[00:28:00.000] plain\n")
        << QStringList{"--export", "labels", "--time-base", "recording"}
        << QByteArray("7.000000\t7.000000\thi / plain\n");
    // Open actions come before finished ones, although the note has them the other way round.
    // Stamps move from the front to the end in round brackets, the "**Decision:**" mark is taken
    // off, and "Intro", which is neither, is left out.
    QTest::newRow("export actions")
        << QByteArray("---\ntimer: 01:00:00\n---\n\n[00:59:59.000] Intro\n"
                      "[00:50:00.000] **Decision:** go\n- [x] [00:40:00.000] booked\n"
                      "- [ ] send minutes\n")
        << QStringList{"--export", "actions"}
        << QByteArray("## Actions\n\n- [ ] send minutes\n- [x] booked (00:40:00)\n\n"
                      "## Decisions\n\n- go (00:50:00)\n");
    // Intro is one second into the timer, yet the first chapter is written at 0:00. A negative
    // countdown lies past the timer's end: 60 minutes and one more give 1:01:00.
    QTest::newRow("export as chapters")
        << QByteArray("---\ntimer: 01:00:00\n---\n\n[00:59:59.000] Intro\n[-00:01:00.000] Q & A\n")
        << QStringList{"--export", "chapters"} << QByteArray("0:00 Intro\n1:01:00 Q & A\n");
    // Saving adds the default detail to the header, and the UTC stamp comes back in local time
    // with milliseconds and without its "Z".
    QTest::newRow("normalize")
        << meetingNote << QStringList{"--normalize"}
        << QByteArray("---\ntimer: 00:30:00\ndetail: h:m:s\n---\n\n[00:29:58.100] hi\n"
                      "[00:25:00.000 @ 2024-03-05T10:15:02.250] second\nplain\n"
                      "[@ 2024-03-05T09:15:02.000] call\n");
    // U+FFFE and U+10FFFF come back as they were, while U+FDD0, the last character, comes back as
    // U+FFFD. A note without a header gets the default timer of one hour.
    QTest::newRow("normalize: the byte-order mark dropped, noncharacters kept")
        << QByteArray("\xef\xbb\xbf[00:00:01.000] x \xef\xbf\xbe \xf4\x8f\xbf\xbf \xef\xb7\x90\n")
        << QStringList{"--normalize"}
        << QByteArray("---\ntimer: 01:00:00\ndetail: h:m:s\n---\n\n"
                      "[00:00:01.000] x \xef\xbf\xbe \xf4\x8f\xbf\xbf \xef\xbf\xbd\n");
    // The escape is known only once a line needs it: the header is written again.
    QTest::newRow("normalize a note that needs an escape")
        << QByteArray("---\nescapes: \\\n---\n\nfirst\n\\[00:10:00.000] typed\n")
        << QStringList{"--normalize"}
        << QByteArray("---\ntimer: 01:00:00\ndetail: h:m:s\nescapes: \\\n---\n\n"
                      "first\n\\[00:10:00.000] typed\n");
    // Only the first mark is dropped. The second is the text of an unstamped line, which starts at
    // zero and lasts five seconds as a last cue does.
    QTest::newRow("export a second byte-order mark, which is text")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf") << QStringList{"--export", "srt"}
        << QByteArray("1\n00:00:00,000 --> 00:00:05,000\n\xef\xbb\xbf\n");
    // The CRLF becomes a plain line feed and the spaces before it go. The literals are split
    // before "e" because a hexadecimal escape takes in every hex digit that follows it.
    QTest::newRow("normalize plain text, line ends and all")
        << QByteArray("Gr\xc3\xbc\xc3\x9f"
                      "e \xe2\x9c\x93  \r\nnext\n")
        << QStringList{"--normalize"}
        << QByteArray("---\ntimer: 01:00:00\ndetail: h:m:s\n---\n\n"
                      "Gr\xc3\xbc\xc3\x9f"
                      "e \xe2\x9c\x93\nnext\n");
}

void CommandLineTest::printsCommandOutput()
{
    QFETCH(QByteArray, note);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);

    // The options go first and the path last, so a row may end with a command whose value is the
    // file.
    const Run result = run(options + QStringList{write(QStringLiteral("note.md"), note)});
    // Checked first, so that a command that fails shows its message in the test log instead of a
    // bare mismatch of status or output.
    QCOMPARE(result.standardError, QByteArray());
    QCOMPARE(result.exitStatus, 0);
    QCOMPARE(result.standardOutput, expected);
}

// Only a ".md" file is read in the note format: a text file that looks like a note is text.
void CommandLineTest::readsOtherFilesAsPlainText()
{
    const QByteArray text("---\ntimer: 00:10:00\n---\n[10:00:00] standup\n[00:01:00.000] x\n");
    // The "escapes" line appears because two lines of the text look like stamps. Each of them gets
    // a backslash in front, so that the saved note reads them as text again.
    const QByteArray header("---\ntimer: 01:00:00\ndetail: h:m:s\nescapes: \\\n---\n\n");
    const Run normalized =
        run({QStringLiteral("--normalize"), write(QStringLiteral("a.txt"), text)});
    QCOMPARE(normalized.standardError, QByteArray());
    QCOMPARE(normalized.standardOutput,
             header + "---\ntimer: 00:10:00\n---\n\\[10:00:00] standup\n\\[00:01:00.000] x\n");
    // The ending in capitals is not ".md" either. No backslashes appear here, since escapes belong
    // to the note format and not to exported text; only the final line end is missing.
    const Run exported =
        run({QStringLiteral("--export-text"), write(QStringLiteral("b.TXT"), text)});
    QCOMPARE(exported.standardOutput, text.chopped(1));
}

// Rows with a null array get their path from the test body, by their name or as a file that does
// not exist. The malformed rows are spread over --normalize, --export-text and --export because
// the exports can write while they read, and must still print nothing for such input.
void CommandLineTest::reportsUnreadableFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("contents"); // a null array: no file at all

    QTest::newRow("missing") << "--normalize" << QByteArray();
    QTest::newRow("a folder") << "--export-text" << QByteArray();
    // C0 AF is "/" spelled in two bytes, a form UTF-8 forbids.
    QTest::newRow("overlong encoding") << "--normalize" << QByteArray("a\xc0\xaf");
    // ED A0 80 would be U+D800, a surrogate, which has no place in UTF-8.
    QTest::newRow("surrogate") << "--export-text" << QByteArray("a\xed\xa0\x80z");
    QTest::newRow("cut-off sequence") << "--normalize" << QByteArray("a\xe2\x82");
    // E9 announces a sequence of three bytes, but a line end follows it.
    QTest::newRow("Latin-1") << "--export-text" << QByteArray("caf\xe9\n");
    // Made by the test: these hung, or read until memory ran out.
    QTest::newRow("a pipe") << "--normalize" << QByteArray();
    QTest::newRow("a link to /dev/zero") << "--export-text" << QByteArray();
    QTest::newRow("larger than a note") << "--normalize" << QByteArray();
    // Was "does not exist": the name, decoded, named no file.
    QTest::newRow("a name that is not UTF-8") << "--normalize" << QByteArray("text\n");
    // The check of a file's bytes without decoding them refuses what the decoder refuses.
    QTest::newRow("past U+10FFFF") << "--normalize" << QByteArray("a\xf4\x90\x80\x80");
    // A lead byte of F5 could only start a character beyond the last one Unicode has.
    QTest::newRow("lead byte F5") << "--export-text" << QByteArray("\xf5\x80\x80\x80");
    QTest::newRow("lone continuation byte") << "--export=srt" << QByteArray("a\x80z");
    QTest::newRow("overlong three-byte form") << "--normalize" << QByteArray("\xe0\x80\xaf");
    // Three bytes of a four-byte character, with the end of the file where the fourth should be.
    QTest::newRow("cut-off four-byte sequence") << "--export=srt" << QByteArray("\xf0\x9f\x98");
    QTest::newRow("export of a missing file") << "--export=csv" << QByteArray();
    QTest::newRow("export of Latin-1") << "--export=vtt" << QByteArray("caf\xe9\n");
}

void CommandLineTest::reportsUnreadableFile()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, contents);

    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // The path for rows that make no file: nothing in the folder has this name.
    QString path = folder_.filePath(QStringLiteral("no such note.md"));
    if (tag == QLatin1String("a folder")) {
        path = folder_.path();
    } else if (tag == QLatin1String("a pipe")) {
        path = folder_.filePath(QStringLiteral("pipe.md"));
        // mkfifo() fails on a name that exists already, and so does QFile::link() below.
        QFile::remove(path);
        // Opening a pipe for reading waits until someone opens it for writing, and nobody does
        // here. A command that simply opened it would run into the 30-second limit of run().
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (tag == QLatin1String("a link to /dev/zero")) {
        path = folder_.filePath(QStringLiteral("zero.md"));
        QFile::remove(path);
        // The link is named like a note, but what it leads to can be read without end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (tag == QLatin1String("larger than a note")) {
        // Sparse: it takes no space, but no note is that large (256 MiB).
        path = write(QStringLiteral("huge.md"), QByteArray());
        // 268435457 bytes, one more than the limit.
        QVERIFY(QFile::resize(path, qint64(256) * 1024 * 1024 + 1));
    } else if (tag == QLatin1String("a name that is not UTF-8")) {
        // The name is put together from bytes, as no QString encodes to a lone E9 in UTF-8.
        const QByteArray native = QFile::encodeName(folder_.path()) + "/caf\xe9.md";
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        path = QFile::decodeName(native); // as the program's arguments arrive
    } else if (!contents.isNull())
        path = write(tag + QStringLiteral(".md"), contents);

    const Run result = run({command, path});
    QCOMPARE(result.exitStatus, 1);
    // Nothing may be printed before the failure, not even the part of the text in front of the bad
    // bytes.
    QCOMPARE(result.standardOutput, QByteArray());
    // The message has to name the file, as a caller may run the command over many.
    QVERIFY2(result.standardError.contains(path.toUtf8()), result.standardError.constData());
    QVERIFY(result.standardError.endsWith('\n'));
    QCOMPARE(result.standardError.count('\n'), 1);
    if (tag == QLatin1String("a name that is not UTF-8")) {
        // The failure alone would not do: the message must give the real reason.
        QVERIFY2(result.standardError.contains("not valid UTF-8"),
                 result.standardError.constData());
        ::unlink((QFile::encodeName(folder_.path()) + "/caf\xe9.md").constData());
    }
}

// Another program cuts the note short while the command reads it (mapped into memory, whose lost
// pages the system then refuses with SIGBUS): the command says so and fails, instead of being
// killed. The export writes as it goes into a pipe this test does not read meanwhile, so it
// cannot get past the first megabytes of the note before the file is cut; the file is cut once
// the child is seen to have mapped it.
void CommandLineTest::reportsNoteCutShortWhileRead()
{
    // A line has 63 bytes, so the note has 37.8 million. StreamedOutput queues at most 16 blocks
    // of 256 KiB, about 4 MiB, before the command has to wait, which leaves most of the note
    // unread when the file is cut.
    const QString note =
        write(QStringLiteral("cut.md"),
              QByteArray("[00:00:01.000 @ 2024-03-05T10:15:02.250] a line of a long note\n")
                  .repeated(600'000));
    QProcess process;
    process.start(program(), {QStringLiteral("--export-text"), note});
    QVERIFY(process.waitForStarted());
    // Linux lists the files a process has mapped here, each with its path.
    const QString maps = QStringLiteral("/proc/%1/maps").arg(process.processId());
    bool mapped = false;
    // Up to 5000 looks with 200 microseconds between them, so at least a second in all; it ends
    // early when the child is gone.
    for (int i = 0; i < 5000 && !mapped && process.state() == QProcess::Running; ++i) {
        QFile file(maps);
        mapped = file.open(QIODevice::ReadOnly) && file.readAll().contains("cut.md");
        if (!mapped)
            QThread::usleep(200);
    }
    QVERIFY2(mapped, "the command never mapped the note");
    // The first 4096 bytes stay, so the file is still there and still begins as a note; the pages
    // behind them are lost.
    QVERIFY(QFile::resize(note, 4096));
    // Only this wait reads the child's output. It empties the pipe, and the command goes on into
    // the part that was cut off.
    QVERIFY(process.waitForFinished(60'000));
    // A child killed by SIGBUS would be reported as CrashExit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QByteArray error = process.readAllStandardError();
    QVERIFY2(error.contains("changed while it was read") && error.contains(note.toUtf8()),
             error.constData());
}

// The exports write as they go, on a thread of their own, and are held to the same.
void CommandLineTest::reportsOutputCutShortByAFileSizeLimit()
{
    // 20000 lines of 37 bytes make 740000 bytes, far more than the 65536 the child may write.
    const QString note =
        write(QStringLiteral("long.md"),
              QByteArray("[00:00:01.000] a line of a long note\n").repeated(20000));
    for (const QStringList &command :
         {QStringList{QStringLiteral("--normalize")}, QStringList{QStringLiteral("--export-text")},
          QStringList{QStringLiteral("--export"), QStringLiteral("srt")}}) {
        QProcess process;
        // The limit applies to files and not to pipes, so standard output has to be a file here.
        // It is emptied at each start, so the three commands do not add to each other's output.
        process.setStandardOutputFile(folder_.filePath(QStringLiteral("normalized.md")));
        // Runs in the child between fork and exec, where only calls that are safe in a signal
        // handler may be made.
        process.setChildProcessModifier([] {
            // An ignored signal stays ignored across exec. Set back to its default, which kills
            // the process, it makes the test show that the program itself copes with the signal.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        process.start(program(), command + QStringList{note});
        QVERIFY(process.waitForFinished(30000));
        // Death by SIGXFSZ would be a CrashExit; the command has to see the failed write and
        // report it.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QByteArray told = process.readAllStandardError();
        QVERIFY2(told.contains("cannot write to standard output"), told.constData());
    }
}

// A few of the refused requests again, this time through the program, to check what becomes of a
// request that parse() refuses.
void CommandLineTest::printsUsageForBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("unknown option") << QStringList{"--bogus"};
    QTest::newRow("missing file") << QStringList{"--export-text"};
    QTest::newRow("bad detail") << QStringList{"--export-text", "a.md", "--detail", "x"};
    QTest::newRow("detail without export") << QStringList{"--detail", "m"};
}

void CommandLineTest::printsUsageForBadArguments()
{
    QFETCH(QStringList, arguments);

    const Run result = run(arguments);
    // Status 2 tells a wrong command line from a file that cannot be read, which gives 1.
    QCOMPARE(result.exitStatus, 2);
    QCOMPARE(result.standardOutput, QByteArray());
    // The usage text is searched for and not compared whole, as standard error may hold a message
    // about the mistake too.
    QVERIFY(result.standardError.contains(CommandLine::usage().toUtf8()));
}

void CommandLineTest::refusesRecordingTimeBaseWithoutRecording()
{
    const Run result =
        run({QStringLiteral("--export"), QStringLiteral("srt"), QStringLiteral("--time-base"),
             QStringLiteral("recording"), write(QStringLiteral("note.md"), meetingNote)});
    // The note was read without trouble, but the request makes no sense for it, so the status is 2
    // (HeadlessCommands::badInput) and not 1.
    QCOMPARE(result.exitStatus, 2);
    QCOMPARE(result.standardOutput, QByteArray());
    QVERIFY(result.standardError.contains("has no recording"));
}

// Chapters for a video from a note taken against two: the track the note followed last, its
// lines at their media positions; the others are left out, and standard error says how many.
void CommandLineTest::exportsOnTheMediaTimeBase()
{
    // A media stamp without a number belongs to track 1, and "media-followed: 2" makes track 2 the
    // default.
    const QString note = write(QStringLiteral("watched.md"),
                               "---\nstamps: media\nmedia-track: file:///v/one.webm\n"
                               "media-track: file:///v/two.webm\nmedia-followed: 2\n---\n\n"
                               "[media 00:00:10.000] on the first video\n"
                               "[media 2 00:00:00.000] Welcome\n"
                               "[media 2 00:02:05.000] Sets\n"
                               "  and their laws\n"
                               "[00:59:00.000] a countdown line\n"
                               "[media 2 00:10:00.000] Summary\n");
    const Run result = run({QStringLiteral("--export"), QStringLiteral("chapters"),
                            QStringLiteral("--time-base"), QStringLiteral("media"), note});
    QCOMPARE(result.exitStatus, 0);
    // "and their laws" continues the line before it, and a chapter takes only the first line as
    // its title.
    QCOMPARE(result.standardOutput, QByteArray("0:00 Welcome\n2:05 Sets\n10:00 Summary\n"));
    // Left out are the line on the first video and the countdown line. The continuation line is
    // not counted. The notice does not turn the run into a failure.
    QCOMPARE(result.standardError,
             QByteArray("Tavrinol: 2 lines stamped against another track or without a media "
                        "stamp were left out.\n"));

    // Another track, asked for by its number.
    const Run first =
        run({QStringLiteral("--export"), QStringLiteral("chapters"), QStringLiteral("--time-base"),
             QStringLiteral("media"), QStringLiteral("--media-track"), QStringLiteral("1"), note});
    QCOMPARE(first.exitStatus, 0);
    // The line's position is 10 seconds, but the first chapter is again written at 0:00.
    QCOMPARE(first.standardOutput, QByteArray("0:00 on the first video\n"));
    // Welcome, Sets, the countdown line and Summary make four.
    QVERIFY2(first.standardError.startsWith("Tavrinol: 4 lines stamped"),
             first.standardError.constData());
}

void CommandLineTest::printsHelpAndVersion()
{
    const Run help = run({QStringLiteral("--help")});
    QCOMPARE(help.exitStatus, 0);
    QCOMPARE(help.standardOutput, CommandLine::usage().toUtf8());
    QVERIFY(help.standardOutput.contains("--export-text <FILE>"));
    QVERIFY(help.standardOutput.contains("--export <FORMAT>"));
    // The help lists the program's own options and not those Qt takes, such as -platform.
    QVERIFY(!help.standardOutput.contains("platform"));
    QCOMPARE(help.standardError, QByteArray());

    const Run version = run({QStringLiteral("--version")});
    QCOMPARE(version.exitStatus, 0);
    // The version macro has to expand to a string literal, as it is joined to its neighbours when
    // compiled.
    QCOMPARE(version.standardOutput, QByteArray("Tavrinol " TAVRINOL_VERSION "\n"));
    QCOMPARE(version.standardError, QByteArray());
}

// --find prints grep's "path:line:" with the stamp and the line's text, paths as given below the
// folder; notes that cannot be read go to standard error; no hit is exit status 1, as for grep.
void CommandLineTest::findsInNotes()
{
    // write() does not create folders, so this has to come first.
    QDir(folder_.path()).mkpath(QStringLiteral("notes/sub"));
    write(QStringLiteral("notes/meeting.md"), meetingNote);
    write(QStringLiteral("notes/sub/later.md"), "x\n  a Second look\n");
    // The line would match, but the lone E9 makes the file unreadable as UTF-8, so it must show up
    // as skipped and not as a hit.
    write(QStringLiteral("notes/sub/old.md"), "second caf\xe9\n");
    // Holds the word too, but only ".md" files are searched.
    write(QStringLiteral("notes/second.txt"), "second, but no note\n");
    // Does what run() does, but in a working directory of its own, since the paths printed and the
    // folder searched by default depend on it.
    const auto find = [this](const QStringList &arguments, const QString &folder) {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(program(), arguments);
        Run result;
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
            result = {process.exitCode(), process.readAllStandardOutput(),
                      process.readAllStandardError()};
        return result;
    };
    const Run found = find({"--find", "second", "notes"}, folder_.path());
    QCOMPARE(found.standardOutput, QByteArray("notes/meeting.md:6: [00:25:00 @ 10:15:02] second\n"
                                              "notes/sub/later.md:2: a Second look\n"));
    QVERIFY2(found.standardError.startsWith("Tavrinol: skipped notes/sub/old.md: "),
             found.standardError.constData());
    // A skipped note does not change the status as long as there are hits.
    QCOMPARE(found.exitStatus, 0);

    // Without a folder the current one is searched, and the paths carry no folder in front.
    const Run here = find({"--find", "CALL", "--whole-words"}, folder_.filePath("notes"));
    QCOMPARE(here.standardOutput, QByteArray("meeting.md:8: [@ 09:15:02] call\n"));
    const Run cased = find({"--find", "CALL", "--match-case"}, folder_.filePath("notes"));
    QCOMPARE(cased.standardOutput, QByteArray());
    QCOMPARE(cased.exitStatus, 1);
    // A file in place of a folder gives the same status as a search without hits, so the message
    // on standard error has to tell them apart.
    const Run notAFolder = find({"--find", "x", "notes/meeting.md"}, folder_.path());
    QCOMPARE(notAFolder.exitStatus, 1);
    QVERIFY(!notAFolder.standardError.isEmpty());
}

// Creates a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
