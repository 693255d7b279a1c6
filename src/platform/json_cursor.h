#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

namespace halvane {

class TextPool;

// A forward-only reader over JSON text, for decoders that know the shape of
// their document and want to build their values in one pass without an
// intermediate tree. Every read checks the grammar; after the first error
// `failed()` stays true and every later read fails too.
class JsonCursor {
public:
    enum class Kind { Object, Array, String, Number, Bool, Null, Invalid };

    explicit JsonCursor(const QByteArray& json);

    bool failed() const { return m_failed; }
    // True when nothing but white space is left (and nothing failed).
    bool atEnd();

    Kind peek();

    // Objects: beginObject(), then while (nextMember(key)) { read the value }.
    bool beginObject();
    // Reads the next member's key (as raw bytes, escapes decoded) up to its
    // ":"; false at the closing "}" or on an error.
    bool nextMember(QByteArray& key);

    // Arrays: beginArray(), then while (nextElement()) { read the element }.
    bool beginArray();
    bool nextElement();

    bool readString(QString& out);
    // The same for a string at most `maxBytes` long as written (escapes
    // counted as written); a longer one is checked and read past without
    // being held, and answered false with the cursor still good.
    bool readString(QString& out, qsizetype maxBytes);
    // The same, sharing the string with every earlier read of the same text
    // through `pool` (which must not outlive this cursor's bytes).
    bool readString(QString& out, TextPool& pool);
    bool readDouble(double& out);
    // The same, except that a well-formed number no double holds (1e400) is
    // read past and answered false with the cursor still good, so that a
    // decoder can drop the one entry that holds it.
    bool readDoubleInRange(double& out);
    // A number without fraction or exponent that fits 64 bits (a fraction of
    // zero, as in 3.0, is accepted).
    bool readInteger(qint64& out);
    bool readNull();
    // Skips any one value, nested or not.
    bool skipValue();

    bool fail()
    {
        m_failed = true;
        return false;
    }

private:
    void skipSpace();
    bool consume(char c);
    bool readRawString(QByteArray& out);
    // Reads the string at the cursor, its text appended to `kept` when given.
    bool scanString(QByteArray* kept);
    // The text of a string without escapes, read straight from the input;
    // false (nothing read) when the string has escapes or is malformed.
    bool readPlainString(std::string_view& out);
    bool scanNumber(const char*& begin, const char*& end, bool& integral);

    QByteArray m_json;   // shared with the caller's bytes, kept alive here
    const char* m_pos;
    const char* m_end;
    bool m_failed = false;
    // One flag per open container: whether its first entry was read.
    QByteArray m_started;
};

} // namespace halvane
