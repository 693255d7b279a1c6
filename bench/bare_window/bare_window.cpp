// The floor of the start-up benchmark: a program on the application's
// libraries that shows one window whose first frame draws Chinese and Latin
// text and one rounded card, with the application's start-up probe compiled
// in.
#include "floor_window/floor_window.h"

#include <chrono>

int main(int argc, char** argv)
{
    const auto mainEntered = std::chrono::steady_clock::now();
    return halvane::bench::runFloorWindow(argc, argv, mainEntered, {});
}
