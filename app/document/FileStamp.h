// FileStamp: which file a path names and when it last changed, as the system tells without
// reading it.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tavrinol {

/// The identity (device, inode), size and times (modification and status change, to the
/// nanosecond) of a regular file. Every write, truncation, rename over the name or change of
/// the times sets the status change time to the clock, and no program can set it back (sync
/// tools set the modification time back to the original's): two equal stamps taken at two
/// moments mean the file was not changed in between, as long as the first was taken when the
/// file's last change was already older than one tick of its file system's clock
/// (isSettledAt()); within that tick a second write can leave the same times. Safe on any thread.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; ///< nanoseconds since the epoch
    qint64 changed = 0;  ///< the status change time, nanoseconds since the epoch

    friend bool operator==(const FileStamp &, const FileStamp &) = default;

    /// The stamp of the regular file at \a path (symbolic links followed); none when it does not
    /// exist, is not a regular file or cannot be opened for reading. Taken from the opened file:
    /// opening makes a network file system ask its server instead of answering from its cache.
    /// Anything but a regular file is never opened.
    static std::optional<FileStamp> of(const QString &path);

    /// Now, on the clock file systems take their times from, in nanoseconds since the epoch.
    static qint64 now();

    /// True when any change of the file after \a takenAt (a now()) is sure to give another
    /// stamp: its last change is at least a tick of its file system's clock older. Times
    /// without nanoseconds come from a file system that counts whole seconds or two (FAT, some
    /// network shares), and get three seconds; others a tick of the kernel's coarse clock
    /// (at most 10 ms) with a margin. A time ahead of \a takenAt (a server's clock ahead of
    /// ours) is never settled.
    bool isSettledAt(qint64 takenAt) const;

    /// How long after its last change a stamp with nanoseconds is settled.
    static constexpr qint64 fineTick = 50'000'000;
    /// The same for a stamp in whole seconds.
    static constexpr qint64 coarseTick = 3'000'000'000;
};

/// The stamps of a file taken just before and just after reading it: they tell whether the bytes
/// read belong to one stamp.
struct FileStampSpan {
    qint64 startedAt = 0; ///< FileStamp::now() before the first look
    std::optional<FileStamp> before;
    std::optional<FileStamp> after;

    /// The file did not change while it was read (or was never there to change).
    bool heldStill() const { return before == after; }
    /// The stamp the bytes read belong to, when later looks can rely on it: the file held still
    /// and its last change was settled when reading began.
    std::optional<FileStamp> trusted() const
    {
        if (heldStill() && before && before->isSettledAt(startedAt))
            return before;
        return std::nullopt;
    }

    /// Runs \a read, which reads the file at \a path, between two looks at its stamp.
    template <typename Read> static FileStampSpan around(const QString &path, Read &&read)
    {
        FileStampSpan span;
        span.startedAt = FileStamp::now();
        span.before = FileStamp::of(path);
        read();
        span.after = FileStamp::of(path);
        return span;
    }
};

} // namespace tavrinol
