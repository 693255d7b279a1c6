/*
 * Checks that NowPlayingTarget::current() follows construction and destruction: each new fake
 * takes over from the one before, and the end of the current one leaves null.
 */
#include "library/now_playing_target.h"

#include "support/fake_now_playing_target.h"

#include <gtest/gtest.h>

using namespace halvane;

TEST(NowPlayingTarget, CurrentIsTheLiveRegisteredTarget)
{
    EXPECT_EQ(NowPlayingTarget::current(), nullptr);
    {
        test::FakeNowPlayingTarget first;
        EXPECT_EQ(NowPlayingTarget::current(), &first);
        {
            // The newer target replaces the older one without stacking on it, so when this block
            // ends current() is null although first is still alive.
            test::FakeNowPlayingTarget second;
            EXPECT_EQ(NowPlayingTarget::current(), &second);
        }
        EXPECT_EQ(NowPlayingTarget::current(), nullptr);   // a gone target is never handed out
    }
    EXPECT_EQ(NowPlayingTarget::current(), nullptr);
}
