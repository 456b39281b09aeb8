// RecentNotes: the last ten notes opened or saved, for File → Open Recent.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QMenu;

namespace tavrinol {

/// The files of the last notes opened or saved, newest first, at most ten, kept in the settings
/// file so that every window and the next start see them. Main thread only.
class RecentNotes final : public QObject {
    Q_OBJECT
public:
    static constexpr int capacity = 10;

    /// The list the program's windows share.
    static RecentNotes &shared();

    /// Absolute paths, newest first.
    QStringList paths() const;
    /// Puts \a path first (moving it up when it is already listed) and drops the oldest beyond ten.
    void add(const QString &path);
    /// Takes \a path off the list.
    void remove(const QString &path);
    /// Empties the list.
    void clear();

    /// Fills \a menu with one item per note ("1 name.md", the folder added where two names are
    /// alike, the full path as tooltip), a divider and "Clear List"; a greyed "No Recent Notes"
    /// when the list is empty. Choosing a note calls \a open with its path.
    void fillMenu(QMenu *menu, const std::function<void(const QString &)> &open);

Q_SIGNALS:
    void changed();

private:
    RecentNotes() = default;
    void store(const QStringList &paths);
};

} // namespace tavrinol
