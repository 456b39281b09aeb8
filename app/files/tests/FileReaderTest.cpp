// Tests of FileReader and StrictUtf8: whole regular files are read; pipes, devices, links to
// them, files past the limit and names that are not UTF-8 are refused at once, with a reason.
#include "FileReader.h"
#include "StrictUtf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using tavrinol::FileReader;
using tavrinol::StrictUtf8;
using Failure = FileReader::Failure;

// Both types serve as data columns: `addColumn` and `QFETCH` carry values as metatypes, so each is
// declared at global scope, before the test class uses it.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Ends the program with qFatal when a fixture can't be written: a failed QVERIFY would return from
// this helper only, and the test would go on without its file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

// Reads on a thread of its own, so a read that blocks fails the test instead of hanging it (the
// thread is left behind then; the test program ends anyway).
std::optional<FileReader::Bytes> readWithin(const QString &path, qint64 limit)
{
    // Shared with the thread, which may outlive this call: after a timeout it still holds its own
    // promise, path and limit, so a late `set_value` touches nothing that is gone.
    auto promise = std::make_shared<std::promise<FileReader::Bytes>>();
    std::future<FileReader::Bytes> result = promise->get_future();
    std::thread([promise, path, limit] {
        promise->set_value(FileReader::read(path, limit));
    }).detach();
    // An empty result means that the time ran out, not that the file was refused. Returning is
    // possible because the future of a promise, unlike that of `std::async`, does not wait for its
    // thread when destroyed.
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

} // namespace

// The tests share one folder, filled once before the first of them; a test that needs more files
// adds them under names of its own and leaves these as they are.
class FileReaderTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    QString path(const QString &name) const { return folder_.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder_.isValid());
        writeFile(path("note.md"), "one\ntwo\n");
        // These two lie on either side of a limit of 16 bytes: the first must be read whole, the
        // second refused.
        writeFile(path("sixteen"), "0123456789abcdef");
        writeFile(path("seventeen"), "0123456789abcdefg");
        writeFile(path("empty"), QByteArray());
        QVERIFY(QFile::link(path("note.md"), path("link to note")));
        QVERIFY(QFile::link("/dev/zero", path("link to zero")));
        // stat() follows the link to a name that is not there and reports ENOENT, just as for a
        // missing file.
        QVERIFY(QFile::link(path("nowhere"), path("dangling link")));
        QDir(folder_.path()).mkdir("folder.md");
        // Nobody opens the writing end, so a plain blocking open for reading would wait forever.
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.md")).constData(), 0600), 0);
        // A sparse file just past the note limit: no disk space, but a size no note may have.
        {
            QFile huge(path("huge.md"));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(FileReader::noteSizeLimit + 1));
        }
        // A name that is not UTF-8 ("café" in Latin-1), made from its bytes.
        const int fd = ::open(folder_.path().toUtf8() + "/caf\xe9.md", O_WRONLY | O_CREAT, 0600);
        // Made with open() because QFile would encode the name as UTF-8. On a file system that
        // refuses such names this fails, and Qt Test then runs none of the tests.
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "text\n", 5), ssize_t(5));
        ::close(fd);
    }

    void cleanupTestCase()
    {
        // QTemporaryDir cannot name it to remove it.
        ::unlink(folder_.path().toUtf8() + "/caf\xe9.md");
    }

    void readsWholeRegularFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("a note") << "note.md" << FileReader::noteSizeLimit
                                << QByteArray("one\ntwo\n");
        // Empty contents are still contents: the optional holds a value, which sets an empty file
        // apart from a failed read.
        QTest::newRow("empty") << "empty" << FileReader::noteSizeLimit << QByteArray("");
        // The buffer is 17 bytes: the first read fills 16, the next asks for the one left and gets
        // 0, the end. As 16 is not more than the limit, the file is accepted.
        QTest::newRow("exactly the limit")
            << "sixteen" << qint64(16) << QByteArray("0123456789abcdef");
        QTest::newRow("through a link")
            << "link to note" << FileReader::noteSizeLimit << QByteArray("one\ntwo\n");
    }
    void readsWholeRegularFiles()
    {
        QFETCH(QString, name);
        QFETCH(qint64, limit);
        QFETCH(QByteArray, expected);
        const FileReader::Bytes file = FileReader::read(path(name), limit);
        QCOMPARE(file.failure, Failure::none);
        QVERIFY(file.contents.has_value());
        QCOMPARE(*file.contents, expected);
        QCOMPARE(file.reason, QString());
    }

    // An open note keeps its file's bytes: a buffer grown past them would be held with them.
    void holdsNoMoreThanTheFilesBytes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("a page") << qint64(4096);
        QTest::newRow("a megabyte") << qint64(1 << 20);
        QTest::newRow("ten megabytes and a bit") << qint64(10 * (1 << 20) + 12345);
    }
    void holdsNoMoreThanTheFilesBytes()
    {
        QFETCH(qint64, size);
        const QString name = path(QStringLiteral("sized-%1").arg(size));
        writeFile(name, QByteArray(size, 'x'));
        const FileReader::Bytes file = FileReader::read(name);
        QVERIFY(file.contents.has_value());
        QCOMPARE(file.contents->size(), size);
        // The reader asks for one byte more than the file's size, 4097 for the page, and the rest
        // of the 64 allows for the allocator's rounding. The reader squeezes only slack above 64
        // KiB, so a smaller excess would show here.
        QVERIFY2(file.contents->capacity() <= size + 64,
                 qPrintable(QStringLiteral("capacity %1").arg(file.contents->capacity())));
    }

    void refusesAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("reason");
        const qint64 notes = FileReader::noteSizeLimit;
        QTest::newRow("missing") << "missing.md" << notes << Failure::missing << "does not exist";
        QTest::newRow("dangling link")
            << "dangling link" << notes << Failure::missing << "does not exist";
        // A regular file used as a folder gives ENOTDIR rather than ENOENT; both count as missing.
        QTest::newRow("below a file")
            << "note.md/inside" << notes << Failure::missing << "does not exist";
        QTest::newRow("folder") << "folder.md" << notes << Failure::notRegular << "a folder";
        QTest::newRow("pipe") << "pipe.md" << notes << Failure::notRegular << "a pipe";
        QTest::newRow("link to /dev/zero")
            << "link to zero" << notes << Failure::notRegular << "a device";
        QTest::newRow("one byte past the limit")
            << "seventeen" << qint64(16) << Failure::tooLarge << "larger than";
        QTest::newRow("past the note limit")
            << "huge.md" << notes << Failure::tooLarge << "larger than 256 MiB";
        // Decoding turns the byte E9 into U+FFFD, which encodes back to other bytes, so stat()
        // finds nothing. Only the search of the folder for an entry that decodes to the same text
        // tells this from a missing file.
        QTest::newRow("name not UTF-8") << QFile::decodeName("caf\xe9.md") << notes
                                        << Failure::undecodableName << "name is not valid UTF-8";
    }
    void refusesAtOnce()
    {
        QFETCH(QString, name);
        QFETCH(qint64, limit);
        QFETCH(Failure, failure);
        QFETCH(QString, reason);
        const std::optional<FileReader::Bytes> file = readWithin(path(name), limit);
        // Checked before `file` is dereferenced: the outer optional is empty on a timeout, the
        // inner `contents` on a refusal.
        QVERIFY2(file, "the read blocked");
        QCOMPARE(file->failure, failure);
        QVERIFY(!file->contents);
        QVERIFY2(file->reason.contains(reason), qPrintable(file->reason));
    }

    void readsDevicesOnlyAsRefusals()
    {
        // Named directly, not through a link; reading it would never end.
        const std::optional<FileReader::Bytes> file = readWithin("/dev/zero", 1024);
        QVERIFY2(file, "the read blocked");
        // notRegular rather than tooLarge shows that the type was refused before the limit of 1024
        // bytes came into play.
        QCOMPARE(file->failure, Failure::notRegular);
    }

    void decodesStrictUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("plain") << QByteArray("caf\xc3\xa9") << std::optional(QString("café"));
        // A hex escape takes in every hex digit after it, so the text following one must not begin
        // with 0-9 or a-f; "hi" is fine.
        QTest::newRow("byte-order mark dropped")
            << QByteArray("\xef\xbb\xbfhi") << std::optional(QString("hi"));
        // Expects a text of no characters, which is not the empty optional that the refused rows
        // below expect.
        QTest::newRow("empty") << QByteArray() << std::optional(QString());
        QTest::newRow("Latin-1") << QByteArray("caf\xe9") << std::optional<QString>();
        // C0 AF would spell "/", 2F, in two bytes where one is enough.
        QTest::newRow("overlong") << QByteArray("a\xc0\xaf") << std::optional<QString>();
        // ED A0 80 would decode to U+D800, half of a surrogate pair. The "z" after it keeps this
        // apart from a sequence cut off at the end.
        QTest::newRow("surrogate") << QByteArray("a\xed\xa0\x80z") << std::optional<QString>();
        // E2 announces three bytes and only two are there; a decoder that keeps state would wait
        // for the third instead of reporting an error.
        QTest::newRow("cut off at the end") << QByteArray("a\xe2\x82") << std::optional<QString>();
    }
    void decodesStrictUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(StrictUtf8::decode(bytes), expected);
    }

    void readsTextStrictly()
    {
        writeFile(path("latin1.txt"), "caf\xe9\n");
        const FileReader::Text latin1 = FileReader::readText(path("latin1.txt"));
        QCOMPARE(latin1.failure, Failure::notUtf8);
        QVERIFY(!latin1.text);
        QVERIFY2(latin1.reason.contains("UTF-8"), qPrintable(latin1.reason));

        const FileReader::Text pipe = FileReader::readText(path("pipe.md"));
        // A failure of read() passes through readText() unchanged, so it is not mistaken for bad
        // UTF-8.
        QCOMPARE(pipe.failure, Failure::notRegular);

        const FileReader::Text note = FileReader::readText(path("note.md"));
        QCOMPARE(note.failure, Failure::none);
        QCOMPARE(note.text, std::optional(QString("one\ntwo\n")));
    }
};

QTEST_GUILESS_MAIN(FileReaderTest)
#include "FileReaderTest.moc"
