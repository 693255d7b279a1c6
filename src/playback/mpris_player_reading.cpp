/*
 * Turns the loosely typed property maps of a D-Bus media player into one typed reading. read()
 * fetches each property by name and passes it through a converter that unwraps a D-Bus variant,
 * checks the type and gives nothing when it does not fit, so one bad value does not spoil the
 * rest. The metadata map is decoded first, since the track's fields come out of it. Two methods
 * then build strings from the finished reading: one to identify the player, one to detect changes.
 */
#include "playback/mpris_player_reading.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cmath>
#include <limits>

namespace halvane {

namespace {

const QString kBusPrefix = QStringLiteral("org.mpris.MediaPlayer2.");

// The variant itself, or the one a D-Bus variant wraps.
QVariant unwrapped(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

std::optional<QString> textOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    QString text = value.toString();
    // The size counts UTF-16 units; a text of exactly 2048 is kept, one of 2049 is dropped whole
    // rather than cut.
    if (text.size() > MprisPlayerReading::kMaximumTextLength)
        return std::nullopt;
    return text;
}

std::optional<QString> objectPathOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return textOf(value);   // some players send the path as a string
}

// Accepts the integer widths listed, signed or not, because players differ in the type they send.
// A double or a numeric string gives nothing.
std::optional<qint64> integerOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        // A value above the signed maximum would turn negative in the cast, so it counts as not
        // given.
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> doubleOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType() != QMetaType::fromType<double>() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// xesam:artist is a list of names; a lone string is taken as one name.
std::optional<QString> artistOf(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    QStringList names;
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        names = value.toStringList();
    } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        // The extraction below expects an array of strings, so the signature is checked before
        // anything is read.
        if (argument.currentSignature() != QLatin1String("as"))
            return std::nullopt;
        argument >> names;
    } else {
        return textOf(value);
    }
    // Empty names go first so that they leave no stray separators: "A", "" and "B" give "A, B". A
    // list of nothing but empty names ends as no artist.
    names.removeAll(QString());
    QString joined = names.join(QStringLiteral(", "));
    if (joined.isEmpty() || joined.size() > MprisPlayerReading::kMaximumTextLength)
        return std::nullopt;
    return joined;
}

// Goes through the whole map, including keys that read() does not use, and adds up strings and
// string lists; values of other types add nothing.
qsizetype charactersOf(const QVariantMap& metadata)
{
    qsizetype characters = 0;
    for (const QVariant& raw : metadata) {
        const QVariant value = unwrapped(raw);
        if (value.metaType() == QMetaType::fromType<QString>()) {
            characters += value.toString().size();
        } else if (value.metaType() == QMetaType::fromType<QStringList>()) {
            for (const QString& text : value.toStringList())
                characters += text.size();
        }
    }
    return characters;
}

} // namespace

QVariantMap MprisPlayerReading::metadataMap(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{sv}"))
        return {};
    QVariantMap map;
    argument >> map;
    return map;
}

MprisPlayerReading MprisPlayerReading::read(const QString& busName, const QVariantMap& player, const QVariantMap& root)
{
    MprisPlayerReading reading;
    reading.busName = busName;
    reading.desktopEntry = textOf(root.value(QStringLiteral("DesktopEntry"))).value_or(QString());
    reading.identity = textOf(root.value(QStringLiteral("Identity"))).value_or(QString());
    reading.playbackStatus = textOf(player.value(QStringLiteral("PlaybackStatus"))).value_or(QString());
    reading.positionUs = integerOf(player.value(QStringLiteral("Position")));
    reading.rate = doubleOf(player.value(QStringLiteral("Rate")));

    const QVariantMap metadata = metadataMap(player.value(QStringLiteral("Metadata")));
    reading.title = textOf(metadata.value(QStringLiteral("xesam:title")));
    reading.artist = artistOf(metadata.value(QStringLiteral("xesam:artist")));
    reading.album = textOf(metadata.value(QStringLiteral("xesam:album")));
    reading.metadataChars = charactersOf(metadata);
    reading.artUrl = textOf(metadata.value(QStringLiteral("mpris:artUrl")));
    reading.lengthUs = integerOf(metadata.value(QStringLiteral("mpris:length")));
    reading.trackId = objectPathOf(metadata.value(QStringLiteral("mpris:trackid")));
    // An absent track id compares unequal here, so only the path that stands for no track is
    // cleared.
    if (reading.trackId == QLatin1String(kNoTrack))
        reading.trackId.reset();
    return reading;
}

QString MprisPlayerReading::playerIdentifier() const
{
    // For example, "org.mpris.MediaPlayer2.foo.instance7" becomes "foo.instance7"; a name without
    // the prefix is used whole.
    const QString name = busName.startsWith(kBusPrefix) ? busName.mid(kBusPrefix.size()) : busName;
    return name + u' ' + desktopEntry + u' ' + identity;
}

// The position is left out, so a track that merely plays on keeps its key. A missing field and an
// empty one give the same key, and the line breaks keep neighbouring fields apart: title "ab" with
// no artist differs from title "a" with artist "b".
QString MprisPlayerReading::changeKey() const
{
    return playbackStatus + u'\n' + title.value_or(QString()) + u'\n' + artist.value_or(QString()) + u'\n'
           + album.value_or(QString()) + u'\n' + trackId.value_or(QString());
}

} // namespace halvane
