// FindBar: the find and replace bar under a note's text.
#pragma once

#include "tavrinol/TextRange.h"

#include <QWidget>

#include <optional>

class QAction;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tavrinol {

class NoteEditorController;
class NoteSearch;
class SearchHighlighter;

/// Find as you type, from the caret, with every match highlighted and counted ("3 of 17"); the
/// next and previous match with Return / Shift+Return or F3 / Shift+F3, wrapping round the note
/// with a notice; "Match case" and "Whole words"; and a second row for Replace and Replace All.
/// Escape closes the bar and gives the focus back to the text, where the match stays selected.
/// Its four actions (Find…, Find Next, Find Previous, Replace…) belong in the window's Edit menu.
class FindBar final : public QWidget {
    Q_OBJECT
public:
    /// A hidden bar searching \a editor's note, which must outlive it.
    explicit FindBar(NoteEditorController &editor, QWidget *parent = nullptr);
    ~FindBar() override;

    /// Opens the bar with the find row only (\a replacing false) or both rows, takes the selected
    /// text as the phrase when it lies within one line, and focuses the phrase.
    void open(bool replacing);
    /// Hides the bar and its highlights and focuses the text.
    void close();
    /// Selects the next (\a forward) or previous match; opens the bar when there is no phrase.
    void findAgain(bool forward);
    /// Replaces the selected match and selects the next one; only selects it when the selection
    /// is not a match.
    void replaceOne();
    /// Replaces every match as one undo step. With an empty replacement it first asks whether to
    /// remove that many matches, and does nothing unless the user agrees.
    void replaceAll();

    QAction *findAction() const { return m_findAction; }
    QAction *findNextAction() const { return m_findNextAction; }
    QAction *findPreviousAction() const { return m_findPreviousAction; }
    QAction *replaceAction() const { return m_replaceAction; }

    /// The parts, for tests.
    QLineEdit *phraseField() const { return m_phrase; }
    QLineEdit *replacementField() const { return m_replacement; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    QCheckBox *wholeWordsBox() const { return m_wholeWords; }
    QLabel *countLabel() const { return m_count; }
    QLabel *noticeLabel() const { return m_notice; }
    NoteSearch &search() const { return *m_search; }
    SearchHighlighter &highlighter() const { return *m_highlighter; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildWidgets();
    // Sizes the fields, labels, count and notice for the bar's font.
    void measure();
    // Puts the options, count and notice beside the phrase or on a row of their own.
    void arrange();
    void buildActions();
    void searchAsTyped();
    void queryChanged();
    void select(TextRange match);
    void showCount();
    // Asks whether to delete \a count matches; true when the user agrees.
    bool confirmRemoval(qint64 count);
    std::optional<TextRange> selectedMatch() const;

    NoteEditorController &m_editor;
    NoteSearch *m_search;
    SearchHighlighter *m_highlighter;
    QLineEdit *m_phrase = nullptr;
    QLineEdit *m_replacement = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_wholeWords = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_notice = nullptr;
    QWidget *m_replaceRow = nullptr;
    QWidget *m_status = nullptr;
    QLabel *m_findLabel = nullptr;
    QLabel *m_replaceLabel = nullptr;
    QToolButton *m_closeButton = nullptr;
    QHBoxLayout *m_findRow = nullptr;
    QHBoxLayout *m_statusRow = nullptr;
    QGridLayout *m_replaceGrid = nullptr;
    QWidget *m_replaceButtons = nullptr;
    std::optional<bool> m_buttonsBeside;
    int m_noticeWidth = 0;
    // Whether the options share the phrase's row; unknown until first arranged.
    std::optional<bool> m_oneRow;
    QAction *m_findAction = nullptr;
    QAction *m_findNextAction = nullptr;
    QAction *m_findPreviousAction = nullptr;
    QAction *m_replaceAction = nullptr;
    // Where find-as-you-type starts: the caret when the bar opened or the user last moved on.
    std::int64_t m_origin = 0;
    std::optional<TextRange> m_current;
};

} // namespace tavrinol
