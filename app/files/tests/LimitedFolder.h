// LimitedFolder: a folder for tests where files cannot grow past a few dozen kilobytes, so a test
// can make a write fail as on a full disk.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

namespace tavrinol::testing {

/// A tiny tmpfs mounted on a temporary folder where the test may mount (root, as in CI): writes
/// there fail with ENOSPC once it is full. Elsewhere the process's file-size limit is lowered to
/// the same size while this object lives, with SIGXFSZ ignored, so larger writes fail with EFBIG.
/// Either way a file of `capacity` bytes or more cannot be written there, and a small one can.
class LimitedFolder {
public:
    static constexpr qint64 capacity = 64 * 1024;

    LimitedFolder()
    {
        if (!folder_.isValid())
            qFatal("cannot make a temporary folder");
        const QByteArray native = QFile::encodeName(folder_.path());
        if (::mount("tmpfs", native.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=64k,mode=0700") == 0) {
            mounted_ = native;
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(capacity), saved_.rlim_max};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            qFatal("can neither mount a small file system nor limit the file size");
        limited_ = true;
    }
    ~LimitedFolder()
    {
        if (!mounted_.isEmpty())
            ::umount2(mounted_.constData(), MNT_DETACH);
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &saved_);
            std::signal(SIGXFSZ, previous_);
        }
    }
    LimitedFolder(const LimitedFolder &) = delete;
    LimitedFolder &operator=(const LimitedFolder &) = delete;

    QString path() const { return folder_.path(); }
    QString filePath(const QString &name) const { return folder_.filePath(name); }
    /// How the folder is limited, for the test's log.
    const char *how() const { return limited_ ? "file-size limit" : "64 KiB tmpfs"; }

    /// Far more than the folder takes.
    static QByteArray tooMuch() { return QByteArray(4 * capacity, 'x'); }

    /// Makes the folder full, so that from now on even a write of one byte fails there: the
    /// case a buffered write missed, whose few bytes waited in the buffer until it was too late.
    /// On the tmpfs a file named "filler" takes all the space left; under the file-size limit,
    /// the limit drops to nothing (for every file of the process, until this object goes).
    void fill()
    {
        if (limited_) {
            const rlimit none{0, saved_.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &none);
            return;
        }
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            qFatal("cannot make the filler");
        const QByteArray block(1024, 'f');
        while (filler.write(block) > 0) {
        }
        const QByteArray byte(1, 'f');
        while (filler.write(byte) > 0) {
        }
    }

private:
    QTemporaryDir folder_;
    QByteArray mounted_;
    bool limited_ = false;
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

} // namespace tavrinol::testing
