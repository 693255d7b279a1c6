#pragma once

#include <QString>

namespace halvane {

// The status texts of the library sync and the local import.
namespace LibrarySyncTexts {

inline const QString appleConnecting = QStringLiteral("正在连接 Apple Music 资料库...");
inline const QString spotifyConnecting = QStringLiteral("正在连接 Spotify 曲库...");
inline const QString netEaseConnecting = QStringLiteral("正在连接网易云官方歌单...");
inline const QString localNoFolders = QStringLiteral("请选择存放音乐的本地文件夹");
inline const QString localScanning = QStringLiteral("正在扫描本地音乐文件夹...");
inline const QString localDiscoveringPhase = QStringLiteral("正在发现本地音频文件...");
inline const QString appleWaitingForCloud = QStringLiteral("正在等待系统「音乐」App 同步云端资料库...");
inline const QString spotifyEmpty = QStringLiteral("Spotify 当前歌单为空");
inline const QString localNothingFound = QStringLiteral("所选文件夹中未发现音频文件");
inline const QString localImportCancelled = QStringLiteral("已取消导入");

inline const QString appleShelvedPrefix = QStringLiteral("已上架 Apple Music ");
inline const QString appleRetryShelvedPrefix = QStringLiteral("已自动上架 Apple Music ");
inline const QString spotifyShelvedPrefix = QStringLiteral("已上架 Spotify ");
inline const QString localShelvedPrefix = QStringLiteral("已上架本地 ");

// `prefix`, the track count, " 首歌曲（", the record count and " 张唱片）".
inline QString shelved(const QString& prefix, qsizetype trackCount, qsizetype recordCount)
{
    return prefix + QString::number(trackCount) + QStringLiteral(" 首歌曲（") + QString::number(recordCount)
           + QStringLiteral(" 张唱片）");
}

// The note on files of unsupported formats; empty when none was skipped.
inline QString skippedNote(int skippedCount)
{
    if (skippedCount < 1)
        return {};
    return QStringLiteral("（跳过 ") + QString::number(skippedCount) + QStringLiteral(" 首暂不支持格式）");
}

// A scan report: the phase alone while the total is unknown, else the
// phase, a space, and "completed / total".
inline QString scanProgress(const QString& phase, int completed, int total)
{
    if (total < 1)
        return phase;
    return phase + QLatin1Char(' ') + QString::number(completed) + QStringLiteral(" / ") + QString::number(total);
}

} // namespace LibrarySyncTexts

} // namespace halvane
