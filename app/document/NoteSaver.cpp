// NoteSaver: writes a note's file on a thread of its own, so that a save never holds up the window.
#include "NoteSaver.h"

#include "AtomicFileStream.h"
#include "ContentHash.h"

#include <QMetaObject>

#include <condition_variable>
#include <deque>

#include <pthread.h>
#include <utility>

namespace tavrinol {

namespace {

// A save's bytes are kept in memory this long for the next save of the note, which then writes
// into pages it already has; a note saved again and again keeps them.
constexpr int keepBuffersMilliseconds = 60'000;

// Writes the parts of a note's bytes to the file as they come and fingerprints them, in the
// same order, on a thread of its own: the file is replaced as soon as its last part is written,
// whatever the hash still has to do. The parts must stay valid until fingerprint().
class FileSink final : public NoteFileBuilder::Sink {
public:
    explicit FileSink(AtomicFileStream &file) : file_(file), hasher_([this] { hashParts(); }) {}
    ~FileSink() override { stopHashing(); }
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;

    bool take(QByteArrayView part) override
    {
        {
            const std::lock_guard guard(lock_);
            waiting_.push_back(part);
        }
        changed_.notify_all();
        size_ += part.size();
        return file_.append(part);
    }
    bool restart() override
    {
        {
            // The hasher is idle once it has taken every part given: the hash starts again.
            std::unique_lock guard(lock_);
            changed_.wait(guard, [this] { return waiting_.empty() && !hashing_; });
            hash_.reset();
        }
        size_ = 0;
        return file_.restart();
    }

    /// The fingerprint of the parts given since the last restart(), once all are hashed.
    DiskChangeMonitor::Fingerprint fingerprint()
    {
        stopHashing();
        return {size_, hash_.result(), std::nullopt};
    }

private:
    void hashParts()
    {
        pthread_setname_np(pthread_self(), "note-hash");
        std::unique_lock guard(lock_);
        for (;;) {
            changed_.wait(guard, [this] { return !waiting_.empty() || done_; });
            if (waiting_.empty())
                return;
            const QByteArrayView part = waiting_.front();
            waiting_.pop_front();
            hashing_ = true;
            guard.unlock();
            hash_.add(part);
            guard.lock();
            hashing_ = false;
            changed_.notify_all();
        }
    }
    void stopHashing()
    {
        if (!hasher_.joinable())
            return;
        {
            const std::lock_guard guard(lock_);
            done_ = true;
        }
        changed_.notify_all();
        hasher_.join();
    }

    AtomicFileStream &file_;
    qint64 size_ = 0;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<QByteArrayView> waiting_; // under lock_
    bool hashing_ = false;               // under lock_
    bool done_ = false;                  // under lock_
    ContentHash hash_;                   // the hasher's while it runs
    std::thread hasher_;
};

} // namespace

NoteSaver::NoteSaver(QObject *parent) : QObject(parent)
{
    dropBuffers_.setSingleShot(true);
    dropBuffers_.setInterval(keepBuffersMilliseconds);
    connect(&dropBuffers_, &QTimer::timeout, this, [this] {
        if (!isBusy())
            NoteFileBuilder::Buffers().swap(buffers_);
    });
}

NoteSaver::~NoteSaver()
{
    // The file is written to the end; only the report has nobody left to go to.
    if (worker_.joinable())
        worker_.join();
}

NoteSaver &NoteSaver::of(TimedNoteDocument &document)
{
    auto *saver = document.findChild<NoteSaver *>(QString(), Qt::FindDirectChildrenOnly);
    return saver ? *saver : *new NoteSaver(&document);
}

void NoteSaver::start(const QString &path, TimedNoteDocument::SaveSource source, int revision)
{
    wait();
    dropBuffers_.stop();
    worker_ =
        std::thread([this, path, source = std::move(source), revision, hook = hook_]() mutable {
            pthread_setname_np(pthread_self(), "note-save");
            Result result;
            result.path = path;
            result.revision = revision;
            {
                AtomicFileStream file(path);
                if (file.error().isEmpty()) {
                    FileSink sink(file);
                    {
                        // The note's copy goes as soon as the bytes are built.
                        const TimedNoteDocument::SaveSource taken = std::move(source);
                        NoteFileBuilder::build(taken, sink, buffers_, result.readsBack);
                    }
                    if (hook)
                        hook(Stage::built);
                    result.error = file.commit();
                    const DiskChangeMonitor::Fingerprint written = sink.fingerprint();
                    if (result.error.isEmpty())
                        result.written = written;
                } else {
                    result.error = file.error();
                }
            }
            if (hook)
                hook(Stage::written);
            {
                const std::lock_guard guard(lock_);
                done_ = std::move(result);
            }
            // Dropped by Qt when the saver is gone by then (it waited for this thread first).
            QMetaObject::invokeMethod(
                this, [this] { deliver(); }, Qt::QueuedConnection);
        });
}

std::optional<NoteSaver::Result> NoteSaver::wait()
{
    return deliver();
}

std::optional<NoteSaver::Result> NoteSaver::deliver()
{
    if (!worker_.joinable())
        return std::nullopt; // already told (wait() came before the queued report)
    worker_.join();
    std::optional<Result> result;
    {
        const std::lock_guard guard(lock_);
        result = std::exchange(done_, std::nullopt);
    }
    followUp_ = false;
    dropBuffers_.start();
    if (result)
        emit finished(*result);
    return result;
}

} // namespace tavrinol
