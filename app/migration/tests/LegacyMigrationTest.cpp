// Tests of the legacy note migration against a temporary data folder and documents folder, with
// the alert answered by script.
#include "LegacyMigration.h"
#include "LimitedFolder.h"

#include <tavrinol/MarkdownNote.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using tavrinol::AlertPrompt;
using tavrinol::LegacyMigration;
using Outcome = LegacyMigration::Outcome;

// Gives the enum a metatype for the Outcome column of the data-driven test. The macro specialises
// a Qt template, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Outcome)

namespace {

// Answers every alert with a fixed button and remembers what it was asked.
class ScriptedPrompt final : public AlertPrompt {
public:
    explicit ScriptedPrompt(int answer) : answer_(answer) {}

    int ask(const QString &message, const QString &informativeText,
            const QStringList &buttons) override
    {
        // A count, not a flag, so that a test can tell one alert from two; the fields below hold
        // only the latest alert.
        ++asked;
        this->message = message;
        this->informativeText = informativeText;
        this->buttons = buttons;
        return answer_;
    }

    int asked = 0;
    QString message;
    QString informativeText;
    QStringList buttons;

private:
    int answer_;
};

// The values are indexes into LegacyMigration::buttons(), so their order must follow it.
enum Button { openIt = 0, later = 1 };

// Sets an environment variable for one scope and puts the old state back afterwards.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char *name, const QString &value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvironmentOverride()
    {
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char *name_;
    // qgetenv() gives an empty array both for an unset variable and for one set to nothing; this
    // flag lets the destructor unset the first and restore the second.
    bool wasSet_;
    QByteArray old_;
};

// A legacy store file: one snapshot as JSON with the given "lines" array.
QByteArray legacyJson(const QByteArray &lines)
{
    // The 1500 seconds come back as "timer: 00:25:00" and the 750.5 as "remaining: 00:12:30.500"
    // in the note that writesTheNoteAndAsks() expects.
    return "{\"duration\": 1500, \"heldRemaining\": 750.5, \"format\": {\"hours\": true, "
           "\"minutes\": true, \"seconds\": true, \"subseconds\": false}, \"stampMode\": "
           "\"countdown\", \"version\": 1, \"lines\": " +
           lines + "}";
}

// A file that cannot be opened reads as empty, so a check for absence needs QFile::exists()
// instead.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    // Makes the parent folders first, since opening a file for writing creates none. A failure
    // here shows up as a failed open.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

class LegacyMigrationTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void decidesWhatToRecover_data();
    void decidesWhatToRecover();
    void writesTheNoteAndAsks_data();
    void writesTheNoteAndAsks();
    void neverReplacesAnExistingFile();
    void keepsTheLegacyFileWhenTheWriteFails();
    void keepsTheLegacyFileOnAFullDisk();
    void secondStartShowsNothing();
    void usesTheDocumentsFolderOfHome();

private:
    // Runs one migration into \a documents (the default folder when absent), asking \a prompt.
    LegacyMigration::Result migrate(ScriptedPrompt &prompt, std::optional<QString> documents);

    std::optional<QTemporaryDir> root_;
    QString legacyFile_;
    QString documents_;
    QStringList opened_;
};

// QTest calls this before each test function and before each data row, so no row sees files left
// by another. Replacing the QTemporaryDir deletes the previous tree.
void LegacyMigrationTest::init()
{
    root_.emplace();
    QVERIFY(root_->isValid());
    // Must be set before a LegacyMigration is constructed, because its constructor picks the
    // legacy store. This keeps the tests on the temporary tree instead of the user's own data
    // folder.
    qputenv("XDG_DATA_HOME", root_->filePath(QStringLiteral("data")).toLocal8Bit());
    legacyFile_ = root_->filePath(QStringLiteral("data/Orvalenta/session.json"));
    // Not there yet: the migration makes it.
    documents_ = root_->filePath(QStringLiteral("Documents"));
    // The same test object serves all the tests, so paths opened in an earlier one would still be
    // here.
    opened_.clear();
}

// Builds a new LegacyMigration for each call, as a new program start would, and passes no store,
// so that legacyStore() is exercised too. Opening a file only records its path in opened_.
LegacyMigration::Result LegacyMigrationTest::migrate(ScriptedPrompt &prompt,
                                                     std::optional<QString> documents)
{
    LegacyMigration migration(
        prompt, [this](const QString &path) { opened_.append(path); }, std::move(documents));
    return migration.migrateLegacyNote();
}

void LegacyMigrationTest::decidesWhatToRecover_data()
{
    QTest::addColumn<QByteArray>("legacy"); // null: no legacy file
    QTest::addColumn<Outcome>("outcome");
    // Whether the legacy file exists after the run, so it is false as well when there was none to
    // begin with.
    QTest::addColumn<bool>("legacyKept");

    QTest::newRow("no legacy file") << QByteArray() << Outcome::nothingToRecover << false;
    // Content that does not load as a snapshot must stay on disk: the migration deletes only what
    // it has read.
    QTest::newRow("not a snapshot") << QByteArray("{}") << Outcome::nothingToRecover << true;
    QTest::newRow("not JSON") << QByteArray("session") << Outcome::nothingToRecover << true;
    QTest::newRow("no lines") << legacyJson("[]") << Outcome::discardedEmpty << false;
    QTest::newRow("three empty lines")
        << legacyJson(R"([{"text": ""}, {"text": ""}, {"text": ""}])") << Outcome::discardedEmpty
        << false;
    // Only a line's text decides; a stamp on an empty line does not make it worth recovering.
    QTest::newRow("an empty stamped line")
        << legacyJson(R"([{"text": "", "stamp": {"kind": "countdown", "remaining": 3}}])")
        << Outcome::discardedEmpty << false;
    QTest::newRow("a line of spaces")
        << legacyJson(R"([{"text": "   "}])") << Outcome::recovered << false;
    QTest::newRow("empty and x") << legacyJson(R"([{"text": ""}, {"text": "x"}])")
                                 << Outcome::recovered << false;
}

void LegacyMigrationTest::decidesWhatToRecover()
{
    QFETCH(QByteArray, legacy);
    QFETCH(Outcome, outcome);
    QFETCH(bool, legacyKept);

    // Tests for null rather than empty: a null array means that no file is made, while an empty
    // one would make an empty file.
    if (!legacy.isNull())
        QVERIFY(writeFile(legacyFile_, legacy));
    ScriptedPrompt prompt(later);
    const LegacyMigration::Result result = migrate(prompt, documents_);

    QCOMPARE(result.outcome, outcome);
    QCOMPARE(QFile::exists(legacyFile_), legacyKept);
    const bool recovered = outcome == Outcome::recovered;
    QCOMPARE(prompt.asked, recovered ? 1 : 0);
    // Listing a folder that does not exist gives an empty list, which covers the rows where the
    // migration returns before making the documents folder.
    const QStringList written = QDir(documents_).entryList(QDir::Files);
    QCOMPARE(written, recovered ? QStringList{"Recovered session.md"} : QStringList{});
    QVERIFY(opened_.isEmpty());
}

void LegacyMigrationTest::writesTheNoteAndAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opens");

    // The casts match the column's type: QTest checks the streamed type against it, and a plain
    // Button is not an int.
    QTest::newRow("Open It") << int(openIt) << true;
    QTest::newRow("Later") << int(later) << false;
}

void LegacyMigrationTest::writesTheNoteAndAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, opens);

    // The stamp's 1490.25 seconds are 24 minutes (1440) and 50.25 seconds, hence "[00:24:50.250]"
    // below. The empty second line becomes the blank line between the two texts.
    QVERIFY(
        writeFile(legacyFile_, legacyJson(R"([{"text": "first point", "stamp": {"kind": "countdown",
                                       "remaining": 1490.25}}, {"text": ""}, {"text": "x"}])")));
    ScriptedPrompt prompt(answer);
    const LegacyMigration::Result result = migrate(prompt, documents_);

    const QString expectedPath = documents_ + QStringLiteral("/Recovered session.md");
    QCOMPARE(result.outcome, Outcome::recovered);
    QCOMPARE(result.recoveredPath, expectedPath);
    QCOMPARE(readAll(expectedPath),
             QByteArray("---\ntimer: 00:25:00\nremaining: 00:12:30.500\ndetail: h:m:s\n---\n\n"
                        "[00:24:50.250] first point\n\nx\n"));
    QCOMPARE(prompt.message, QStringLiteral("Your previous note was saved as a file"));
    QCOMPARE(prompt.informativeText,
             QStringLiteral("Notes are Markdown documents now. The note from the old "
                            "single-session storage is at ") +
                 expectedPath + QStringLiteral("."));
    QCOMPARE(prompt.buttons, (QStringList{"Open It", "Later"}));
    QCOMPARE(opened_, opens ? QStringList{expectedPath} : QStringList{});
    // The legacy file goes after either answer, since the note is already on disk before the alert
    // is shown.
    QVERIFY(!QFile::exists(legacyFile_));
}

void LegacyMigrationTest::neverReplacesAnExistingFile()
{
    // An earlier recovery the user has edited, a name taken by a dangling link, and a folder.
    QVERIFY(writeFile(documents_ + QStringLiteral("/Recovered session.md"), "edited by hand\n"));
    // QFileInfo::exists() follows the link and reports false for its missing target, so only the
    // isSymLink() check makes this name count as taken.
    QVERIFY(QFile::link(root_->filePath(QStringLiteral("gone")),
                        documents_ + QStringLiteral("/Recovered session 2.md")));
    QVERIFY(QDir().mkpath(documents_ + QStringLiteral("/Recovered session 3.md")));
    QVERIFY(writeFile(legacyFile_, legacyJson(R"([{"text": "x"}])")));

    ScriptedPrompt prompt(later);
    const LegacyMigration::Result result = migrate(prompt, documents_);

    // The plain name, 2 and 3 are all taken, so the series reaches 4.
    const QString expectedPath = documents_ + QStringLiteral("/Recovered session 4.md");
    QCOMPARE(result.outcome, Outcome::recovered);
    QCOMPARE(result.recoveredPath, expectedPath);
    QVERIFY(prompt.informativeText.endsWith(expectedPath + QStringLiteral(".")));
    QCOMPARE(readAll(documents_ + QStringLiteral("/Recovered session.md")),
             QByteArray("edited by hand\n"));
    // The link's target is still missing, so nothing was written through the link.
    QVERIFY(!QFileInfo::exists(root_->filePath(QStringLiteral("gone"))));
    QVERIFY(readAll(expectedPath).endsWith("\nx\n"));
}

void LegacyMigrationTest::keepsTheLegacyFileWhenTheWriteFails()
{
    // A file where the documents folder should be: the folder cannot be made, even as root.
    QVERIFY(writeFile(documents_, "in the way"));
    QVERIFY(writeFile(legacyFile_, legacyJson(R"([{"text": "x"}])")));

    // Answers with index 0, which is "OK" in this alert and "Open It" in the other; the empty
    // opened_ below shows that a failed write never leads to opening a file.
    ScriptedPrompt prompt(openIt);
    const LegacyMigration::Result result = migrate(prompt, documents_);

    QCOMPARE(result.outcome, Outcome::writeFailed);
    // Told that the old note is still where it was, and why it was not moved.
    QCOMPARE(prompt.asked, 1);
    QCOMPARE(prompt.message, LegacyMigration::failedMessage());
    QCOMPARE(prompt.buttons, QStringList{"OK"});
    QVERIFY2(prompt.informativeText.contains(legacyFile_), qPrintable(prompt.informativeText));
    QVERIFY(opened_.isEmpty());
    QVERIFY(QFile::exists(legacyFile_));
    // The file standing in the folder's place keeps its contents.
    QCOMPARE(readAll(documents_), QByteArray("in the way"));
}

// The note does not fit: no empty "Recovered session.md" is left, nothing is said to be saved,
// the legacy file stays for the next start, and the user is told so and why.
void LegacyMigrationTest::keepsTheLegacyFileOnAFullDisk()
{
    QVERIFY(writeFile(legacyFile_, legacyJson(R"([{"text": "the only copy of this note"}])")));
    tavrinol::testing::LimitedFolder documents;
    qInfo("limited by %s", documents.how());
    documents.fill();

    ScriptedPrompt prompt(openIt);
    const LegacyMigration::Result result = migrate(prompt, documents.path());

    QCOMPARE(result.outcome, Outcome::writeFailed);
    QCOMPARE(prompt.asked, 1);
    QCOMPARE(prompt.message, LegacyMigration::failedMessage());
    QVERIFY2(prompt.informativeText.contains(legacyFile_), qPrintable(prompt.informativeText));
    // The reason is the system's own wording, which differs between a full disk and a file size
    // limit, so either is accepted.
    QVERIFY2(prompt.informativeText.contains("space", Qt::CaseInsensitive) ||
                 prompt.informativeText.contains("too large", Qt::CaseInsensitive),
             qPrintable(prompt.informativeText));
    QVERIFY(opened_.isEmpty());
    QVERIFY(readAll(legacyFile_).contains("the only copy of this note"));
    // UniqueFileWriter creates an empty file to claim the name before it writes. Were that left
    // behind, the next start would find the name taken and move on to "Recovered session 2.md".
    QVERIFY(QDir(documents.path()).entryList({"Recovered*"}, QDir::Files | QDir::Hidden).isEmpty());
}

void LegacyMigrationTest::secondStartShowsNothing()
{
    QVERIFY(writeFile(legacyFile_, legacyJson(R"([{"text": "x"}])")));
    ScriptedPrompt first(openIt);
    QCOMPARE(migrate(first, documents_).outcome, Outcome::recovered);

    // Would open the file if asked, so opened_ staying at one entry confirms that the second run
    // stopped early.
    ScriptedPrompt second(openIt);
    QCOMPARE(migrate(second, documents_).outcome, Outcome::nothingToRecover);
    QCOMPARE(second.asked, 0);
    QCOMPARE(QDir(documents_).entryList(QDir::Files), QStringList{"Recovered session.md"});
    QCOMPARE(opened_.size(), 1);
}

void LegacyMigrationTest::usesTheDocumentsFolderOfHome()
{
    // Without a user-dirs.dirs entry the documents folder is $HOME/Documents.
    const EnvironmentOverride home("HOME", root_->filePath(QStringLiteral("home")));
    // Keeps the user's own user-dirs.dirs from choosing the folder. Both overrides must be in
    // place before migrate(), as the default folder is looked up in the constructor.
    const EnvironmentOverride config("XDG_CONFIG_HOME", root_->filePath(QStringLiteral("config")));
    QVERIFY(writeFile(legacyFile_, legacyJson(R"([{"text": "x"}])")));

    ScriptedPrompt prompt(later);
    // The legacy note is still found after HOME has changed, because init() points XDG_DATA_HOME
    // at the temporary tree.
    const LegacyMigration::Result result = migrate(prompt, std::nullopt);

    QCOMPARE(result.recoveredPath,
             root_->filePath(QStringLiteral("home/Documents/Recovered session.md")));
    QVERIFY(QFile::exists(result.recoveredPath));
}

// A QCoreApplication is enough, since the scripted prompt shows no widget; the tests therefore run
// without a display.
QTEST_GUILESS_MAIN(LegacyMigrationTest)
#include "LegacyMigrationTest.moc"
