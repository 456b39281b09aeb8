// FollowPlayerDialog: chooses the desktop media player a note follows ("Follow Player…").
#pragma once

#include <QDBusConnection>
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace tavrinol {

class MprisDirectory;

/// Lists the players on \a bus with what they call themselves and the title they play, found
/// without blocking the window; "Refresh" looks again. Choosing one (double-click or Follow)
/// accepts the dialog.
class FollowPlayerDialog final : public QDialog {
    Q_OBJECT
public:
    FollowPlayerDialog(const QDBusConnection &bus, QWidget *parent);

    /// The bus name of the player chosen, empty while none is.
    QString chosenService() const;
    /// Looks for players again.
    void refresh();

    QListWidget *playerList() const { return list_; }
    QLabel *statusLabel() const { return status_; }

private:
    MprisDirectory *directory_;
    QLabel *status_;
    QListWidget *list_;
    QPushButton *follow_;
    QPushButton *refresh_;
};

} // namespace tavrinol
