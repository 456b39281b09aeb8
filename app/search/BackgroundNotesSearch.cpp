// BackgroundNotesSearch: a search across notes on a worker thread, its hits delivered as found.
#include "BackgroundNotesSearch.h"

#include <QMetaObject>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <optional>

namespace tavrinol {

// What the worker and the object share: the flag that stops the worker, and what it found
// that the object has not taken yet. A delivery is posted only when the first of a batch
// arrives, so a search with thousands of hits posts a few dozen events, not thousands.
struct BackgroundNotesSearch::Job {
    std::atomic<bool> cancelled = false;
    bool limited = false; // worker only, until the summary is made
    QMutex mutex;
    QList<NoteHit> hits;
    QList<SkippedNote> skipped;
    std::optional<NotesSearch::Summary> summary;
    bool deliveryPosted = false;
};

BackgroundNotesSearch::BackgroundNotesSearch(QObject *parent) : QObject(parent) {}

BackgroundNotesSearch::~BackgroundNotesSearch()
{
    if (m_job)
        m_job->cancelled = true;
    stopThread();
}

void BackgroundNotesSearch::stopThread()
{
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
}

void BackgroundNotesSearch::start(const QString &folder, const QString &shownAs,
                                  const NotesQuery &query, int hitLimit)
{
    if (m_job)
        m_job->cancelled = true;
    stopThread();
    auto job = std::make_shared<Job>();
    m_job = job;
    // Posts a delivery unless one is already waiting; called with the job's mutex held.
    const auto post = [this, job] {
        if (job->deliveryPosted)
            return;
        job->deliveryPosted = true;
        QMetaObject::invokeMethod(
            this, [this, job] { deliver(job); }, Qt::QueuedConnection);
    };
    m_thread.reset(QThread::create([job, folder, shownAs, query, post, hitLimit] {
        int found = 0;
        NotesSearch::Summary summary = NotesSearch::run(
            folder, shownAs, query, job->cancelled,
            [&](NoteHit hit) {
                if (found == hitLimit)
                    return; // the rest of the note the limit was reached in
                if (++found == hitLimit) {
                    job->limited = true;
                    job->cancelled = true;
                }
                QMutexLocker lock(&job->mutex);
                job->hits.append(std::move(hit));
                post();
            },
            [&](SkippedNote skip) {
                QMutexLocker lock(&job->mutex);
                job->skipped.append(std::move(skip));
                post();
            });
        if (job->limited) {
            summary.limited = true;
            summary.cancelled = false;
            summary.hits = hitLimit;
        }
        QMutexLocker lock(&job->mutex);
        job->summary = summary;
        post();
    }));
    m_thread->setObjectName(QStringLiteral("Find in Notes"));
    m_thread->start();
}

void BackgroundNotesSearch::cancel()
{
    if (!m_job)
        return;
    m_job->cancelled = true;
    stopThread();
    deliver(m_job);
}

void BackgroundNotesSearch::deliver(const std::shared_ptr<Job> &job)
{
    if (job != m_job)
        return; // a search that was replaced
    QList<NoteHit> hits;
    QList<SkippedNote> skipped;
    std::optional<NotesSearch::Summary> summary;
    {
        QMutexLocker lock(&job->mutex);
        hits.swap(job->hits);
        skipped.swap(job->skipped);
        summary = job->summary;
        job->deliveryPosted = false;
    }
    if (!hits.isEmpty())
        emit hitsFound(hits);
    if (!skipped.isEmpty())
        emit notesSkipped(skipped);
    if (summary && job == m_job) {
        m_job.reset();
        stopThread();
        emit finished(*summary);
    }
}

} // namespace tavrinol
