// LoadProgress: the bar that shows how far a note that takes long to open has come.
#include "LoadProgress.h"

#include "TimedNoteDocument.h"

#include "tavrinol/editor/NoteEditorController.h"

#include <QTextDocument>

#include <algorithm>

namespace tavrinol {

namespace {

// Steps of the bar: fine enough for a smooth bar, coarse enough that its text moves in percent.
constexpr int steps = 1000;
// How often the bar looks at the note while it shows: the pieces of a long note come faster
// than anyone reads a bar.
constexpr std::chrono::milliseconds followInterval{100};

} // namespace

LoadProgress::LoadProgress(TimedNoteDocument &document, NoteEditorController &editor,
                           QWidget *parent)
    : QProgressBar(parent), document_(document), editor_(editor), showTimer_(this),
      followTimer_(this), made_(std::chrono::steady_clock::now())
{
    setAccessibleName(tr("Opening the note"));
    setAccessibleDescription(tr("How much of the note is read and shown so far"));
    //: The bar's text while a long note opens; %p is the percentage.
    setFormat(tr("Opening… %p%"));
    setTextVisible(true);
    setFocusPolicy(Qt::NoFocus);
    hide();
    showTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, [this] {
        if (!isOpening())
            return;
        follow();
        show();
        followTimer_.start();
    });
    followTimer_.setInterval(followInterval);
    connect(&followTimer_, &QTimer::timeout, this, &LoadProgress::follow);
    // Hidden the moment the note is in, not at the next look.
    connect(&document_, &TimedNoteDocument::readFinished, this, &LoadProgress::follow);
    connect(&editor_, &NoteEditorController::loadFinished, this, &LoadProgress::follow);
    setShowDelay(defaultShowDelay);
}

void LoadProgress::setShowDelay(std::chrono::milliseconds delay)
{
    if (!isOpening())
        return;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - made_);
    showTimer_.start(std::max(delay - waited, std::chrono::milliseconds(0)));
}

bool LoadProgress::isOpening() const
{
    return document_.isReading() || editor_.isLoading();
}

void LoadProgress::follow()
{
    if (!isOpening()) {
        showTimer_.stop();
        followTimer_.stop();
        hide();
        return;
    }
    if (document_.isReading()) {
        // How long parsing takes is not known before it ends: a busy bar.
        setRange(0, 0);
        return;
    }
    // While the text arrives in pieces, the editor already holds the whole note's length.
    const double total = double(std::max<std::int64_t>(editor_.paragraphs().textLength(), 1));
    const double shown = double(editor_.document()->characterCount());
    setRange(0, steps);
    setValue(std::clamp(int(shown / total * steps), 0, steps));
}

} // namespace tavrinol
