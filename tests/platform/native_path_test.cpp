#include "platform/native_path.h"

#include <gtest/gtest.h>

using namespace halvane;

TEST(NativePath, EveryPathComesBackByteForByteAndUtf8PathsStayAsTheyWere)
{
    struct Case {
        QByteArray bytes;
        QString shown;
    };
    const Case cases[] = {
        {"/music/a b/song.mp3", QStringLiteral("/music/a b/song.mp3")},
        {"/music/caf\xc3\xa9 \xe9\x9b\xa8.flac", QStringLiteral("/music/café 雨.flac")},
        {"/music/caf\xe9 - Latin1.mp3", QStringLiteral("/music/café - Latin1.mp3")},
        {"/m\xfc/%E9 #?&+;.mp3", QStringLiteral("/mü/%E9 #?&+;.mp3")},
        // Cut sequences and encoded surrogates are no UTF-8 either.
        {"/x/\xe9\x9b.mp3", QStringLiteral("/x/é\u009b.mp3")},
        {"/x/\xed\xa0\x80.mp3", QStringLiteral("/x/í\u00a0\u0080.mp3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QString text = NativePath::decode(c.bytes);
        EXPECT_EQ(NativePath::encode(text), c.bytes);
        EXPECT_EQ(NativePath::displayText(text), c.shown);
        const QUrl url = NativePath::fileUrl(text);
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_EQ(NativePath::fromFileUrl(url), text);
        EXPECT_EQ(NativePath::fromFileUrl(QUrl(url.toString(QUrl::FullyEncoded))), text);
        if (c.bytes.isValidUtf8()) {
            EXPECT_EQ(text, QString::fromUtf8(c.bytes));   // as before
            EXPECT_EQ(url, QUrl::fromLocalFile(text));
        } else {
            // Plain ASCII, so it survives any text file.
            EXPECT_TRUE(text.startsWith(NativePath::kAddressPrefix));
            EXPECT_TRUE(std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }));
        }
    }
    EXPECT_EQ(NativePath::fromFileUrl(QUrl(QStringLiteral("https://example.test/a.mp3"))), QString());
}
