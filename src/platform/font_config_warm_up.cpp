/*
 * Starts FcInit on a member thread at construction; join() may be called repeatedly, since
 * joinable() then turns false.
 */
#include "platform/font_config_warm_up.h"

#include <fontconfig/fontconfig.h>

namespace halvane {

FontConfigWarmUp::FontConfigWarmUp()
    : m_loading([] { FcInit(); })
{
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    join();
}

void FontConfigWarmUp::join()
{
    if (m_loading.joinable())
        m_loading.join();
}

} // namespace halvane
