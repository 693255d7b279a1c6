/*
 * Reads playlists and track pages from ncm-cli as coroutines, so the caller can await a run
 * without blocking. Both fetches build their command with NcmCliCommands, await run(), and pass
 * the output to NetEaseCliReader. The tool and its environment are looked up again for each run,
 * so a tool installed later is found without a restart.
 */
#include "sources/netease/netease_cli_client.h"

#include "sources/netease/ncm_cli_commands.h"
#include "sources/netease/netease_cli_reader.h"
#include "platform/logging.h"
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
    // The fixed folders go in front, so they win over the inherited PATH; the other variables are
    // kept as inherited.
    result.insert(QStringLiteral("PATH"), QDir::homePath()
                      + QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:")
                      + inherited.value(QStringLiteral("PATH")));
    return result;
}

// Arguments and step are taken by value because the coroutine keeps using them after it suspends,
// when a caller's temporaries may be gone.
QCoro::Task<StepResult<QByteArray>> NetEaseCliClient::run(QStringList arguments, int timeLimitMs, QString step) const
{
    const QString tool = locate();
    const QProcessEnvironment toolEnvironment = environment();
    const ToolRun result = co_await ToolRunner::run(tool, arguments, timeLimitMs, toolEnvironment);
    // A crash counts like any other exit status: what was written is kept.
    co_return ToolRunner::outputOf(result, lcNetEase(), step, ToolRun::ExitStatus::ignored);
}

QCoro::Task<QList<NetEasePlaylistSummary>> NetEaseCliClient::fetchPlaylists()
{
    const QStringList command = NcmCliCommands::playlistCreated();
    const QString step = QStringLiteral("ncm-cli playlist created");
    const StepResult<QByteArray> output = co_await run(command, m_fetchTimeLimitMs, step);
    if (!output)
        co_return {};
    co_return NetEaseCliReader::ordered(NetEaseCliReader::parsePlaylists(output.value()));
}

QCoro::Task<NetEaseTrackPage> NetEaseCliClient::fetchTracksPage(QString playlistId, int limit, int offset)
{
    const auto command = NcmCliCommands::playlistTracks(playlistId, limit, offset);
    // A refused playlist id gives an empty page without a failure, because no run took place.
    if (!command)
        co_return NetEaseTrackPage{};
    const QString step = QStringLiteral("ncm-cli playlist tracks");
    const StepResult<QByteArray> output = co_await run(*command, m_fetchTimeLimitMs, step);
    // The failure travels with the empty page, so a caller can tell a time limit from a playlist
    // that has no more tracks.
    if (!output)
        co_return NetEaseTrackPage{{}, output.failure()};
    co_return NetEaseTrackPage{NetEaseCliReader::parseTrackPage(output.value()), std::nullopt};
}

} // namespace halvane
