// The main window's placement: kept in the program's preferences and brought back at
// the next start, and how the window grows for the main panel.
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <filesystem>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/window_placement.h"
#include "uikit/user_preferences.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {

using test::TempDir;

TEST(GrowFrameWithin, GrowsAroundTheCentreInsideTheScreenOrMaximizes) {
    const QRect screen(0, 0, 1366, 728);
    struct Case {
        const char* what;
        QRect frame;
        QSize growth;
        GrownFrame expected;
    } cases[] = {
        {"room on both sides", QRect(323, 139, 720, 450), QSize(300, 0), {QRect(173, 139, 1020, 450), false}},
        {"near the left edge", QRect(10, 139, 720, 450), QSize(300, 0), {QRect(0, 139, 1020, 450), false}},
        {"near the bottom", QRect(323, 400, 720, 300), QSize(0, 100), {QRect(323, 328, 720, 400), false}},
        {"wider than the screen", QRect(323, 139, 720, 450), QSize(700, 0), {QRect(323, 139, 720, 450), true}},
        {"nothing to grow", QRect(323, 139, 720, 450), QSize(0, 0), {QRect(323, 139, 720, 450), false}},
    };
    for (const Case& c : cases) {
        const GrownFrame got = growFrameWithin(c.frame, c.growth, screen);
        EXPECT_EQ(got.frame, c.expected.frame) << c.what;
        EXPECT_EQ(got.maximize, c.expected.maximize) << c.what;
    }
}

TEST(MainWindowPlacement, ClosingKeepsThePlacementAndTheNextStartRestoresIt) {
    TempDir dir;
    test::ScriptedDialogs dialogs;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect chosen(available.x() + 40, available.y() + 60, 600, 420);
    {
        MainWindow window;
        window.show();
        window.setGeometry(chosen);
        ASSERT_TRUE(window.close());
    }
    // Kept in the program's own preferences, never in Mireva.ini.
    EXPECT_TRUE(QFile::exists(UserPreferences::filePath()));
    EXPECT_FALSE(std::filesystem::exists(dir.dataFolder() / "Mireva.ini"));
    {
        MainWindow window;
        EXPECT_EQ(window.geometry(), chosen);
        EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(window.userSized());
        // A maximized window comes back maximized, with its normal placement kept.
        window.show();
        window.showMaximized();
        ASSERT_TRUE(window.close());
    }
    MainWindow window;
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    window.show();
    EXPECT_TRUE(window.isMaximized());
    window.showNormal();
    EXPECT_EQ(window.geometry(), chosen);
}

// A first start, without a kept placement, is not a size the user chose.
TEST(MainWindowPlacement, AFirstStartIsNotTheUsersSize) {
    TempDir dir;
    test::ScriptedDialogs dialogs;
    MainWindow window;
    EXPECT_FALSE(window.userSized());
    EXPECT_EQ(window.size(), QSize(720, 450));
}

}  // namespace
}  // namespace mireva::ui
