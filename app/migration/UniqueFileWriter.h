// UniqueFileWriter: writes bytes to a new file under the first free name of a numbered series.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavrinol {

/// Writes a file next to others without ever replacing one: "stem.ext", else "stem 2.ext",
/// "stem 3.ext", and so on.
class UniqueFileWriter {
public:
    /// Writes \a contents to the first name of the series "\a stem.\a extension",
    /// "\a stem 2.\a extension", … in \a folder that no file (or link) holds yet. The name is
    /// claimed by creating the file exclusively, so a file that appears meanwhile is never
    /// overwritten; the contents then replace the empty claim in one atomic write. Returns the
    /// path written, or nothing when the folder cannot be written or the write fails, in which
    /// case the claimed name is released again and \a error, when given, says why.
    static std::optional<QString> write(const QString &folder, const QString &stem,
                                        const QString &extension, const QByteArray &contents,
                                        QString *error = nullptr);
};

} // namespace tavrinol
