// MprisValues: reading the values players put into MPRIS properties, which are not always typed
// as the interface says.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tavrinol::mpris {

/// The service names of MPRIS players begin with this.
inline const QString servicePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

/// A number of microseconds (any integer or floating type) as seconds; nothing for what is not a
/// number or not finite.
std::optional<double> secondsFromMicroseconds(const QVariant &value);
/// A plain number (any integer or floating type); nothing otherwise.
std::optional<double> number(const QVariant &value);
/// A map of string to variant, whether it arrived demarshalled or as a D-Bus argument.
QVariantMap map(const QVariant &value);
/// An object path or a string as text.
QString text(const QVariant &value);
/// The first of a string list, or the string itself (`xesam:artist` is a list).
QString firstText(const QVariant &value);

} // namespace tavrinol::mpris
