// Tests of File → Export… and Timer → Shift Stamps… in a note window: what each format writes for
// the window's note and timer, on the recording's time base the same bytes as the command line,
// the proposals, cancelling and failed writes; shifting through the menu with one undo step; and
// the two dialogs' fields.
#include "AppTesting.h"
#include "DocumentManager.h"
#include "HeadlessCommands.h"
#include "NoteWindow.h"
#include "ShiftStampsDialog.h"
#include "TimedExportDialog.h"
#include "TimedNoteDocument.h"
#include "TimerMenu.h"

#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUndoStack>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::ScriptedPrompts;
using Format = TimedExport::Format;
using TimeBase = TimedExport::TimeBase;

// Both enums are columns of data rows, which QTest stores by meta type. The names are written out
// in full since the declarations stand at global scope.
Q_DECLARE_METATYPE(tavrinol::TimedExport::Format)
Q_DECLARE_METATYPE(tavrinol::TimedExport::TimeBase)

namespace {

// Looks an entry up by its raw text, so the title must include the "&" of the shortcut letter and
// the "…" character. A title that does not match gives a null pointer, and the caller here
// triggers the result without looking.
QAction *fileAction(const NoteWindow &window, const QString &title)
{
    for (const QAction *menu : window.menuBar()->actions())
        if (menu->text() == QLatin1String("&File"))
            for (QAction *action : menu->menu()->actions())
                if (action->text() == title)
                    return action;
    return nullptr;
}

// A file that cannot be opened reads as empty. The comparisons below expect some content, so a
// missing file fails them.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A recorded countdown note: recorded from 10:00:02 (UTC) for 20 s, paused, and resumed at 10:01:00
// at 0:20 of the file. Its lines: stamped before the recording, in the first stretch (twice),
// unstamped, in the pause, in the second stretch, and stamped with the time of day.
const QByteArray recordedNote = "---\ntimer: 00:10:00\ndetail: h:m:s\nrecording: talk.opus\n"
                                "recording-segment: 2026-12-22T10:00:02.000Z 00:00:00.000\n"
                                "recording-segment: 2026-12-22T10:01:00.000Z 00:00:20.000\n---\n\n"
                                "[00:09:59.000 @ 2026-12-22T10:00:01Z] before the recording\n"
                                "[00:09:55.000 @ 2026-12-22T10:00:05.500Z] welcome\n"
                                "[00:09:45.000 @ 2026-12-22T10:00:15Z] agenda, & more\n"
                                "unstamped under the agenda\n"
                                "[00:09:20.000 @ 2026-12-22T10:00:40Z] written in the pause\n"
                                "[00:08:50.000 @ 2026-12-22T10:01:10.250Z] after the pause\n"
                                "[@ 2026-12-22T10:01:30Z 00:08:30.000] a time-of-day line\n";

} // namespace

class ExportAndShiftTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;
    // Stands in for the dialogs: each queue holds the answers to one kind of question, and the
    // lists beside them record what was proposed.
    ScriptedPrompts prompts_;
    QTemporaryDir folder_;

    // A window on a 10-minute timer with "hello" stamped 9:50 left and "bye" 9:00 left.
    std::unique_ptr<NoteWindow> makeWindow()
    {
        // The window comes from the manual clock, so no real time passes in its timer while a test
        // runs.
        auto window = time_.newWindow();
        window->setPrompts(&prompts_);
        NoteSession &session = window->document().session();
        // The length matters for the export: a stamp holds the time left, and its position is the
        // length minus that. "hello" is at 600 - 590 = 10 s and "bye" at 600 - 540 = 60 s.
        session.timer().setDuration(600);
        // The stamps have no time of day, which is why that column is empty in the CSV rows
        // expected below.
        session.editor().load(
            {NoteSnapshot::Line(u"hello", LineStamp(590, std::nullopt, StampMode::countdown)),
             NoteSnapshot::Line(u"bye", LineStamp(540, std::nullopt, StampMode::countdown))});
        return window;
    }

private slots:
    // The same prompts object serves all tests, so answers that one test left unused must not
    // reach the next.
    void init() { prompts_ = ScriptedPrompts(); }

    // All rows use an offset of 2 s, which moves the lines from 10 and 60 s to 12 and 62 s. The
    // name column is the proposed file name, not the one written to.
    void exportsTheWindowsNote_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");

        // A cue lasts until the next one begins, here from 12 to 62 s. The last has no successor
        // and is given 5 s, so it ends at 67 s.
        QTest::newRow("SubRip") << Format::subRip << "talk.srt"
                                << QByteArray("1\n00:00:12,000 --> 00:01:02,000\nhello\n\n"
                                              "2\n00:01:02,000 --> 00:01:07,000\nbye\n");
        QTest::newRow("WebVTT") << Format::webVtt << "talk.vtt"
                                << QByteArray("WEBVTT\n\n00:00:12.000 --> 00:01:02.000\nhello\n\n"
                                              "00:01:02.000 --> 00:01:07.000\nbye\n");
        // The first chapter starts at 0:00 although its line is at 12 s, while the second keeps
        // its position of 62 s. The two plain text formats add a word to the file name, so their
        // proposals differ.
        QTest::newRow("chapters") << Format::chapters << "talk-chapters.txt"
                                  << QByteArray("0:00 hello\n1:02 bye\n");
        // The literal is split after the byte order mark because a hex escape takes in as many hex
        // digits as follow, and the "E" of "Elapsed" is one. The offset moves the elapsed time and
        // leaves the time left alone.
        QTest::newRow("CSV") << Format::csv << "talk.csv"
                             << QByteArray("\xEF\xBB\xBF"
                                           "Elapsed (s),Time Left (s),Time of Day,Kind,Text\r\n"
                                           "12.000,590.000,,countdown,hello\r\n"
                                           "62.000,540.000,,countdown,bye\r\n");
        // Start and end are the same, which makes each label a point in time and not a span.
        QTest::newRow("labels") << Format::audacityLabels << "talk-labels.txt"
                                << QByteArray("12.000000\t12.000000\thello\n"
                                              "62.000000\t62.000000\tbye\n");
    }

    void exportsTheWindowsNote()
    {
        QFETCH(Format, format);
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        const auto window = makeWindow();
        // The proposals take their folder and base name from this path.
        window->setFile(folder_.filePath(QStringLiteral("talk.md")), true);
        // Differs from each proposed name, so finding the bytes here shows that the answer is used
        // and not the proposal.
        const QString target = folder_.filePath(QStringLiteral("out"));
        prompts_.timedExportChoices << TimedExportChoice{format, 2};
        prompts_.timedExportPaths << target;
        // Set up before the export, since a spy counts only what is emitted after it was made.
        QSignalSpy revisions(&window->document(), &TimedNoteDocument::revisionChanged);

        // Goes through the menu entry, so the connection from the menu to the export is covered
        // too.
        fileAction(*window, QStringLiteral("&Export…"))->trigger();

        // The proposal follows the format just chosen, which means that the format is asked for
        // before the file.
        QCOMPARE(prompts_.proposedTimedExportPaths, QStringList{folder_.filePath(name)});
        QCOMPARE(contents(target), expected);
        QVERIFY(prompts_.errors.isEmpty());
        // Exporting is not an edit.
        QCOMPARE(revisions.count(), 0);
        QCOMPARE(window->undoStack()->count(), 0);
    }

    // For a recorded note opened from its file, the window writes what `--export` prints for the
    // same file, format, offset and time base.
    void exportsWhatTheCommandLinePrints_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<double>("offset");
        QTest::addColumn<TimeBase>("base");
        // The rows mix zero, positive, negative and fractional offsets with both time bases, so
        // that a value dropped on either way shows as a difference.
        QTest::newRow("SubRip, recording") << Format::subRip << 0.0 << TimeBase::recording;
        QTest::newRow("WebVTT, recording, later") << Format::webVtt << 1.5 << TimeBase::recording;
        QTest::newRow("chapters, recording, earlier")
            << Format::chapters << -2.0 << TimeBase::recording;
        QTest::newRow("CSV, recording") << Format::csv << 0.25 << TimeBase::recording;
        QTest::newRow("labels, recording") << Format::audacityLabels << 0.0 << TimeBase::recording;
        QTest::newRow("SubRip, timer") << Format::subRip << 12.0 << TimeBase::timer;
        QTest::newRow("labels, timer") << Format::audacityLabels << -1.0 << TimeBase::timer;
    }

    void exportsWhatTheCommandLinePrints()
    {
        QFETCH(Format, format);
        QFETCH(double, offset);
        QFETCH(TimeBase, base);
        const QString note = folder_.filePath(QStringLiteral("recorded.md"));
        tavrinol::testing::writeFile(note, recordedNote);
        // The note is opened through a manager, so its header and recording are read from the file
        // as they are in the program. The command line gets the same file further down.
        DocumentManager manager(prompts_, time_.environment());
        NoteWindow *window = manager.openFile(note);
        QVERIFY(window);
        // Without a recording read from the header, the rows on its time base would have nothing
        // to measure from.
        QVERIFY(window->document().session().recording().has_value());
        const QString target = folder_.filePath(QStringLiteral("out"));
        prompts_.timedExportChoices << TimedExportChoice{format, offset, base};
        prompts_.timedExportPaths << target;

        // The return value says whether a file was written, so a cancelled or refused export
        // cannot pass for a good one.
        QVERIFY(window->exportTimed());

        // The question is told whether the note has a recording, because that decides which time
        // bases it can offer.
        QCOMPARE(prompts_.timedExportRecordings, QList<bool>{true});
        // Runs in the same process and returns what the command line would print, with the errors
        // kept apart from the output.
        const HeadlessCommands::Output printed =
            HeadlessCommands::exportTimed(note, format, offset, base);
        QCOMPARE(printed.exitStatus, 0);
        // Compared byte for byte, so line endings and a byte order mark count too.
        QCOMPARE(contents(target), printed.standardOutput);
        // The line stamped before the recording began is left out on its time base, and both
        // say so; the CSV keeps it as a row without an elapsed time.
        const bool leavesOut = base == TimeBase::recording && format != Format::csv;
        // A leftover line is no failure: the export succeeds, and the window tells about the line
        // in a notice where the command line uses its error output.
        QCOMPARE(prompts_.notices.size(), leavesOut ? 1 : 0);
        QCOMPARE(printed.standardError.isEmpty(), !leavesOut);
        if (leavesOut) {
            QVERIFY2(prompts_.notices.first().contains(QLatin1String("1 line written before")),
                     qPrintable(prompts_.notices.first()));
            QVERIFY(printed.standardError.contains("1 line written before"));
            QVERIFY(!contents(target).contains("before the recording"));
        }
        // The recording's positions are not the timer's: the choice of base reached the export.
        const TimeBase other = base == TimeBase::timer ? TimeBase::recording : TimeBase::timer;
        // The two bases have to disagree for this note. "welcome" is 5 s into the timer but 3.5 s
        // into the recording, from 10:00:02 to 10:00:05.5, and the pause pulls the later lines
        // further apart.
        QVERIFY(contents(target) !=
                HeadlessCommands::exportTimed(note, format, offset, other).standardOutput);
        QVERIFY(prompts_.errors.isEmpty());
    }

    // A note without a recording is offered the timer's base only, and is not exported on the
    // recording's, which would put every line at the start.
    void aNoteWithoutARecordingExportsOnTheTimer()
    {
        const auto window = makeWindow();
        const QString target = folder_.filePath(QStringLiteral("unrecorded.srt"));
        // The scripted answer asks for a base that the dialog would not offer here, so the window
        // has to refuse it by itself.
        prompts_.timedExportChoices << TimedExportChoice{Format::subRip, 0, TimeBase::recording};

        QVERIFY(!window->exportTimed());

        // The question was still asked, and was told that there is no recording. The refusal comes
        // after the answer.
        QCOMPARE(prompts_.timedExportRecordings, QList<bool>{false});
        // One error with a reason, so the user learns why nothing was written.
        QCOMPARE(prompts_.errors.size(), 1);
        QVERIFY(!prompts_.errors.first().reason.isEmpty());
        QVERIFY(!QFileInfo::exists(target));
    }

    void proposesTheLastChoiceAndStopsWhenCancelled()
    {
        const auto window = makeWindow();
        const QString target = folder_.filePath(QStringLiteral("kept.vtt"));
        // Three answers for the format but only two for the file below: the second export ends at
        // the format question and does not get as far as asking for a file.
        prompts_.timedExportChoices << TimedExportChoice{Format::webVtt, -3.5} << std::nullopt
                                    << TimedExportChoice{Format::csv, 0};
        // The first export uses the path, and the third takes the empty answer. If the cancelled
        // second one asked for a file, the answers would shift and the third would find none.
        prompts_.timedExportPaths << target << std::nullopt;

        QVERIFY(window->exportTimed());
        QVERIFY(!window->exportTimed()); // the format question cancelled
        QVERIFY(!window->exportTimed()); // the file question cancelled

        // The first proposal is the default choice. The later two both show the WebVTT choice that
        // was carried out, so cancelling the format question does not reset it.
        QCOMPARE(
            prompts_.proposedTimedExports,
            (QList<TimedExportChoice>{TimedExportChoice{}, TimedExportChoice{Format::webVtt, -3.5},
                                      TimedExportChoice{Format::webVtt, -3.5}}));
        // A note without a file proposes the documents folder.
        QCOMPARE(QFileInfo(prompts_.proposedTimedExportPaths.last()).fileName(),
                 QStringLiteral("Untitled.csv"));
        // The first line is at 10 s, and an offset of -3.5 s puts it at 6.5 s.
        QVERIFY(contents(target).startsWith("WEBVTT\n\n00:00:06.500 --> "));
        QVERIFY(prompts_.errors.isEmpty());
    }

    void reportsAFailedWrite()
    {
        const auto window = makeWindow();
        // The folder is missing, so the write fails whatever the permissions are, even for root.
        const QString target = folder_.filePath(QStringLiteral("no such folder/out.srt"));
        prompts_.timedExportChoices << TimedExportChoice{};
        prompts_.timedExportPaths << target;

        QVERIFY(!window->exportTimed());
        QCOMPARE(prompts_.errors.size(), 1);
        // The message shows the path in the platform's own notation, so the expected text is
        // converted the same way.
        QVERIFY2(prompts_.errors.first().message.contains(QDir::toNativeSeparators(target)),
                 qPrintable(prompts_.errors.first().message));
        QVERIFY(!prompts_.errors.first().reason.isEmpty());
        QVERIFY(!QFileInfo::exists(target));
    }

    void shiftsThroughTheTimerMenuAndUndoesInOneStep()
    {
        const auto window = makeWindow();
        NoteEditorController &editor = window->document().session().editor();
        QTextCursor cursor(editor.document());
        // "hello" takes positions 0 to 4, the line's end is 5, and "bye" begins at 6. Selecting
        // from 7 to 9 covers "ye", so a line that is selected only in part has to be shifted as
        // well.
        cursor.setPosition(7);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        editor.textView()->setTextCursor(cursor);
        // Kept to show below that the undo restores the lines exactly and not just the one stamp.
        const std::vector<NoteSnapshot::Line> before = editor.lines();
        prompts_.stampShifts << -120.0;
        QSignalSpy revisions(&window->document(), &TimedNoteDocument::revisionChanged);

        // The menu entry asks for the amount, which the queued -120 answers.
        window->timerMenu()->shiftAction()->trigger();

        // True tells the question that there is a selection to which the shift can be limited.
        QCOMPARE(prompts_.shiftScopes, QList<bool>{true});
        // The line outside the selection keeps its 590 s. The selected one goes from 540 to 540 -
        // 120 = 420 s.
        QCOMPARE(editor.stamp(0)->remaining, std::optional<double>(590));
        QCOMPARE(editor.stamp(1)->remaining, std::optional<double>(420));
        // The note reports one change, and what is saved holds the shifted stamps.
        QCOMPARE(revisions.count(), 1);
        // The snapshot is read from the document's mirror and not from the editor, so the mirror
        // is brought up to date first.
        window->document().updateMirror();
        QCOMPARE(window->document().snapshot().lines.at(1).stamp->remaining,
                 std::optional<double>(420));
        // However many stamps a shift moves, it is one entry on the stack, and one undo takes it
        // back.
        QCOMPARE(window->undoStack()->count(), 1);
        QCOMPARE(window->undoStack()->undoText(), QStringLiteral("Shift Stamps"));
        window->undoStack()->undo();
        QVERIFY(editor.lines() == before);
        QVERIFY(prompts_.notices.isEmpty());
    }

    void saysSoWhenThereIsNothingToShift()
    {
        const auto window = makeWindow();
        NoteEditorController &editor = window->document().session().editor();
        // Replaces the two stamped lines with one that has no stamp, so there is nothing a shift
        // could move.
        editor.load({NoteSnapshot::Line(u"plain", std::nullopt)});
        // The first call gets an amount and the second a cancel. Both return 0, and only the
        // notice tells them apart.
        prompts_.stampShifts << 30.0 << std::nullopt;
        QSignalSpy revisions(&window->document(), &TimedNoteDocument::revisionChanged);

        QCOMPARE(window->shiftStamps(), 0);
        QCOMPARE(window->shiftStamps(), 0); // cancelled: no notice
        QCOMPARE(prompts_.shiftScopes, (QList<bool>{false, false}));
        QCOMPARE(prompts_.notices, QStringList{QStringLiteral("The note has no stamps to shift.")});
        // A shift that moves nothing must neither mark the note as changed nor leave an empty step
        // to undo.
        QCOMPARE(revisions.count(), 0);
        QCOMPARE(window->undoStack()->count(), 0);
    }

    // The expected seconds count only in accepted rows. In the others they fill the column and are
    // not compared.
    void shiftDialogTakesSignedDurations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("seconds");
        QTest::newRow("minutes back") << "-2:00" << true << -120.0;
        QTest::newRow("seconds forward") << "+15" << true << 15.0;
        // Zero is a readable duration but is refused like unreadable text, since a shift by it
        // would do nothing.
        QTest::newRow("zero moves nothing") << "0:00" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("words") << "two minutes" << false << 0.0;
    }

    void shiftDialogTakesSignedDurations()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, seconds);
        ShiftStampsDialog dialog(false);
        dialog.field()->setText(text);
        // The button and seconds() must agree, so that the dialog cannot be accepted without a
        // value to return.
        QCOMPARE(dialog.shiftButton()->isEnabled(), accepted);
        QCOMPARE(dialog.seconds().has_value(), accepted);
        if (accepted)
            QCOMPARE(*dialog.seconds(), seconds);
    }

    void exportDialogShowsAndReadsTheChoice()
    {
        TimedExportDialog dialog(TimedExportChoice{Format::csv, 12.5});
        // One entry per format, so a format added to the list without a place in the box is
        // noticed here.
        QCOMPARE(dialog.formatBox()->count(), static_cast<int>(TimedExport::allFormats.size()));
        // The offset is shown as minutes and seconds, with the fraction kept, and has to read back
        // as the same 12.5 s.
        QCOMPARE(dialog.offsetField()->text(), QStringLiteral("0:12.5"));
        QVERIFY(dialog.choice() == (TimedExportChoice{Format::csv, 12.5}));

        // The first entry is SubRip. The indexes of the box follow a fixed order, and the choice
        // below relies on it.
        dialog.formatBox()->setCurrentIndex(0);
        dialog.offsetField()->setText(QStringLiteral("-0:05"));
        QVERIFY(dialog.choice() == (TimedExportChoice{Format::subRip, -5}));
        // An empty field is a valid way to say no offset, unlike text that cannot be read as a
        // duration.
        dialog.offsetField()->setText(QString());
        QVERIFY(dialog.choice() == (TimedExportChoice{Format::subRip, 0}));
        QVERIFY(dialog.exportButton()->isEnabled());
        // Text that is no duration gives no choice at all, and the button is disabled so that the
        // dialog cannot be accepted with it.
        dialog.offsetField()->setText(QStringLiteral("soon"));
        QVERIFY(!dialog.choice());
        QVERIFY(!dialog.exportButton()->isEnabled());
    }

    // The recording's time base is there only for a note with a recording; otherwise its button
    // is disabled and says why, and a proposal of it shows the timer's.
    void exportDialogOffersTheRecordingsTimeBase_data()
    {
        // "shown" is the base the dialog must start with. It differs from the proposed one in a
        // single row, where the recording is proposed for a note that has none.
        QTest::addColumn<bool>("hasRecording");
        QTest::addColumn<TimeBase>("proposed");
        QTest::addColumn<TimeBase>("shown");
        QTest::newRow("recorded, timer proposed") << true << TimeBase::timer << TimeBase::timer;
        QTest::newRow("recorded, recording proposed")
            << true << TimeBase::recording << TimeBase::recording;
        QTest::newRow("not recorded, recording proposed")
            << false << TimeBase::recording << TimeBase::timer;
        // The media base is kept with and without a recording, so it does not fall back to the
        // timer as the recording's does.
        QTest::newRow("recorded, media proposed") << true << TimeBase::media << TimeBase::media;
        QTest::newRow("not recorded, media proposed")
            << false << TimeBase::media << TimeBase::media;
    }

    void exportDialogOffersTheRecordingsTimeBase()
    {
        QFETCH(bool, hasRecording);
        QFETCH(TimeBase, proposed);
        QFETCH(TimeBase, shown);
        TimedExportDialog dialog(TimedExportChoice{Format::webVtt, 2, proposed}, hasRecording);
        QCOMPARE(dialog.recordingBaseButton()->isEnabled(), hasRecording);
        QCOMPARE(dialog.recordingBaseButton()->toolTip().contains(QStringLiteral("no recording")),
                 !hasRecording);
        QVERIFY(dialog.choice() == (TimedExportChoice{Format::webVtt, 2, shown}));

        // The hint that belongs to the base shown at first, which is the timer's in some rows
        // only.
        const QString timerHint = dialog.offsetHint()->text();
        // Qt lets code check a disabled button. Without a recording the click is not possible, but
        // choice() must still answer with the timer's base.
        dialog.recordingBaseButton()->setChecked(true);
        const TimeBase chosen = hasRecording ? TimeBase::recording : TimeBase::timer;
        QVERIFY(dialog.choice() == (TimedExportChoice{Format::webVtt, 2, chosen}));
        // The hints can be told apart only where the timer's was on display before and the
        // recording's can really be chosen.
        if (hasRecording && shown == TimeBase::timer)
            QVERIFY(dialog.offsetHint()->text() != timerHint);
        // Going back to the timer shows that the choice follows the buttons in both directions,
        // whatever was proposed.
        dialog.timerBaseButton()->setChecked(true);
        QVERIFY(dialog.choice() == (TimedExportChoice{Format::webVtt, 2, TimeBase::timer}));
        // The media's time base is always there: a note that followed none says so when the
        // export leaves its lines out.
        dialog.mediaBaseButton()->setChecked(true);
        // Checked in every row, so the button has to be enabled for notes without a recording too.
        QVERIFY(dialog.mediaBaseButton()->isEnabled());
        QVERIFY(dialog.choice() == (TimedExportChoice{Format::webVtt, 2, TimeBase::media}));
        QVERIFY(dialog.offsetHint()->text().contains(QStringLiteral("media")));
    }
};

// The class is declared in a source file, so the code that moc generates for its slots has to be
// included here, after the declaration.
TAVRINOL_TEST_MAIN(ExportAndShiftTest)
#include "ExportAndShiftTest.moc"
