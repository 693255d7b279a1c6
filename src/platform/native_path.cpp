#include "platform/native_path.h"

#include <QByteArrayView>

namespace halvane {

namespace {

bool isAddressForm(const QString& text)
{
    return text.startsWith(NativePath::kAddressPrefix);
}

// The length of the UTF-8 sequence a lead byte starts, 0 for no lead byte.
qsizetype sequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether `text` holds a noncharacter (U+FDD0..U+FDEF, and the last two
// code points of every plane): Qt's file addresses do not carry them, so
// their bytes would not come back from the address.
bool holdsNoncharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        char32_t code = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(unit, text.at(i + 1));
            ++i;
        }
        if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE)
            return true;
    }
    return false;
}

// The file address of a path's bytes, built from the bytes themselves.
QUrl addressOf(const QByteArray& bytes)
{
    return QUrl::fromEncoded(NativePath::kAddressPrefix.toLatin1() + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

} // namespace

QString NativePath::decode(const QByteArray& bytes)
{
    if (bytes.isValidUtf8()) {
        QString text = QString::fromUtf8(bytes);
        if (!holdsNoncharacter(text))
            return text;
    }
    return kAddressPrefix + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

QByteArray NativePath::encode(const QString& text)
{
    if (isAddressForm(text))
        return QByteArray::fromPercentEncoding(QStringView(text).mid(kAddressPrefix.size()).toLatin1());
    return text.toUtf8();
}

bool NativePath::isPlain(const QString& text)
{
    return !isAddressForm(text) && !holdsNoncharacter(text);
}

QUrl NativePath::fileUrl(const QString& text)
{
    // Qt would take the first name of a path starting "//" for a host.
    if (!isPlain(text) || text.startsWith(u"//"))
        return addressOf(encode(text));
    return QUrl::fromLocalFile(text);
}

QString NativePath::fromFileUrl(const QUrl& url)
{
    // A file of another host is none of ours.
    if (!url.isLocalFile()
        || !(url.host().isEmpty() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
        return {};
    return decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString NativePath::displayText(const QString& text)
{
    return isAddressForm(text) ? displayText(encode(text)) : text;
}

QString NativePath::displayText(const QByteArray& bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString shown;
    shown.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        const qsizetype length = byte < 0x80 ? 1 : sequenceLength(byte);
        const QByteArrayView sequence = QByteArrayView(bytes).sliced(i, std::min(std::max<qsizetype>(length, 1), bytes.size() - i));
        if (length > 0 && sequence.size() == length && sequence.isValidUtf8()) {
            shown += QString::fromUtf8(sequence);
            i += length;
        } else {
            shown += QChar(byte);   // Latin-1
            ++i;
        }
    }
    return shown;
}

} // namespace halvane
