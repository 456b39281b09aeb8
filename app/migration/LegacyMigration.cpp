// LegacyMigration: moves the note of the old single-note store into a Markdown note file, once.
#include "LegacyMigration.h"

#include "UniqueFileWriter.h"

#include <tavrinol/MarkdownNote.h>

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace tavrinol {

namespace {

bool hasText(const NoteSnapshot &snapshot)
{
    // Any character counts, a space included: only a note of empty lines is nothing to recover.
    return std::any_of(snapshot.lines.begin(), snapshot.lines.end(),
                       [](const NoteSnapshot::Line &line) { return !line.text.empty(); });
}

void removeIgnoringErrors(const std::filesystem::path &path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

QString LegacyMigration::message()
{
    return tr("Your previous note was saved as a file");
}

QStringList LegacyMigration::buttons()
{
    return {tr("Open It"), tr("Later")};
}

QString LegacyMigration::informativeText(const QString &path)
{
    return tr("Notes are Markdown documents now. The note from the old single-session "
              "storage is at %1.")
        .arg(QDir::toNativeSeparators(path));
}

QString LegacyMigration::failedMessage()
{
    return tr("Your previous note could not be saved as a file");
}

QString LegacyMigration::failedText(const QString &legacyPath, const QString &folder,
                                    const QString &reason)
{
    return tr("It is still where it was, at %1, and Tavrinol tries again at the next start. "
              "It could not be written to %2: %3")
        .arg(QDir::toNativeSeparators(legacyPath), QDir::toNativeSeparators(folder), reason);
}

SessionStore LegacyMigration::legacyStore()
{
    return SessionStore("Orvalenta", "session.json");
}

QString LegacyMigration::defaultDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::tempPath() : documents;
}

LegacyMigration::LegacyMigration(AlertPrompt &prompt, OpenFile openFile,
                                 std::optional<QString> documentsFolder,
                                 std::optional<SessionStore> store)
    : prompt_(prompt), openFile_(std::move(openFile)),
      documentsFolder_(documentsFolder ? std::move(*documentsFolder) : defaultDocumentsFolder()),
      store_(store ? std::move(*store) : legacyStore())
{}

LegacyMigration::Result LegacyMigration::migrateLegacyNote()
{
    const std::optional<NoteSnapshot> snapshot = store_.load();
    if (!snapshot)
        return {Outcome::nothingToRecover, QString()};
    if (!hasText(*snapshot)) {
        removeIgnoringErrors(store_.fileURL());
        return {Outcome::discardedEmpty, QString()};
    }

    // A folder that cannot be made shows up as a failed write below.
    QDir().mkpath(documentsFolder_);
    const QByteArray text = QString::fromStdU16String(MarkdownNote::text(*snapshot)).toUtf8();
    // Never over an existing "Recovered session.md": it may be a note the user has edited since
    // an earlier start that could not delete the legacy file.
    QString error;
    const std::optional<QString> path = UniqueFileWriter::write(
        documentsFolder_, QStringLiteral("Recovered session"), QStringLiteral("md"), text, &error);
    if (!path) {
        // Nothing is lost, but the user hears why the note did not appear where it was promised.
        prompt_.ask(
            failedMessage(),
            failedText(QString::fromStdString(store_.fileURL().string()), documentsFolder_, error),
            {tr("OK")});
        return {Outcome::writeFailed, QString()};
    }

    const int choice = prompt_.ask(message(), informativeText(*path), buttons());
    if (choice == 0 && openFile_)
        openFile_(*path);
    removeIgnoringErrors(store_.fileURL());
    return {Outcome::recovered, *path};
}

} // namespace tavrinol
