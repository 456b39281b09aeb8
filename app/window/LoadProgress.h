// LoadProgress: the bar that shows how far a note that takes long to open has come.
#pragma once

#include <QProgressBar>
#include <QTimer>

#include <chrono>

namespace tavrinol {

class NoteEditorController;
class TimedNoteDocument;

/// A bar across the window while its note opens: busy while the note's file is read, then the
/// share of the note's text that is in the view. It shows only once opening has taken longer
/// than showDelay() (most notes are in long before), and hides as soon as the note is in.
class LoadProgress final : public QProgressBar {
    Q_OBJECT
public:
    /// How long a note opens before the bar shows, unless setShowDelay() says otherwise.
    static constexpr std::chrono::milliseconds defaultShowDelay{500};

    /// A bar for \a document and its \a editor, which must outlive it or delete it first.
    /// Hidden; the time before it shows starts now.
    LoadProgress(TimedNoteDocument &document, NoteEditorController &editor,
                 QWidget *parent = nullptr);

    /// Shows the bar once \a delay has passed since it was made, if the note is not in by then.
    void setShowDelay(std::chrono::milliseconds delay);

private:
    bool isOpening() const;
    void follow();

    TimedNoteDocument &document_;
    NoteEditorController &editor_;
    QTimer showTimer_;
    QTimer followTimer_;
    std::chrono::steady_clock::time_point made_;
};

} // namespace tavrinol
