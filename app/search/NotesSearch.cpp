// NotesSearch: walks the folders in name order, each folder once, and searches each note in it.
#include "NotesSearch.h"

#include "FileReader.h"

#include <tavrinol/StampFormatter.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace tavrinol {

namespace {

// Walks a folder tree depth first and searches each note it meets. folder() lists a folder, sorts
// the names and either calls itself for a subfolder or hands a note to note(), which reads the
// text, rules out notes without the phrase and searches the rest line by line. Both report
// refusals through skipped(), so the count and the callback stay in step. The visited set and the
// summary span the whole recursion, so one Walk serves one search. The flag and callbacks are held
// by reference and must outlive it.
class Walk {
public:
    Walk(const NotesQuery &query, const std::atomic<bool> &cancelled,
         const std::function<void(NoteHit)> &hit, const std::function<void(SkippedNote)> &skip)
        : m_matcher(query), m_cancelled(cancelled), m_hit(hit), m_skip(skip)
    {}

    // Searches the folder at \a path (shown as \a shown, which ends with "/" or is empty).
    void folder(const QString &path, const QString &shown)
    {
        const QByteArray native = QFile::encodeName(path);
        struct stat info {};
        if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            skipped(shown, NotesSearch::tr("It is not a folder that can be read."));
            return;
        }
        // Device and inode identify the folder itself, whatever path led to it. The pair goes in
        // before the children are walked, so a link back to this folder or a parent is refused
        // instead of recursing on.
        if (!m_visited.insert({info.st_dev, info.st_ino}).second) {
            skipped(shown, NotesSearch::tr("It leads back into a folder already searched."));
            return;
        }
        DIR *directory = ::opendir(native.constData());
        if (!directory) {
            skipped(shown, NotesSearch::tr("The folder cannot be read (%1).")
                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        // The names are gathered and the directory closed before any recursion, so a deep tree
        // does not hold one open directory per level.
        std::vector<QString> names;
        while (const dirent *entry = ::readdir(directory)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.push_back(QFile::decodeName(name));
        }
        ::closedir(directory);
        std::sort(names.begin(), names.end());
        for (const QString &name : names) {
            // Outer levels make the same check before their next name, so returning here unwinds
            // the whole walk.
            if (m_cancelled.load(std::memory_order_relaxed))
                return;
            const QString child = path + QLatin1Char('/') + name;
            const QString shownChild = shown + name;
            struct stat entry {};
            // Links are followed: to a note, and to a folder once.
            const bool isFolder =
                ::stat(QFile::encodeName(child).constData(), &entry) == 0 && S_ISDIR(entry.st_mode);
            // The folder test comes first, so a folder named "x.md" is walked, not read as a note.
            // A dangling link fails stat and, if named like a note, goes to note().
            if (isFolder)
                folder(child, shownChild + QLatin1Char('/'));
            else if (NotesSearch::isNoteName(name))
                note(child, shownChild);
        }
    }

    NotesSearch::Summary summary() const { return m_summary; }
    void setCancelled() { m_summary.cancelled = true; }

private:
    void note(const QString &path, const QString &shown)
    {
        const FileReader::Text file = FileReader::readText(path);
        if (!file.text) {
            skipped(shown, file.reason);
            return;
        }
        ++m_summary.notesSearched;
        // Passing this test does not promise a hit: with whole words on, the phrase may occur only
        // inside longer words.
        if (!m_matcher.mayOccurIn(*file.text))
            return;
        const std::u16string_view text(reinterpret_cast<const char16_t *>(file.text->utf16()),
                                       static_cast<std::size_t>(file.text->size()));
        // The cancel flag is not looked at in here, so hits can still arrive after it is set,
        // until this note ends.
        NoteFileSearch::search(text, true, m_matcher, [&](NoteSearchHit line) {
            ++m_summary.hits;
            m_hit(NoteHit{shown, path, std::move(line)});
            return true;
        });
    }

    void skipped(const QString &shown, const QString &reason)
    {
        ++m_summary.skipped;
        m_skip(SkippedNote{shown.isEmpty() ? QStringLiteral(".") : shown, reason});
    }

    PhraseMatcher m_matcher;
    const std::atomic<bool> &m_cancelled;
    const std::function<void(NoteHit)> &m_hit;
    const std::function<void(SkippedNote)> &m_skip;
    std::set<std::pair<dev_t, ino_t>> m_visited;
    NotesSearch::Summary m_summary;
};

} // namespace

QString NotesSearch::stampText(const LineStamp &stamp)
{
    QString text;
    // A stamp with both times shows the time left only if it is a countdown; one with neither
    // gives an empty string.
    if (stamp.remaining && (stamp.kind == StampMode::countdown || !stamp.wallClock))
        text =
            QString::fromStdU16String(StampFormatter::string(*stamp.remaining, StampFormat::clock));
    if (stamp.wallClock) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text +=
            QStringLiteral("@ ") + QString::fromStdU16String(StampFormatter::clockString(
                                       *stamp.wallClock, StampFormat::clock, Calendar::current()));
    }
    return text;
}

bool NotesSearch::isNoteName(const QString &name)
{
    return name.endsWith(QLatin1String(".md"), Qt::CaseInsensitive) && name.size() > 3;
}

NotesSearch::Summary NotesSearch::run(const QString &folder, const QString &shownAs,
                                      const NotesQuery &query, const std::atomic<bool> &cancelled,
                                      const std::function<void(NoteHit)> &hit,
                                      const std::function<void(SkippedNote)> &skip)
{
    Walk walk(query, cancelled, hit, skip);
    // "notes" becomes "notes/", giving "notes/a.md". An empty name stays empty, or the relative
    // path would turn into "/a.md".
    QString shown = shownAs;
    if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('/')))
        shown += QLatin1Char('/');
    const QString root = QDir(folder).absolutePath();
    walk.folder(root, shown);
    if (cancelled.load())
        walk.setCancelled();
    return walk.summary();
}

} // namespace tavrinol
