// FileStamp: every change of a file gives it another stamp, reading it does not, and a stamp is
// relied on only once the file's last change is a clock tick old.
#include "FileStamp.h"
#include "FileChanges.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrinol;
using namespace tavrinol::testing;

class FileStampTest : public QObject {
    Q_OBJECT

private slots:
    void changes_data();
    void changes();
    void noStamp_data();
    void noStamp();
    void settled_data();
    void settled();
};

void FileStampTest::changes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("changed");
    QTest::newRow("read") << "read" << false;
    QTest::newRow("touched") << "touch" << true;
    QTest::newRow("same size and time, written in place") << "rewrite" << true;
    QTest::newRow("same size and time, replaced by rename") << "replace" << true;
    QTest::newRow("moved away and back") << "move" << true;
}

void FileStampTest::changes()
{
    QFETCH(QString, action);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString path = dir.filePath("note.md");
    QVERIFY(writeInPlace(path, "original\n"));
    const std::optional<FileStamp> before = FileStamp::of(path);
    QVERIFY(before);
    QCOMPARE(before->size, qint64(9));
    // Within the tick of the file's last change a write may leave its times as they were: that
    // is what isSettledAt() guards against, so the changes here come after it.
    QTRY_VERIFY(before->isSettledAt(FileStamp::now()));

    if (action == "read") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("original\n"));
    } else if (action == "touch") {
        QVERIFY(setModified(path, FileStamp::now()));
    } else if (action == "rewrite") {
        QVERIFY(writeInPlace(path, "Original\n"));
        QVERIFY(setModified(path, before->modified));
    } else if (action == "replace") {
        QVERIFY(writeInPlace(path + ".tmp", "Original\n"));
        QVERIFY(setModified(path + ".tmp", before->modified));
        QVERIFY(renameFile(path + ".tmp", path));
    } else if (action == "move") {
        QVERIFY(renameFile(path, path + ".away"));
        QVERIFY(renameFile(path + ".away", path));
    }
    const std::optional<FileStamp> after = FileStamp::of(path);
    QVERIFY(after);
    QCOMPARE(after->size, before->size);
    if (action != "touch")
        QCOMPARE(after->modified, before->modified);
    QCOMPARE(*after != *before, changed);
}

void FileStampTest::noStamp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("device") << "device";
}

void FileStampTest::noStamp()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("note.md");
    if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("note.md"));
    if (kind == "pipe") // opening it for reading would wait for a writer
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "device")
        path = QStringLiteral("/dev/zero");
    QVERIFY(!FileStamp::of(path));
}

void FileStampTest::settled_data()
{
    constexpr qint64 second = 1'000'000'000;
    constexpr qint64 millisecond = 1'000'000;
    // A change at 1,000,000 s, with nanoseconds (most file systems) or without (FAT and the
    // like count whole seconds or two).
    constexpr qint64 fine = 1'000'000 * second + 123'456'789;
    constexpr qint64 whole = 1'000'000 * second;
    QTest::addColumn<qint64>("changed");
    QTest::addColumn<qint64>("takenAt");
    QTest::addColumn<bool>("settled");
    QTest::newRow("nanoseconds, at once") << fine << fine << false;
    QTest::newRow("nanoseconds, a coarse clock's tick later")
        << fine << fine + 10 * millisecond << false;
    QTest::newRow("nanoseconds, a tenth of a second later")
        << fine << fine + 100 * millisecond << true;
    QTest::newRow("whole seconds, a tenth of a second later")
        << whole << whole + 100 * millisecond << false;
    QTest::newRow("whole seconds, two seconds later") << whole << whole + 2 * second << false;
    QTest::newRow("whole seconds, four seconds later") << whole << whole + 4 * second << true;
    QTest::newRow("ahead of the clock") << fine << fine - 10 * second << false;
}

void FileStampTest::settled()
{
    QFETCH(qint64, changed);
    QFETCH(qint64, takenAt);
    QFETCH(bool, settled);
    FileStamp stamp;
    stamp.modified = changed;
    stamp.changed = changed;
    QCOMPARE(stamp.isSettledAt(takenAt), settled);
}

QTEST_GUILESS_MAIN(FileStampTest)
#include "FileStampTest.moc"
