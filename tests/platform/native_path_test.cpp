#include "platform/native_path.h"

#include <gtest/gtest.h>

using namespace halvane;

// Every path of bytes comes back from its path text and from its file
// address (as kept, as text, and as Qt reads it back) unchanged.
TEST(NativePath, EveryPathComesBackByteForByteAndUtf8PathsStayAsTheyWere)
{
    struct Case {
        QByteArray bytes;
        QString shown;
        bool plain;   // the path text is the UTF-8 text itself
    };
    const Case cases[] = {
        {"/music/a b/song.mp3", QStringLiteral("/music/a b/song.mp3"), true},
        {"/music/caf\xc3\xa9 \xe9\x9b\xa8.flac", QStringLiteral("/music/café 雨.flac"), true},
        {"/music/caf\xe9 - Latin1.mp3", QStringLiteral("/music/café - Latin1.mp3"), false},
        {"/m\xfc/%E9 #?&+;.mp3", QStringLiteral("/mü/%E9 #?&+;.mp3"), false},
        // Cut sequences and encoded surrogates are no UTF-8 either.
        {"/x/\xe9\x9b.mp3", QStringLiteral("/x/é\u009b.mp3"), false},
        {"/x/\xed\xa0\x80.mp3", QStringLiteral("/x/í\u00a0\u0080.mp3"), false},
        // Noncharacters are UTF-8, but Qt's file addresses change them.
        {"/x/\xf4\x8f\xbf\xbf.mp3", QStringLiteral("/x/\U0010ffff.mp3"), false},
        {"/x/\xf0\x9f\xbf\xbe #.mp3", QStringLiteral("/x/\U0001fffe #.mp3"), false},
        {"/x/\xef\xbf\xbf\xef\xb7\x90.mp3", QStringLiteral("/x/\uffff\ufdd0.mp3"), false},
        {"/x/\xf3\xbf\xbf\xbf \xf0\x9f\x8e\xb5.mp3", QStringLiteral("/x/\U000fffff 🎵.mp3"), false},
        // A path that starts with two slashes names no host.
        {"//srv/share/a.mp3", QStringLiteral("//srv/share/a.mp3"), true},
        {"//Srv/caf\xe9.mp3", QStringLiteral("//Srv/café.mp3"), false},
        {"///x.mp3", QStringLiteral("///x.mp3"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString text = NativePath::decode(c.bytes);
        EXPECT_EQ(NativePath::encode(text), c.bytes);
        EXPECT_EQ(NativePath::displayText(text), c.shown);
        const QUrl url = NativePath::fileUrl(text);
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_TRUE(url.host().isEmpty());
        EXPECT_EQ(NativePath::fromFileUrl(url), text);
        EXPECT_EQ(NativePath::fromFileUrl(QUrl(url.toString(QUrl::FullyEncoded))), text);
        EXPECT_EQ(NativePath::fromFileUrl(QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode)), text);
        EXPECT_EQ(NativePath::fromFileUrl(QUrl::fromEncoded(url.toEncoded())), text);
        EXPECT_EQ(text.startsWith(NativePath::kAddressPrefix), !c.plain);
        if (c.plain) {
            EXPECT_EQ(text, QString::fromUtf8(c.bytes));   // as before
            // Qt's own readers of the address (the media player) find the file.
            EXPECT_EQ(url.toLocalFile().toUtf8(), c.bytes);
            if (!c.bytes.startsWith("//")) {
                EXPECT_EQ(url, QUrl::fromLocalFile(text));
            }
        } else {
            // Plain ASCII, so it survives any text file.
            EXPECT_TRUE(std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }));
        }
    }
    EXPECT_EQ(NativePath::fromFileUrl(QUrl(QStringLiteral("https://example.test/a.mp3"))), QString());
    // A file address of another host names no file here; "localhost" is this one.
    EXPECT_EQ(NativePath::fromFileUrl(QUrl(QStringLiteral("file://srv/a.mp3"))), QString());
    EXPECT_EQ(NativePath::fromFileUrl(QUrl(QStringLiteral("file://localhost/a.mp3"))), QStringLiteral("/a.mp3"));
}
