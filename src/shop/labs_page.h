#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace halvane {

class Workspace;

// The maker's labs web page: path "/labs/" on the configured website, by the
// rule every website address follows (WebsitePage), with an optional anchor.
namespace LabsPage {

inline constexpr const char* kPath = "/labs/";

// The page on the site `siteBase` (e.g. "https://halvane.app"); nothing
// when the site is not an http or https address with a host.
std::optional<QUrl> url(const QString& siteBase, const std::optional<QString>& anchor = std::nullopt);

// The page on the configured website (ServiceEndpoints WEBSITE).
std::optional<QUrl> configuredUrl(const std::optional<QString>& anchor = std::nullopt);

// Opens the configured page in the default browser; nothing happens when
// the configured site is not usable.
void open(Workspace& workspace, const std::optional<QString>& anchor = std::nullopt);

} // namespace LabsPage

} // namespace halvane
