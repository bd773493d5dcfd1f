// A second window beside the program's: at its right or left side when the screen has
// room, else over its lower part with its menu and tabs in view, always on the screen.
#include <gtest/gtest.h>

#include "uikit/screen_placement.h"

namespace mireva::ui {
namespace {

TEST(PlaceBeside, BesideWhenThereIsRoomElseBelowTheOwnersTop) {
    const QRect screen(0, 0, 1920, 1040);
    struct Case {
        const char* what;
        QRect owner;
        QSize size;
        QRect expected;
    } cases[] = {
        {"room at the right", {100, 50, 1000, 700}, {800, 500}, {1100, 50, 800, 500}},
        {"room at the left only", {900, 50, 1000, 700}, {800, 500}, {100, 50, 800, 500}},
        {"no room at either side: below the kept top", {200, 50, 1500, 900}, {900, 480}, {800, 250, 900, 480}},
        {"taller than the room below: shortened", {200, 500, 1500, 540}, {900, 480}, {800, 700, 900, 340}},
        {"a window larger than the screen: shrunk to it", {0, 0, 1920, 1040}, {2500, 2000}, {0, 200, 1920, 840}},
        {"an owner near the bottom: moved up onto the screen",
         {100, 900, 1000, 140},
         {800, 500},
         {1100, 540, 800, 500}},
    };
    for (const Case& c : cases) {
        const QRect placed = placeBeside(c.owner, c.size, screen, 200);
        EXPECT_EQ(placed, c.expected) << c.what;
        EXPECT_TRUE(screen.contains(placed)) << c.what;
        // The owner's top 200 pixels (menu, tabs) are never covered.
        EXPECT_FALSE(placed.intersects(QRect(c.owner.left(), c.owner.top(), c.owner.width(), 200))) << c.what;
    }
}

}  // namespace
}  // namespace mireva::ui
