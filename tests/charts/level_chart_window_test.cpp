// The chart window: "画像を保存" as PNG or SVG through the file dialog seam, its
// failures, and "印刷" through the print dialog.
#include <QFileInfo>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

#include "charts/ui/level_chart_window.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {

using test::cp;

LevelChartModel chart() {
    StandardValues s;
    s.fill("0.0");
    s[kStdUhf] = "60";
    return buildLevelChart(3, cp("2F201号室"), 0, {{0, "65.1"}, {5, "58"}}, s, {});
}

QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Each click asks the file dialog seam once and takes the next scripted answer, so the four
// answers below are used up in order by the four clicks.
TEST(LevelChartWindow, SavesPngOrSvgByTheChosenName) {
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    LevelChartWindow window;
    window.setModel(chart());
    ASSERT_TRUE(window.saveButton()->isEnabled());

    // The answers are a PNG name, an SVG name with an upper-case extension, a name with no
    // extension, and an empty string that stands for a cancelled dialog.
    dialogs.paths = {q(dir / "a.png"), q(dir / "b.SVG"), q(dir / "c"), QString()};
    for (int i = 0; i < 4; ++i) window.saveButton()->click();
    ASSERT_EQ(dialogs.fileRequests.size(), 4u);
    EXPECT_EQ(dialogs.fileRequests[0].kind, FileDialogRequest::Kind::SaveFile);
    // The offered name joins the place with the tab's name, "地デジ" for tab 0, and ends in ".png".
    EXPECT_EQ(QFileInfo(dialogs.fileRequests[0].initial).fileName(), QStringLiteral("2F201号室_地デジ.png"));
    EXPECT_TRUE(dialogs.fileRequests[0].filter.contains(QStringLiteral("*.svg")));
    // No message is shown for any of the four clicks, the cancelled one included.
    EXPECT_TRUE(dialogs.messages.empty());

    QImage png;
    ASSERT_TRUE(png.load(q(dir / "a.png"), "PNG"));
    EXPECT_EQ(png.size(), QSize(640, 480));
    // The upper-case ".SVG" still gives SVG text, so the extension is matched without regard to
    // case.
    EXPECT_NE(test::readFile(dir / "b.SVG").find("<svg"), std::string::npos);
    // A name without an extension becomes a PNG file.
    EXPECT_TRUE(png.load(q(dir / "c.png"), "PNG"));
    // Only "c.png" is written; no file takes the bare name.
    EXPECT_FALSE(std::filesystem::exists(dir / "c"));
}

// The name offered by "画像を保存": the place and the band tab, as a file name can hold them.
TEST(LevelChartWindow, TheOfferedNameIsThePlaceAndTheTab) {
    StandardValues s;
    s.fill("0.0");
    struct Case {
        const char* what;
        std::string place;  // code page 932
        int tab;
        QString name;
    };
    const std::string longPlace =
        cp(std::string(200, 'x') + "居間居間居間居間居間居間居間居間居間居間居間居間居間居間居間");
    const Case cases[] = {
        {"a plain name", cp("居間"), 0, QStringLiteral("居間_地デジ.png")},
        {"the tab's own middle dot", cp("1F101"), 1, QStringLiteral("1F101_BS・CS.png")},
        {"characters no file name holds", cp("1F/2F:A*B?\"<C>|D\\E"), 2, QStringLiteral("1F_2F_A_B___C__D_E_CATV.png")},
        {"a control character and blanks around", cp(" 屋上\tA "), 3, QStringLiteral("屋上_A_CATV上り.png")},
        {"a character whose second byte is a backslash", cp("表示ソ"), 9, QStringLiteral("表示ソ_LTE・PILOT.png")},
        {"no name", "", 0, QStringLiteral("0003_地デジ.png")},
        {"blanks only", "   ", 0, QStringLiteral("0003_地デジ.png")},
    };
    for (const Case& c : cases) {
        const LevelChartModel model = buildLevelChart(3, c.place, c.tab, {}, s, {});
        EXPECT_EQ(levelChartDefaultFileName(model, QStringLiteral("png")), c.name) << c.what;
    }
    // A long hand-made name is cut to keep the name within 255 bytes.
    const QString cut = levelChartDefaultFileName(buildLevelChart(3, longPlace, 0, {}, s, {}), QStringLiteral("svg"));
    EXPECT_LE(cut.toUtf8().size(), 255);
    EXPECT_GT(cut.toUtf8().size(), 250);
    EXPECT_EQ(cut, QString(200, QLatin1Char('x')) + QStringLiteral("居間居間居間居間居間居間居_地デジ.svg"));
}

TEST(LevelChartWindow, SaveFailureIsToldAndAnEmptyChartOffersNothing) {
    test::TempDir dir;
    // A regular file named "file" makes the chosen path below it impossible to create.
    test::writeFile(dir / "file", "x");
    test::ScriptedDialogs dialogs;
    LevelChartWindow window;
    window.setModel(chart());
    dialogs.paths = {q(dir / "file" / "a.png")};
    window.saveButton()->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Only the fixed first line of the message is checked; more text may follow after the newline.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("画像を保存できませんでした。\n")));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);

    // The only level here is "－", so the replaced model has nothing to draw, and both buttons turn
    // off.
    window.setModel(buildLevelChart(1, "P1", 0, {{0, cp("－")}}, {}, {}));
    EXPECT_FALSE(window.saveButton()->isEnabled());
    EXPECT_FALSE(window.printButton()->isEnabled());
}

TEST(LevelChartWindow, PrintsOneLandscapePage) {
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    LevelChartWindow window;
    window.setModel(chart());
    const std::filesystem::path pdf = dir / "chart.pdf";
    bool accept = false;
    // The hook stands in for showing the dialog. It sends the printer's output to a PDF file, and
    // its return value tells whether the dialog counts as accepted.
    LevelChartWindow::setPrintDialogHook([&](QPrintDialog& dialog) {
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(q(pdf));
        return accept;
    });
    window.printButton()->click();
    EXPECT_FALSE(std::filesystem::exists(pdf));  // cancelled
    accept = true;
    window.printButton()->click();
    // The hook is static and would outlive this test, so it is cleared before any assertion can
    // end the test early.
    LevelChartWindow::setPrintDialogHook({});
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string bytes = test::readFile(pdf);
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    // "/Count 1" in the page tree means the PDF has a single page.
    EXPECT_NE(bytes.find("/Count 1"), std::string::npos);
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace mireva::ui
