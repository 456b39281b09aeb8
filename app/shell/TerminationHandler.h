// TerminationHandler: keeps unsaved changes when the session ends the program by a signal.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace tavrinol {

class DocumentManager;

/// Logging out, `kill` and a closed terminal end a program with SIGTERM or SIGHUP, which by
/// default ends it at once, and a change typed within the last second has no recovery copy yet.
/// While this object lives, either signal writes every waiting copy of the manager's notes first,
/// then ends the event loops with status 128 + the signal's number (as a shell reports a process
/// ended by it), so the next start offers the changes. The handler only writes to a pipe, the
/// one thing it may safely do; the work happens on the GUI thread. One per process.
class TerminationHandler final : public QObject {
    Q_OBJECT
public:
    /// Catches SIGTERM and SIGHUP for \a documents, which must outlive this object.
    explicit TerminationHandler(DocumentManager &documents, QObject *parent = nullptr);
    /// Gives both signals back their default action.
    ~TerminationHandler() override;

    TerminationHandler(const TerminationHandler &) = delete;
    TerminationHandler &operator=(const TerminationHandler &) = delete;

    /// 128 + the signal's number once one was received, else 0. An event loop started after
    /// that would run on: check this before QApplication::exec().
    int exitStatus() const { return exitStatus_; }

private:
    void received();

    DocumentManager &documents_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier *notifier_ = nullptr;
    int exitStatus_ = 0;
};

} // namespace tavrinol
