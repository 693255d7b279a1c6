#pragma once

#include <cstddef>
#include <cstdint>

namespace halvane {

// ICU's "Hant-Hans" rules, read out of ICU when the application is built
// (tools/hant_hans_table.cpp). Rules are grouped by the first UTF-16 unit of
// their source, in ICU's order within a group; empty when ICU's rules are not
// all plain "source > target;" pairs.
struct HantHansTable {
    struct Rule {
        std::uint32_t offset;         // source, then target, in `units`
        std::uint16_t sourceLength;
        std::uint16_t targetLength;
    };

    const char16_t* units = nullptr;
    const Rule* rules = nullptr;
    std::size_t ruleCount = 0;

    static HantHansTable generated();
};

} // namespace halvane
