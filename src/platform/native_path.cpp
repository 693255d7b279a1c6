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

} // namespace

QString NativePath::decode(const QByteArray& bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return kAddressPrefix + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

QByteArray NativePath::encode(const QString& text)
{
    if (isAddressForm(text))
        return QByteArray::fromPercentEncoding(QStringView(text).mid(kAddressPrefix.size()).toLatin1());
    return text.toUtf8();
}

QUrl NativePath::fileUrl(const QString& text)
{
    if (isAddressForm(text))
        return QUrl::fromEncoded(text.toLatin1());
    return QUrl::fromLocalFile(text);
}

QString NativePath::fromFileUrl(const QUrl& url)
{
    if (!url.isLocalFile())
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
