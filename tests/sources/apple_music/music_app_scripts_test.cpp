/*
 * Pins down the exact AppleScript text that MusicAppScripts builds, since titles, artists and
 * albums are placed inside quoted script strings. Escaping is tested first, because the lookup
 * script relies on it for every text it carries. The one-line commands and the number format
 * follow, and then the long lookup script is compared as a whole.
 */
#include "sources/apple_music/music_app_scripts.h"

#include <gtest/gtest.h>

using namespace halvane;

TEST(MusicAppScriptsTest, EscapingDoublesBackslashesBeforeQuotingQuotes)
{
    // Backslashes must be doubled first. Taking a lone quote the other way round, it would become
    // \" and then \\", where the backslash escapes itself and the quote ends the string early.
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain", "plain"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"back\\slash", "back\\\\slash"},
        {"\\\"", "\\\\\\\""},   // a backslash and a quote: three backslashes and a quote
        {"中文 & more", "中文 & more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MusicAppScripts::escape(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped)) << c.text;
    // A NUL character cannot be carried, so the result is no value rather than a shortened or
    // altered text.
    EXPECT_EQ(MusicAppScripts::escape(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")), std::nullopt);
}

TEST(MusicAppScriptsTest, OneLineScriptsAreExact)
{
    // A plain `tell` would start the Music app when it is not running; the leading condition keeps
    // pause, play and seeking from doing that.
    EXPECT_EQ(MusicAppScripts::pause(),
              QStringLiteral("if application \"Music\" is running then tell application \"Music\" to pause"));
    EXPECT_EQ(MusicAppScripts::command(QStringLiteral("play")),
              QStringLiteral("if application \"Music\" is running then tell application \"Music\" to play"));
    EXPECT_EQ(MusicAppScripts::playerState(), QStringLiteral("tell application \"Music\" to return (player state as text)"));
    EXPECT_EQ(MusicAppScripts::setPosition(83.5),
              QStringLiteral("if application \"Music\" is running then tell application \"Music\" to set player position "
                             "to 83.5"));
    // Whole numbers keep a ".0", and others use the shortest digits that read back as the same
    // double: 0.1 stays "0.1", while a third needs sixteen digits.
    const struct {
        double seconds;
        const char* text;
    } numbers[] = {{120, "120.0"}, {0, "0.0"}, {0.1, "0.1"}, {83.25, "83.25"}, {1.0 / 3, "0.3333333333333333"}};
    for (const auto& n : numbers)
        EXPECT_EQ(MusicAppScripts::formatSeconds(n.seconds), QLatin1String(n.text));
}

TEST(MusicAppScriptsTest, TheLookupScriptCarriesEscapedTextsInEveryStep)
{
    // The title brings quotes, the artist a backslash and the album neither, so each kind of
    // escaping shows up in the result.
    const std::optional<QString> script = MusicAppScripts::playByLookup(
        QStringLiteral("Say \"Hi\""), QStringLiteral("AC\\DC"), QStringLiteral("Live"));
    ASSERT_TRUE(script.has_value());
    const QString t = QStringLiteral("\"Say \\\"Hi\\\"\"");
    const QString a = QStringLiteral("\"AC\\\\DC\"");
    const QString l = QStringLiteral("\"Live\"");
    // The steps go from strict to loose, and each runs only while nothing has been found: name,
    // artist and album in the library; name and artist there; name and artist in every playlist;
    // name and album in the library; name alone in every playlist. Each search sits in a `try`
    // because AppleScript raises an error when no track matches, which would otherwise end the
    // script before the next step.
    const QString expected =
        QStringLiteral("tell application \"Music\"\n"
                       "    set targetTrack to missing value\n"
                       "    try\n"
                       "        set targetTrack to first track of library playlist 1 whose name is %1 and artist is %2 and album is %3\n"
                       "    end try\n"
                       "    if targetTrack is missing value then\n"
                       "        try\n"
                       "            set targetTrack to first track of library playlist 1 whose name is %1 and artist is %2\n"
                       "        end try\n"
                       "    end if\n"
                       "    if targetTrack is missing value then\n"
                       "        repeat with p in every playlist\n"
                       "            try\n"
                       "                set targetTrack to first track of p whose name is %1 and artist is %2\n"
                       "                exit repeat\n"
                       "            end try\n"
                       "        end repeat\n"
                       "    end if\n"
                       "    if targetTrack is missing value then\n"
                       "        try\n"
                       "            set targetTrack to first track of library playlist 1 whose name is %1 and album is %3\n"
                       "        end try\n"
                       "    end if\n"
                       "    if targetTrack is missing value then\n"
                       "        repeat with p in every playlist\n"
                       "            try\n"
                       "                set targetTrack to first track of p whose name is %1\n"
                       "                exit repeat\n"
                       "            end try\n"
                       "        end repeat\n"
                       "    end if\n"
                       "    if targetTrack is not missing value then\n"
                       "        play targetTrack with once\n"
                       "        return \"ok\"\n"
                       "    end if\n"
                       "    return \"not_found\"\n"
                       "end tell")
            .arg(t, a, l);
    // The three-argument arg() above fills all places in one pass, so a text containing something
    // like %2 would not be expanded again.
    EXPECT_EQ(*script, expected);
    EXPECT_EQ(script->count(QLatin1Char('\n')), 36);   // 37 lines, none after the last

    // One text that cannot be escaped, here the artist, gives up the whole script.
    EXPECT_EQ(MusicAppScripts::playByLookup(QStringLiteral("ok"), QStringLiteral("a") + QChar(u'\0'), QString()),
              std::nullopt);
}
