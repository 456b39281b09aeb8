// NoteFile: reads and writes the bytes of note files, with reasons a person can read.
#include "NoteFile.h"

#include "AtomicFileWriter.h"
#include "FileReader.h"

namespace tavrinol {

NoteFile::ReadResult NoteFile::read(const QString &path)
{
    FileReader::Bytes file = FileReader::read(path);
    return {std::move(file.contents), file.reason};
}

QString NoteFile::write(const QString &path, const QByteArray &contents)
{
    return AtomicFileWriter::write(path, contents);
}

} // namespace tavrinol
