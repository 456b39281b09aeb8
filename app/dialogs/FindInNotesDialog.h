// FindInNotesDialog: Edit → Find in Notes…, a phrase searched in every note of a folder.
#pragma once

#include "BackgroundNotesSearch.h"

#include <QDialog>
#include <QSet>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrinol {

class NoteEditorController;

/// A window beside the note's: the phrase, "Match case" and "Whole words" as in the find bar,
/// the folder searched with its subfolders (the note's own folder at first, else the documents
/// folder), and the hits listed as they are found: note, line, stamp, text. The search runs on
/// a thread of its own and can be stopped; hiding the window (Close, Escape) stops it too. Enter or
/// a click on a hit asks for that note at that line (openRequested). Notes that cannot be read are
/// counted, and their reasons listed under the hits.
class FindInNotesDialog final : public QDialog {
    Q_OBJECT
public:
    /// A dialog whose folder starts out as \a folder (empty: the documents folder).
    explicit FindInNotesDialog(const QString &folder, QWidget *parent = nullptr);

    /// The dialog of \a window, made on first use with the folder of \a notePath (the note's
    /// file; empty: the documents folder).
    static FindInNotesDialog *of(QWidget *window, const QString &notePath);
    /// Moves \a editor's caret to its 0-based line \a line, at once or, while the note is still
    /// coming in, once it is all there.
    static void showLine(NoteEditorController &editor, qint64 line);

    /// Shows the dialog, raised, with the phrase selected; \a phrase, when not empty, replaces it.
    void present(const QString &phrase = QString());
    /// Starts searching with what the fields hold (as the Find button does).
    void find();
    /// Stops the search (as the Stop button does).
    void stop();

    QLineEdit *phraseField() const { return m_phrase; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    QCheckBox *wholeWordsBox() const { return m_wholeWords; }
    QLineEdit *folderField() const { return m_folder; }
    QTreeWidget *hitList() const { return m_hits; }
    QLabel *statusLabel() const { return m_status; }
    bool isSearching() const { return m_search.isRunning(); }

signals:
    /// The user chose a hit: the note at \a path, at its 0-based note line \a line.
    void openRequested(const QString &path, qint64 line);
    /// A search has ended (finished, stopped or at its limit), after its last hits.
    void searchFinished();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void addHits(const QList<NoteHit> &hits);
    void addSkipped(const QList<SkippedNote> &skipped);
    void finish(const NotesSearch::Summary &summary);
    void open(QTreeWidgetItem *item);
    void chooseFolder();
    void showProgress();

    BackgroundNotesSearch m_search;
    QLineEdit *m_phrase;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWords;
    QLineEdit *m_folder;
    QPushButton *m_findButton;
    QPushButton *m_stopButton;
    QTreeWidget *m_hits;
    QTreeWidgetItem *m_skippedGroup = nullptr;
    QLabel *m_status;
    int m_hitCount = 0;
    int m_skippedCount = 0;
    QSet<QString> m_notesWithHits;
};

} // namespace tavrinol
