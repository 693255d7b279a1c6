/*
 * Builds argument lists for ncm-cli, without the program name and without running anything.
 * Commands made of fixed words and numbers come back directly; those that carry an id or keyword
 * pass through ifSafe(), which gives nothing when a value is unfit. Callers must test that result
 * before they run the tool.
 */
#include "sources/netease/ncm_cli_commands.h"

#include "platform/tool_runner.h"

namespace halvane {

namespace {

// Returns the command unchanged when the values are all non-empty and pass
// ToolRunner::areSafeValues(). The caller repeats in values the texts it put into the command; one
// left out there is not checked.
std::optional<QStringList> ifSafe(const QStringList& values, QStringList command)
{
    for (const QString& value : values) {
        if (value.isEmpty())
            return std::nullopt;
    }
    if (!ToolRunner::areSafeValues(values))
        return std::nullopt;
    return command;
}

} // namespace

QStringList NcmCliCommands::playlistCreated()
{
    return {QStringLiteral("playlist"), QStringLiteral("created")};
}

std::optional<QStringList> NcmCliCommands::playlistTracks(const QString& playlistId, int limit, int offset)
{
    return ifSafe({playlistId},
                  {QStringLiteral("playlist"), QStringLiteral("tracks"), QStringLiteral("--playlistId"), playlistId,
                   QStringLiteral("--limit"), QString::number(limit), QStringLiteral("--offset"), QString::number(offset)});
}

std::optional<QStringList> NcmCliCommands::playLibraryTrack(const QString& encryptedId, qint64 originalId)
{
    const QString number = QString::number(originalId);
    // An id of 0 is sent as "0". The number is checked as text because a negative one would start
    // with "-".
    return ifSafe({encryptedId, number},
                  {QStringLiteral("play"), QStringLiteral("--song"), QStringLiteral("--encrypted-id"), encryptedId,
                   QStringLiteral("--original-id"), number});
}

std::optional<QStringList> NcmCliCommands::playSong(const QString& encryptedId, const std::optional<QString>& originalId)
{
    auto command = ifSafe({encryptedId}, {QStringLiteral("play"), QStringLiteral("--song"),
                                          QStringLiteral("--encrypted-id"), encryptedId});
    // Only the encrypted id is required: an original id that is empty or refused is left out, and
    // the command goes out without it.
    if (command && originalId && !originalId->isEmpty() && ToolRunner::areSafeValues({*originalId}))
        *command << QStringLiteral("--original-id") << *originalId;
    return command;
}

QStringList NcmCliCommands::queue() { return {QStringLiteral("queue")}; }

QStringList NcmCliCommands::recommendDaily(int limit)
{
    return {QStringLiteral("recommend"), QStringLiteral("daily"), QStringLiteral("--limit"), QString::number(limit)};
}

std::optional<QStringList> NcmCliCommands::searchSong(const QString& keyword, int limit)
{
    // The keyword stays one list element, so "red car" is a single argument despite its space.
    return ifSafe({keyword}, {QStringLiteral("search"), QStringLiteral("song"), QStringLiteral("--keyword"), keyword,
                              QStringLiteral("--limit"), QString::number(limit)});
}

QStringList NcmCliCommands::resume() { return {QStringLiteral("resume")}; }
QStringList NcmCliCommands::pause() { return {QStringLiteral("pause")}; }
QStringList NcmCliCommands::previous() { return {QStringLiteral("prev")}; }
QStringList NcmCliCommands::next() { return {QStringLiteral("next")}; }

} // namespace halvane
