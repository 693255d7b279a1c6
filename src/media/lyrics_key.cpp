/*
 * Reduces titles and artist names to plain comparable text, so that spelling, case, punctuation
 * and script variants of one name give the same string. A title passes through cleanTitle and then
 * normalize, an artist through normalize alone, and cacheKey joins the two results. No state is
 * kept between calls apart from one constant pattern, built on first use.
 */
#include "media/lyrics_key.h"

#include "model/text_lines.h"
#include "media/hant_hans.h"

#include <QChar>
#include <QRegularExpression>

namespace halvane {

namespace {

bool mayHoldBracket(const QString& text)
{
    // These must be the same opening brackets as in the cleanTitle pattern: one missing here would
    // leave its bracketed part in the title.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'(' || u == u'[' || u == u'（' || u == u'【')
            return true;
    }
    return false;
}

bool isAlphanumeric(char32_t ucs4)
{
    if (ucs4 < 0x80)
        return (ucs4 >= u'a' && ucs4 <= u'z') || (ucs4 >= u'A' && ucs4 <= u'Z') || (ucs4 >= u'0' && ucs4 <= u'9');
    switch (QChar::category(ucs4)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

bool isSpaceOrTab(QChar c)
{
    // A tab is a control character in Unicode, not a space separator, so it needs its own test.
    return c.unicode() == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString LyricsKey::trimWhiteSpace(const QString& text)
{
    // QString::trimmed trims by QChar::isSpace, which is Unicode-aware.
    return text.trimmed();
}

QStringView LyricsKey::trimSpacesAndTabs(QStringView text)
{
    return trimmedWhere(text, isSpaceOrTab);
}

QString LyricsKey::cleanTitle(const QString& title)
{
    if (!mayHoldBracket(title))
        return trimWhiteSpace(title);
    // The lazy match ends at the first closing bracket of whichever kind, so "A (b (c) d)" becomes
    // "A d)". An opening bracket with no closing one stays.
    static const QRegularExpression bracketed(QStringLiteral(u"\\s*[\\(\\[（【].*?[\\)\\]）】]"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = title;
    cleaned.remove(bracketed);
    return trimWhiteSpace(cleaned);
}

QString LyricsKey::normalize(const QString& text)
{
    const QString lowered = HantHans::toSimplified(text).toLower();
    const QChar* data = lowered.constData();
    const qsizetype size = lowered.size();
    // Filtering only drops code units, so the lowered length is always enough room.
    QString out(size, Qt::Uninitialized);
    QChar* kept = out.data();
    qsizetype length = 0;
    for (qsizetype i = 0; i < size;) {
        char32_t ucs4 = data[i].unicode();
        qsizetype step = 1;
        // A surrogate pair is judged as one character and copied whole; a lone surrogate falls in
        // no accepted category and is dropped.
        if (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(data[i], data[i + 1]);
            step = 2;
        }
        if (isAlphanumeric(ucs4))
            for (qsizetype k = 0; k < step; ++k)
                kept[length++] = data[i + k];
        i += step;
    }
    out.truncate(length);
    return out;
}

QString LyricsKey::cacheKey(const QString& title, const QString& artist)
{
    const QString cleaned = normalize(cleanTitle(title));
    // A title such as "(Live)" leaves nothing, and the artist alone must not serve as a key.
    if (cleaned.isEmpty())
        return {};
    return cleaned + QStringLiteral("::") + normalize(artist);
}

} // namespace halvane
