// RecoveryWriter: keeps the recovery copy of one document current, off the GUI thread.
#include "RecoveryWriter.h"

#include "RecoveryStore.h"
#include "tavrinol/MarkdownNote.h"

#include <QThreadPool>

#include <algorithm>
#include <exception>

namespace tavrinol {

RecoveryWriter::RecoveryWriter(std::shared_ptr<RecoveryStore> store, SnapshotProvider provider,
                               QString id, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_provider(std::move(provider)),
      m_id(id.isEmpty() ? RecoveryStore::newId() : std::move(id))
{
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, [this] { requestWrite(); });
}

RecoveryWriter::~RecoveryWriter()
{
    m_delay.stop();
    // The pool thread uses this object until it has run out of work.
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_running; });
}

void RecoveryWriter::setOriginalPath(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_originalPath = path;
}

QString RecoveryWriter::originalPath() const
{
    std::lock_guard lock(m_mutex);
    return m_originalPath;
}

void RecoveryWriter::setDelays(std::chrono::milliseconds debounce,
                               std::chrono::milliseconds maxWait)
{
    m_debounce = debounce;
    m_maxWait = maxWait;
}

void RecoveryWriter::noteChanged()
{
    if (!m_delay.isActive())
        m_burst.start();
    const auto waited = std::chrono::milliseconds(m_burst.elapsed());
    m_delay.start(std::clamp(m_maxWait - waited, std::chrono::milliseconds(0), m_debounce));
}

void RecoveryWriter::discard()
{
    m_delay.stop();
    request(Job::remove);
}

bool RecoveryWriter::flushNow()
{
    if (m_delay.isActive()) {
        m_delay.stop();
        requestWrite();
    }
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_running; });
    return m_lastOk;
}

void RecoveryWriter::requestWrite()
{
    if (m_prepare)
        m_prepare();
    request(Job::write);
}

void RecoveryWriter::request(Job job)
{
    std::lock_guard lock(m_mutex);
    m_next = job; // the latest request replaces one that has not started yet
    if (m_running)
        return; // the running drain() picks it up when its current job is done
    m_running = true;
    QThreadPool::globalInstance()->start([this] { drain(); });
}

void RecoveryWriter::drain()
{
    while (true) {
        Job job = Job::none;
        {
            std::lock_guard lock(m_mutex);
            std::swap(job, m_next);
            if (job == Job::none) {
                m_running = false;
                m_idle.notify_all();
                return;
            }
        }
        const bool ok = perform(job);
        {
            std::lock_guard lock(m_mutex);
            m_lastOk = ok;
        }
        // Posted to this object, so the event is dropped if the writer is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, job, ok] {
                if (job == Job::write)
                    emit written(ok);
                else
                    emit removed(ok);
            },
            Qt::QueuedConnection);
    }
}

bool RecoveryWriter::perform(Job job)
{
    if (job == Job::remove)
        return m_store->remove(m_id);
    try {
        const std::u16string text = MarkdownNote::text(m_provider());
        return m_store->write(m_id, originalPath(), QString::fromStdU16String(text));
    } catch (const std::exception &) {
        // Out of memory while copying a huge note: report the failed write rather than take the
        // pool thread, and the program, down with it.
        return false;
    }
}

} // namespace tavrinol
