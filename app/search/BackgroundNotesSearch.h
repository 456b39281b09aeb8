// BackgroundNotesSearch: a search across notes on a worker thread, its hits delivered as found.
#pragma once

#include "NotesSearch.h"

#include <QList>
#include <QObject>

class QThread;

#include <memory>

namespace tavrinol {

/// Runs NotesSearch on a thread of its own so that the window never waits for the disk. Hits
/// and skipped notes arrive on the object's thread in batches, the first as soon as it is found;
/// a new search or cancel() drops whatever the old one still finds. Destroying the object
/// cancels the search and waits for its thread, which stops before the next note.
class BackgroundNotesSearch final : public QObject {
    Q_OBJECT
public:
    explicit BackgroundNotesSearch(QObject *parent = nullptr);
    ~BackgroundNotesSearch() override;

    /// The most hits a search lists before it stops (with Summary::limited set): a word in every
    /// line of thousands of notes would give more rows than anyone reads.
    static constexpr int defaultHitLimit = 10'000;

    /// Starts searching the notes below \a folder (paths shown as \a shownAs, see
    /// NotesSearch::run) for \a query, cancelling a search still running. Stops after
    /// \a hitLimit hits.
    void start(const QString &folder, const QString &shownAs, const NotesQuery &query,
               int hitLimit = defaultHitLimit);
    /// Stops the running search; finished() follows with cancelled set. Nothing when none runs.
    void cancel();
    /// True from start() until finished().
    bool isRunning() const { return m_job != nullptr; }

signals:
    /// Lines found since the last batch, in the order found.
    void hitsFound(const QList<tavrinol::NoteHit> &hits);
    /// Notes passed over since the last batch.
    void notesSkipped(const QList<tavrinol::SkippedNote> &skipped);
    /// The search has ended, after its last batch.
    void finished(const tavrinol::NotesSearch::Summary &summary);

private:
    struct Job;
    void deliver(const std::shared_ptr<Job> &job);
    void stopThread();

    std::shared_ptr<Job> m_job;
    std::unique_ptr<QThread> m_thread;
};

} // namespace tavrinol
