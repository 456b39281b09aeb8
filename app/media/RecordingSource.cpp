// RecordingSource: the note's own recording, played in its player bar, as a source to follow.
#include "RecordingSource.h"

#include <QFileInfo>
#include <QUrl>

namespace tavrinol {

RecordingSource::RecordingSource(RecordingPlayer &player, QObject *parent)
    : PlayerMediaSource(player, tr("Recording"), QFileInfo(player.file()).fileName(),
                        player.file().isEmpty() ? QString()
                                                : QUrl::fromLocalFile(player.file()).toString(),
                        parent)
{}

bool RecordingSource::isAvailable() const
{
    return player() && !player()->file().isEmpty();
}

} // namespace tavrinol
