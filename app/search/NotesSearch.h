// NotesSearch: every note file in a folder and its subfolders searched for a phrase.
#pragma once

#include "PhraseMatcher.h"

#include <tavrinol/NoteFileSearch.h>

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <functional>

namespace tavrinol {

/// A line of a note that holds the phrase.
struct NoteHit {
    /// The note's path as shown: the folder as it was given, then the path below it.
    QString path;
    /// The note's absolute path, to open it.
    QString absolutePath;
    NoteSearchHit line;
};

/// A note (or folder) that was not searched, and why, in a sentence a person can read.
struct SkippedNote {
    QString path;
    QString reason;
};

/// Searches the notes (files named *.md) below a folder. Every file goes through FileReader, so
/// a pipe, a device or a huge file is refused instead of read; a file that is not UTF-8 is
/// refused the same way. A folder reached again through a symbolic link (a loop) is not entered
/// twice. Nothing is written. Folders are walked in name order, so the hits come in the same
/// order every time.
class NotesSearch {
    Q_DECLARE_TR_FUNCTIONS(NotesSearch)

public:
    /// How a search ended.
    struct Summary {
        int notesSearched = 0;
        int hits = 0;
        int skipped = 0;
        bool cancelled = false;
        /// The search stopped because it had found as many hits as it was to list.
        bool limited = false;
    };

    /// Searches the notes below \a folder for \a query, calling \a hit for each line found and
    /// \a skip for each note or folder passed over. Paths are shown as \a shownAs (the folder as
    /// the user gave it; empty: paths relative to it) joined with the path below. Checks
    /// \a cancelled before each note and stops when it is set. Runs on any thread; the callbacks
    /// run on it.
    static Summary run(const QString &folder, const QString &shownAs, const NotesQuery &query,
                       const std::atomic<bool> &cancelled, const std::function<void(NoteHit)> &hit,
                       const std::function<void(SkippedNote)> &skip);

    /// A hit's stamp as a list of hits shows it: the time left and, where the stamp has one, the
    /// time of day in the user's zone ("00:29:00 @ 10:15:02", "@ 10:15:02"), whole seconds.
    static QString stampText(const LineStamp &stamp);

    /// True for a file name the search reads as a note.
    static bool isNoteName(const QString &name);
};

} // namespace tavrinol
