/*
 * Turns the text a player's script answers into a track with a playing flag. A caller asks canAsk
 * before running a script, then has fields split the reply and check its length. Only a list that
 * passed with a minimum of five may go on to liveTrack, which indexes it unchecked. readNumber
 * parses one field strictly and gives nothing where the text is no finite number.
 */
#include "library/scripted_app_reply.h"

#include "platform/script_runner.h"
#include "platform/workspace.h"

#include <QRegularExpression>

#include <cmath>

namespace halvane::ScriptedAppReply {

namespace {

const QString kFieldSeparator = QStringLiteral("|||");

bool isPlayingState(const QString& state)
{
    return state.toLower() == QLatin1String("playing");
}

} // namespace

bool canAsk(const ScriptRunner& runner, const Workspace& workspace, const QString& bundleIdentifier)
{
    return runner.canRun() && workspace.isRunning(bundleIdentifier);
}

std::optional<QStringList> fields(const std::optional<QString>& reply, int minimumCount)
{
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const QStringList parts = reply->split(kFieldSeparator);
    if (parts.size() < minimumCount)
        return std::nullopt;
    return parts;
}

std::optional<double> readNumber(const QString& field)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(field).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = field.toDouble(&ok);
    // "1e999" fits the pattern but overflows a double, so it is refused here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

LiveTrack liveTrack(const QStringList& f, const AppStyle& style)
{
    TrackInfo track;
    const QString name = QString::fromUtf8(style.name);
    // The prefix keeps equal ids of two apps apart as long as their styles use different prefixes.
    track.id = QString::fromLatin1(style.idPrefix) + f[1];
    track.title = f[2];
    track.artist = f[3];
    track.album = f[4];
    track.genre = name;
    track.accentHex = QString::fromLatin1(style.accentHex);
    track.secondaryHex = QString::fromLatin1(style.secondaryHex);
    track.lyrics = {QString::fromUtf8("正在通过 ") + name + QString::fromUtf8(" 播放"),
                    QString::fromUtf8("《") + track.title + QString::fromUtf8("》— ") + track.artist};
    track.hotComment = QString::fromUtf8(style.hotComment);
    track.hotCommentAuthor = name;
    track.source = style.source;
    return LiveTrack{track, isPlayingState(f[0])};
}

} // namespace halvane::ScriptedAppReply
