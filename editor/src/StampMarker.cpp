// StampMarker: how a stamp is shown and read out where people look at it: gutter, print, screen
// reader.
#include "tavrinol/editor/StampMarker.h"

#include "tavrinol/StampFormatter.h"

#include <QCoreApplication>

namespace tavrinol {

QString StampMarker::shown(const LineStamp &stamp, StampFormat format)
{
    const QString time = QString::fromStdU16String(StampFormatter::string(stamp, format));
    if (stamp.kind != StampMode::clock || time.isEmpty())
        return time;
    return clockMark() + time;
}

QString StampMarker::spoken(const LineStamp &stamp, StampFormat format)
{
    const QString time = QString::fromStdU16String(StampFormatter::string(stamp, format));
    if (time.isEmpty())
        return time;
    if (stamp.kind == StampMode::clock)
        return QCoreApplication::translate("StampMarker", "time of day %1").arg(time);
    if (stamp.kind == StampMode::media)
        return QCoreApplication::translate("StampMarker", "media position %1").arg(time);
    return QCoreApplication::translate("StampMarker", "%1 left").arg(time);
}

} // namespace tavrinol
