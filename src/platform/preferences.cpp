#include "platform/preferences.h"

#include "platform/app_paths.h"

namespace halvane {

std::unique_ptr<QSettings> Preferences::open()
{
    return std::make_unique<QSettings>(AppPaths::preferencesFile(), QSettings::IniFormat);
}

} // namespace halvane
