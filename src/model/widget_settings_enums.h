/*
 * Defines the fixed choices of the widget's settings and pairs each case with one text through a
 * specialisation of EnumTextTable. Because these texts are also the stored form, rewording one
 * means that a value saved earlier no longer equals its entry.
 */
#pragma once

#include "model/enum_text.h"

namespace halvane {

// The choices WidgetSettings stores as their display texts.

// Which player the widget follows ("sd.sourcePref").
enum class SourcePreference { autoDetect, netease, appleMusic, spotify, systemMedia, demo };

template <>
struct EnumTextTable<SourcePreference> {
    // QQ Music and the system's media share one case here, while MusicSource keeps them apart. The
    // netease text also differs between the two tables, so their texts are not interchangeable.
    static constexpr std::pair<SourcePreference, const char*> entries[] = {
        {SourcePreference::autoDetect, "自动检测（推荐）"},
        {SourcePreference::netease, "网易云音乐 (ncm-cli)"},
        {SourcePreference::appleMusic, "Apple Music"},
        {SourcePreference::spotify, "Spotify"},
        {SourcePreference::systemMedia, "QQ音乐 / 系统媒体"},
        {SourcePreference::demo, "演示模式"},
    };
};

// The widget style ("sd.theme").
enum class WidgetTheme { halvane, vinyl, compact, notch };

template <>
struct EnumTextTable<WidgetTheme> {
    // The texts describe the look instead of translating the case: compact, for example, reads as
    // a lyric strip.
    static constexpr std::pair<WidgetTheme, const char*> entries[] = {
        {WidgetTheme::halvane, "专辑卡"},
        {WidgetTheme::vinyl, "怀旧黑胶"},
        {WidgetTheme::compact, "歌词条"},
        {WidgetTheme::notch, "灵动岛"},
    };
};

// The equalizer bars' style ("sd.eqStyle").
enum class EqualizerStyle { classicMP3, monochrome };

template <>
struct EnumTextTable<EqualizerStyle> {
    // The texts name the colours: red, yellow and green for classicMP3, sky blue for monochrome.
    static constexpr std::pair<EqualizerStyle, const char*> entries[] = {
        {EqualizerStyle::classicMP3, "红黄绿 MP3 波形"},
        {EqualizerStyle::monochrome, "极简天蓝波形"},
    };
};

// The widget window's layer ("sd.layer").
enum class WindowLayerMode { floating, desktop };

template <>
struct EnumTextTable<WindowLayerMode> {
    static constexpr std::pair<WindowLayerMode, const char*> entries[] = {
        {WindowLayerMode::floating, "窗口置顶"},
        {WindowLayerMode::desktop, "窗口置底"},
    };
};

// The nine snap positions of the widget.
enum class ScreenAnchor {
    // Row by row from the top, left to right, so value / 3 is the row and value % 3 the column:
    // middleRight is 5, row 1, column 2.
    topLeft,
    topCenter,
    topRight,
    middleLeft,
    center,
    middleRight,
    bottomLeft,
    bottomCenter,
    bottomRight,
};

template <>
struct EnumTextTable<ScreenAnchor> {
    static constexpr std::pair<ScreenAnchor, const char*> entries[] = {
        {ScreenAnchor::topLeft, "左上"},
        {ScreenAnchor::topCenter, "中上"},
        {ScreenAnchor::topRight, "右上"},
        {ScreenAnchor::middleLeft, "左中"},
        {ScreenAnchor::center, "居中"},
        {ScreenAnchor::middleRight, "右中"},
        {ScreenAnchor::bottomLeft, "左下"},
        {ScreenAnchor::bottomCenter, "中下"},
        {ScreenAnchor::bottomRight, "右下"},
    };
};

} // namespace halvane
