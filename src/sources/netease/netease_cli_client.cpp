#include "sources/netease/netease_cli_client.h"

#include "sources/netease/ncm_cli_commands.h"
#include "sources/netease/netease_cli_reader.h"
#include "platform/tool_locator.h"
#include "platform/tool_runner.h"

#include <QDir>

namespace halvane {

namespace {

const QString kToolName = QStringLiteral("ncm-cli");

} // namespace

NetEaseCliClient::NetEaseCliClient(int fetchTimeLimitMs, int playTimeLimitMs)
    : m_fetchTimeLimitMs(fetchTimeLimitMs), m_playTimeLimitMs(playTimeLimitMs)
{
}

QString NetEaseCliClient::locate()
{
    return ToolLocator::locate(kToolName, {QDir::homePath() + QStringLiteral("/.local/bin"),
                                           QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin")});
}

QProcessEnvironment NetEaseCliClient::environment(const QProcessEnvironment& inherited)
{
    QProcessEnvironment result = inherited;
    result.insert(QStringLiteral("PATH"), QDir::homePath()
                      + QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:")
                      + inherited.value(QStringLiteral("PATH")));
    return result;
}

QCoro::Task<ToolRun> NetEaseCliClient::runTool(QStringList arguments, int timeLimitMs) const
{
    const QString tool = locate();
    const QProcessEnvironment toolEnvironment = environment();
    const ToolRun result = co_await ToolRunner::run(tool, arguments, timeLimitMs, toolEnvironment);
    co_return result;
}

QCoro::Task<std::optional<QByteArray>> NetEaseCliClient::run(QStringList arguments, int timeLimitMs) const
{
    const ToolRun result = co_await runTool(std::move(arguments), timeLimitMs);
    // A crash counts like any other exit status: what was written is kept.
    if (result.outcome != ToolRun::Outcome::exited && result.outcome != ToolRun::Outcome::crashed)
        co_return std::nullopt;
    co_return result.output;
}

QCoro::Task<QList<NetEasePlaylistSummary>> NetEaseCliClient::fetchPlaylists()
{
    const auto output = co_await run(NcmCliCommands::playlistCreated(), m_fetchTimeLimitMs);
    if (!output)
        co_return {};
    co_return NetEaseCliReader::ordered(NetEaseCliReader::parsePlaylists(*output));
}

QCoro::Task<NetEaseTrackPage> NetEaseCliClient::fetchTracksPage(QString playlistId, int limit, int offset)
{
    const auto command = NcmCliCommands::playlistTracks(playlistId, limit, offset);
    if (!command)
        co_return NetEaseTrackPage{};
    const ToolRun result = co_await runTool(*command, m_fetchTimeLimitMs);
    if (result.outcome == ToolRun::Outcome::timedOut)
        co_return NetEaseTrackPage{{}, true};
    if (result.outcome != ToolRun::Outcome::exited && result.outcome != ToolRun::Outcome::crashed)
        co_return NetEaseTrackPage{};
    co_return NetEaseTrackPage{NetEaseCliReader::parseTrackPage(result.output)};
}

} // namespace halvane
