#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace halvane {

// Every address of the maker's website that the application opens (help,
// labs guide, releases) follows one rule: the configured site's scheme (http
// or https), host and port, a fixed path, and an optional anchor set as the
// fragment, so no anchor text can change the host or the path. User info,
// path, query and fragment of the configured site are dropped.
namespace WebsitePage {

// The page `path` (starting with "/") on the site `siteBase` (e.g.
// "https://halvane.app"); nothing when the site is not an http or https
// address with a host.
std::optional<QUrl> url(const QString& siteBase, const QString& path,
                        const std::optional<QString>& anchor = std::nullopt);

// The page on the configured website (ServiceEndpoints WEBSITE).
std::optional<QUrl> configuredUrl(const QString& path, const std::optional<QString>& anchor = std::nullopt);

} // namespace WebsitePage

} // namespace halvane
