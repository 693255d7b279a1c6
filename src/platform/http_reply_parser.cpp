/*
 * Turns the bytes of one HTTP/1.x reply into a status, header fields and a body, whatever pieces
 * they arrive in. feed hands each piece to feedHead until the head's empty line, where startBody
 * picks the framing that feedBody then follows. Both gather unfinished lines in m_line through
 * takeLine and report how many bytes they used, so one piece may span several stages. finish
 * belongs at the close of the connection, which alone ends a body without a length.
 */
#include "platform/http_reply_parser.h"

#include <algorithm>
#include <cstring>

namespace halvane {

namespace {

enum class LineRead { more, line, overflow };

// Reads "HTTP/1.<digit> <three digits>[ reason]"; 0 when the line is not a
// status line.
int statusOf(QByteArrayView line)
{
    // The size check guards the fixed indexes below. "HTTP/1.1 200" passes without a reason,
    // "HTTP/1.1 2000" fails on the character at 12, and "HTTP/1.1 099" fails for being below 100.
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || !std::isdigit(uchar(line[7])) || line[8] != ' ')
        return 0;
    int status = 0;
    for (int i = 9; i < 12; ++i) {
        if (!std::isdigit(uchar(line[i])))
            return 0;
        status = status * 10 + (line[i] - '0');
    }
    if (line.size() > 12 && line[12] != ' ')
        return 0;
    return status >= 100 ? status : 0;
}

// A chunk's size from its line (hex digits, then optional extensions); -1
// when the line holds none or more than fit.
qint64 chunkSizeOf(QByteArrayView line)
{
    qint64 size = 0;
    qsizetype digits = 0;
    for (const char c : line) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0) {
            if (c == ';' || c == ' ' || c == '\t')
                break;
            return -1;
        }
        // Fifteen hex digits give at most 2^60 - 1, so size cannot overflow; leading zeros count
        // too. "1A;x" gives 1, then 1 * 16 + 10 = 26, and stops at the semicolon.
        if (++digits > 15)
            return -1;
        size = size * 16 + value;
    }
    return digits > 0 ? size : -1;
}

// A blank before the colon, as in "Name :", makes the name unfit. The uchar casts keep bytes from
// 0x80 up from comparing as negative where char is signed.
bool isFieldName(QByteArrayView name)
{
    return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](char c) {
        return c == ' ' || c == '\t' || uchar(c) < 0x21 || uchar(c) == 0x7f;
    });
}

} // namespace

HttpReplyParser::HttpReplyParser(qint64 maxBodyBytes, bool bodyless)
    : m_maxBody(maxBodyBytes)
    , m_bodyless(bodyless)
{
}

QByteArray HttpReplyParser::header(QByteArrayView name) const
{
    for (const auto& [field, value] : m_headers) {
        if (QByteArrayView(field).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Assigning fresh arrays, rather than resizing to 0, lets go of the memory. The status and the
// fields read so far stay readable.
void HttpReplyParser::fail(Failure why)
{
    m_state = State::failed;
    m_failure = why;
    m_body = QByteArray();
    m_line = QByteArray();
}

void HttpReplyParser::feed(const char* data, qint64 size)
{
    // The loop counts on each pass using at least one byte or ending the reply: a length of 0 is
    // done at once, and a chunk of 0 goes on to the trailers.
    while (size > 0 && !isOver()) {
        const qint64 used = m_state == State::head ? feedHead(data, size) : feedBody(data, size);
        data += used;
        size -= used;
    }
}

void HttpReplyParser::finish()
{
    if (isOver())
        return;
    // Only a body that runs until the close is whole here; an open head, length or chunk is cut
    // short.
    if (m_state == State::body && m_framing == Framing::untilClose)
        m_state = State::done;
    else
        fail(Failure::truncated);
}

bool HttpReplyParser::takeLine(const char* data, qint64 size, qint64* used, qint64 bound)
{
    // False means only that the bound was passed, and then nothing is appended. True may leave a
    // partial line in m_line; the callers look for the '\n' at its end, which is kept.
    const auto* end = static_cast<const char*>(std::memchr(data, '\n', size_t(size)));
    const qint64 take = end ? end - data + 1 : size;
    *used = std::min(take, bound + 1);
    if (take > bound)
        return false;
    m_line.append(data, take);
    return true;
}

qint64 HttpReplyParser::feedHead(const char* data, qint64 size)
{
    qint64 used = 0;
    // The bound is what remains of the head's total; interim replies do not reset m_headBytes, so
    // they share it.
    if (!takeLine(data, size, &used, kMaximumHeadBytes - m_headBytes)) {
        fail(Failure::headTooLong);
        return used;
    }
    m_headBytes += used;
    if (m_line.endsWith('\n'))
        readHeadLine();
    return used;
}

void HttpReplyParser::readHeadLine()
{
    QByteArrayView line(m_line);
    line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    if (!m_statusLineRead) {
        m_status = statusOf(line);
        m_statusLineRead = true;
        m_headers.clear();
        m_line.resize(0);
        if (m_status == 0)
            fail(Failure::malformed);
        return;
    }
    if (line.isEmpty()) {
        m_line.resize(0);
        if (m_status == 101) {
            fail(Failure::malformed);   // never asked for
        } else if (m_status < 200) {
            m_statusLineRead = false;   // an interim reply: the real one follows
            m_status = 0;
        } else {
            startBody();
        }
        return;
    }
    if (line.front() == ' ' || line.front() == '\t') {
        // An old-style continuation of the field before.
        if (m_headers.isEmpty()) {
            fail(Failure::malformed);
            return;
        }
        // "X: a" followed by " b" becomes the value "a b".
        m_headers.last().second += ' ' + line.trimmed().toByteArray();
    } else {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isFieldName(line.first(colon))) {
            fail(Failure::malformed);
            return;
        }
        m_headers.append({line.first(colon).toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
    }
    m_line.resize(0);
}

void HttpReplyParser::startBody()
{
    m_state = State::body;
    if (m_bodyless || m_status == 204 || m_status == 304) {
        m_state = State::done;
        return;
    }
    // When this field is there, Content-Length is not looked at.
    if (const QByteArray coding = header("Transfer-Encoding"); !coding.isEmpty()) {
        // Chunked when it is the last coding; otherwise the body ends with
        // the connection.
        const QByteArray last = coding.split(',').last().trimmed();
        m_framing = last.compare("chunked", Qt::CaseInsensitive) == 0 ? Framing::chunkSize : Framing::untilClose;
        return;
    }
    qint64 length = -1;
    // Repeated fields and lists must agree: "5, 5" counts as 5, "5, 6" is malformed. At most
    // eighteen digits keep the value within qint64.
    for (const auto& [field, value] : m_headers) {
        if (field.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& piece : value.split(',')) {
            const QByteArray digits = piece.trimmed();
            bool ok = !digits.isEmpty() && digits.size() <= 18
                && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            const qint64 value = ok ? digits.toLongLong(&ok) : -1;
            if (!ok || (length >= 0 && value != length)) {
                fail(Failure::malformed);
                return;
            }
            length = value;
        }
    }
    if (length < 0) {
        m_framing = Framing::untilClose;
        return;
    }
    // Checked ahead of reserve, so that an announced length cannot claim more memory than the
    // limit.
    if (length > m_maxBody) {
        fail(Failure::bodyTooLong);
        return;
    }
    m_framing = Framing::length;
    m_left = length;
    m_body.reserve(length);
    if (length == 0)
        m_state = State::done;
}

qint64 HttpReplyParser::feedBody(const char* data, qint64 size)
{
    const qint64 wireLeft = m_maxBody - m_bodyWireBytes;
    qint64 used = 0;
    switch (m_framing) {
    case Framing::length:
    case Framing::chunkData:
    case Framing::untilClose: {
        used = m_framing == Framing::untilClose ? size : std::min(size, m_left);
        if (used > wireLeft) {
            fail(Failure::bodyTooLong);
            return size;
        }
        m_body.append(data, used);
        m_left -= used;
        if (m_framing == Framing::length && m_left == 0)
            m_state = State::done;
        else if (m_framing == Framing::chunkData && m_left == 0)
            m_framing = Framing::chunkDataEnd;
        break;
    }
    case Framing::chunkSize:
    case Framing::chunkDataEnd:
    case Framing::trailers: {
        const qint64 lineBound = m_framing == Framing::chunkSize ? kMaximumChunkLineBytes
            : m_framing == Framing::chunkDataEnd                 ? 2
                                                                 : kMaximumHeadBytes - m_headBytes;
        const qint64 bound = std::min(lineBound - m_line.size(), wireLeft);
        if (!takeLine(data, size, &used, bound)) {
            // The tighter bound names the failure: with 500 bytes left on the wire, a chunk line
            // passing them is bodyTooLong; one passing its own 1024 is malformed.
            fail(bound == wireLeft && wireLeft < lineBound - m_line.size() ? Failure::bodyTooLong : Failure::malformed);
            return size;
        }
        if (m_framing == Framing::trailers)
            m_headBytes += used;
        if (m_line.endsWith('\n')) {
            QByteArrayView line(m_line);
            line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);
            if (m_framing == Framing::chunkSize) {
                const qint64 chunk = chunkSizeOf(line);
                if (chunk < 0) {
                    fail(Failure::malformed);
                    return size;
                }
                // m_bodyWireBytes does not hold this piece yet, hence the subtraction. With a
                // limit of 100 and a first line "64" plus CR LF, 100 bytes are announced but only
                // 96 are left.
                if (chunk > wireLeft - used) {
                    fail(Failure::bodyTooLong);   // announced past the limit
                    return size;
                }
                m_left = chunk;
                m_framing = chunk == 0 ? Framing::trailers : Framing::chunkData;
            } else if (m_framing == Framing::chunkDataEnd) {
                if (!line.isEmpty()) {
                    fail(Failure::malformed);
                    return size;
                }
                m_framing = Framing::chunkSize;
            } else if (line.isEmpty()) {
                m_state = State::done;
            }
            m_line.resize(0);
        }
        break;
    }
    case Framing::none:
        fail(Failure::malformed);
        return size;
    }
    m_bodyWireBytes += used;
    return used;
}

} // namespace halvane
