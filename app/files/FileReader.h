// FileReader: reads a whole file that the user named, safely: regular files only, never blocking,
// never past what a note can be.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <optional>
#include <string_view>
#include <utility>

namespace tavrinol {

/// Every read of a file whose path comes from outside (the command line, a dialog, a drop, a
/// recovery copy, the file of an open note that another program replaced) goes through here, so a
/// pipe, a device, a link to /dev/zero or a file larger than memory is refused with a reason
/// instead of freezing or killing the program.
class FileReader {
    Q_DECLARE_TR_FUNCTIONS(FileReader)

public:
    /// The largest file read as a note, 256 MiB: far more text than anyone writes, while the
    /// note held in memory (several times its file) still fits a desktop's memory.
    static constexpr qint64 noteSizeLimit = qint64(256) * 1024 * 1024;

    /// Why a read gave nothing.
    enum class Failure {
        none,            ///< it worked
        missing,         ///< no file of that name
        undecodableName, ///< the file's name is not valid UTF-8, so the path cannot name it
        notRegular,      ///< a folder, a pipe, a device or a socket
        tooLarge,        ///< larger than the limit
        notUtf8,         ///< readText() only: the bytes are not UTF-8 text
        unreadable,      ///< the system refused (permissions, an I/O error)
    };

    /// What reading gave: the whole contents, or nothing with the failure and a reason, one or
    /// two sentences a person can read.
    struct Bytes {
        std::optional<QByteArray> contents;
        Failure failure = Failure::none;
        QString reason;
    };

    /// The same for text.
    struct Text {
        std::optional<QString> text;
        Failure failure = Failure::none;
        QString reason;
    };

    /// The whole contents of the regular file at \a path (symbolic links followed). Its type is
    /// checked before it is opened and again on the opened file (it may be swapped in between);
    /// it is opened without blocking, and reading stops past \a limit bytes, also when the file
    /// grows while it is read.
    static Bytes read(const QString &path, qint64 limit = noteSizeLimit);

    /// A file's bytes mapped into memory, read-only, while the object lives.
    class Mapped {
    public:
        Mapped() = default;
        ~Mapped();
        Mapped(Mapped &&other) noexcept
            : failure(std::move(other.failure)), m_data(std::exchange(other.m_data, nullptr)),
              m_size(std::exchange(other.m_size, 0)), m_valid(other.m_valid)
        {}
        Mapped &operator=(Mapped &&) = delete;

        /// Whether the file was mapped; failure says why not.
        bool isValid() const { return m_valid; }
        std::string_view bytes() const { return {m_data, std::size_t(m_size)}; }
        /// The failure and the reason when it was not.
        Bytes failure;

    private:
        friend class FileReader;
        const char *m_data = nullptr;
        qint64 m_size = 0;
        bool m_valid = false;
    };

    /// The regular file at \a path, checked as read() checks it, mapped instead of copied, for a
    /// command that reads a large file once and ends: the bytes are the system's cached pages.
    /// A file cut shorter by another program while it is mapped raises SIGBUS when the lost
    /// pages are read; the caller handles it.
    static Mapped map(const QString &path, qint64 limit = noteSizeLimit);

    /// The file at \a path read as read() does and decoded as StrictUtf8 does.
    static Text readText(const QString &path, qint64 limit = noteSizeLimit);

    /// The reason given for a file of type \a mode (st_mode) that is not a regular file: "It is a
    /// pipe, not a regular file." and the like.
    static QString notRegularReason(unsigned mode);
};

} // namespace tavrinol
