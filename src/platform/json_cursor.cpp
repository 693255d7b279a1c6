/*
 * Reads JSON in place, one step at a time, as the caller asks for it. A caller peeks at the kind
 * of the next value, reads or skips it, and walks containers with a begin call followed by next
 * calls until one answers false. The position, the failure flag and a stack with one byte per open
 * container are shared by these steps. False from a next call means either the end of the
 * container or a failure, so the flag has to be checked afterwards; atEnd() confirms that the
 * whole input was used.
 */
#include "platform/json_cursor.h"

#include "platform/text_pool.h"

#include <charconv>
#include <cmath>

namespace halvane {

namespace {

// Containers open at once: the 64th is accepted and the 65th refused. This also bounds the
// recursion in skipValue().
constexpr int kMaxDepth = 64;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects a code point that is not a surrogate; scanString() replaces those beforehand. Example:
// 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

// Both pointers are taken from m_json, so it has to be declared ahead of them: members are
// initialised in declaration order.
JsonCursor::JsonCursor(const QByteArray& json)
    : m_json(json)
    , m_pos(m_json.constData())
    , m_end(m_json.constData() + m_json.size())
{
}

void JsonCursor::skipSpace()
{
    while (m_pos < m_end && isSpace(*m_pos))
        ++m_pos;
}

// Space before the byte is passed over even when the byte does not match, which changes nothing
// for the next step.
bool JsonCursor::consume(char c)
{
    skipSpace();
    if (m_pos < m_end && *m_pos == c) {
        ++m_pos;
        return true;
    }
    return false;
}

bool JsonCursor::atEnd()
{
    skipSpace();
    // Text after the value, as in "{} x", or a container still open makes this false.
    return !m_failed && m_pos == m_end && m_started.isEmpty();
}

// Judges by the first byte alone, so the value can still turn out malformed when it is read.
JsonCursor::Kind JsonCursor::peek()
{
    skipSpace();
    if (m_failed || m_pos >= m_end)
        return Kind::Invalid;
    switch (*m_pos) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
    case 'f':
        return Kind::Bool;
    case 'n':
        return Kind::Null;
    default:
        return (*m_pos == '-' || (*m_pos >= '0' && *m_pos <= '9')) ? Kind::Number : Kind::Invalid;
    }
}

bool JsonCursor::beginObject()
{
    if (m_failed || m_started.size() >= kMaxDepth || !consume('{'))
        return fail();
    // 0 means nothing has been read in this container yet, so no comma is due before the first
    // entry; the next calls set it to 1.
    m_started.append('\0');
    return true;
}

// The caller must read or skip the value before calling again, or the comma check fails. Repeated
// keys are handed over as they come.
bool JsonCursor::nextMember(QByteArray& key)
{
    if (m_failed || m_started.isEmpty())
        return fail();
    if (consume('}')) {
        m_started.chop(1);
        return false;
    }
    // Once the comma is taken, a key has to follow, so "{"a":1,}" fails at the brace.
    if (m_started.back() && !consume(','))
        return fail();
    m_started.back() = 1;
    skipSpace();
    if (!readRawString(key) || !consume(':'))
        return fail();
    return true;
}

bool JsonCursor::beginArray()
{
    if (m_failed || m_started.size() >= kMaxDepth || !consume('['))
        return fail();
    m_started.append('\0');
    return true;
}

// Leaves the position at the element without looking at it. In "[1,]" the second call answers
// true, and reading the value then fails at the bracket.
bool JsonCursor::nextElement()
{
    if (m_failed || m_started.isEmpty())
        return fail();
    if (consume(']')) {
        m_started.chop(1);
        return false;
    }
    if (m_started.back() && !consume(','))
        return fail();
    m_started.back() = 1;
    return true;
}

bool JsonCursor::readRawString(QByteArray& out)
{
    out.resize(0);   // keeps the buffer for the next key
    return scanString(&out);
}

// Must stand on the opening quote, as it skips no space. Bytes between escapes are kept as whole
// runs, and each escape ends one run and starts the next.
bool JsonCursor::scanString(QByteArray* kept)
{
    // Without `kept` the string is checked and passed over, nothing copied.
    auto keep = [kept](const char* from, qsizetype size) {
        if (kept)
            kept->append(from, size);
    };
    auto keepChar = [kept](char c) {
        if (kept)
            kept->append(c);
    };
    if (m_pos >= m_end || *m_pos != '"')
        return fail();
    ++m_pos;
    const char* runStart = m_pos;
    while (m_pos < m_end) {
        const char c = *m_pos;
        if (c == '"') {
            keep(runStart, m_pos - runStart);
            ++m_pos;
            return true;
        }
        // Compared as unsigned, since bytes of UTF-8 sequences can be negative in a plain char and
        // would be taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20)
            return fail();
        if (c != '\\') {
            ++m_pos;
            continue;
        }
        keep(runStart, m_pos - runStart);
        if (++m_pos >= m_end)
            return fail();
        switch (*m_pos++) {
        case '"': keepChar('"'); break;
        case '\\': keepChar('\\'); break;
        case '/': keepChar('/'); break;
        case 'b': keepChar('\b'); break;
        case 'f': keepChar('\f'); break;
        case 'n': keepChar('\n'); break;
        case 'r': keepChar('\r'); break;
        case 't': keepChar('\t'); break;
        case 'u': {
            auto readUnit = [this](char32_t& unit) {
                if (m_end - m_pos < 4)
                    return false;
                unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int d = hexDigit(*m_pos++);
                    if (d < 0)
                        return false;
                    unit = (unit << 4) | char32_t(d);
                }
                return true;
            };
            char32_t unit = 0;
            if (!readUnit(unit))
                return fail();
            if (unit >= 0xD800 && unit < 0xDC00 && m_end - m_pos >= 6 && m_pos[0] == '\\' && m_pos[1] == 'u') {
                const char* back = m_pos;
                m_pos += 2;
                char32_t low = 0;
                if (readUnit(low) && low >= 0xDC00 && low < 0xE000)
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                else
                    m_pos = back;
            }
            if (unit >= 0xD800 && unit < 0xE000)
                unit = 0xFFFD;   // a lone surrogate
            if (kept)
                appendUtf8(*kept, unit);
            break;
        }
        default:
            return fail();
        }
        runStart = m_pos;
    }
    return fail();
}

// Answers false without failing the cursor or moving past the quote, so the caller can try the
// slower way. The view points into the input and copies nothing.
bool JsonCursor::readPlainString(std::string_view& out)
{
    skipSpace();
    if (m_failed || m_pos >= m_end || *m_pos != '"')
        return false;
    const char* start = m_pos + 1;
    const char* p = start;
    while (p < m_end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
        ++p;
    if (p >= m_end || *p != '"')
        return false;
    out = std::string_view(start, size_t(p - start));
    m_pos = p + 1;
    return true;
}

bool JsonCursor::readString(QString& out)
{
    // Fast path: a string without escapes converts straight from the input.
    std::string_view plain;
    if (readPlainString(plain)) {
        out = QString::fromUtf8(plain.data(), qsizetype(plain.size()));
        return true;
    }
    if (m_failed)
        return false;
    QByteArray raw;   // escapes, or not a string at all (which fails)
    if (!readRawString(raw))
        return false;
    out = QString::fromUtf8(raw);
    return true;
}

// A string over the limit is passed over and false returned with `out` untouched; the cursor has
// not failed and can go on to the next value. With a limit of 3, "abc" is read and "abcd" is
// skipped.
bool JsonCursor::readString(QString& out, qsizetype maxBytes)
{
    skipSpace();
    if (m_failed || m_pos >= m_end || *m_pos != '"')
        return fail();
    // The length as written: escapes only shorten the text.
    const char* p = m_pos + 1;
    // An escape is stepped over as a pair, so an escaped quote does not end the count. Counting
    // stops soon after the limit is passed.
    while (p < m_end && *p != '"' && p - (m_pos + 1) <= maxBytes)
        p += *p == '\\' && p + 1 < m_end ? 2 : 1;
    if (p - (m_pos + 1) <= maxBytes)
        return readString(out);
    scanString(nullptr);   // fails the cursor only when the string is malformed
    return false;
}

// Only strings without escapes come from the pool; others are decoded as usual.
bool JsonCursor::readString(QString& out, TextPool& pool)
{
    std::string_view plain;
    if (readPlainString(plain)) {
        out = pool.text(plain);
        return true;
    }
    return readString(out);
}

// Checks the JSON grammar before std::from_chars sees the text, as that would also take "inf" or
// "012". The position moves only on success.
bool JsonCursor::scanNumber(const char*& begin, const char*& end, bool& integral)
{
    skipSpace();
    begin = m_pos;
    const char* p = m_pos;
    integral = true;
    if (p < m_end && *p == '-')
        ++p;
    auto digits = [&p, this] {
        const char* start = p;
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
        return p > start;
    };
    // A leading zero stands alone: "012" yields 0 and leaves "12", which the next step refuses for
    // want of a comma or bracket.
    if (p < m_end && *p == '0')
        ++p;
    else if (!digits())
        return fail();
    if (p < m_end && *p == '.') {
        ++p;
        integral = false;
        if (!digits())
            return fail();
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        integral = false;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (!digits())
            return fail();
    }
    end = p;
    m_pos = p;
    return true;
}

bool JsonCursor::readDouble(double& out)
{
    // Here a number out of a double's range fails the cursor too.
    return readDoubleInRange(out) || fail();
}

bool JsonCursor::readDoubleInRange(double& out)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    bool integral = false;
    if (m_failed || !scanNumber(begin, end, integral))
        return fail();
    const auto result = std::from_chars(begin, end, out);
    // For 1e999 the position is already past the number and the cursor has not failed, so the
    // caller can carry on.
    if (result.ec == std::errc::result_out_of_range)
        return false;   // too large or too small for a double; well formed all the same
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(out))
        return fail();
    return true;
}

bool JsonCursor::readInteger(qint64& out)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    bool integral = false;
    if (m_failed || !scanNumber(begin, end, integral))
        return fail();
    // Plain digits are converted directly, because a double would lose exactness above 2^53.
    // Overflow fails.
    if (integral) {
        const auto result = std::from_chars(begin, end, out);
        return (result.ec == std::errc() && result.ptr == end) || fail();
    }
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // With a fraction or exponent the value must still be whole: 1e3 gives 1000 and 1.5 fails. The
    // bound lies just under the qint64 maximum of about 9.22e18, which keeps the cast below
    // defined.
    if (result.ec != std::errc() || std::trunc(value) != value || std::fabs(value) > 9.2e18)
        return fail();
    out = qint64(value);
    return true;
}

bool JsonCursor::readNull()
{
    skipSpace();
    if (m_failed || m_end - m_pos < 4 || qstrncmp(m_pos, "null", 4) != 0)
        return fail();
    m_pos += 4;
    return true;
}

// Checks the grammar of what it passes over, nested values included, so malformed input fails here
// as it would when read.
bool JsonCursor::skipValue()
{
    switch (peek()) {
    case Kind::Object: {
        if (!beginObject())
            return false;
        QByteArray key;
        while (nextMember(key)) {
            if (!skipValue())
                return false;
        }
        // The loop also ends when nextMember() fails, and only the flag tells that from the
        // closing brace.
        return !m_failed;
    }
    case Kind::Array:
        if (!beginArray())
            return false;
        while (nextElement()) {
            if (!skipValue())
                return false;
        }
        return !m_failed;
    case Kind::String:
        skipSpace();
        return scanString(nullptr);
    case Kind::Number: {
        // Only the grammar counts: a number past a double's range is
        // passed over as well.
        const char* begin = nullptr;
        const char* end = nullptr;
        bool integral = false;
        return scanNumber(begin, end, integral);
    }
    case Kind::Bool:
        // The length is checked first so that the comparison stays within the input.
        if (m_end - m_pos >= 4 && qstrncmp(m_pos, "true", 4) == 0) {
            m_pos += 4;
            return true;
        }
        if (m_end - m_pos >= 5 && qstrncmp(m_pos, "false", 5) == 0) {
            m_pos += 5;
            return true;
        }
        return fail();
    case Kind::Null:
        return readNull();
    case Kind::Invalid:
        break;
    }
    return fail();
}

} // namespace halvane
