// Tests of AtomicFileWriter and AtomicFileStream: a file is replaced whole or not at all, also on
// a full file system, and a stream replaces it only with what it holds when committed.
#include "AtomicFileWriter.h"
#include "AtomicFileStream.h"
#include "LimitedFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using tavrinol::AtomicFileStream;
using tavrinol::AtomicFileWriter;
using tavrinol::testing::LimitedFolder;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Qt reports the owner's bits twice, as "owner" and as "user" (the caller); compared without the
// second.
constexpr QFileDevice::Permissions userBits =
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

class AtomicFileWriterTest : public QObject {
    Q_OBJECT

private slots:
    void replacesTheFile()
    {
        QTemporaryDir folder;
        const QString note = folder.filePath("note.md");
        QCOMPARE(AtomicFileWriter::write(note, "first\n"), QString());
        QCOMPARE(readFile(note), QByteArray("first\n"));

        QVERIFY(QFile::setPermissions(note, ownerOnly | QFileDevice::ReadGroup));
        QCOMPARE(AtomicFileWriter::write(note, "second\n"), QString());
        QCOMPARE(readFile(note), QByteArray("second\n"));
        // The replaced file's permissions carry over unless others are asked for.
        QCOMPARE(QFile::permissions(note) & ~userBits, ownerOnly | QFileDevice::ReadGroup);
        QCOMPARE(AtomicFileWriter::write(note, "third\n", ownerOnly), QString());
        QCOMPARE(QFile::permissions(note) & ~userBits, ownerOnly);
        QCOMPARE(entries(folder.path()), QStringList{"note.md"});
    }

    // A stream writes beside the file and replaces it only at commit(), with the pieces given
    // since the last restart(); a stream given up on leaves the file and no temporary file.
    void streamReplacesTheFileWithItsPiecesOnCommit()
    {
        QTemporaryDir folder;
        const QString note = folder.filePath("note.md");
        writeFile(note, "old\n");
        {
            AtomicFileStream file(note);
            QCOMPARE(file.error(), QString());
            // Pieces large enough to be handed to the disk on the way.
            const QByteArray large(300 * 1024, 'a');
            QVERIFY(file.append(large));
            QVERIFY(file.append("begun wrongly\n"));
            QCOMPARE(readFile(note), QByteArray("old\n"));
            QVERIFY(file.restart());
            QVERIFY(file.append("first "));
            QVERIFY(file.append(large.left(5)));
            QVERIFY(file.append("\n"));
            QCOMPARE(readFile(note), QByteArray("old\n"));
            QCOMPARE(file.commit(), QString());
        }
        QCOMPARE(readFile(note), QByteArray("first aaaaa\n"));
        {
            AtomicFileStream file(note);
            QVERIFY(file.append("never committed\n"));
        }
        QCOMPARE(readFile(note), QByteArray("first aaaaa\n"));
        QCOMPARE(entries(folder.path()), QStringList{"note.md"});
    }

    // What is in the way stays as it is; nothing is written beside what a link points to.
    void leavesWhatIsNotAFileAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "taken.md"
                                << "folder";
        QTest::newRow("pipe") << "pipe.md"
                              << "a pipe";
        QTest::newRow("link to /dev/null") << "null.md"
                                           << "a device";
    }
    void leavesWhatIsNotAFileAlone()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("taken.md"));
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath("pipe.md")).constData(), 0600), 0);
        // As root, a write that wrongly followed the link would replace the device it names: a
        // device node of the test's own, then, and /dev/null only where nothing may replace it.
        QString device = folder.filePath("null");
        if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            QVERIFY2(::geteuid() != 0, "root could not make a device node");
            device = "/dev/null";
        }
        QVERIFY(QFile::link(device, folder.filePath("null.md")));
        const QStringList before = entries(folder.path());

        const QString told = AtomicFileWriter::write(folder.filePath(name), "text");
        QVERIFY2(told.contains(reason), qPrintable(told));
        QCOMPARE(entries(folder.path()), before);
        QVERIFY(QFileInfo(folder.filePath("taken.md")).isDir());
        QCOMPARE(QFileInfo(folder.filePath("null.md")).symLinkTarget(), device);
        QVERIFY(!QFileInfo(device).isFile());
    }

    // The case a buffered QSaveFile got wrong: the new bytes do not fit, and the old file must
    // stay whole, not become the part that fitted.
    void fullFileSystemKeepsTheOldFile_data()
    {
        QTest::addColumn<QByteArray>("old"); // null: no file before
        QTest::addColumn<bool>("inPieces");  // through a stream, the full disk met midway
        QTest::newRow("over a file") << QByteArray("the last good copy\n") << false;
        QTest::newRow("a new file") << QByteArray() << false;
        QTest::newRow("over a file, in pieces") << QByteArray("the last good copy\n") << true;
    }
    void fullFileSystemKeepsTheOldFile()
    {
        QFETCH(QByteArray, old);
        QFETCH(bool, inPieces);
        LimitedFolder folder;
        qInfo("limited by %s", folder.how());
        const QString note = folder.filePath("note.md");
        if (!old.isNull())
            writeFile(note, old);

        QString reason;
        if (inPieces) {
            AtomicFileStream file(note);
            const QByteArray piece =
                LimitedFolder::tooMuch().left(LimitedFolder::tooMuch().size() / 8);
            int written = 0;
            while (written < 8 && file.append(piece))
                ++written;
            // The pieces that fit went in; the one that did not stops the stream for good.
            QVERIFY(written < 8);
            QVERIFY(!file.append("more"));
            reason = file.commit();
            QCOMPARE(reason, file.error());
        } else {
            reason = AtomicFileWriter::write(note, LimitedFolder::tooMuch());
        }
        QVERIFY(!reason.isEmpty());
        QVERIFY2(reason.contains("space") || reason.contains("too large"), qPrintable(reason));
        if (old.isNull())
            QVERIFY(!QFile::exists(note));
        else
            QCOMPARE(readFile(note), old);
        // Nor is the temporary file left to fill the disk further.
        QCOMPARE(entries(folder.path()), old.isNull() ? QStringList() : QStringList{"note.md"});

        // What fits is still written.
        QCOMPARE(AtomicFileWriter::write(note, "small\n"), QString());
        QCOMPARE(readFile(note), QByteArray("small\n"));
    }
};

QTEST_GUILESS_MAIN(AtomicFileWriterTest)
#include "AtomicFileWriterTest.moc"
