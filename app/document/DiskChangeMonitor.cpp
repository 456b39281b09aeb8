// DiskChangeMonitor: tells when the file of an open note is changed on disk by someone else.
#include "DiskChangeMonitor.h"

#include "ContentHash.h"
#include "FileReader.h"

#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace tavrinol {

DiskChangeMonitor::DiskChangeMonitor(QObject *parent)
    : QObject(parent), m_watcher(this), m_settle(this), m_hashing(this)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, [this] { check(); });
    // The folder is watched too: when the file is replaced by rename or deleted and written anew,
    // the watch on the file ends, and only the folder tells that the name is back.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    connect(&m_hashing, &QFutureWatcherBase::finished, this, [this] { hashed(); });
}

void DiskChangeMonitor::watch(const QString &path, const Fingerprint &read)
{
    stop();
    m_path = path;
    m_known = read;
    // Known without a word: whoever binds a note to a name that holds no file knows it.
    m_gone = !QFileInfo::exists(path);
    m_watcher.addPath(QFileInfo(path).absolutePath());
    rearm();
}

void DiskChangeMonitor::stop()
{
    m_settle.stop();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_path.clear();
    m_reported.reset();
    m_gone = false;
    ++m_generation;
}

void DiskChangeMonitor::noteRead(const QByteArray &bytes)
{
    // Without a stamp: nothing tells which stamp these bytes had on disk (and one taken right
    // after our own save falls within the tick of that change, so it could not be relied on).
    // The next look hashes the file and learns its stamp then.
    m_known = fingerprint(bytes);
    m_reported.reset();
    ++m_generation;
}

void DiskChangeMonitor::noteSaved(const QByteArray &bytes)
{
    noteSaved(fingerprint(bytes));
}

void DiskChangeMonitor::noteSaved(const Fingerprint &saved)
{
    // Without a stamp, as for noteRead().
    m_known = {saved.size, saved.hash, std::nullopt};
    m_reported.reset();
    ++m_generation;
    saveEnded();
}

void DiskChangeMonitor::saveStarted()
{
    m_saving = true;
    ++m_generation; // a look begun before would compare the save's bytes with the old content
}

void DiskChangeMonitor::saveEnded()
{
    if (!std::exchange(m_saving, false))
        return;
    if (std::exchange(m_checkAfterSave, false))
        m_settle.start();
}

bool DiskChangeMonitor::hasChangedSinceRead() const
{
    if (m_path.isEmpty())
        return false;
    if (const std::optional<FileStamp> stamp = FileStamp::of(m_path)) {
        if (m_known.stamp == stamp)
            return false;
        if (m_reported && m_reported->stamp == stamp)
            return true;
    }
    ++m_hashCount;
    const Look now = look(m_path, {});
    return now.content && *now.content != m_known;
}

DiskChangeMonitor::Fingerprint DiskChangeMonitor::fingerprint(const QByteArray &bytes)
{
    return {bytes.size(), ContentHash::of(bytes), std::nullopt};
}

DiskChangeMonitor::Look DiskChangeMonitor::look(const QString &path,
                                                const std::function<void()> &beforeHash)
{
    // Through the file layer: a pipe or a link to a device put in the note's place must not
    // block or flood the thread.
    FileReader::Bytes file;
    const FileStampSpan span = FileStampSpan::around(path, [&] { file = FileReader::read(path); });
    Look result;
    result.heldStill = span.heldStill();
    if (file.failure == FileReader::Failure::missing)
        return result;
    if (!file.contents) {
        result.content = Fingerprint{-1, {}, std::nullopt};
        return result;
    }
    if (beforeHash)
        beforeHash();
    result.content = fingerprint(*file.contents);
    result.content->stamp = span.trusted();
    return result;
}

void DiskChangeMonitor::rearm()
{
    // A watch follows the file it was put on, not the name: after a replace by rename it would
    // still watch the old, unlinked file. Putting it on again binds it to what the name is now.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

void DiskChangeMonitor::check()
{
    if (m_path.isEmpty())
        return;
    rearm();
    if (m_saving) {
        m_checkAfterSave = true;
        return;
    }
    if (m_hashRunning) {
        m_lookAgain = true; // weighed when the running hash comes back
        return;
    }
    const std::optional<FileStamp> stamp = FileStamp::of(m_path);
    // Gone for now (the folder's watch tells when it is back), or not a file that can be read:
    // no content to compare, and a reload would fail. A name that holds nothing at all is told
    // at once: the note then belongs to no file, and saving over the name would not put the
    // text where the user thinks it is.
    if (!stamp) {
        if (!m_gone && !QFileInfo::exists(m_path)) {
            m_gone = true;
            emit goneFromDisk();
        }
        return;
    }
    if (m_gone) {
        m_gone = false;
        emit backOnDisk();
    }
    // Modification times alone are not trusted: they can be too coarse to tell two quick writes
    // apart, and sync tools set them back to the original's. A whole stamp the same as when a
    // content was read is that content.
    if (m_known.stamp == stamp) {
        m_reported.reset(); // back to what we know: a later change is news again
        return;
    }
    if (m_reported && m_reported->stamp == stamp)
        return;
    startHash();
}

void DiskChangeMonitor::startHash()
{
    ++m_hashCount;
    m_hashRunning = true;
    m_lookAgain = false;
    m_hashGeneration = m_generation;
    auto promise = std::make_shared<QPromise<Look>>();
    m_hashing.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, path = m_path, hook = m_beforeHash] {
        promise->addResult(look(path, hook));
        promise->finish();
    });
}

void DiskChangeMonitor::hashed()
{
    m_hashRunning = false;
    const Look look = m_hashing.result();
    const bool lookAgain = std::exchange(m_lookAgain, false);
    if (m_path.isEmpty())
        return;
    // The result is dropped when the known content changed meanwhile (a save or a reload), the
    // file changed while it was read, or it changed since: its stamp is no longer the one the
    // bytes were read with, or, without a stamp to rely on, events came. The file is looked at
    // again once its events settle.
    const std::optional<FileStamp> &readWith = look.content ? look.content->stamp : std::nullopt;
    const bool current = m_hashGeneration == m_generation && look.heldStill &&
                         (readWith ? FileStamp::of(m_path) == readWith : !lookAgain);
    if (!current || m_saving) {
        if (m_saving)
            m_checkAfterSave = true;
        else
            m_settle.start();
        return;
    }
    if (look.content)
        compare(*look.content);
}

void DiskChangeMonitor::compare(const Fingerprint &now)
{
    if (now.hash.isEmpty())
        return; // unreadable: no content to compare, and a reload would fail
    if (now == m_known) {
        m_reported.reset();
        if (now.stamp)
            m_known.stamp = now.stamp;
        return;
    }
    if (m_reported == now) {
        if (now.stamp)
            m_reported->stamp = now.stamp;
        return;
    }
    m_reported = now;
    emit changedOnDisk();
}

} // namespace tavrinol
