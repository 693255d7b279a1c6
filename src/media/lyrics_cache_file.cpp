#include "media/lyrics_cache_file.h"

#include "platform/json_cursor.h"
#include "platform/atomic_file.h"
#include "platform/bounded_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace halvane {

namespace {

constexpr const char* kLyricsMember = "lyrics";
constexpr const char* kMissesMember = "misses";
constexpr const char* kIdMember = "id";
constexpr const char* kTimeMember = "time";
constexpr const char* kTextMember = "text";

// A text as decoded, holding no more memory than it needs: decoding from
// UTF-8 reserves one UTF-16 unit per byte, three times the need for CJK text.
// A fresh copy rather than a shrink in place, so the decoding buffer is freed
// whole and serves the next text instead of leaving a hole behind each.
QString compact(QString text)
{
    if (text.capacity() > text.size())
        return QString(text.constData(), text.size());
    return text;
}

// A number member of an entry: false (the value read past) when it is of
// another kind or out of a double's range, which drops only that entry.
bool readNumber(JsonCursor& cursor, double& out)
{
    if (cursor.peek() == JsonCursor::Kind::Number)
        return cursor.readDoubleInRange(out);
    cursor.skipValue();
    return false;
}

// A lyric line's members; the entry is dropped unless all three have their
// type and the text its bound. A member of the wrong type is skipped, not read.
std::optional<LyricLine> readLine(JsonCursor& cursor)
{
    if (cursor.peek() != JsonCursor::Kind::Object) {
        cursor.skipValue();
        return std::nullopt;
    }
    cursor.beginObject();
    // Plain values with flags: optional numbers here make g++ warn of a
    // read it cannot rule out.
    int id = 0;
    bool hasId = false;
    double time = 0;
    bool hasTime = false;
    std::optional<QString> text;
    QByteArray member;
    while (cursor.nextMember(member)) {
        double number = 0;
        if (member == kIdMember) {
            const bool read = readNumber(cursor, number);
            hasId = read && std::trunc(number) == number && number >= std::numeric_limits<int>::min()
                && number <= std::numeric_limits<int>::max();
            id = hasId ? int(number) : 0;
        } else if (member == kTimeMember) {
            hasTime = readNumber(cursor, number);
            time = hasTime ? number : 0;
        } else if (member == kTextMember) {
            text.reset();
            QString value;
            if (cursor.peek() != JsonCursor::Kind::String)
                cursor.skipValue();
            else if (cursor.readString(value, LyricsCacheFile::kMaximumTextBytes))
                text = compact(std::move(value));
        } else {
            cursor.skipValue();
        }
    }
    if (!hasId || !hasTime || !text)
        return std::nullopt;
    return LyricLine{id, time, std::move(*text)};
}

// One key's lines, built in `scratch` and copied out at their exact size.
std::optional<QList<LyricLine>> readLines(JsonCursor& cursor, QList<LyricLine>& scratch)
{
    if (cursor.peek() != JsonCursor::Kind::Array) {
        cursor.skipValue();
        return std::nullopt;
    }
    cursor.beginArray();
    scratch.clear();
    bool whole = true;
    while (cursor.nextElement()) {
        if (!whole) {
            cursor.skipValue();
            continue;
        }
        if (std::optional<LyricLine> line = readLine(cursor))
            scratch.append(std::move(*line));
        else
            whole = false;
    }
    if (!whole || cursor.failed())
        return std::nullopt;
    return QList<LyricLine>(std::make_move_iterator(scratch.begin()), std::make_move_iterator(scratch.end()));
}

void readLyrics(JsonCursor& cursor, LyricsDiskPayload& payload, int& dropped)
{
    cursor.beginObject();
    payload.lyrics.clear();
    QByteArray key;
    QList<LyricLine> scratch;
    while (cursor.nextMember(key)) {
        if (std::optional<QList<LyricLine>> lines = readLines(cursor, scratch))
            payload.lyrics.insert(compact(QString::fromUtf8(key)), std::move(*lines));
        else
            ++dropped;
    }
}

void readMisses(JsonCursor& cursor, LyricsDiskPayload& payload, int& dropped)
{
    cursor.beginObject();
    payload.misses.clear();
    QByteArray key;
    while (cursor.nextMember(key)) {
        double time = 0;
        if (readNumber(cursor, time))
            payload.misses.insert(QString::fromUtf8(key), time);
        else
            ++dropped;
    }
}

// Compact JSON written straight into one growing buffer: UTF-8 strings with
// quotes, backslashes and control characters escaped; numbers in their
// shortest form that reads back as the same double.
class JsonWriter {
public:
    explicit JsonWriter(qsizetype sizeHint) { m_buffer.resize(qMax<qsizetype>(sizeHint, 256)); }

    void raw(std::string_view text)
    {
        reserve(qsizetype(text.size()));
        std::memcpy(m_buffer.data() + m_used, text.data(), text.size());
        m_used += qsizetype(text.size());
    }

    void string(const QString& text)
    {
        // At most 3 bytes of UTF-8 per UTF-16 unit, plus the quotes.
        reserve(text.size() * 3 + 2);
        char* const begin = m_buffer.data() + m_used;
        *begin = '"';
        char* const end = m_encoder.appendToBuffer(begin + 1, text);
        const bool plain = std::all_of(begin + 1, end, [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 0x20 && u != '"' && u != '\\';
        });
        if (plain) {
            *end = '"';
            m_used = (end + 1) - m_buffer.data();
            return;
        }
        const QByteArray utf8(begin + 1, end - (begin + 1));
        escaped(utf8);
    }

    void number(double value)
    {
        if (!std::isfinite(value)) {   // JSON has no NaN or infinities
            raw("null");
            return;
        }
        reserve(32);
        const auto result = std::to_chars(m_buffer.data() + m_used, m_buffer.data() + m_buffer.size(), value);
        m_used = result.ptr - m_buffer.data();
    }

    void number(int value)
    {
        reserve(16);
        const auto result = std::to_chars(m_buffer.data() + m_used, m_buffer.data() + m_buffer.size(), value);
        m_used = result.ptr - m_buffer.data();
    }

    QByteArray take()
    {
        m_buffer.truncate(m_used);
        return std::move(m_buffer);
    }

private:
    void reserve(qsizetype extra)
    {
        if (m_used + extra > m_buffer.size())
            m_buffer.resize(qMax(m_buffer.size() * 2, m_used + extra));
    }

    // Writes a quoted string whose UTF-8 needs escapes (`m_used` still
    // points at its opening quote).
    void escaped(const QByteArray& utf8)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        reserve(utf8.size() * 6 + 2);
        char* out = m_buffer.data() + m_used;
        *out++ = '"';
        for (const char ch : utf8) {
            const auto c = static_cast<unsigned char>(ch);
            if (c >= 0x20 && c != '"' && c != '\\') {
                *out++ = ch;
                continue;
            }
            *out++ = '\\';
            switch (c) {
            case '"': *out++ = '"'; break;
            case '\\': *out++ = '\\'; break;
            case '\b': *out++ = 'b'; break;
            case '\f': *out++ = 'f'; break;
            case '\n': *out++ = 'n'; break;
            case '\r': *out++ = 'r'; break;
            case '\t': *out++ = 't'; break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = kHex[c >> 4];
                *out++ = kHex[c & 0xF];
            }
        }
        *out++ = '"';
        m_used = out - m_buffer.data();
    }

    QByteArray m_buffer;
    qsizetype m_used = 0;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

} // namespace

QByteArray LyricsCacheFile::encode(const LyricsDiskPayload& payload)
{
    // Written by hand rather than through QJsonObject, which takes seconds
    // for a cache of many thousand keys; the output is what QJsonDocument
    // writes in its compact form (member order and number spelling aside).
    JsonWriter out(64 + payload.lyrics.size() * 1024 + payload.misses.size() * 48);
    out.raw(R"({"lyrics":{)");
    bool firstKey = true;
    for (auto it = payload.lyrics.cbegin(); it != payload.lyrics.cend(); ++it) {
        out.raw(firstKey ? "" : ",");
        firstKey = false;
        out.string(it.key());
        out.raw(":[");
        bool firstLine = true;
        for (const LyricLine& line : it.value()) {
            out.raw(firstLine ? R"({"id":)" : R"(,{"id":)");
            firstLine = false;
            out.number(line.id);
            out.raw(R"(,"time":)");
            out.number(line.time);
            out.raw(R"(,"text":)");
            out.string(line.text);
            out.raw("}");
        }
        out.raw("]");
    }
    out.raw(R"(},"misses":{)");
    firstKey = true;
    for (auto it = payload.misses.cbegin(); it != payload.misses.cend(); ++it) {
        out.raw(firstKey ? "" : ",");
        firstKey = false;
        out.string(it.key());
        out.raw(":");
        out.number(it.value());
    }
    out.raw("}}");
    return out.take();
}

std::optional<LyricsDiskPayload> LyricsCacheFile::decode(const QByteArray& bytes, int* droppedEntries)
{
    // Read in one pass straight into the tables: a document tree of a large
    // cache takes more memory than the file and the tables together.
    JsonCursor cursor(bytes);
    if (cursor.peek() != JsonCursor::Kind::Object)
        return std::nullopt;
    cursor.beginObject();
    int dropped = 0;
    bool sawLyrics = false;
    bool sawMisses = false;
    LyricsDiskPayload payload;
    QByteArray member;
    while (cursor.nextMember(member)) {
        const bool isLyrics = member == kLyricsMember;
        const bool isMisses = member == kMissesMember;
        if ((isLyrics || isMisses) && cursor.peek() != JsonCursor::Kind::Object)
            return std::nullopt;
        if (isLyrics)
            readLyrics(cursor, payload, dropped);
        else if (isMisses)
            readMisses(cursor, payload, dropped);
        else
            cursor.skipValue();
        sawLyrics = sawLyrics || isLyrics;
        sawMisses = sawMisses || isMisses;
    }
    if (!cursor.atEnd() || !sawLyrics || !sawMisses)
        return std::nullopt;
    if (droppedEntries)
        *droppedEntries = dropped;
    return payload;
}

std::optional<LyricsDiskPayload> LyricsCacheFile::read(const QString& path)
{
    // A snapshot released whole after decoding: the decoder copies what it
    // keeps.
    const std::optional<BoundedFile::Snapshot> file = BoundedFile::readJsonObject(path, kMaximumFileBytes, {kLyricsMember, kMissesMember});
    if (!file)
        return std::nullopt;
    return decode(file->bytes());
}

bool LyricsCacheFile::write(const QString& path, const LyricsDiskPayload& payload)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return AtomicFile::write(path, encode(payload));
}

} // namespace halvane
