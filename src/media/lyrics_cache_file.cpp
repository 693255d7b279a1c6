#include "media/lyrics_cache_file.h"

#include "platform/atomic_file.h"
#include "platform/bounded_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace halvane {

namespace {

const QLatin1StringView kLyricsMember("lyrics");
const QLatin1StringView kMissesMember("misses");
const QLatin1StringView kIdMember("id");
const QLatin1StringView kTimeMember("time");
const QLatin1StringView kTextMember("text");

std::optional<int> intValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

std::optional<QList<LyricLine>> decodeLines(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<LyricLine> lines;
    lines.reserve(array.size());
    for (const QJsonValue& item : array) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject object = item.toObject();
        const std::optional<int> id = intValue(object.value(kIdMember));
        const QJsonValue time = object.value(kTimeMember);
        const QJsonValue text = object.value(kTextMember);
        if (!id || !time.isDouble() || !text.isString())
            return std::nullopt;
        lines.append(LyricLine{*id, time.toDouble(), text.toString()});
    }
    return lines;
}

// The text as the file keeps it: UTF-8 has no lone surrogates, so the writer
// turns each into U+FFFD; the reader does the same with an escaped one
// ("\ud800"), so a key reads back as the key that is written.
QString asStored(const QString& text)
{
    const bool hasSurrogate = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    return hasSurrogate ? QString::fromUtf8(text.toUtf8()) : text;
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
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue lyricsValue = root.value(kLyricsMember);
    const QJsonValue missesValue = root.value(kMissesMember);
    if (!lyricsValue.isObject() || !missesValue.isObject())
        return std::nullopt;

    int dropped = 0;
    LyricsDiskPayload payload;
    const QJsonObject lyrics = lyricsValue.toObject();
    payload.lyrics.reserve(lyrics.size());
    for (auto it = lyrics.constBegin(); it != lyrics.constEnd(); ++it) {
        if (auto lines = decodeLines(it.value()))
            payload.lyrics.insert(asStored(it.key()), std::move(*lines));
        else
            ++dropped;
    }
    const QJsonObject misses = missesValue.toObject();
    payload.misses.reserve(misses.size());
    for (auto it = misses.constBegin(); it != misses.constEnd(); ++it) {
        const QJsonValue time = it.value();
        if (time.isDouble())
            payload.misses.insert(asStored(it.key()), time.toDouble());
        else
            ++dropped;
    }
    if (droppedEntries)
        *droppedEntries = dropped;
    return payload;
}

std::optional<LyricsDiskPayload> LyricsCacheFile::read(const QString& path)
{
    const std::optional<QByteArray> bytes = BoundedFile::read(path, kMaximumFileBytes);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

bool LyricsCacheFile::write(const QString& path, const LyricsDiskPayload& payload)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return AtomicFile::write(path, encode(payload));
}

} // namespace halvane
