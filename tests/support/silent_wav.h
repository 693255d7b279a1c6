#pragma once

#include <QByteArray>

namespace halvane::test {

// A silent 16-bit mono WAV of `ms` milliseconds at 8 kHz.
QByteArray silentWav(qint64 ms);

} // namespace halvane::test
