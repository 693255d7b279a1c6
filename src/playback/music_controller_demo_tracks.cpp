/*
 * Keeps the built-in demo records in a constant table and converts them to TrackInfo values on
 * request. The list comes out in table order, and each call builds a fresh one without touching
 * controller state. The handler for the demo source preference shows such records from
 * m_demoTracks.
 */
#include "playback/music_controller.h"

namespace halvane {

namespace {

// Only literals and plain values are stored, so the table needs no QString construction at
// start-up; conversion waits until makeDemoTracks runs.
struct DemoRow {
    const char* id;
    DemoCoverDesign cover;
    const char* title;
    const char* artist;
    const char* album;
    const char* genre;
    const char* year;
    const char* accentHex;
    const char* secondaryHex;
    double duration;
    // Seconds into the song, below the duration in each row: the first record stands at 42 of 248.
    double position;
    bool isLiked;
    // The loop below reads all four slots, so a row with fewer lines would add empty lyric lines.
    const char* lyrics[4];
    const char* hotComment;
    const char* hotCommentAuthor;
};

// The six demo records, one per drawn cover, in the covers' order.
const DemoRow kDemoRows[] = {
    {"demo-1", DemoCoverDesign::cityPopSunset, "海岸线的黄昏", "夏目航", "Sunset Drive FM", "City Pop", "1984",
     "#FF6B6B", "#4A1D66", 248, 42, true,
     {"车窗外的海风吹乱了磁带", "霓虹一盏一盏亮起", "我们沿着海岸线开往黄昏", "副歌里藏着那年夏天"},
     "每次听到前奏，都像回到了八十年代的海边公路。", "晚风收音机"},
    {"demo-2", DemoCoverDesign::midnightJazz, "午夜蓝调俱乐部", "Miles Harbor Trio", "Blue Room Sessions",
     "Cool Jazz", "1962", "#3B82F6", "#0B1E38", 312, 86, false,
     {"烟雾在灯下慢慢散开", "小号吹出一句叹息", "钢琴替我说完未说的话", "午夜的城市刚刚醒来"},
     "适合下雨的深夜，一杯热茶配一整张唱片。", "蓝调旅人"},
    {"demo-3", DemoCoverDesign::neonRain, "霓虹雨夜", "Lo-Fi 机械师", "Rain Loop 2024", "Electronic / Lo-Fi",
     "2024", "#2DD4BF", "#312E81", 215, 28, true,
     {"雨滴落在耳机的节拍里", "城市像一台慢慢转的录音机", "屏幕的光映在玻璃上", "今晚不必赶去任何地方"},
     "写代码的时候循环了一整晚，效率翻倍。", "夜班程序员"},
    {"demo-4", DemoCoverDesign::alpineFolk, "雪山下的木屋", "林间合唱团", "Alpine Letters", "Indie Folk", "2021",
     "#D96B43", "#24403A", 229, 64, false,
     {"吉他声穿过松林", "炉火映着写了一半的信", "山谷回答我的歌", "明天的路铺满初雪"},
     "听完想立刻背上包去山里住一周。", "远山来信"},
    {"demo-5", DemoCoverDesign::dreamShoegaze, "失焦的梦", "Pale Echo", "Haze Garden", "Shoegaze / Dream Pop",
     "1993", "#EC4899", "#6366F1", 274, 112, true,
     {"吉他的轰鸣像一场温柔的雾", "你的声音在远处回荡", "我们漂浮在失焦的午后", "醒来时只剩下余音"},
     "音墙一响，整个人都被包裹住了。", "雾中花园"},
    {"demo-6", DemoCoverDesign::vinylGroove, "合成器之夜", "Moog 兄弟", "Analog Hearts", "Minimal Synth", "1979",
     "#F97316", "#1F2937", 198, 50, false,
     {"振荡器唱起简单的旋律", "鼓机一下一下敲着心跳", "唱针落下的那一刻", "旧时代的未来重新开始"},
     "黑胶的底噪加上合成器，复古得刚刚好。", "唱针收藏家"},
};

} // namespace

QList<TrackInfo> MusicController::makeDemoTracks()
{
    QList<TrackInfo> tracks;
    for (const DemoRow& row : kDemoRows) {
        TrackInfo track;
        // Latin-1 conversion is used just for the ASCII fields: id, year and colours. The others
        // hold Chinese text or may do so, and must go through fromUtf8, or each byte of a
        // character would turn into a character of its own.
        track.id = QString::fromLatin1(row.id);
        track.title = QString::fromUtf8(row.title);
        track.artist = QString::fromUtf8(row.artist);
        track.album = QString::fromUtf8(row.album);
        track.year = QString::fromLatin1(row.year);
        track.genre = QString::fromUtf8(row.genre);
        track.demoCover = row.cover;
        track.accentHex = QString::fromLatin1(row.accentHex);
        track.secondaryHex = QString::fromLatin1(row.secondaryHex);
        track.duration = row.duration;
        track.position = row.position;
        track.isLiked = row.isLiked;
        for (const char* line : row.lyrics)
            track.lyrics.append(QString::fromUtf8(line));
        track.hotComment = QString::fromUtf8(row.hotComment);
        track.hotCommentAuthor = QString::fromUtf8(row.hotCommentAuthor);
        // This value makes fetchLyricsIfNeeded and resolveLiveCover return early, so demo records
        // start no lyrics or cover search.
        track.source = MusicSource::demo;
        tracks.append(track);
    }
    return tracks;
}

} // namespace halvane
