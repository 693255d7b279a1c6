#pragma once

#include "model/enum_text.h"

namespace halvane {

// The record shop's skin; the raw text is the case name.
enum class ShopTheme { classic, nordicSnow, cozyFireplace };

template <>
struct EnumTextTable<ShopTheme> {
    static constexpr std::pair<ShopTheme, const char*> entries[] = {
        {ShopTheme::classic, "classic"},
        {ShopTheme::nordicSnow, "nordicSnow"},
        {ShopTheme::cozyFireplace, "cozyFireplace"},
    };
};

} // namespace halvane
