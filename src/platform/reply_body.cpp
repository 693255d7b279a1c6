/*
 * Collects a reply's body from pieces of arbitrary size, decoding chunked framing as a state
 * machine. take() checks the limit, grows the buffer once for the whole piece, then loops: data
 * bytes are appended to the body, while framing bytes go to takeFramingLine(), which gathers a
 * line across calls until endFramingLine() can choose the next state. A chunked body moves from
 * size to data to the data's line end and back, until a size of 0 leads to the trailers. A failure
 * is final and empties the buffers.
 */
#include "platform/reply_body.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace halvane {

namespace {

constexpr qint64 kFirstBufferBytes = 16 * 1024;

// The size of a chunk-size line ("1a;name=value"), or -1 when it gives none.
qint64 chunkSizeOf(QByteArrayView line)
{
    if (const qsizetype extension = line.indexOf(';'); extension >= 0)
        line = line.first(extension);
    line = line.trimmed();
    // Fifteen hex digits are 60 bits, so the sum below cannot overflow a qint64.
    if (line.isEmpty() || line.size() > 15)
        return -1;
    qint64 size = 0;
    for (const char c : line) {
        const int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'             ? c - 'a' + 10
            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                               : -1;
        if (digit < 0)
            return -1;
        // For "1a" the size goes from 1 to 1 * 16 + 10 = 26.
        size = size * 16 + digit;
    }
    return size;
}

} // namespace

ReplyBody::ReplyBody(qint64 limit, bool chunked, qint64 announcedBytes)
    : m_limit(limit)
    , m_announced(announcedBytes)
    , m_framing(chunked ? Framing::chunkSize : Framing::plain)
{
}

qint64 ReplyBody::growthFor(qint64 wireBytes) const
{
    const qint64 needed = m_body.size() + wireBytes;   // the body is never longer than its wire bytes
    const qint64 capacity = m_body.capacity();
    // Bytes that take() will refuse ask for no memory either.
    if (needed <= capacity || m_failure != Failure::none || m_wireBytes + wireBytes > m_limit)
        return 0;
    // With a capacity of 16384 and 17000 bytes needed, the target is 32768 and the growth 16384;
    // an announced length of 20000 cuts the growth to 3616.
    qint64 target = std::max({needed, 2 * capacity, kFirstBufferBytes});
    target = std::min(target, m_announced >= 0 ? std::min(m_limit, m_announced) : m_limit);
    // A body that runs past its announced length still gets the room it needs.
    return std::max(target, needed) - capacity;
}

bool ReplyBody::take(const char* data, qint64 size)
{
    if (m_failure != Failure::none)
        return false;
    if (m_framing == Framing::done)
        return true;   // bytes after the last chunk's trailers are not the body's
    if (m_wireBytes + size > m_limit) {
        fail(Failure::tooLong);
        return false;
    }
    if (const qint64 growth = growthFor(size); growth > 0)
        m_body.reserve(m_body.capacity() + growth);
    m_wireBytes += size;
    while (size > 0 && m_failure == Failure::none && m_framing != Framing::done) {
        qint64 used = 0;
        if (m_framing == Framing::plain || m_framing == Framing::chunkData) {
            // A piece may hold the end of one chunk and the start of the next, so only the current
            // chunk's share is taken.
            used = m_framing == Framing::plain ? size : std::min(size, m_chunkLeft);
            m_body.append(data, used);
            if (m_framing == Framing::chunkData && (m_chunkLeft -= used) == 0)
                m_framing = Framing::chunkDataEnd;
        } else {
            used = takeFramingLine(data, size);
        }
        data += used;
        size -= used;
    }
    return m_failure == Failure::none;
}

qint64 ReplyBody::takeFramingLine(const char* data, qint64 size)
{
    const qint64 bound = m_framing == Framing::chunkSize ? kMaximumChunkLineBytes
        : m_framing == Framing::chunkDataEnd             ? 2
                                                         : kMaximumTrailerBytes - m_trailerBytes;
    // Without a line break the whole piece is kept in m_line, and the next call continues the same
    // line.
    const char* end = static_cast<const char*>(std::memchr(data, '\n', size_t(size)));
    const qint64 used = end ? end - data + 1 : size;
    if (m_line.size() + used > bound) {
        fail(Failure::malformed);
        // Claiming all the bytes leaves the loop in take() nothing to read on from.
        return size;
    }
    m_line.append(data, used);
    if (m_framing == Framing::trailers)
        m_trailerBytes += used;
    if (end && !endFramingLine())
        fail(Failure::malformed);
    return used;
}

bool ReplyBody::endFramingLine()
{
    QByteArrayView line(m_line);
    // The last byte is the line feed found by the caller; a carriage return before it is optional.
    line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    switch (m_framing) {
    case Framing::chunkSize: {
        const qint64 chunk = chunkSizeOf(line);
        if (chunk < 0)
            return false;
        if (chunk > m_limit - m_wireBytes) {
            m_line.clear();
            fail(Failure::tooLong);   // announced past the limit
            return true;
        }
        m_chunkLeft = chunk;
        m_framing = chunk == 0 ? Framing::trailers : Framing::chunkData;
        break;
    }
    case Framing::chunkDataEnd:
        if (!line.isEmpty())
            return false;
        m_framing = Framing::chunkSize;
        break;
    case Framing::trailers:
        // Trailer fields are read and dropped; the empty line after them ends the body.
        if (line.isEmpty())
            m_framing = Framing::done;
        break;
    case Framing::plain:
    case Framing::chunkData:
    case Framing::done:
        return false;
    }
    m_line.resize(0);
    return true;
}

bool ReplyBody::isWhole() const
{
    return m_failure == Failure::none && (m_framing == Framing::plain || m_framing == Framing::done);
}

QByteArray ReplyBody::takeBody()
{
    m_line = {};
    return std::exchange(m_body, {});
}

void ReplyBody::fail(Failure why)
{
    m_failure = why;
    // Dropping the buffers here means takeBody() cannot hand out part of a failed body.
    release();
}

void ReplyBody::release()
{
    m_body = {};
    m_line = {};
}

} // namespace halvane
