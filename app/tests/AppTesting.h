// AppTesting: what the program's tests share: scripted prompts, hand-driven time, a test main.
#pragma once

#include "DocumentPrompts.h"
#include "ManualTime.h"
#include "NoteEnvironment.h"
#include "NoteSession.h"
#include "NoteWindow.h"
#include "TimedNoteDocument.h"

#include "tavrinol/MarkdownNote.h"
#include "tavrinol/editor/NoteEditorController.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace tavrinol::testing {

/// Answers the document layer's questions from queues the test fills, and records every
/// question and error message. An unexpected question fails the test.
class ScriptedPrompts final : public DocumentPrompts {
public:
    struct Error {
        QString message;
        QString reason;
    };

    QList<SaveChoice> saveChoices;
    QList<std::optional<QString>> savePaths;
    QList<QStringList> filesToOpen;
    QList<std::optional<QString>> exportPaths;
    QList<std::optional<TimedExportChoice>> timedExportChoices;
    QList<std::optional<QString>> timedExportPaths;
    QList<std::optional<double>> stampShifts;

    QList<RecoveryChoice> recoveryChoices;
    QList<DiskChoice> diskChoices;
    QList<bool> overwriteAnswers;
    QList<bool> replaceRecordingAnswers;

    QStringList savePrompts;     ///< document names asked about
    QStringList recoveryPrompts; ///< names of the notes offered for recovery
    QStringList recoveryReasons; ///< the reasons said with them (empty when none was)
    QStringList diskPrompts;     ///< names asked about a reload or an overwrite
    QStringList notices;
    QStringList recordingPrompts;    ///< recordings a new one was to replace
    QList<Error> warnings;           ///< what showWarning() said, detail as the reason
    QStringList proposedPaths;       ///< proposals of the save dialogs
    QStringList proposedExportPaths; ///< proposals of the export dialogs
    QList<TimedExportChoice> proposedTimedExports; ///< proposals of the File → Export… dialogs
    QStringList proposedTimedExportPaths;          ///< and of their file dialogs
    QList<bool> timedExportRecordings;             ///< whether each offered the recording
    QList<bool> shiftScopes;                       ///< selectionOnly of each shift question
    QList<Error> errors;

    SaveChoice askToSaveChanges(QWidget *, const QString &documentName) override
    {
        savePrompts << documentName;
        if (saveChoices.isEmpty()) {
            QTest::qFail("unexpected question: save changes?", __FILE__, __LINE__);
            return SaveChoice::cancel;
        }
        return saveChoices.takeFirst();
    }
    QStringList askForFilesToOpen(QWidget *) override
    {
        return filesToOpen.isEmpty() ? QStringList() : filesToOpen.takeFirst();
    }
    std::optional<QString> askForSavePath(QWidget *, const QString &proposedPath) override
    {
        proposedPaths << proposedPath;
        if (savePaths.isEmpty()) {
            QTest::qFail("unexpected question: save where?", __FILE__, __LINE__);
            return std::nullopt;
        }
        return savePaths.takeFirst();
    }
    std::optional<QString> askForExportPath(QWidget *, const QString &proposedPath) override
    {
        proposedExportPaths << proposedPath;
        if (exportPaths.isEmpty()) {
            QTest::qFail("unexpected question: export where?", __FILE__, __LINE__);
            return std::nullopt;
        }
        return exportPaths.takeFirst();
    }
    std::optional<TimedExportChoice> askForTimedExport(QWidget *, const TimedExportChoice &proposed,
                                                       bool hasRecording) override
    {
        proposedTimedExports << proposed;
        timedExportRecordings << hasRecording;
        if (timedExportChoices.isEmpty()) {
            QTest::qFail("unexpected question: export how?", __FILE__, __LINE__);
            return std::nullopt;
        }
        return timedExportChoices.takeFirst();
    }
    std::optional<QString> askForTimedExportPath(QWidget *, const QString &proposedPath,
                                                 TimedExport::Format) override
    {
        proposedTimedExportPaths << proposedPath;
        if (timedExportPaths.isEmpty()) {
            QTest::qFail("unexpected question: export where?", __FILE__, __LINE__);
            return std::nullopt;
        }
        return timedExportPaths.takeFirst();
    }
    std::optional<double> askForStampShift(QWidget *, bool selectionOnly) override
    {
        shiftScopes << selectionOnly;
        if (stampShifts.isEmpty()) {
            QTest::qFail("unexpected question: shift by how much?", __FILE__, __LINE__);
            return std::nullopt;
        }
        return stampShifts.takeFirst();
    }
    void showError(QWidget *, const QString &message, const QString &reason) override
    {
        errors.append({message, reason});
    }
    RecoveryChoice askToRecover(const QString &documentName, const QDateTime &) override
    {
        recoveryPrompts << documentName;
        recoveryReasons << QString();
        if (recoveryChoices.isEmpty()) {
            QTest::qFail("unexpected question: recover?", __FILE__, __LINE__);
            return RecoveryChoice::later;
        }
        return recoveryChoices.takeFirst();
    }
    RecoveryChoice askToRecoverWithReason(const QString &documentName, const QDateTime &written,
                                          const QString &reason) override
    {
        const RecoveryChoice choice = askToRecover(documentName, written);
        recoveryReasons.last() = reason;
        return choice;
    }
    DiskChoice askToReloadChangedFile(QWidget *, const QString &documentName) override
    {
        diskPrompts << documentName;
        if (diskChoices.isEmpty()) {
            QTest::qFail("unexpected question: reload?", __FILE__, __LINE__);
            return DiskChoice::keepMine;
        }
        return diskChoices.takeFirst();
    }
    bool askToOverwriteChangedFile(QWidget *, const QString &documentName) override
    {
        diskPrompts << documentName;
        if (overwriteAnswers.isEmpty()) {
            QTest::qFail("unexpected question: overwrite?", __FILE__, __LINE__);
            return false;
        }
        return overwriteAnswers.takeFirst();
    }
    void showNotice(QWidget *, const QString &message) override { notices << message; }
    bool askToReplaceRecording(QWidget *, const QString &recordingName) override
    {
        recordingPrompts << recordingName;
        if (replaceRecordingAnswers.isEmpty()) {
            QTest::qFail("unexpected question: replace the recording?", __FILE__, __LINE__);
            return false;
        }
        return replaceRecordingAnswers.takeFirst();
    }
    void showWarning(QWidget *, const QString &message, const QString &detail) override
    {
        warnings.append({message, detail});
    }
};

/// A session environment whose time moves only when the test says so and whose beeps are counted.
struct ManualEnvironment {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTickScheduler> scheduler = std::make_shared<ManualTickScheduler>();
    std::shared_ptr<int> beeps = std::make_shared<int>(0);

    NoteEnvironment environment() const
    {
        return {clock, scheduler, [beeps = beeps] { ++*beeps; }};
    }

    /// Moves the clock by \a seconds and lets the timer tick once.
    void advance(double seconds) const
    {
        clock->advance(seconds);
        scheduler->fire();
    }

    /// A window on a new, empty note in this environment, owned by the test (not deleted when
    /// it closes).
    std::unique_ptr<NoteWindow> newWindow() const
    {
        auto window =
            std::make_unique<NoteWindow>(std::make_unique<TimedNoteDocument>(environment()));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }
};

/// Writes \a bytes to \a path, failing the test when that does not work.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// The bytes at \a path; empty when the file cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The note a file of \a bytes holds.
inline NoteSnapshot parseNote(const QByteArray &bytes)
{
    return MarkdownNote::snapshot(QString::fromUtf8(bytes).toStdU16String());
}

/// Sets \a driver up to run with \a home as its home, state and runtime folder, on the offscreen
/// platform, its errors forwarded to the test's.
inline void prepareDriver(QProcess &driver, const QTemporaryDir &home)
{
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_STATE_HOME", home.filePath("state"));
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    driver.setProcessEnvironment(environment);
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

/// The editor of the note shown in \a window.
inline NoteEditorController &editorOf(NoteWindow *window)
{
    return window->document().session().editor();
}

/// The document's snapshot as a thread other than the GUI thread reads it.
/// Shows \a window active and gives its text the focus; false when that did not work.
inline bool showWithTextFocused(NoteWindow &window)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    TimedTextView *view = editorOf(&window).textView();
    view->setFocus();
    return QApplication::focusWidget() == view;
}

inline std::optional<NoteSnapshot> snapshotFromWorker(TimedNoteDocument &document)
{
    std::optional<NoteSnapshot> result;
    std::thread worker([&] { result = document.snapshot(); });
    worker.join();
    return result;
}

/// The bytes of the note file that holds \a snapshot.
inline QByteArray noteBytes(const NoteSnapshot &snapshot)
{
    return QString::fromStdU16String(MarkdownNote::text(snapshot)).toUtf8();
}

// A paused note in clock mode with two stamped lines, as a file would hold it.
inline NoteSnapshot pausedNote()
{
    const Instant nine = Instant(std::chrono::hours(24 * 365 * 55));
    return NoteSnapshot(1, 5400, 754, StampFormat::minutesOnly, StampMode::clock,
                        {NoteSnapshot::Line(u"Agenda", LineStamp(1200, nine, StampMode::countdown)),
                         NoteSnapshot::Line(u"Budget", LineStamp(std::nullopt, nine, std::nullopt)),
                         NoteSnapshot::Line(u"", std::nullopt)});
}

} // namespace tavrinol::testing

/// A test main for widget tests: the offscreen platform unless one is set, a private runtime
/// folder so Qt does not warn about a missing XDG_RUNTIME_DIR, and a private config folder so the
/// tests neither read nor change the user's preferences and recent notes.
#define TAVRINOL_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTemporaryDir runtime;                                                                     \
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());                                  \
        QTemporaryDir config;                                                                      \
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());                                   \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QApplication application(argc, argv);                                                      \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
