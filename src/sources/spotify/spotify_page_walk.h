#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace halvane {

// Follows the `next` links of one Web API listing. A link is followed only
// while it points at the configured API (the only place the bearer token
// goes), names an address not read before in this listing (a link back to a
// read page ends the listing instead of reading it again; addresses are
// compared as the server tells requests apart, so a fragment, the case of
// the scheme and host, or a written-out default port make no new page), and
// fewer than
// `maxPages` pages were read. Reaching the page cap with a further page
// still linked is remembered (`leftOut`): the listing is not complete.
class SpotifyPageWalk final {
public:
    SpotifyPageWalk(const QUrl& first, int maxPages);

    // The page to read after the one whose reply is `reply`; none when the
    // listing ends here.
    std::optional<QUrl> next(const QJsonObject& reply);
    // Reads `address` next in place of a link (a fallback listing); it
    // counts as read from now on.
    void restartAt(const QUrl& address);

    // A further page was linked when the page cap was reached.
    bool leftOut() const { return m_leftOut; }

private:
    static QString key(const QUrl& url);

    int m_maxPages;
    int m_read = 0;
    bool m_leftOut = false;
    QSet<QString> m_seen;
};

} // namespace halvane
