// DiskChangeMonitor: tells when the file of an open note is changed on disk by someone else.
#include "DiskChangeMonitor.h"

#include "ContentHash.h"
#include "FileReader.h"

#include <QFileInfo>

namespace tavrinol {

DiskChangeMonitor::DiskChangeMonitor(QObject *parent)
    : QObject(parent), m_watcher(this), m_settle(this)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, [this] { check(); });
    // The folder is watched too: when the file is replaced by rename or deleted and written anew,
    // the watch on the file ends, and only the folder tells that the name is back.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
}

void DiskChangeMonitor::watch(const QString &path, const Fingerprint &read)
{
    stop();
    m_path = path;
    m_known = read;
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
}

void DiskChangeMonitor::noteRead(const QByteArray &bytes)
{
    m_known = fingerprint(bytes);
    m_reported.reset();
}

void DiskChangeMonitor::noteSaved(const QByteArray &bytes)
{
    noteRead(bytes);
}

bool DiskChangeMonitor::hasChangedSinceRead() const
{
    if (m_path.isEmpty())
        return false;
    const std::optional<Fingerprint> now = onDisk();
    return now && *now != m_known;
}

DiskChangeMonitor::Fingerprint DiskChangeMonitor::fingerprint(const QByteArray &bytes)
{
    return {bytes.size(), ContentHash::of(bytes)};
}

std::optional<DiskChangeMonitor::Fingerprint> DiskChangeMonitor::onDisk() const
{
    // Through the file layer: a pipe or a link to a device put in the note's place must not
    // block or flood the GUI thread.
    const FileReader::Bytes file = FileReader::read(m_path);
    if (file.failure == FileReader::Failure::missing)
        return std::nullopt;
    if (!file.contents)
        return Fingerprint{-1, {}};
    // Modification times are not trusted: they can be too coarse to tell two quick writes apart,
    // and sync tools set them back to the original's.
    return fingerprint(*file.contents);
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
    const std::optional<Fingerprint> now = onDisk();
    if (!now)
        return; // gone for now; the folder's watch tells when it is back
    if (now->hash.isEmpty())
        return; // unreadable: no content to compare, and a reload would fail
    if (*now == m_known) {
        m_reported.reset(); // back to what we know: a later change is news again
        return;
    }
    if (m_reported == now)
        return;
    m_reported = now;
    emit changedOnDisk();
}

} // namespace tavrinol
