// StatusBar: the strip under the note: caret line, what its stamp says, and the detail menu.
#pragma once

#include "tavrinol/LineStamp.h"
#include "tavrinol/Signal.h"
#include "tavrinol/StampMode.h"
#include "tavrinol/TimerEngine.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QTimer;

namespace tavrinol {

class DetailMenu;
class NoteEditorController;

/// Shows "Line 3 of 10" and the caret stamp's description in the secondary text colour, and the
/// DetailMenu. Follows the editor's caret and the timer's phase.
class StatusBar final : public QWidget {
    Q_OBJECT
public:
    /// A bar for \a editor and \a timer; both must outlive it or delete it first.
    StatusBar(NoteEditorController &editor, TimerEngine &timer, QWidget *parent = nullptr);

    /// The line text, e.g. "Line 1 of 1".
    QString lineText() const;
    /// The caret stamp's description, e.g. "no stamp yet".
    QString stampText() const;
    /// Shows \a message beside the stamp text for a while, without taking the keyboard focus:
    /// news that needs no answer, such as a note that reloaded by itself.
    void showNotice(const QString &message);
    /// The notice shown now; empty when there is none.
    QString noticeText() const;
    /// How long a notice stays.
    static constexpr int noticeMilliseconds = 10000;
    /// The detail menu at the trailing end.
    DetailMenu *detailMenu() const { return detailMenu_; }

private:
    void refresh();

    NoteEditorController &editor_;
    TimerEngine &timer_;
    QLabel *line_;
    QLabel *stamp_;
    QLabel *notice_;
    QTimer *noticeTimer_;
    DetailMenu *detailMenu_;
    Connection phaseConnection_;
    // What the texts were last made from.
    struct Shown {
        std::int64_t caretLine;
        std::int64_t lineCount;
        std::optional<LineStamp> caretStamp;
        StampMode stampMode;
        TimerEngine::Phase phase;
        bool loading; // the note is still coming in
    };
    std::optional<Shown> shown_;
};

} // namespace tavrinol
