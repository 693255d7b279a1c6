#pragma once

#include <QByteArray>
#include <QString>

namespace halvane {

// What the login listener answers the browser: small UTF-8 HTML pages and
// the whole HTTP message around them.
class SpotifyCallbackPage final {
public:
    static QString successPage();
    // `reason` is shown HTML-escaped after "错误：".
    static QString failurePage(const QString& reason);
    static QString notFoundPage();

    // "HTTP/1.1 <status>" with the HTML content type, the byte length and
    // "Connection: close", then the page's UTF-8 bytes.
    static QByteArray httpMessage(const QString& page, const QByteArray& statusLine = "200 OK");
};

} // namespace halvane
