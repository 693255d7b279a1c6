#include "platform/installed.h"

#include <gtest/gtest.h>

namespace halvane {
namespace {

struct Held {
    int id = 0;
};

// One type per test: each slot lives for the whole test program.
struct Swapped : Held {};
struct Missing : Held {};

TEST(Installed, HandsOutTheInstalledObjectAndForgetsItOnlyWhenItIsUninstalled)
{
    Swapped first;
    Swapped second;
    EXPECT_EQ(Installed<Swapped>::get(), nullptr);

    Installed<Swapped>::install(&first);
    EXPECT_EQ(&Installed<Swapped>::require("Swapped"), &first);
    Installed<Swapped>::install(&second);
    Installed<Swapped>::uninstall(&first);   // no longer the installed one: stays
    EXPECT_EQ(Installed<Swapped>::get(), &second);
    Installed<Swapped>::uninstall(&second);
    EXPECT_EQ(Installed<Swapped>::get(), nullptr);
}

TEST(InstalledDeathTest, RequiringWhatWasNeverInstalledEndsTheProgramNamingTheType)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // the test program runs Qt's threads
    EXPECT_DEATH(Installed<Missing>::require("Missing"), "Missing::shared\\(\\) was used before the composition root");
}

} // namespace
} // namespace halvane
