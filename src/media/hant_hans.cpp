#include "media/hant_hans.h"

#include <QHash>
#include <QList>
#include <QStringView>

#include <unicode/translit.h>
#include <unicode/unistr.h>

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
    thread_local std::unique_ptr<icu::Transliterator> transliterator = createTransliterator();
    return transliterator.get();
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// ICU's rules, indexed by the first UTF-16 unit of their source text.
class RuleIndex {
public:
    struct Rule {
        QString source;
        QString target;
    };

    // Reads the rules out of ICU; false when any rule is more than a plain
    // "source > target;" pair (contexts, sets, cursor marks, filters...).
    bool load()
    {
        const std::unique_ptr<icu::Transliterator> transliterator = createTransliterator();
        if (!transliterator || transliterator->getFilter() != nullptr || transliterator->countElements() != 0)
            return false;
        icu::UnicodeString rules;
        transliterator->toRules(rules, false);
        const QString text = fromIcu(rules);
        const QStringView separator(u" > ");
        int count = 0;
        for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
            if (!line.endsWith(u';'))
                return false;
            line.chop(1);
            const qsizetype middle = line.indexOf(separator);
            if (middle <= 0 || line.indexOf(separator, middle + 1) >= 0)
                return false;
            const QStringView source = line.left(middle);
            const QStringView target = line.mid(middle + separator.size());
            if (target.isEmpty() || !isPlain(source) || !isPlain(target))
                return false;
            const char16_t first = source.front().unicode();
            m_rules[first].append({source.toString(), target.toString()});
            m_firstUnits.set(first);
            ++count;
        }
        return count > 0;
    }

    QString apply(const QString& text) const
    {
        const qsizetype size = text.size();
        const QChar* data = text.constData();
        qsizetype start = 0;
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
            const Rule* match = nullptr;
            if (m_firstUnits.test(unit)) {
                const auto bucket = m_rules.constFind(unit);
                for (const Rule& rule : *bucket) {
                    if (view.mid(pos, rule.source.size()) == rule.source) {
                        match = &rule;
                        break;
                    }
                }
            }
            if (match) {
                out.append(match->target);
                pos += match->source.size();
            } else {
                const qsizetype step = (data[pos].isHighSurrogate() && pos + 1 < size && data[pos + 1].isLowSurrogate()) ? 2 : 1;
                out.append(data + pos, step);
                pos += step;
            }
        }
        return out;
    }

private:
    // Plain text: no character that has a meaning in ICU's rule syntax.
    static bool isPlain(QStringView text)
    {
        for (QChar c : text) {
            if (c.unicode() < 0x80 || c.isSpace())
                return false;
        }
        return !text.isEmpty();
    }

    QHash<char16_t, QList<Rule>> m_rules;
    std::bitset<0x10000> m_firstUnits;
};

const RuleIndex* ruleIndex()
{
    static const RuleIndex* index = [] {
        auto* loaded = new RuleIndex;
        if (!loaded->load()) {
            delete loaded;
            return static_cast<RuleIndex*>(nullptr);
        }
        return loaded;
    }();
    return index;
}

} // namespace

QString HantHans::toSimplifiedByIcu(const QString& text)
{
    icu::Transliterator* transliterator = threadTransliterator();
    if (!transliterator || text.isEmpty())
        return text;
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
