#pragma once

#include <QString>

namespace halvane {

// A text as a menu or button label shows it: every "&" doubled, so no
// character of it turns into a mnemonic.
inline QString menuText(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

} // namespace halvane
