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

void RecoveryWriter::startJournal(const RecoveryBase &base)
{
    RecoveryBase next = base;
    next.generation = RecoveryStore::newId();
    m_newBase = std::move(next);
    m_journalOpen = true;
}

void RecoveryWriter::append(const QByteArray &records)
{
    if (!m_journalOpen)
        return;
    m_records += records;
    m_journalSize += records.size();
}

void RecoveryWriter::discard()
{
    m_delay.stop();
    m_journalOpen = false;
    m_newBase.reset();
    m_records.clear();
    m_journalSize = 0;
    request({Job::Kind::remove, {}, {}, {}, {}});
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
    if (!m_journalOpen) {
        // Nobody keeps a journal for this copy: each write is a full copy.
        m_newBase = RecoveryBase();
        m_newBase->generation = RecoveryStore::newId();
    }
    if (m_newBase) {
        RecoveryBase base = std::move(*m_newBase);
        m_newBase.reset();
        m_generation = base.generation;
        QByteArray records;
        records.swap(m_records);
        m_journalSize = records.size();
        if (base.isFile()) {
            // The records so far are the changes since the file: the new journal starts with them.
            request(
                {Job::Kind::fileBase, base.generation, std::move(base), {}, std::move(records)});
        } else {
            // The full copy holds what the records say.
            m_journalSize = 0;
            request({Job::Kind::fullCopy,
                     base.generation,
                     std::move(base),
                     m_freeze ? m_freeze() : m_provider,
                     {}});
        }
        return;
    }
    if (!m_records.isEmpty()) {
        QByteArray records;
        records.swap(m_records);
        request({Job::Kind::append, m_generation, {}, {}, std::move(records)});
    }
}

void RecoveryWriter::request(Job job)
{
    std::lock_guard lock(m_mutex);
    if (job.kind == Job::Kind::remove || job.kind == Job::Kind::fullCopy) {
        // Whatever has not started yet is superseded: gone, or held by the full copy.
        m_jobs.clear();
    } else if (job.kind == Job::Kind::append && !m_jobs.empty() &&
               m_jobs.back().kind == Job::Kind::append &&
               m_jobs.back().generation == job.generation) {
        m_jobs.back().records += job.records;
        return;
    }
    m_jobs.push_back(std::move(job));
    if (m_running)
        return; // the running drain() picks it up when its current job is done
    m_running = true;
    QThreadPool::globalInstance()->start([this] { drain(); });
}

void RecoveryWriter::drain()
{
    while (true) {
        Job job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty()) {
                m_running = false;
                m_idle.notify_all();
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        const bool ok = perform(job);
        {
            std::lock_guard lock(m_mutex);
            m_lastOk = ok;
        }
        // Posted to this object, so the event is dropped if the writer is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, kind = job.kind, generation = job.generation, ok] {
                if (kind == Job::Kind::remove) {
                    emit removed(ok);
                    return;
                }
                // A journal whose write failed may lack records: the next change starts over.
                if (!ok && generation == m_generation)
                    m_journalOpen = false;
                emit written(ok);
            },
            Qt::QueuedConnection);
    }
}

bool RecoveryWriter::perform(const Job &job)
{
    switch (job.kind) {
    case Job::Kind::remove:
        return m_store->remove(m_id);
    case Job::Kind::append:
        return m_store->append(m_id, job.generation, job.records);
    case Job::Kind::fileBase:
        return m_store->writeBase(m_id, originalPath(), job.base, {}, job.records);
    case Job::Kind::fullCopy:
        break;
    }
    try {
        RecoveryBase base = job.base;
        QString text;
        {
            const NoteSnapshot note = job.provider();
            base.lineCount = qint64(std::max<std::size_t>(note.lines.size(), 1));
            base.textLength = base.lineCount - 1;
            for (const NoteSnapshot::Line &line : note.lines)
                base.textLength += qint64(line.text.size());
            text = QString::fromStdU16String(MarkdownNote::text(note));
        }
        return m_store->writeBase(m_id, originalPath(), base, text);
    } catch (const std::exception &) {
        // Out of memory while copying a huge note: report the failed write rather than take the
        // pool thread, and the program, down with it.
        return false;
    }
}

} // namespace tavrinol
