// NoteSaver: writes a note's file on a thread of its own, so that a save never holds up the window.
#include "NoteSaver.h"

#include "AtomicFileStream.h"
#include "ContentHash.h"

#include <QMetaObject>

#include <pthread.h>
#include <utility>

namespace tavrinol {

namespace {

// A save's bytes are kept in memory this long for the next save of the note, which then writes
// into pages it already has; a note saved again and again keeps them.
constexpr int keepBuffersMilliseconds = 60'000;

// Writes the parts of a note's bytes to the file as they come and fingerprints them on the way.
class FileSink final : public NoteFileBuilder::Sink {
public:
    explicit FileSink(AtomicFileStream &file) : file_(file) {}

    bool take(QByteArrayView part) override
    {
        hash_.add(part);
        size_ += part.size();
        return file_.append(part);
    }
    bool restart() override
    {
        hash_.reset();
        size_ = 0;
        return file_.restart();
    }
    /// The fingerprint of the parts given since the last restart().
    DiskChangeMonitor::Fingerprint fingerprint() const
    {
        return {size_, hash_.result(), std::nullopt};
    }

private:
    AtomicFileStream &file_;
    ContentHash hash_;
    qint64 size_ = 0;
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
                    if (result.error.isEmpty())
                        result.written = sink.fingerprint();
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
