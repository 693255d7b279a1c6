#pragma once

#include "model/track_info.h"
#include "platform/step_result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace halvane {

// A cover address and a NetEase song id found for a live track; either may
// be missing.
struct NetEaseCoverMatch {
    std::optional<QUrl> coverURL;
    std::optional<QString> originalId;

    bool isEmpty() const { return !coverURL && !originalId; }
    bool operator==(const NetEaseCoverMatch&) const = default;
};

// The now-playing controller's front-end to `ncm-cli`: finds the tool, runs
// it, reads its song lists into now-playing records, drives the NetEase
// player and searches covers. A failed run (no tool, no start, non-zero exit,
// time limit) gives nothing, so its output is never read.
class NetEaseCLI final {
public:
    static constexpr const char* kToolName = "ncm-cli";
    // The tool is killed after this long; a hung run gives nothing.
    static constexpr int kRunTimeLimitMs = 20000;
    static constexpr int kDailyLimit = 20;
    static constexpr int kSearchLimit = 10;
    static constexpr const char* kImageHost = "music.126.net";
    static constexpr const char* kCoverSizeQuery = "?param=800y800";
    static constexpr double kDefaultDurationMs = 210000;

    // The one the composition root installed.
    static NetEaseCLI& shared();

    static QStringList candidateFolders();
    static std::optional<QString> executablePath();
    // Standard output of one run, or why there is none (logged once under
    // "halvane.netease" as "ncm-cli <command>"). Blocks.
    static StepResult<QByteArray> runStep(const QString& path, const QStringList& arguments);
    // The same for callers that only need the output or nothing.
    static std::optional<QByteArray> run(const QString& path, const QStringList& arguments);

    // Starts the tool detached with `arguments` and its time limit, and
    // drops its output; nothing waits for it.
    void runDetached(const QStringList& arguments);
    // Starts the NetEase player on the track when it carries an encrypted id
    // that cannot be read as an option.
    void play(const TrackInfo& track);

    static QList<TrackInfo> dailyRecommendations(int limit);
    static QList<TrackInfo> parseSongs(const QByteArray& json);
    static QJsonArray findSongArray(const QJsonValue& value);
    static QString artistName(const QJsonObject& song);
    static std::optional<QString> originalId(const QJsonObject& song);
    static QString normalizeCoverURL(const QString& address);
    static std::optional<NetEaseCoverMatch> searchSongs(const QString& path, const QString& keyword,
                                                        const QString& title, const QString& artist,
                                                        const QString& album);
    // Up to three keyword searches; blocks, so it runs off the GUI thread.
    static NetEaseCoverMatch searchCover(const QString& title, const QString& artist, const QString& album);
};

} // namespace halvane
