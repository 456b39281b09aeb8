// NoteSaver: writes a note's file on a thread of its own, so that a save never holds up the window.
#include "NoteSaver.h"

#include "NoteFile.h"

#include <QMetaObject>

#include <future>

#include <pthread.h>
#include <utility>

namespace tavrinol {

NoteSaver::NoteSaver(QObject *parent) : QObject(parent) {}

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
    worker_ =
        std::thread([this, path, source = std::move(source), revision, hook = hook_]() mutable {
            pthread_setname_np(pthread_self(), "note-save");
            Result result;
            result.path = path;
            result.revision = revision;
            {
                // The note's copy goes as soon as the bytes are built: only they are kept.
                const QByteArray bytes = [&] {
                    const TimedNoteDocument::SaveSource taken = std::move(source);
                    return TimedNoteDocument::fileBytes(taken, &result.readsBack);
                }();
                if (hook)
                    hook(Stage::built);
                // The fingerprint the disk watch needs is taken while the file is written and
                // flushed, so that the window learns of the save as soon as it is on disk.
                auto fingerprint = std::async(
                    std::launch::async, [&bytes] { return DiskChangeMonitor::fingerprint(bytes); });
                result.error = NoteFile::write(path, bytes);
                const DiskChangeMonitor::Fingerprint written = fingerprint.get();
                if (result.error.isEmpty())
                    result.written = written;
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
    if (result)
        emit finished(*result);
    return result;
}

} // namespace tavrinol
