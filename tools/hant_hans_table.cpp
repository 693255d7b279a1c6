// Writes ICU's "Hant-Hans" (Traditional to Simplified Chinese) rules as a C++
// table, at build time: the application then converts lyrics keys without
// parsing the rules, keeping ICU's compiled rule data or touching ICU's data
// file at run time.
//
// Usage: hant_hans_table <output.cpp>
//
// Only plain "source > target;" rules are indexed. When ICU has no such
// transliterator, or any rule is more than such a pair (contexts, sets,
// cursor marks, filters...), the table is written empty and the application
// uses ICU's transliterator object instead.
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uclean.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Rule {
    std::u16string source;
    std::u16string target;
};

bool isSpace(char16_t unit)
{
    if (unit == 0x85 || unit == 0xA0)
        return true;
    const int8_t type = u_charType(unit);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Plain text: no character that has a meaning in ICU's rule syntax.
bool isPlain(const std::u16string& text)
{
    return !text.empty()
        && std::none_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80 || isSpace(unit); });
}

// The rules in ICU's order, or none when they are not all plain pairs.
std::vector<Rule> readRules()
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Transliterator> transliterator(
        icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8("Hant-Hans"), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !transliterator || transliterator->getFilter() != nullptr
        || transliterator->countElements() != 0)
        return {};
    icu::UnicodeString icuRules;
    transliterator->toRules(icuRules, false);
    const std::u16string text(icuRules.getBuffer(), size_t(icuRules.length()));
    const std::u16string separator = u" > ";

    std::vector<Rule> rules;
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find(u'\n', lineStart);
        if (lineEnd == std::u16string::npos)
            lineEnd = text.size();
        std::u16string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.empty())
            continue;
        if (line.back() != u';')
            return {};
        line.pop_back();
        const size_t middle = line.find(separator);
        if (middle == std::u16string::npos || middle == 0 || line.find(separator, middle + 1) != std::u16string::npos)
            return {};
        Rule rule{line.substr(0, middle), line.substr(middle + separator.size())};
        if (!isPlain(rule.source) || !isPlain(rule.target))
            return {};
        rules.push_back(std::move(rule));
    }
    return rules;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    std::vector<Rule> rules = readRules();
    u_cleanup();
    // Grouped by their first unit, keeping ICU's order within a group: the
    // first rule that matches at a position wins.
    std::stable_sort(rules.begin(), rules.end(),
                     [](const Rule& a, const Rule& b) { return a.source.front() < b.source.front(); });

    const std::string path = argv[1];
    const std::string partial = path + ".part";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << "// Generated at build time from ICU's \"Hant-Hans\" rules. Do not edit.\n"
               "#include \"media/hant_hans_table.h\"\n\n"
               "namespace halvane {\n\nnamespace {\n\n"
               "// Each rule's source, then its target.\n"
               "constexpr char16_t kUnits[] = {\n";
        size_t column = 0;
        auto unit = [&](char16_t value) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%04X,", unsigned(value));
            out << (column == 0 ? "    " : " ") << text;
            if (++column == 10) {
                out << '\n';
                column = 0;
            }
        };
        for (const Rule& rule : rules) {
            for (char16_t c : rule.source)
                unit(c);
            for (char16_t c : rule.target)
                unit(c);
        }
        unit(0);
        out << (column ? "\n" : "") << "};\n\n"
            << "constexpr HantHansTable::Rule kRules[] = {\n";
        size_t offset = 0;
        for (const Rule& rule : rules) {
            out << "    {" << offset << ", " << rule.source.size() << ", " << rule.target.size() << "},\n";
            offset += rule.source.size() + rule.target.size();
        }
        out << "    {0, 0, 0},\n};\n\n} // namespace\n\n"
               "HantHansTable HantHansTable::generated()\n{\n"
               "    return {kUnits, kRules, "
            << rules.size() << "};\n}\n\n} // namespace halvane\n";
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], partial.c_str());
            return 1;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
        return 1;
    }
    return 0;
}
