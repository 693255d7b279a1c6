#include "sources/local/natural_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace halvane;

namespace {

struct Item {
    QString text;
    int tag = 0;   // the item's place before sorting, to see stability

    bool operator==(const Item&) const = default;
};

} // namespace

// A shuffled list comes back in natural order whatever cycles the shuffle
// made; items with equal texts keep their earlier order.
TEST(NaturalSortTest, ShuffledNamesComeBackInNaturalOrderAndTiesKeepTheirOrder)
{
    QList<Item> expected;
    for (int i = 1; i <= 60; ++i)
        expected.append({QStringLiteral("Track %1").arg(i), 0});
    expected.insert(10, {QStringLiteral("track 10"), 0});   // equal to "Track 10" without case
    for (qsizetype i = 0; i < expected.size(); ++i)
        expected[i].tag = int(i);
    for (unsigned seed : {1u, 2u, 3u}) {
        QList<Item> items = expected;
        std::shuffle(items.begin(), items.end(), std::mt19937(seed));
        // Ties keep the order they had before sorting: put the pair back in
        // their expected order.
        auto first = std::find(items.begin(), items.end(), expected[9]);
        auto second = std::find(items.begin(), items.end(), expected[10]);
        if (second < first)
            std::iter_swap(first, second);
        naturalSort(items, [](const Item& item) { return item.text; });
        EXPECT_EQ(items, expected) << seed;
    }
    QList<Item> none;
    naturalSort(none, [](const Item& item) { return item.text; });
    EXPECT_TRUE(none.isEmpty());
}
