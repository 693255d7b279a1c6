/*
 * Converts Traditional Chinese text to Simplified, through a rule table built into the program or
 * else through ICU's transliterator. toSimplified asks ruleIndex() for an index shared by the
 * whole process; when the table holds no rules that is null, and the text goes to
 * toSimplifiedByIcu, which keeps one transliterator per thread. Both paths hand the text back
 * unchanged when there is nothing to convert it with or nothing in it to convert.
 */
#include "media/hant_hans.h"

#include "media/hant_hans_table.h"

#include <QStringView>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <bitset>
#include <memory>

namespace halvane {

namespace {

const char* const kTransliteratorId = "Hant-Hans";

std::unique_ptr<icu::Transliterator> createTransliterator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transliterator(
        icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(kTransliteratorId), UTRANS_FORWARD, status));
    if (U_FAILURE(status))
        return nullptr;
    return transliterator;
}

// One transliterator per thread: ICU transliterators are not documented as
// safe to share between threads.
icu::Transliterator* threadTransliterator()
{
    // Created at a thread's first call and destroyed when the thread ends. A failed creation is
    // kept as null as well, so the thread does not try again.
    thread_local std::unique_ptr<icu::Transliterator> transliterator = createTransliterator();
    return transliterator.get();
}

QString fromIcu(const icu::UnicodeString& text)
{
    // The units are copied, because the buffer belongs to `text` and goes away with it.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The rules written into the program at build time, applied the way ICU
// applies them: at each position the first rule whose source matches wins,
// and the cursor moves past what it replaced.
class RuleIndex {
public:
    explicit RuleIndex(const HantHansTable& table)
        : m_table(table)
    {
        for (std::size_t i = 0; i < table.ruleCount; ++i)
            m_firstUnits.set(firstUnit(table.rules[i]));
    }

    QString apply(const QString& text) const
    {
        const qsizetype size = text.size();
        const QChar* data = text.constData();
        qsizetype start = 0;
        // Text in which no unit can start a rule is returned as the same shared string, without a
        // new allocation.
        while (start < size && !m_firstUnits.test(data[start].unicode()))
            ++start;
        if (start == size)
            return text;

        QString out;
        out.reserve(size);
        out.append(data, start);
        qsizetype pos = start;
        const QStringView view(text);
        while (pos < size) {
            const char16_t unit = data[pos].unicode();
            const HantHansTable::Rule* match = m_firstUnits.test(unit) ? firstMatch(view, pos) : nullptr;
            if (match) {
                // The target lies directly behind the source: with offset 10, sourceLength 2 and
                // targetLength 1 the source is units 10 and 11 and the target is unit 12. The
                // cursor then moves by 2, and the replacement is not matched again.
                out.append(QStringView(m_table.units + match->offset + match->sourceLength, match->targetLength));
                pos += match->sourceLength;
            } else {
                // An unmatched surrogate pair is copied as one step, so no rule is tried at its
                // low half. A lone surrogate counts as one unit.
                const qsizetype step = (data[pos].isHighSurrogate() && pos + 1 < size && data[pos + 1].isLowSurrogate()) ? 2 : 1;
                out.append(data + pos, step);
                pos += step;
            }
        }
        return out;
    }

private:
    char16_t firstUnit(const HantHansTable::Rule& rule) const { return m_table.units[rule.offset]; }

    const HantHansTable::Rule* firstMatch(QStringView text, qsizetype pos) const
    {
        const char16_t unit = text[pos].unicode();
        const HantHansTable::Rule* end = m_table.rules + m_table.ruleCount;
        // The binary search needs the rules in ascending order of their first unit. Within a group
        // the table's order decides: a rule for "AB" placed before one for "A" wins on the text
        // "AB".
        for (auto rule = std::lower_bound(m_table.rules, end, unit,
                                          [this](const HantHansTable::Rule& r, char16_t u) { return firstUnit(r) < u; });
             rule != end && firstUnit(*rule) == unit; ++rule) {
            // Near the end of the text mid() gives a shorter view, so a rule longer than what is
            // left compares unequal.
            if (text.mid(pos, rule->sourceLength) == QStringView(m_table.units + rule->offset, rule->sourceLength))
                return rule;
        }
        return nullptr;
    }

    // This copies two pointers and a count, so the arrays they point to must outlive the index.
    HantHansTable m_table;
    std::bitset<0x10000> m_firstUnits;
};

const RuleIndex* ruleIndex()
{
    // C++ runs this initialiser once even when several threads arrive together. The index is not
    // deleted, so it stays usable while other static objects are destroyed.
    static const RuleIndex* index = [] {
        const HantHansTable table = HantHansTable::generated();
        return table.ruleCount > 0 ? new RuleIndex(table) : nullptr;
    }();
    return index;
}

} // namespace

QString HantHans::toSimplifiedByIcu(const QString& text)
{
    icu::Transliterator* transliterator = threadTransliterator();
    if (!transliterator || text.isEmpty())
        return text;
    // ICU edits its own copy in place; the caller's string is left alone.
    icu::UnicodeString buffer(reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()));
    transliterator->transliterate(buffer);
    return fromIcu(buffer);
}

QString HantHans::toSimplified(const QString& text)
{
    if (const RuleIndex* index = ruleIndex())
        return index->apply(text);
    return toSimplifiedByIcu(text);
}

bool HantHans::usesRuleIndex()
{
    return ruleIndex() != nullptr;
}

} // namespace halvane
