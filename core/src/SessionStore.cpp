// SessionStore: reading and atomically replacing the legacy note's JSON file.
#include "tavrinol/SessionStore.h"

#include "tavrinol/JsonCoding.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrinol {

namespace {

[[noreturn]] void throwErrno(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Far larger than any note the old program kept; past it the file is no note of ours.
constexpr std::size_t sizeLimit = std::size_t(256) * 1024 * 1024;

std::optional<std::string> readWholeFile(const std::filesystem::path &path)
{
    struct stat info {};
    // Checked before opening, and opened without blocking: opening a pipe put in the file's place
    // would wait for a writer, and the program with it, at every start.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    bool ok =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::size_t(info.st_size) <= sizeLimit;
    char buffer[65536];
    while (ok && bytes.size() <= sizeLimit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        else
            bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok || bytes.size() > sizeLimit)
        return std::nullopt;
    return bytes;
}

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwErrno("write");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::filesystem::path nonEmptyEnvironmentPath(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

} // namespace

std::filesystem::path SessionStore::applicationSupportDirectory()
{
    // XDG requires an absolute XDG_DATA_HOME and says to ignore any other value.
    const std::filesystem::path dataHome = nonEmptyEnvironmentPath("XDG_DATA_HOME");
    if (dataHome.is_absolute())
        return dataHome;
    const std::filesystem::path home = nonEmptyEnvironmentPath("HOME");
    if (!home.empty())
        return home / ".local" / "share";
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : temporary;
}

SessionStore::SessionStore(const std::filesystem::path &directoryName,
                           const std::filesystem::path &fileName)
    : m_fileURL(applicationSupportDirectory() / directoryName / fileName)
{}

std::optional<NoteSnapshot> SessionStore::load() const
{
    const std::optional<std::string> bytes = readWholeFile(m_fileURL);
    if (!bytes)
        return std::nullopt;
    try {
        return decodeSnapshot(*bytes);
    } catch (const JsonCodingError &) {
        return std::nullopt;
    }
}

void SessionStore::save(const NoteSnapshot &snapshot) const
{
    const std::filesystem::path folder = m_fileURL.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    const std::string bytes = encodeSnapshot(snapshot);

    // The temporary file sits beside the target, so the rename stays on one file system.
    std::string name = m_fileURL.filename().string();
    name.insert(0, 1, '.');
    name.append(".XXXXXX");
    std::string temporary = (folder / name).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throwErrno("create " + temporary);
    try {
        writeAll(fd, bytes);
        if (::fsync(fd) != 0)
            throwErrno("fsync " + temporary);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "close " + temporary);
    }
    if (::rename(temporary.c_str(), m_fileURL.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "rename to " + m_fileURL.string());
    }
    // Make the rename itself durable; the new file is complete whether or not this succeeds.
    const int directory = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

} // namespace tavrinol
