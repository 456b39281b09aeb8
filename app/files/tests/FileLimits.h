// FileLimits: a file-size limit and a small file system, each in force while its object lives, for
// tests that make a write fail part-way as a full disk or `ulimit -f` does.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

namespace tavrinol::testing {

/// While it lives, no file of the process may grow past \a bytes: a write past it fails with EFBIG
/// (SIGXFSZ is ignored, as the program does).
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(bytes), saved_.rlim_max};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            qFatal("cannot limit the file size");
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

/// A tmpfs of \a bytes mounted at \a folder while it lives, when this process may mount one
/// (mounted() tells).
class SmallTmpfs {
public:
    SmallTmpfs(const QString &folder, qint64 bytes)
        : folder_(QFile::encodeName(folder)),
          mounted_(::mount("tmpfs", folder_.constData(), "tmpfs", 0,
                           ("size=" + QByteArray::number(bytes)).constData()) == 0)
    {}
    ~SmallTmpfs()
    {
        if (mounted_)
            ::umount(folder_.constData());
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_;
};

} // namespace tavrinol::testing
