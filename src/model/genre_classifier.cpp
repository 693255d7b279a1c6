#include "model/genre_classifier.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace halvane {

namespace {

struct KeywordTable {
    GenreShelf shelf;
    QStringList words;   // lower case; looked for in title, artist and album
    QStringList names;   // lower case artist names; looked for in the artist alone
};

// Tested in this order; the first table with an entry in the text wins. A
// Latin-script word counts only as a whole word ("house" is not in
// "Household"); a CJK word counts anywhere, as CJK text has no blanks. A
// name counts only as a whole credited artist.
const QList<KeywordTable>& keywordTables()
{
    static const QList<KeywordTable> tables = [] {
        auto list = [](std::initializer_list<const char*> words) {
            QStringList out;
            for (const char* w : words)
                out.append(QString::fromUtf8(w));
            return out;
        };
        return QList<KeywordTable>{
            {GenreShelf::ost,
             list({"ost", "soundtrack", "motion picture", "original score", "cinema", "电影", "原声", "配乐",
                   "concerto", "symphony", "sonata"}),
             list({"hans zimmer", "john williams", "ennio morricone", "joe hisaishi", "久石让", "howard shore",
                   "ramin djawadi", "max richter", "ludovico einaudi", "yann tiersen", "梅林茂", "谭盾",
                   "alexandre desplat"})},
            {GenreShelf::electronic,
             list({"remix", "electronic", "synth", "techno", "house", "trance", "dubstep", "drum & bass", "dnb",
                   "电音", "synthwave", "vaporwave", "lofi", "lo-fi", "chillhop"}),
             list({"daft punk", "aphex twin", "deadmau5", "skrillex", "avicii", "calvin harris", "porter robinson",
                   "madeon", "odesza", "flume", "kygo", "marshmello", "the chemical brothers", "boards of canada",
                   "中田ヤスタカ", "capsule", "yellow magic orchestra", "perfume"})},
            {GenreShelf::rock,
             list({"rock", "punk", "metal", "grunge", "shoegaze", "post-rock", "后摇", "摇滚"}),
             list({"the beatles", "led zeppelin", "pink floyd", "the who", "nirvana", "radiohead", "the rolling stones",
                   "ac/dc", "guns n' roses", "foo fighters", "linkin park", "green day", "the smiths", "coldplay",
                   "arctic monkeys", "the strokes", "oasis", "pixies", "the killers", "pearl jam", "red hot chili peppers",
                   "metallica", "the cure", "joy division", "sonic youth", "my bloody valentine", "崔健", "唐朝乐队",
                   "黑豹乐队", "五月天", "痛仰", "新裤子", "逃跑计划", "万能青年旅店", "草东没有派对", "告五人",
                   "刺猬乐队", "二手玫瑰", "beyond"})},
            {GenreShelf::folk,
             list({"folk", "acoustic", "民谣", "unplugged", "guitar"}),
             list({"赵雷", "宋冬野", "陈粒", "李志", "朴树", "许巍", "马頔", "好妹妹", "房东的猫", "程璧", "周云蓬",
                   "万晓利", "钟立风", "尧十三", "陈鸿宇", "bob dylan", "joni mitchell", "simon & garfunkel",
                   "nick drake", "iron & wine", "fleet foxes", "bon iver", "damien rice", "jose gonzalez",
                   "sufjan stevens"})},
            {GenreShelf::jazzSoul,
             list({"jazz", "soul", "bossa nova", "blues", "swing", "quartet", "trio", "爵士"}),
             list({"miles davis", "john coltrane", "bill evans", "chet baker", "ella fitzgerald", "billie holiday",
                   "nina simone", "norah jones", "aretha franklin", "marvin gaye", "stevie wonder", "al green"})},
            {GenreShelf::hiphopRnb,
             list({"hip-hop", "hip hop", "rap", "r&b", "rnb", "trap", "boom bap", "说唱", "嘻哈"}),
             list({"kendrick lamar", "drake", "kanye west", "jay-z", "eminem", "travis scott", "j. cole", "frank ocean",
                   "the weeknd", "sza", "beyoncé", "h.e.r.", "gai周延", "万妮达", "马思唯", "pg one", "艾福杰尼",
                   "gali 嘎", "李荣浩", "陶喆"})},
            {GenreShelf::indie,
             list({"indie", "alternative", "dream pop", "bedroom pop", "独立"}),
             list({"wallows", "mac demarco", "tame impala", "the xx", "vampire weekend", "phoenix", "mgmt",
                   "cigarettes after sex", "boy pablo", "clairo", "men i trust", "still woozy", "hyukoh", "落日飞车",
                   "deca joins", "sunset rollercoaster", "mitski", "phoebe bridgers", "japanese breakfast"})},
            {GenreShelf::ambient,
             list({"ambient", "piano", "instrumental", "纯音乐", "轻音乐", "meditation", "sleep", "rain", "study"}),
             {}},
            {GenreShelf::cityPop,
             list({"city pop"}),
             list({"山下達郎", "竹内まりや", "tatsuro yamashita", "mariya takeuchi", "大貫妙子", "taeko onuki",
                   "杏里", "anri", "角松敏生", "吉田美奈子", "松原みき", "miki matsubara", "菊池桃子", "中原めいこ",
                   "yumi matsutoya", "松任谷由実", "荒井由実", "casiopea", "sugar babe"})},
        };
    }();
    return tables;
}

// True for a letter or digit that continues a Latin-script word; CJK
// characters and punctuation end one.
bool continuesWord(QChar c)
{
    if (!c.isLetterOrNumber())
        return false;
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return false;
    default:
        return true;
    }
}

// The words of the tables, filed under their first character, so one pass over a text finds the earliest table
// with an entry in it.
class EntryIndex {
public:
    EntryIndex()
    {
        const QList<KeywordTable>& tables = keywordTables();
        for (int t = 0; t < tables.size(); ++t) {
            for (const QString& entry : tables.at(t).words)
                bucket(entry.front().unicode()).append({entry, t, continuesWord(entry.front()), continuesWord(entry.back())});
        }
    }

    // The index of the first table below `limit` with an entry in `text`, or `limit`.
    int firstMatchingTable(QStringView text, int limit) const
    {
        int best = limit;
        for (qsizetype i = 0; i < text.size() && best > 0; ++i) {
            const QList<Entry>* entries = find(text[i].unicode());
            if (!entries)
                continue;
            const QStringView rest = text.mid(i);
            for (const Entry& entry : *entries) {
                if (entry.table >= best)
                    break;   // entries are kept in table order
                if (rest.startsWith(entry.text) && standsAlone(text, i, entry))
                    best = entry.table;
            }
        }
        return best;
    }

private:
    struct Entry {
        QString text;
        int table;
        bool wordStart;   // the entry begins with a Latin letter or digit
        bool wordEnd;     // ... ends with one
    };

    static bool standsAlone(QStringView text, qsizetype at, const Entry& entry)
    {
        const qsizetype end = at + entry.text.size();
        if (entry.wordStart && at > 0 && continuesWord(text[at - 1]))
            return false;
        return !(entry.wordEnd && end < text.size() && continuesWord(text[end]));
    }

    QList<Entry>& bucket(char16_t first) { return first < 128 ? m_ascii[first] : m_other[first]; }
    const QList<Entry>* find(char16_t first) const
    {
        if (first < 128)
            return m_ascii[first].isEmpty() ? nullptr : &m_ascii[first];
        const auto it = m_other.constFind(first);
        return it == m_other.cend() ? nullptr : &*it;
    }

    QList<Entry> m_ascii[128];
    QHash<char16_t, QList<Entry>> m_other;
};

const EntryIndex& wordIndex()
{
    static const EntryIndex index;
    return index;
}

// The names of the tables, each with the first table that lists it.
const QHash<QString, int>& nameTables()
{
    static const QHash<QString, int> names = [] {
        QHash<QString, int> found;
        const QList<KeywordTable>& tables = keywordTables();
        for (int t = 0; t < tables.size(); ++t) {
            for (const QString& name : tables.at(t).names)
                found.insert(name, qMin(t, found.value(name, t)));
        }
        return found;
    }();
    return names;
}

bool isCreditSeparator(QChar c)
{
    static const QString separators = QStringLiteral(",，、/／&＆;；+|()（）[]【】");
    return separators.contains(c);
}

// "feat.", "ft", "vs.", "x" and the like between two credited artists.
bool isCreditWord(QStringView word)
{
    static const QStringList words{QStringLiteral("feat"), QStringLiteral("feat."), QStringLiteral("ft"),
                                   QStringLiteral("ft."), QStringLiteral("featuring"), QStringLiteral("vs"),
                                   QStringLiteral("vs."), QStringLiteral("x"), QStringLiteral("×")};
    return words.contains(word);
}

// The credited artists of a lower-cased artist text, as [start, end) spans
// between separators; blanks around them are not trimmed.
QList<std::pair<qsizetype, qsizetype>> creditSpans(QStringView artist)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    qsizetype start = 0;
    for (qsizetype i = 0; i < artist.size();) {
        if (isCreditSeparator(artist[i])) {
            spans.append({start, i});
            start = ++i;
            continue;
        }
        const bool wordStart = !artist[i].isSpace() && (i == 0 || artist[i - 1].isSpace() || isCreditSeparator(artist[i - 1]));
        if (wordStart) {
            qsizetype end = i;
            while (end < artist.size() && !artist[end].isSpace() && !isCreditSeparator(artist[end]))
                ++end;
            if (end < artist.size() && artist[end].isSpace() && isCreditWord(artist.mid(i, end - i))) {
                spans.append({start, i});
                start = i = end;
                continue;
            }
            i = end;
            continue;
        }
        ++i;
    }
    spans.append({start, artist.size()});
    return spans;
}

// The first table below `limit` naming a whole credited artist of the
// lower-cased `artist` text ("beyond" is not in "beyond the sea orchestra"),
// or `limit`. A name may itself hold a separator ("ac/dc", "simon &
// garfunkel"), so runs of neighbouring credits are tried as well.
int firstNamedTable(QStringView artist, int limit)
{
    const QHash<QString, int>& names = nameTables();
    const auto spans = creditSpans(artist);
    int best = limit;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        for (qsizetype j = i; j < spans.size(); ++j) {
            const QString credit = artist.mid(spans[i].first, spans[j].second - spans[i].first).trimmed().toString();
            if (credit.isEmpty())
                continue;
            const auto it = names.constFind(credit);
            if (it != names.cend())
                best = qMin(best, *it);
        }
    }
    return best;
}

} // namespace

bool containsKana(const QString& text)
{
    // The kana blocks lie in the BMP, so no surrogate half can fall inside.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x3040 && c.unicode() <= 0x30FF; });
}

GenreShelf classifyGenre(const QString& title, const QString& artist, const QString& album)
{
    const QString text = QString(title + u' ' + artist + u' ' + album).toLower();
    const int none = int(keywordTables().size());
    const int byName = firstNamedTable(artist.toLower(), none);
    if (const int table = wordIndex().firstMatchingTable(text, byName); table < none)
        return keywordTables().at(table).shelf;
    if (containsKana(artist) || containsKana(title))
        return GenreShelf::cityPop;
    return GenreShelf::pop;
}

GenreShelf mapITunesGenre(const QString& genreName, const QString& artist)
{
    const QString g = genreName.toLower();
    auto has = [&g](std::initializer_list<const char*> words) {
        for (const char* w : words) {
            if (g.contains(QLatin1String(w)))
                return true;
        }
        return false;
    };
    if (has({"rock", "metal", "punk"}))
        return GenreShelf::rock;
    if (has({"alternative", "indie"}))
        return GenreShelf::indie;
    if (has({"electronic", "dance", "house"}))
        return GenreShelf::electronic;
    if (has({"folk", "singer/songwriter", "country"}))
        return GenreShelf::folk;
    if (has({"jazz", "blues", "soul"}))
        return GenreShelf::jazzSoul;
    if (has({"hip-hop", "rap", "r&b"}))
        return GenreShelf::hiphopRnb;
    if (has({"soundtrack", "classical"}))
        return GenreShelf::ost;
    if (has({"anime", "j-pop", "kayokyoku"}))
        return GenreShelf::cityPop;
    if (containsKana(artist))
        return GenreShelf::cityPop;
    if (has({"new age", "instrumental", "ambient"}))
        return GenreShelf::ambient;
    return GenreShelf::pop;
}

QString normalizeTitle(const QString& text)
{
    static const QRegularExpression whitespaceRun(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.trimmed().toLower().replace(whitespaceRun, QStringLiteral(" "));
}

bool fuzzyTitleMatch(const QString& a, const QString& b)
{
    const QString na = normalizeTitle(a);
    const QString nb = normalizeTitle(b);
    if (na.isEmpty() || nb.isEmpty())
        return false;
    return na == nb || na.contains(nb) || nb.contains(na);
}

} // namespace halvane
