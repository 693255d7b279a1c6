#pragma once

#include "model/enum_text.h"

namespace halvane {

// The six drawn covers of the demo records; the raw text is the case name.
enum class DemoCoverDesign { cityPopSunset, midnightJazz, neonRain, alpineFolk, dreamShoegaze, vinylGroove };

template <>
struct EnumTextTable<DemoCoverDesign> {
    static constexpr std::pair<DemoCoverDesign, const char*> entries[] = {
        {DemoCoverDesign::cityPopSunset, "cityPopSunset"},
        {DemoCoverDesign::midnightJazz, "midnightJazz"},
        {DemoCoverDesign::neonRain, "neonRain"},
        {DemoCoverDesign::alpineFolk, "alpineFolk"},
        {DemoCoverDesign::dreamShoegaze, "dreamShoegaze"},
        {DemoCoverDesign::vinylGroove, "vinylGroove"},
    };
};

} // namespace halvane
