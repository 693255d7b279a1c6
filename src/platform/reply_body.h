#pragma once

#include <QByteArray>

namespace halvane {

// The body of one reply as its bytes arrive from the wire, framing and all,
// held within a limit: every byte on the wire after the head, chunk framing
// and trailers included, counts against it, so the buffer never grows past
// it. A chunked body is decoded here; any other body is taken as it comes.
// Once the limit is passed or the framing breaks, it takes nothing more and
// holds nothing.
class ReplyBody final {
public:
    // A chunk-size line with its extensions.
    static constexpr qint64 kMaximumChunkLineBytes = 1024;
    // The trailer fields after the last chunk, together.
    static constexpr qint64 kMaximumTrailerBytes = 64 * 1024;

    enum class Failure { none, tooLong, malformed };

    // `announcedBytes`: the length the head gave, or -1; it bounds the
    // buffer's growth as the limit does.
    ReplyBody(qint64 limit, bool chunked, qint64 announcedBytes = -1);

    // The bytes the buffer must grow by to take `wireBytes` more: 0 when
    // they fit. Growth doubles up to the limit (or the announced length).
    qint64 growthFor(qint64 wireBytes) const;
    // Grows the buffer as growthFor answered, then takes the bytes; false
    // once failed.
    bool take(const char* data, qint64 size);

    Failure failure() const { return m_failure; }
    // Whether a chunked body read its last chunk and trailers; true for
    // other framings, whose end the transport knows.
    bool isWhole() const;
    qint64 wireBytes() const { return m_wireBytes; }
    // What the buffer holds allocated.
    qint64 capacity() const { return m_body.capacity(); }

    // The body read; the buffer goes with it.
    QByteArray takeBody();
    // Drops the buffer and its memory.
    void release();

private:
    enum class Framing { plain, chunkSize, chunkData, chunkDataEnd, trailers, done };

    void fail(Failure why);
    qint64 takeFramingLine(const char* data, qint64 size);
    bool endFramingLine();

    const qint64 m_limit;
    const qint64 m_announced;
    Framing m_framing;
    Failure m_failure = Failure::none;
    qint64 m_wireBytes = 0;
    qint64 m_chunkLeft = 0;
    qint64 m_trailerBytes = 0;
    QByteArray m_line;   // the framing line being read
    QByteArray m_body;
};

} // namespace halvane
