// NoteSaver: writes a note's file on a thread of its own, so that a save never holds up the window.
#pragma once

#include "DiskChangeMonitor.h"
#include "NoteFileBuilder.h"
#include "TimedNoteDocument.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tavrinol {

/// One save at a time for one note: start() takes what the note was at that moment
/// (TimedNoteDocument::saveSource(), which costs next to nothing) and returns at once; the bytes
/// are built (NoteFileBuilder) and written atomically (AtomicFileStream) and fingerprinted part
/// by part as they are built, so the file is replaced as soon as the last part is on disk.
/// finished() tells the outcome on the GUI thread once the file is replaced or the write has
/// failed. The memory the bytes were built in is
/// kept for a while for the next save. The saver waits for a save under way when it is
/// destroyed, so nothing is cut short. GUI thread, but for the hook.
class NoteSaver final : public QObject {
    Q_OBJECT
public:
    /// How a save ended.
    struct Result {
        /// Where it was written.
        QString path;
        /// Empty on success, else the reason; the file is then as it was.
        QString error;
        /// What was written, when it was.
        DiskChangeMonitor::Fingerprint written;
        /// Reading the bytes written gives back exactly the note's lines.
        bool readsBack = false;
        /// The document's revision when the save was started.
        int revision = 0;
    };

    explicit NoteSaver(QObject *parent = nullptr);
    ~NoteSaver() override;

    /// The saver of \a document, made on first use as its child.
    static NoteSaver &of(TimedNoteDocument &document);

    /// Starts writing \a source to \a path; \a revision is given back with the result. A save
    /// still under way is waited for first.
    void start(const QString &path, TimedNoteDocument::SaveSource source, int revision);
    /// True from start() until finished() has been sent.
    bool isBusy() const { return worker_.joinable(); }
    /// Waits for the save under way and sends its finished() before it returns the result;
    /// nothing when no save was under way.
    std::optional<Result> wait();
    /// Marks that another save is wanted once the one under way has ended; false when that was
    /// marked already (the mark is cleared when finished() is sent).
    bool markFollowUp() { return !std::exchange(followUp_, true); }

    /// Where a save is when the hook runs: its bytes built and written beside the file, which is
    /// not yet replaced, or the file replaced (or the write failed) and the GUI thread not yet
    /// told.
    enum class Stage { built, written };
    /// Runs \a hook on the saver's thread at each Stage (tests hold or slow a save there). Set
    /// it while no save is under way.
    void setHook(std::function<void(Stage)> hook) { hook_ = std::move(hook); }

signals:
    /// A save ended (on disk, or failed). Sent on the GUI thread.
    void finished(const tavrinol::NoteSaver::Result &result);

private:
    std::optional<Result> deliver();

    std::thread worker_;
    std::mutex lock_;
    std::optional<Result> done_; // set by the worker under lock_
    std::function<void(Stage)> hook_;
    bool followUp_ = false;
    // Only the worker touches them while it runs.
    NoteFileBuilder::Buffers buffers_;
    QTimer dropBuffers_;
};

} // namespace tavrinol
