// MprisValues: reading the values players put into MPRIS properties.
#include "MprisValues.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>

#include <cmath>

namespace tavrinol::mpris {

namespace {

// Takes off one variant layer only; a variant nested inside another comes back still wrapped.
QVariant unwrapped(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

std::optional<double> number(const QVariant &raw)
{
    const QVariant value = unwrapped(raw);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Double: {
        // Integers beyond 2^53 lose their lowest digits here; counted in microseconds that is some
        // 285 years.
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        return number;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> secondsFromMicroseconds(const QVariant &value)
{
    const auto microseconds = number(value);
    if (!microseconds)
        return std::nullopt;
    // 2500000 gives 2.5; a negative number keeps its sign, so callers must allow for one.
    return *microseconds / 1e6;
}

QVariantMap map(const QVariant &raw)
{
    const QVariant value = unwrapped(raw);
    // Qt D-Bus leaves a nested map marshalled in a QDBusArgument, which toMap() cannot read.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentType() != QDBusArgument::MapType)
            return {};
        return qdbus_cast<QVariantMap>(argument);
    }
    // A value that is no map gives an empty one, so callers cannot tell the two apart.
    return value.toMap();
}

QString text(const QVariant &raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    // Numbers are not turned into text: they end as an empty string.
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    return {};
}

QString firstText(const QVariant &raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        const QStringList list = value.toStringList();
        return list.isEmpty() ? QString() : list.first();
    }
    // text() unwraps again, so a string wrapped twice is still read, while a list wrapped twice
    // gives an empty string.
    return text(value);
}

} // namespace tavrinol::mpris
