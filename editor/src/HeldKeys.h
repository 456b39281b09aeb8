// HeldKeys: the keys typed into a note's view while the note is still loading, held in order
// with the caret and the stamp of the moment each was typed, and typed again once it is in.
#pragma once

#include "tavrinol/LineStamp.h"

#include <QObject>
#include <QPointer>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;
class QKeyEvent;
class QPlainTextEdit;

namespace tavrinol {

/// Watches one text view. While \a holding says so, every key that edits the text (and the keys
/// that move the caret between such keys) is taken from the view instead of being dropped by its
/// read-only state, together with where the caret was and the stamp of that moment; so is every
/// edit handed to hold() (a paste, with what the clipboard held then). replay() sends them to
/// the view in the order they came, each under its own stamp, so the note gets them as if they
/// had been typed once it was in, and Undo takes them as typed. GUI thread only.
class HeldKeys final : public QObject {
    Q_OBJECT
public:
    using Holding = std::function<bool()>;
    using StampNow = std::function<std::optional<LineStamp>()>;
    /// Runs \a send, the replay of one key, with \a stamp as the stamp of the moment.
    using WithStamp = std::function<void(const std::optional<LineStamp> &stamp,
                                         const std::function<void()> &send)>;

    /// Watches \a view (as an event filter installed here); \a holding tells whether keys are
    /// held now, \a stampNow the stamp a key typed now would get.
    HeldKeys(QPlainTextEdit &view, Holding holding, StampNow stampNow, QObject *parent = nullptr);
    ~HeldKeys() override;

    /// Runs \a held whenever a key is held.
    void setOnHeld(std::function<void()> held) { m_onHeld = std::move(held); }
    /// Holds \a edit, to be run on the view at the caret of this moment, when keys are held now;
    /// false (and nothing held) otherwise.
    bool hold(std::function<void()> edit);
    /// True when no key waits.
    bool isEmpty() const { return m_held.empty(); }
    /// Sends every waiting key to the view, in order, each through \a withStamp; the view takes
    /// them whatever holding() says meanwhile.
    void replay(const WithStamp &withStamp);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held {
        // A key to send again, or an edit to run.
        std::unique_ptr<QEvent> event;
        std::function<void()> edit;
        // Where the caret was, when the user put it somewhere else than the keys before left
        // it: a cursor on the document, so it moves with the text the keys before insert.
        std::optional<QTextCursor> caret;
        bool selected = false; // the caret held a selection
        std::optional<LineStamp> stamp;
    };
    bool holds(const QKeyEvent &key) const;
    bool isHolding() const;
    // Keeps \a held with the caret and the stamp of this moment.
    void keep(Held held);

    QPointer<QPlainTextEdit> m_view;
    const QObject *m_watched; // the view, compared with what events are for
    Holding m_holding;
    StampNow m_stampNow;
    std::vector<Held> m_held;
    std::function<void()> m_onHeld;
    // The caret as the last held key found it, to tell when the user moved it in between.
    int m_lastPosition = -1;
    int m_lastAnchor = -1;
    bool m_replaying = false;
};

} // namespace tavrinol
