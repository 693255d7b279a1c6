/*
 * Exercises a JSON reader that moves forward through a document as the caller asks for values.
 * Validity is judged by skipping a whole document, while typed reads step through members or
 * elements in order. The last test adds a pool that lets repeated strings share storage.
 */
#include "platform/json_cursor.h"

#include "platform/text_pool.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// Skips one whole document; true when it was valid JSON with nothing after it.
bool skipsCleanly(const QByteArray& json)
{
    JsonCursor in(json);
    // Both halves are needed: skipValue reads one value, and atEnd rejects text left after it, as
    // in {"a":1} x.
    return in.skipValue() && in.atEnd();
}

} // namespace

TEST(JsonCursor, AcceptsValidAndRejectsMalformedDocuments)
{
    const char* valid[] = {
        R"({"a":[1,-2.5e3,true,false,null,{"b":"x\"y"}],"c":{}})",
        R"(  [ ]  )",
        R"("\u00e9\ud83c\udfb5")",
        "0",
    };
    for (const char* json : valid)
        EXPECT_TRUE(skipsCleanly(json)) << json;

    // The tab case is not a raw literal, so a real tab byte reaches the reader; in the raw ones
    // the backslashes do.
    const char* malformed[] = {
        R"({"a":1,})", R"({"a" 1})", R"([1 2])", R"("open)", R"({"a":1} x)", R"(01)", R"(1.)", R"(-)",
        R"("\x")", R"("\u12")", "\"a\tb\"", R"(tru)", R"({"a":1)", "",
    };
    for (const char* json : malformed)
        EXPECT_FALSE(skipsCleanly(json)) << json;
}

TEST(JsonCursor, ReadsTypedValues)
{
    JsonCursor in(R"({"s":"caf\u00e9 \ud83c\udfb5 夜","i":9007199254740993,"f":3.0,"d":-0.25})");
    ASSERT_TRUE(in.beginObject());
    QByteArray key;
    QString text;
    qint64 integer = 0;
    qint64 fromFloat = 0;
    double number = 0;
    ASSERT_TRUE(in.nextMember(key));
    EXPECT_EQ(key, "s");
    ASSERT_TRUE(in.readString(text));
    EXPECT_EQ(text, QString::fromUtf8("café 🎵 夜"));
    ASSERT_TRUE(in.nextMember(key) && in.readInteger(integer));
    // This is 2^53 + 1, which a double cannot hold; going through one would give 9007199254740992.
    EXPECT_EQ(integer, 9007199254740993LL);
    ASSERT_TRUE(in.nextMember(key) && in.readInteger(fromFloat));
    EXPECT_EQ(fromFloat, 3);
    ASSERT_TRUE(in.nextMember(key) && in.readDouble(number));
    EXPECT_EQ(number, -0.25);
    // The refused call also consumes the closing brace, which is why atEnd holds next.
    EXPECT_FALSE(in.nextMember(key));
    EXPECT_TRUE(in.atEnd());

    JsonCursor fraction("1.5");
    EXPECT_FALSE(fraction.readInteger(integer));
    JsonCursor text2("\"x\"");
    EXPECT_FALSE(text2.readInteger(integer));
    EXPECT_TRUE(text2.failed());
}

TEST(JsonCursor, DeepNestingFailsInsteadOfOverflowing)
{
    // The brackets balance, so depth alone is the reason for refusal.
    EXPECT_FALSE(skipsCleanly(QByteArray(100000, '[') + QByteArray(100000, ']')));
}

TEST(JsonCursor, PooledStringsShareRepeatsAndDecodeEscapesAlike)
{
    JsonCursor in(R"(["夜空", "夜空", "other", "夜\u7a7a", "夜空", "a\"b", 5])");
    TextPool pool;
    QList<QString> texts;
    ASSERT_TRUE(in.beginArray());
    // Stops before the seventh element, the number 5, which is kept for the type mismatch below.
    for (int i = 0; i < 6; ++i) {
        QString text;
        ASSERT_TRUE(in.nextElement() && in.readString(text, pool)) << i;
        texts.append(text);
    }
    EXPECT_EQ(texts, (QList<QString>{QStringLiteral("夜空"), QStringLiteral("夜空"), QStringLiteral("other"),
                                     QStringLiteral("夜空"), QStringLiteral("夜空"), QStringLiteral("a\"b")}));
    // Plain repeats are one string; an escaped spelling is read on its own.
    EXPECT_EQ(texts.at(0).constData(), texts.at(1).constData());
    EXPECT_EQ(texts.at(0).constData(), texts.at(4).constData());
    // The list keeps every string alive, so different addresses mean separate buffers although the
    // texts are equal.
    EXPECT_NE(texts.at(0).constData(), texts.at(3).constData());

    QString notText;
    ASSERT_TRUE(in.nextElement());
    EXPECT_FALSE(in.readString(notText, pool));
    EXPECT_TRUE(in.failed());
}
