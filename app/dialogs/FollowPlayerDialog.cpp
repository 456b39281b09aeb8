// FollowPlayerDialog: chooses the desktop media player a note follows ("Follow Player…").
#include "FollowPlayerDialog.h"

#include "MprisDirectory.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrinol {

// Lists the media players found on a D-Bus connection and lets the user pick one. refresh() asks
// directory_ to look, and its listed signal refills the list, selects the first player and enables
// Refresh again. The Follow button depends on the list having a current row, and chosenService()
// reads the bus name stored in that row. If the bus cannot be used, the constructor shows the
// reason and does not start a search.
FollowPlayerDialog::FollowPlayerDialog(const QDBusConnection &bus, QWidget *parent)
    : QDialog(parent), directory_(new MprisDirectory(bus, this)), status_(new QLabel(this)),
      list_(new QListWidget(this))
{
    setWindowTitle(tr("Follow Player"));
    setWindowModality(Qt::WindowModal);
    auto *intro = new QLabel(tr("New lines can be stamped with the position of a player on "
                                "this desktop. Choose the player to follow:"),
                             this);
    intro->setWordWrap(true);
    status_->setWordWrap(true);
    list_->setAccessibleName(tr("Players"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    follow_ = buttons->addButton(tr("&Follow"), QDialogButtonBox::AcceptRole);
    refresh_ = buttons->addButton(tr("&Refresh"), QDialogButtonBox::ActionRole);
    follow_->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(list_, 1);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(refresh_, &QPushButton::clicked, this, [this] { refresh(); });
    // Clearing the list reports row -1, which disables Follow until a player is current again.
    connect(list_, &QListWidget::currentRowChanged, this,
            [this](int row) { follow_->setEnabled(row >= 0); });
    connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
    connect(directory_, &MprisDirectory::listed, this,
            [this](const QList<MprisPlayerInfo> &players) {
                list_->clear();
                for (const MprisPlayerInfo &player : players) {
                    // A player without a title is shown by its identity alone, with no dangling
                    // colon.
                    const QString text =
                        player.title.isEmpty()
                            ? player.identity
                            : tr("%1: %2", "player: title").arg(player.identity, player.title);
                    auto *item = new QListWidgetItem(text, list_);
                    // The visible text may be the same for two players, so the choice is
                    // identified by the service name kept here.
                    item->setData(Qt::UserRole, player.service);
                    item->setToolTip(player.service);
                }
                // Making the first row current also enables Follow, through currentRowChanged.
                if (!players.isEmpty())
                    list_->setCurrentRow(0);
                refresh_->setEnabled(true);
                status_->setText(players.isEmpty()
                                     ? tr("No player found. Start a player that offers its "
                                          "controls to the desktop (MPRIS), then Refresh.")
                                     : QString());
            });
    // Returning here leaves Refresh disabled and the reason on display, since looking for players
    // could not succeed.
    const QString reason = MprisDirectory::unavailableReason(bus);
    if (!reason.isEmpty()) {
        status_->setText(reason);
        refresh_->setEnabled(false);
        return;
    }
    refresh();
}

// Still valid after the dialog was accepted, as accepting does not touch the list.
QString FollowPlayerDialog::chosenService() const
{
    const QListWidgetItem *item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// The button is disabled and the status set before the lookup starts, so that the listed handler
// has the last word on both. The old entries stay in the list, and can be followed, until the
// answer arrives.
void FollowPlayerDialog::refresh()
{
    refresh_->setEnabled(false);
    status_->setText(tr("Looking for players…"));
    directory_->refresh();
}

} // namespace tavrinol
