// AtomicFileWriter: replaces a file with new bytes only once all of them are on disk.
#include "AtomicFileWriter.h"

#include "AtomicFileStream.h"

namespace tavrinol {

QString AtomicFileWriter::write(const QString &path, const QByteArray &contents,
                                std::optional<QFileDevice::Permissions> permissions)
{
    AtomicFileStream file(path, permissions);
    if (!file.append(contents))
        return file.error();
    return file.commit();
}

} // namespace tavrinol
