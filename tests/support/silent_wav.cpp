/*
 * Builds a 44-byte little-endian header, then appends zero samples.
 */
#include "support/silent_wav.h"

#include <QDataStream>
#include <QIODevice>

namespace halvane::test {

QByteArray silentWav(qint64 ms)
{
    const quint32 rate = 8000;
    // Two bytes a sample: 500 ms give 8000 * 2 * 500 / 1000 = 8000 bytes.
    const quint32 dataSize = quint32(rate * 2 * ms / 1000);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // Counts what follows this field: 36 header bytes and the data.
    out << quint32(36 + dataSize);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << rate * 2 << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataSize;
    bytes.append(QByteArray(qsizetype(dataSize), '\0'));
    return bytes;
}

} // namespace halvane::test
