#include "platform/installed.h"

#include <gtest/gtest.h>

namespace halvane {
namespace {

struct Held {
    int id = 0;
};

// One type per test: each slot lives for the whole test program.
struct Swapped : Held {};
struct Defaulted : Held {};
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

TEST(Installed, TheDefaultIsMadeOnceAndOnlyWhenNothingIsInstalled)
{
    int made = 0;
    const auto make = [&made] {
        ++made;
        auto* object = new Defaulted;
        object->id = 7;
        return object;
    };

    Defaulted installed;
    installed.id = 1;
    Installed<Defaulted>::install(&installed);
    EXPECT_EQ(&Installed<Defaulted>::orDefault(make), &installed);
    EXPECT_EQ(made, 0);

    Installed<Defaulted>::uninstall(&installed);
    Defaulted& fallback = Installed<Defaulted>::orDefault(make);
    EXPECT_EQ(fallback.id, 7);
    EXPECT_EQ(&Installed<Defaulted>::orDefault(make), &fallback);
    EXPECT_EQ(made, 1);
}

TEST(InstalledDeathTest, RequiringWhatWasNeverInstalledEndsTheProgramNamingTheType)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // the test program runs Qt's threads
    EXPECT_DEATH(Installed<Missing>::require("Missing"), "Missing::shared\\(\\) was used before the composition root");
}

} // namespace
} // namespace halvane
