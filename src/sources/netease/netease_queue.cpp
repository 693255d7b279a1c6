#include "sources/netease/netease_queue.h"

#include "sources/netease/ncm_cli_commands.h"
#include "sources/netease/netease_cli.h"
#include "platform/executor.h"

#include <QPointer>

namespace halvane {

NetEaseQueue::NetEaseQueue(NetEaseQueueHost& host, Executor& background)
    : m_host(host)
    , m_background(background)
{
}

void NetEaseQueue::sync()
{
    if (!NetEaseCLI::executablePath()) {
        m_host.showHUD(QString::fromUtf8("未检测到 ncm-cli"));
        return;
    }
    if (m_isLoading)
        return;
    m_isLoading = true;
    m_host.setSyncingNetEase(true);
    m_host.showHUD(QString::fromUtf8("正在拉取网易云歌单..."));
    QPointer<NetEaseQueue> self(this);
    m_background.post([self] {
        const QList<TrackInfo> tracks = loadTracks();
        postToMainThread([self, tracks] {
            if (self)
                self->apply(tracks);
        });
    });
}

QList<TrackInfo> NetEaseQueue::loadTracks()
{
    QList<TrackInfo> tracks;
    if (const std::optional<QString> path = NetEaseCLI::executablePath()) {
        const std::optional<QByteArray> output = NetEaseCLI::run(*path, NcmCliCommands::queue());
        if (output && !output->isEmpty())
            tracks = NetEaseCLI::parseSongs(*output);
    }
    if (tracks.isEmpty())
        tracks = NetEaseCLI::dailyRecommendations(kDailyRecommendationLimit);
    return tracks;
}

void NetEaseQueue::apply(const QList<TrackInfo>& tracks)
{
    m_isLoading = false;
    m_host.setSyncingNetEase(false);
    if (tracks.isEmpty()) {
        m_host.showHUD(QString::fromUtf8("网易云暂无数据，请确认已 ncm-cli login"));
        return;
    }
    m_tracks = tracks;
    m_host.showNetEaseTracks(tracks);
    m_host.showHUD(QString::fromUtf8("已同步网易云 ") + QString::number(tracks.size()) + QString::fromUtf8(" 首真实封面"));
}

} // namespace halvane
