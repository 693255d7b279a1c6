#pragma once

#include <QUrl>

#include <functional>

namespace halvane {

// The self-update facility. It is made at launch and asked by the settings
// window to check for a newer version now.
class UpdateController {
public:
    virtual ~UpdateController() = default;

    virtual void checkForUpdates() = 0;

    // The application's controller (ReleasesPageUpdateController), the one
    // the composition root built.
    static UpdateController& shared();
};

// The Linux controller: checking opens the releases page in the browser.
// Nothing is downloaded or run; the user's package manager or the page
// itself installs new versions.
class ReleasesPageUpdateController final : public UpdateController {
public:
    // Opens one address; false when it could not.
    using UrlOpener = std::function<bool(const QUrl&)>;

    static constexpr const char* kReleasesPath = "/releases";

    ReleasesPageUpdateController(QUrl releasesPage, UrlOpener openUrl);

    void checkForUpdates() override;

    QUrl releasesPage() const { return m_releasesPage; }

private:
    QUrl m_releasesPage;
    UrlOpener m_openUrl;
};

} // namespace halvane
