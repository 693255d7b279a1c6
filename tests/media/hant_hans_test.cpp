/*
 * Compares the converter from traditional to simplified Chinese with ICU's own "Hant-Hans"
 * transliterator. One test uses fixed phrases; the other takes the characters ICU lists as its
 * source set and feeds them, alone and in random mixtures, to both conversions, which must agree
 * exactly.
 */
#include "media/hant_hans.h"

#include <QRandomGenerator>

#include <unicode/translit.h>
#include <unicode/uniset.h>

#include <gtest/gtest.h>

#include <memory>

using namespace halvane;

namespace {

// Every character that ICU's "Hant-Hans" may act on.
QList<QString> sourceCharacters()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transliterator(
        icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8("Hant-Hans"), UTRANS_FORWARD, status));
    // The empty list makes the size check in the test fail, so a missing transliterator can't pass
    // as a loop over nothing.
    if (U_FAILURE(status))
        return {};
    icu::UnicodeSet set;
    transliterator->getSourceSet(set);
    QList<QString> characters;
    for (int32_t i = 0; i < set.getRangeCount(); ++i) {
        // Range ends are inclusive. Each code point becomes a string because those outside the BMP
        // take two UTF-16 units.
        for (UChar32 c = set.getRangeStart(i); c <= set.getRangeEnd(i); ++c)
            characters.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
    }
    return characters;
}

} // namespace

TEST(HantHans, TraditionalBecomesSimplified)
{
    EXPECT_TRUE(HantHans::usesRuleIndex());
    EXPECT_EQ(HantHans::toSimplified(QStringLiteral("後來 愛情 Live 頭髮")), QStringLiteral("后来 爱情 Live 头发"));
    EXPECT_EQ(HantHans::toSimplified(QStringLiteral("生薑片 于飛")), QStringLiteral("生姜片 于飞"));
    EXPECT_EQ(HantHans::toSimplified(QStringLiteral("Plain text, 简体字")), QStringLiteral("Plain text, 简体字"));
    // A null and an empty QString compare equal, so either result passes.
    EXPECT_EQ(HantHans::toSimplified(QString()), QString());
}

TEST(HantHans, RuleIndexGivesWhatIcuGives)
{
    const QList<QString> characters = sourceCharacters();
    ASSERT_GT(characters.size(), 1000);

    // Every character alone.
    for (const QString& c : characters)
        ASSERT_EQ(HantHans::toSimplified(c), HantHans::toSimplifiedByIcu(c)) << c.toStdString();

    // Runs of neighbouring and random characters, mixed with other text, so
    // that the phrase rules of two to five characters meet their contexts.
    const QList<QString> others{QStringLiteral(" "), QStringLiteral("a"), QStringLiteral("的"),
                                QStringLiteral("é"), QStringLiteral("😀"), QStringLiteral("(")};
    // The fixed seed repeats the same 4000 texts on every run, so a failure can be reproduced.
    QRandomGenerator random(20240607);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        const int length = 1 + int(random.bounded(12));
        const qsizetype start = random.bounded(characters.size());
        for (int i = 0; i < length; ++i) {
            const quint32 pick = random.bounded(10);
            // Of ten picks, five take the neighbour at this position, three a random source
            // character and two other text. The index moves on with i whatever was picked, and
            // wraps at the end of the list.
            if (pick < 5)
                text += characters.at((start + i) % characters.size());
            else if (pick < 8)
                text += characters.at(random.bounded(characters.size()));
            else
                text += others.at(random.bounded(others.size()));
        }
        ASSERT_EQ(HantHans::toSimplified(text), HantHans::toSimplifiedByIcu(text)) << text.toStdString();
    }
}
