// Tests of the preferences: zooming from the View menu, its keys and Ctrl+wheel in every window
// at once, the text font, what new notes start with, the playback lead, the transcription keys'
// step and rewind, and the settings file they are kept in.
#include "Preferences.h"
#include "AppTesting.h"
#include "DocumentManager.h"
#include "FakeMediaSource.h"
#include "MediaFollower.h"
#include "MediaMenu.h"
#include "PlaybackSettings.h"
#include "PreferencesDialog.h"
#include "RecordingPlayback.h"
#include "Settings.h"
#include "WindowPlacement.h"
#include "ZoomController.h"

#include "tavrinol/editor/StampGutterView.h"
#include "tavrinol/editor/TimedTextView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QWheelEvent>

using namespace tavrinol;
using tavrinol::testing::ManualEnvironment;
using tavrinol::testing::ScriptedPrompts;

// Changes the shared preferences by key, wheel, dialog and setter, and checks that open windows,
// new notes and the settings file follow. Each test gets a new DocumentManager from init(), opens
// windows through it and reads the effect back from those windows. Zoom, font and new-note
// defaults go through Preferences::shared(), while lead, step and rewind go through
// PlaybackSettings, whose keys are read and written with Settings::open(). Both outlive a test:
// init() resets zoom and font only, so a test that changes another value puts it back at its end.
class PreferencesTest : public QObject {
    Q_OBJECT

    ManualEnvironment time_;
    // Declared before manager_, as is time_, so both are destroyed after the manager that was
    // built from them.
    ScriptedPrompts prompts_;
    std::unique_ptr<DocumentManager> manager_;

    // Reads the font the text view really has, not the preference, so a change counts only once it
    // has reached the window.
    static QFont textFontOf(NoteWindow *window)
    {
        return window->document().session().editor().textView()->font();
    }
    // A QFont is sized either in pixels or in points, and the unused one reads as -1. Two results
    // compare sensibly only when both fonts are sized in the same unit.
    static qreal sizeOf(const QFont &font)
    {
        return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    }

private slots:
    void init()
    {
        // The shared object still holds what the test before left. The zoom checks count their
        // steps from 100, and std::nullopt drops a chosen font.
        Preferences::shared().setZoom(100);
        Preferences::shared().setTextFont(std::nullopt);
        manager_ = std::make_unique<DocumentManager>(prompts_, time_.environment());
    }
    // Takes the windows' manager down before the next init() resets the zoom and the font.
    void cleanup() { manager_.reset(); }

    void zoomSteps_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("larger");
        QTest::addColumn<int>("smaller");
        // Going up and down from 100 gives its neighbours in the step list.
        QTest::newRow("actual size") << 100 << 110 << 90;
        // 105 is no step itself: the next one is searched by value, so up gives 110 and down gives
        // 100.
        QTest::newRow("between steps") << 105 << 110 << 100;
        // At the top there is nothing larger, so 400 is returned unchanged.
        QTest::newRow("largest") << 400 << 400 << 300;
        // 30 lies below the lowest step. Going up joins the list at 50, and going down stays at 30
        // instead of jumping up to 50.
        QTest::newRow("smallest") << 30 << 50 << 30;
    }

    void zoomSteps()
    {
        // nextStep() is a static calculation on the given percentage, so no window and no stored
        // zoom are involved.
        QFETCH(int, from);
        QFETCH(int, larger);
        QFETCH(int, smaller);
        QCOMPARE(ZoomController::nextStep(from, true), larger);
        QCOMPARE(ZoomController::nextStep(from, false), smaller);
    }

    // Every key and the wheel change the zoom of all windows, text and stamps together.
    void zoomsEveryWindowFromKeysAndWheel()
    {
        NoteWindow *first = manager_->newDocument();
        NoteWindow *second = manager_->newDocument();
        // Shortcuts are matched against the active window, so the keys below would go nowhere
        // before activation is complete.
        first->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(first));
        TimedTextView *view = first->document().session().editor().textView();
        view->setFocus();
        // Measured at 100 percent, before the first key. These two sizes are the baseline for the
        // growth checks and for the return to actual size.
        const qreal actual = sizeOf(textFontOf(first));
        const qreal stampActual =
            sizeOf(second->document().session().editor().gutter()->stampFont());

        // The steps are uneven: the first key goes from 100 to 110, the second from 110 to 125.
        QTest::keySequence(view, QKeySequence(Qt::CTRL | Qt::Key_Plus));
        QCOMPARE(Preferences::shared().zoom(), 110);
        QTest::keySequence(view, QKeySequence(Qt::CTRL | Qt::Key_Equal));
        QCOMPARE(Preferences::shared().zoom(), 125);
        // The keys went to the first window only; the second must have grown with it, its stamps
        // included.
        QCOMPARE(sizeOf(textFontOf(second)), sizeOf(textFontOf(first)));
        QVERIFY(sizeOf(textFontOf(second)) > actual);
        QVERIFY(sizeOf(second->document().session().editor().gutter()->stampFont()) > stampActual);
        QTest::keySequence(view, QKeySequence(Qt::CTRL | Qt::Key_Minus));
        QCOMPARE(Preferences::shared().zoom(), 110);

        // A wheel notch is 120 units in Qt, so -240 is two notches down: 110 to 100 to 90.
        QWheelEvent wheel(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, -240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        // Scroll areas take their wheel events through the viewport. sendEvent() returns after
        // delivery, so the zoom can be checked straight away.
        QApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(Preferences::shared().zoom(), 90);
        // Qt's own Ctrl+wheel zoom of the text alone did not run.
        QCOMPARE(sizeOf(textFontOf(first)), sizeOf(textFontOf(second)));

        // The action is enabled at 90 and must turn itself off once the zoom is back at 100.
        QVERIFY(first->zoom()->actualSizeAction()->isEnabled());
        first->zoom()->actualSizeAction()->trigger();
        QCOMPARE(Preferences::shared().zoom(), 100);
        QCOMPARE(sizeOf(textFontOf(first)), actual);
        QVERIFY(!first->zoom()->actualSizeAction()->isEnabled());
    }

    void valuesAreKeptInTheConfigFolder()
    {
        // Sets values that differ from those restored at the end, so that reading them back cannot
        // succeed on defaults alone.
        Preferences &preferences = Preferences::shared();
        QFont font(QStringLiteral("Serif"));
        font.setPointSizeF(17);
        preferences.setTextFont(font);
        preferences.setZoom(150);
        preferences.setDefaultDuration(25 * 60);
        preferences.setDefaultStampMode(StampMode::clock);
        preferences.setDefaultFormat(StampFormat::exact);
        preferences.setReopensNotes(true);
        // The file is looked for right after the setters, with no closing or flushing step in
        // between.
        QVERIFY(QFileInfo::exists(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/tavrinol/tavrinol.conf")));

        // The zoom is written twice, 150 and then 100, and after reload() the later value must be
        // the one read.
        preferences.setZoom(100);
        preferences.reload();
        QCOMPARE(preferences.textFont()->family(), font.family());
        QCOMPARE(preferences.textFont()->pointSizeF(), 17.0);
        QCOMPARE(preferences.zoom(), 100);
        // 25 * 60 seconds, read back as the double 1500.0.
        QCOMPARE(preferences.defaultDuration(), 1500.0);
        QCOMPARE(preferences.defaultStampMode(), StampMode::clock);
        QCOMPARE(preferences.defaultFormat(), StampFormat::exact);
        QCOMPARE(preferences.reopensNotes(), true);
        // init() does not reset these four, and later tests count on them, such as the 3600
        // seconds of a new note's timer.
        preferences.setReopensNotes(false);
        preferences.setDefaultDuration(3600);
        preferences.setDefaultStampMode(StampMode::countdown);
        preferences.setDefaultFormat(StampFormat::clock);
    }

    // Through the dialog: every change applies at once, to new notes and to open windows.
    void dialogAppliesAtOnce()
    {
        // Opened before any change, so that it can show at the end that new defaults leave
        // existing notes alone.
        NoteWindow *open = manager_->newDocument();
        PreferencesDialog dialog;
        dialog.present();
        // Twenty minutes, which the new note's timer must report as 1200 seconds.
        dialog.durationField()->setTime(QTime(0, 20, 0));
        // Index 1 is the mode the new note below reports as StampMode::clock.
        dialog.stampModeField()->setCurrentIndex(1);
        // With boxes 0 and 2 unticked the format becomes StampFormat::minutesOnly. Box 3 depends
        // on box 2 and is disabled along with it.
        dialog.detailBox(0)->setChecked(false);
        dialog.detailBox(2)->setChecked(false);
        QVERIFY(!dialog.detailBox(3)->isEnabled());
        // While the desktop font is in use there is no font to choose. Unticking the box gives
        // textFont() a value at once, without the button being pressed.
        QCOMPARE(dialog.fontButton()->isEnabled(), false);
        dialog.desktopFontBox()->setChecked(false);
        QVERIFY(dialog.fontButton()->isEnabled());
        QVERIFY(Preferences::shared().textFont().has_value());

        // No button was pressed to confirm the dialog, yet this window must already start with the
        // new values.
        NoteWindow *fresh = manager_->newDocument();
        NoteSession &session = fresh->document().session();
        QCOMPARE(session.timer().duration(), 1200.0);
        QCOMPARE(session.editor().stampMode(), StampMode::clock);
        QCOMPARE(session.editor().format(), StampFormat::minutesOnly);
        // Applying the defaults is not an edit: a new note must open unmodified and at revision 0,
        // or closing it untouched would ask about saving.
        QVERIFY(!fresh->isWindowModified());
        QCOMPARE(fresh->document().revision(), 0);
        // The note already open keeps its own timer, mode and detail.
        QCOMPARE(open->document().session().timer().duration(), 3600.0);

        // The zoom is 100 from init(), so the 30 points arrive in both views unscaled.
        QFont big = Preferences::shared().effectiveTextFont();
        big.setPointSizeF(30);
        Preferences::shared().setTextFont(big);
        QCOMPARE(textFontOf(open).pointSizeF(), 30.0);
        QCOMPARE(textFontOf(fresh).pointSizeF(), 30.0);

        // Puts the defaults back for the later tests; the font is left to init().
        dialog.durationField()->setTime(QTime(1, 0, 0));
        dialog.stampModeField()->setCurrentIndex(0);
        Preferences::shared().setDefaultFormat(StampFormat::clock);
    }

    // The lead set in the dialog is kept in the settings file and is the one an open window's
    // Play from Here uses next, without a restart.
    void leadAppliesToOpenWindowsAtOnce()
    {
        // Opened before the dialog, so the new lead has to reach a window that already exists.
        NoteWindow *open = manager_->newDocument();
        QVERIFY(open->playback());
        PreferencesDialog dialog;
        dialog.present();
        QCOMPARE(dialog.leadField()->value(), 5);
        QCOMPARE(dialog.leadField()->maximum(), 60);

        dialog.leadField()->setValue(12);
        // The lead is called as a function each time it is needed, so the window sees the new
        // number without being told of it.
        QCOMPARE(open->playback()->lead(), 12.0);
        QCOMPARE(Settings::open()->value(QLatin1String(PlaybackSettings::leadKey)).toDouble(),
                 12.0);
        // Zero is a valid lead, not a sign for the default.
        dialog.leadField()->setValue(0);
        QCOMPARE(open->playback()->lead(), 0.0);

        // The setting lives on in the file, and later tests expect the default.
        PlaybackSettings::setLead(PlaybackSettings::defaultLead);
    }

    // A lead written into the settings file by hand.
    void leadReadsFromTheSettingsFile_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("lead");
        QTest::addColumn<int>("shown");
        // The playback uses the fraction as it stands, but the field holds whole seconds and
        // rounds 2.5 to 3.
        QTest::newRow("fraction") << "2.5" << 2.5 << 3;
        // Numbers out of range are pulled to the nearer end: 120 becomes 60 and -3 becomes 0.
        QTest::newRow("too long") << "120" << 60.0 << 60;
        QTest::newRow("negative") << "-3" << 0.0 << 0;
        // Text that is no number gives the default of 5, not an end of the range.
        QTest::newRow("not a number") << "soon" << 5.0 << 5;
        // Qt parses "inf" as a number, so it needs its own check; plain limiting to the range
        // would make it 60.
        QTest::newRow("not finite") << "inf" << 5.0 << 5;
    }

    void leadReadsFromTheSettingsFile()
    {
        QFETCH(QString, stored);
        QFETCH(double, lead);
        QFETCH(int, shown);
        // Written past setLead(), as an editor would do it, so any correction has to happen on
        // reading.
        Settings::open()->setValue(QLatin1String(PlaybackSettings::leadKey), stored);
        QCOMPARE(PlaybackSettings::lead(), lead);
        // Constructing the dialog fills the field. Were that taken for a change, "120" in the file
        // would become "60".
        PreferencesDialog dialog;
        QCOMPARE(dialog.leadField()->value(), shown);
        // Showing a value is no change: what the file says stays.
        QCOMPARE(Settings::open()->value(QLatin1String(PlaybackSettings::leadKey)).toString(),
                 stored);
        Settings::open()->remove(QLatin1String(PlaybackSettings::leadKey));
    }

    // The step and the rewind set in the dialog are the ones every open window's transcription
    // keys use next; the Media menu titles the step.
    void transcriptionKeysFollowThePreferences()
    {
        // Two windows, to show that the values are shared and not held by the one that was active.
        NoteWindow *windows[] = {manager_->newDocument(), manager_->newDocument()};
        testing::FakeMediaSource *sources[2];
        for (int i = 0; i < 2; ++i) {
            auto source = std::make_unique<testing::FakeMediaSource>();
            // The follower takes ownership below; the raw pointer stays usable to read the calls
            // and change the state while the follower keeps the source.
            sources[i] = source.get();
            windows[i]->mediaMenu()->follower().follow(std::move(source));
        }
        PreferencesDialog dialog;
        dialog.present();
        QCOMPARE(dialog.stepField()->value(), 5);
        QCOMPARE(dialog.rewindField()->value(), 2);

        dialog.stepField()->setValue(10);
        // The lowest value is shown as a word instead of a number of seconds.
        dialog.rewindField()->setValue(0);
        QCOMPARE(dialog.rewindField()->text(), QStringLiteral("Off"));
        for (int i = 0; i < 2; ++i) {
            MediaMenu *menu = windows[i]->mediaMenu();
            // Back is a relative seek with a negative step, forward one with a positive step.
            menu->backAction()->trigger();
            menu->forwardAction()->trigger();
            // Off: resuming plays from where the pause left it.
            menu->playPauseAction()->trigger();
            QCOMPARE(sources[i]->calls, (QStringList{"seekBy -10", "seekBy 10", "play"}));
            // The titles are brought up to date when the menu is about to show, so the signal is
            // sent by hand.
            emit menu->aboutToShow();
            QCOMPARE(menu->backAction()->text(), QStringLiteral("&Back 10 s"));
            QCOMPARE(menu->forwardAction()->text(), QStringLiteral("F&orward 10 s"));
        }

        // The rewind is an absolute seek made before playing: 10 - 3 gives "seek 7".
        dialog.rewindField()->setValue(3);
        sources[0]->calls.clear();
        windows[0]->mediaMenu()->playPauseAction()->trigger();
        QCOMPARE(sources[0]->calls, (QStringList{"seek 7", "play"}));
        // A source that cannot seek resumes where it is.
        sources[0]->seekable = false;
        sources[0]->calls.clear();
        windows[0]->mediaMenu()->playPauseAction()->trigger();
        QCOMPARE(sources[0]->calls, QStringList{"play"});
        // Playing, the key pauses, whatever the rewind.
        sources[0]->playing = true;
        sources[0]->calls.clear();
        windows[0]->mediaMenu()->playPauseAction()->trigger();
        QCOMPARE(sources[0]->calls, QStringList{"toggle"});

        // Both values are in the settings file, and the next tests and runs start from the
        // defaults.
        PlaybackSettings::setStep(PlaybackSettings::defaultStep);
        PlaybackSettings::setRewind(PlaybackSettings::defaultRewind);
    }

    // A step or a rewind written into the settings file by hand.
    void transcriptionSettingsReadFromTheFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("seconds");
        const QString step = QLatin1String(PlaybackSettings::stepKey);
        const QString rewind = QLatin1String(PlaybackSettings::rewindKey);
        // A step lies between 1 and 60 seconds. Zero is raised to 1, since such a step would not
        // move at all.
        QTest::newRow("step") << step << "3" << 3.0;
        QTest::newRow("step of nothing") << step << "0" << 1.0;
        QTest::newRow("step too long") << step << "600" << 60.0;
        QTest::newRow("step not a number") << step << "soon" << 5.0;
        // Zero is allowed for the rewind, where it means off; its upper end is 30.
        QTest::newRow("rewind off") << rewind << "0" << 0.0;
        QTest::newRow("rewind negative") << rewind << "-2" << 0.0;
        QTest::newRow("rewind too long") << rewind << "90" << 30.0;
        // Comparisons with "nan" are false, so limiting to a range would let it through. It gives
        // the default of 2.
        QTest::newRow("rewind not finite") << rewind << "nan" << 2.0;
    }

    void transcriptionSettingsReadFromTheFile()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(double, seconds);
        Settings::open()->setValue(key, stored);
        // The row's key decides which getter and which field are compared, so one body serves both
        // settings.
        const bool isStep = key == QLatin1String(PlaybackSettings::stepKey);
        QCOMPARE(isStep ? PlaybackSettings::step() : PlaybackSettings::rewind(), seconds);
        PreferencesDialog dialog;
        // The cast loses nothing, as the expected seconds in the rows are whole numbers.
        QCOMPARE((isStep ? dialog.stepField() : dialog.rewindField())->value(),
                 static_cast<int>(seconds));
        QCOMPARE(Settings::open()->value(key).toString(), stored);
        Settings::open()->remove(key);
    }

    // The last closed window's size comes back; a window opened over a shown one steps aside.
    void windowPlacementIsRemembered()
    {
        NoteWindow *first = manager_->newDocument();
        // The size is unusual on purpose, so that it cannot be mistaken for a default size.
        first->resize(810, 610);
        first->move(40, 30);
        QVERIFY(first->close());
        // A closed window leaves the list a little later, through the event loop, so this waits
        // instead of checking once.
        QTRY_VERIFY(manager_->windows().isEmpty());
        // The placement is kept per screen, under a key in the "windows/" group.
        const QString key = WindowPlacement::keyFor(QGuiApplication::primaryScreen());
        QVERIFY(key.startsWith(QStringLiteral("windows/")));

        NoteWindow *second = manager_->newDocument();
        QCOMPARE(second->size(), QSize(810, 610));
        // The second window is still shown, so the third takes the same size but moves 24 pixels
        // right and down, leaving the one below visible.
        NoteWindow *third = manager_->newDocument();
        QCOMPARE(third->size(), QSize(810, 610));
        QCOMPARE(third->pos(), second->pos() + QPoint(24, 24));
    }
};

TAVRINOL_TEST_MAIN(PreferencesTest)
#include "PreferencesTest.moc"
