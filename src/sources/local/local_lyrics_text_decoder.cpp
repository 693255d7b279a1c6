/*
 * Turns raw lyric bytes into text by trying encodings from the strictest to the loosest and taking
 * the first one that reads everything without error. Qt's decoder handles the two Unicode forms
 * and ICU the Chinese one. Each attempt works on the whole input with a converter of its own, so a
 * failed attempt leaves nothing behind for the next.
 */
#include "sources/local/local_lyrics_text_decoder.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <memory>

namespace halvane {

namespace {

const char* const kChineseEncoding = "GB18030";

std::optional<QString> decodeStrictly(QStringConverter::Encoding encoding, const QByteArray& bytes)
{
    QStringDecoder decoder(encoding);
    // decode() is lazy: the conversion to QString does the work, so hasError() means something
    // only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool hasUtf16ByteOrderMark(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// GB18030 through ICU, stopping at the first byte sequence it does not map.
std::optional<QString> decodeGb18030(const QByteArray& bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(kChineseEncoding, &status),
                                                                       &ucnv_close);
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU's default callback puts a substitute character for bad bytes and reports success; with
    // STOP they become a failure status.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // One byte gives at most one UTF-16 unit; four bytes at most two.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    // The extra unit leaves room for the terminating NUL: 10 ASCII bytes give 10 units in a buffer
    // of 11, cut back to 10 below.
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                         static_cast<int32_t>(text.size()), bytes.constData(),
                                         static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(length);
    return text;
}

} // namespace

std::optional<QString> LocalLyricsTextDecoder::decode(const QByteArray& bytes)
{
    if (auto text = decodeStrictly(QStringConverter::Utf8, bytes))
        return text;
    if (hasUtf16ByteOrderMark(bytes)) {
        if (auto text = decodeStrictly(QStringConverter::Utf16, bytes))
            return text;
    }
    return decodeGb18030(bytes);
}

} // namespace halvane
