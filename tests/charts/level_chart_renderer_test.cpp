// One chart drawn as a PNG file: its size, where the standard line lies against the
// bars, and the bars' colours.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "charts/ui/level_chart_image.h"
#include "charts/ui/level_chart_renderer.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {

using test::cp;

LevelChartModel threeBars() {
    StandardValues s;
    s.fill("0.0");
    s[kStdUhf] = "60";
    BroadcasterNameList names;
    names[1] = cp("第二放送");
    // The levels are views: the text they look at has to outlive them.
    const std::string dash = cp("－");
    const std::vector<ChannelLevel> levels = {{0, "40"}, {1, "60"}, {2, "80"}, {3, dash}};
    return buildLevelChart(1, cp("1F101号室"), 0, levels, s, names);
}

// Rows of column x whose pixel has colour c, top to bottom.
std::vector<int> rowsOf(const QImage& image, int x, const QColor& c) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == c) rows.push_back(y);
    return rows;
}

TEST(LevelChartRenderer, PngSizeStandardLineAndBarColours) {
    test::TempDir dir;
    const LevelChartModel model = threeBars();
    ASSERT_TRUE(writeLevelChart(model, dir / "c.png", ChartImageFormat::Png));
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString((dir / "c.png").string()), "PNG"));
    EXPECT_EQ(image.size(), QSize(640, 480));
    EXPECT_EQ(image.size(), levelChartImageSize(model));

    const LevelChartLayout layout = levelChartLayout(QRectF(0, 0, 640, 480), model);
    const QColor line = toQColor(kStandardLineColour);
    const QColor below = toQColor(kBelowStandardBarColour);
    const QColor normal = toQColor(kLevelBarColour);

    // Between the first two bars the line is the only thing of its colour: two rows
    // at the height of 60 dBμV.
    const std::vector<int> lineRows = rowsOf(image, static_cast<int>(layout.slotLeft(1)), line);
    ASSERT_EQ(lineRows.size(), 2u);
    EXPECT_EQ(lineRows[1] - lineRows[0], 1);
    const int lineRow = static_cast<int>(std::lround(layout.yOf(60)));
    EXPECT_EQ(lineRows[1], lineRow);
    EXPECT_GT(lineRow, layout.plot.top());
    EXPECT_LT(lineRow, layout.plot.bottom());

    // The bar at the standard value reaches the line; the one above it passes it in the
    // ordinary colour, the one below stays under it. Both at or below are orange-red.
    const auto barRows = [&](int bar, const QColor& c) {
        return rowsOf(image, static_cast<int>(layout.slotLeft(bar) + layout.slot / 2), c);
    };
    const std::vector<int> at = barRows(1, below), low = barRows(0, below), high = barRows(2, normal);
    ASSERT_FALSE(at.empty());
    ASSERT_FALSE(low.empty());
    ASSERT_FALSE(high.empty());
    EXPECT_LE(std::abs(at.front() - lineRow), 1);
    EXPECT_GT(low.front(), lineRow + 10);
    EXPECT_LT(high.front(), lineRow - 10);
    EXPECT_TRUE(barRows(2, below).empty());
    // Every bar stands on the same baseline, the level 0.
    EXPECT_EQ(at.back(), low.back());
    EXPECT_EQ(at.back(), high.back());
    EXPECT_NEAR(at.back(), layout.yOf(0), 1.5);
}

TEST(LevelChartRenderer, WideBandsGetWiderPicturesAndSvgIsVectorText) {
    StandardValues s;
    s.fill("65");
    std::vector<std::string> texts;
    for (int c = 90; c < 240; ++c) texts.push_back(std::to_string(50 + c % 30) + ".5");
    std::vector<ChannelLevel> levels;
    for (int c = 90; c < 240; ++c) levels.push_back({c, texts[static_cast<size_t>(c - 90)]});
    const LevelChartModel catv = buildLevelChart(2, "P2", 2, levels, s, {});
    const QSize size = levelChartImageSize(catv);
    EXPECT_EQ(size.height(), 480);
    EXPECT_EQ(size.width(), 2400);  // the widest picture; 150 bars still fit upright labels
    EXPECT_EQ(levelChartImage(catv).size(), size);

    const QByteArray svg = encodeLevelChart(catv, ChartImageFormat::Svg);
    ASSERT_FALSE(svg.isEmpty());
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("width=\"2400"));
    EXPECT_TRUE(svg.contains(QStringLiteral("基準値").toUtf8()));
}

TEST(LevelChartRenderer, WritingIntoAMissingFolderFails) {
    test::TempDir dir;
    test::writeFile(dir / "file", "x");
    std::string error;
    EXPECT_FALSE(writeLevelChart(threeBars(), dir / "file" / "c.png", ChartImageFormat::Png, &error));
    EXPECT_FALSE(error.empty());
}

// The levels of every channel of a band tab, made up from the channel index.
struct TabLevels {
    std::vector<std::string> texts;
    std::vector<ChannelLevel> levels;
};
TabLevels tabLevels(int tab, const std::function<std::string(int)>& level) {
    TabLevels t;
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    for (int c = 0; c < kChannelCount; ++c)
        if (catalog.channel(c).tab == tab + 1) t.texts.push_back(level(c));
    size_t i = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if (catalog.channel(c).tab == tab + 1) t.levels.push_back({c, t.texts[i++]});
    return t;
}

// A chart's PNG file holds the drawing with a palette: every colour exactly, greys (the
// texts' edges) in 64 levels; its bytes are what Qt's PNG writer makes of that indexed
// image. The thread's image, deflate stream and buffers are reused from one chart to
// the next: charts of other sizes in between change nothing.
TEST(LevelChartImage, PngHoldsTheDrawingWithGreysIn64LevelsAsQtsWriterWritesIt) {
    StandardValues standards;
    standards.fill("60");
    BroadcasterNameList names;
    names[1] = cp("第二放送");
    const TabLevels uhf = tabLevels(0, [](int c) { return std::to_string(35 + c % 40) + ".5"; });
    const TabLevels bounds = tabLevels(1, [](int c) { return c % 3 == 0 ? "<40" : c % 3 == 1 ? ">110" : "72"; });
    const TabLevels catv = tabLevels(2, [](int c) { return std::to_string(40 + c % 50); });
    LevelChartModel compared = threeBars();
    const std::vector<ChannelLevel> earlier = {{0, "55"}, {1, "<40"}, {2, "90"}};
    addEarlierLevels(compared, earlier, cp("前回 2025/04/10"));
    const struct Case {
        const char* what;
        LevelChartModel model;
    } cases[] = {
        {"a few bars", threeBars()},
        {"every UHF channel", buildLevelChart(2, cp("2F201号室"), 0, uhf.levels, standards, names)},
        {"bounds drawn as antialiased triangles", buildLevelChart(3, "P3", 1, bounds.levels, standards, names)},
        {"the widest picture", buildLevelChart(4, "P4", 2, catv.levels, standards, names)},
        {"an earlier survey beside", compared},
        {"no level", buildLevelChart(5, "P5", 0, {}, standards, names)},
    };
    std::vector<QByteArray> first;
    for (const Case& c : cases) {
        const QByteArray png = encodeLevelChart(c.model, ChartImageFormat::Png);
        first.push_back(png);
        QImage indexed;
        ASSERT_TRUE(indexed.loadFromData(png, "PNG")) << c.what;
        ASSERT_EQ(indexed.format(), QImage::Format_Indexed8) << c.what;
        const QImage drawn = levelChartImage(c.model);
        ASSERT_EQ(indexed.size(), drawn.size()) << c.what;
        int wrong = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                QRgb expected = drawn.pixel(x, y) | 0xff000000;
                if (qRed(expected) == qGreen(expected) && qGreen(expected) == qBlue(expected)) {
                    const int g = (qRed(expected) * 63 + 127) / 255 * 255 / 63;
                    expected = qRgb(g, g, g);
                }
                if (indexed.pixel(x, y) != expected) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.what;

        QByteArray byQt;
        QBuffer buffer(&byQt);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(80);
        ASSERT_TRUE(writer.write(indexed)) << c.what;
        EXPECT_TRUE(byQt == png) << c.what << ": " << byQt.size() << " bytes by Qt's writer, " << png.size();
    }
    for (size_t i = std::size(cases); i-- > 0;)
        EXPECT_TRUE(encodeLevelChart(cases[i].model, ChartImageFormat::Png) == first[i]) << cases[i].what;
}

// Pixels of a box that belong to a green text: greenish, but not the standard line's
// own colour, which the line (drawn without antialiasing) has exactly.
int greenTextPixels(const QImage& image, const QRectF& box) {
    const QColor line = toQColor(kStandardLineColour);
    int n = 0;
    const QRect r = box.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c != line && c.green() > c.red() + 30 && c.green() > c.blue() + 30) ++n;
        }
    return n;
}

// With an earlier survey's levels each slot holds a pair of bars of one width: the
// earlier one outlined on the left, the current one filled on the right; a channel
// without a level then keeps its bar alone, and the level text stays clear of both.
TEST(LevelChartRenderer, EarlierLevelsStandOutlinedBesideTheCurrentBars) {
    LevelChartModel model = threeBars();  // 40, 60, 80 under the standard value 60
    const std::string dash = cp("－");
    addEarlierLevels(model, {{0, "50"}, {1, "70"}, {2, dash}}, cp("前回 2025/04/10"));
    const QImage image = levelChartImage(model);
    const LevelChartLayout layout = levelChartLayout(QRectF(QPointF(0, 0), QSizeF(image.size())), model);
    ASSERT_EQ(layout.earlier.size(), 3u);
    const QColor outline = toQColor(kEarlierBarColour);
    const struct {
        double then, now;
        QColor nowColour;
    } pairs[] = {{50, 40, toQColor(kBelowStandardBarColour)}, {70, 60, toQColor(kBelowStandardBarColour)}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QRectF& then = layout.earlier[static_cast<size_t>(i)];
        const QRectF& now = layout.bars[static_cast<size_t>(i)];
        EXPECT_GE(then.left(), layout.slotLeft(i));
        EXPECT_LE(then.right(), now.left());
        EXPECT_LE(now.right(), layout.slotLeft(i + 1));
        EXPECT_DOUBLE_EQ(then.width(), now.width());
        EXPECT_NEAR(then.top(), layout.yOf(pairs[i].then), 1);
        EXPECT_NEAR(now.top(), layout.yOf(pairs[i].now), 1);
        // Outlined: its edge at its level, white inside; the current bar filled.
        const int x = static_cast<int>(then.center().x());
        const std::vector<int> edge = rowsOf(image, x, outline);
        ASSERT_FALSE(edge.empty());
        EXPECT_NEAR(edge.front(), then.top(), 1);
        EXPECT_EQ(image.pixelColor(x, static_cast<int>(then.center().y())), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(static_cast<int>(now.center().x()), static_cast<int>(now.center().y())),
                  pairs[i].nowColour);
        EXPECT_FALSE(layout.values[static_cast<size_t>(i)].intersects(then));
        EXPECT_FALSE(layout.values[static_cast<size_t>(i)].intersects(now));
    }
    EXPECT_TRUE(layout.earlier[2].isEmpty());
    EXPECT_TRUE(rowsOf(image, static_cast<int>(layout.slotLeft(2) + layout.slot * 0.3), outline).empty());

    // Without earlier levels the bars stand alone in the middle of their slots.
    const LevelChartLayout single = levelChartLayout(QRectF(QPointF(0, 0), QSizeF(image.size())), threeBars());
    EXPECT_TRUE(single.earlier.empty());
    EXPECT_NEAR(single.bars[0].center().x(), single.slotLeft(0) + single.slot / 2, 0.5);
}

// With several standard lines each value stands in its own row above the level texts:
// never over a bar or a level text, whatever the levels next to the line.
TEST(LevelChartRenderer, StandardValuesOfSeveralLinesCoverNoBarAndNoLevelText) {
    StandardValues s;
    s.fill("0.0");
    s[kStdLte] = "60";
    s[kStdPilot] = "52.5";
    s[kStdBsCs] = "50";
    s[kStdBsLCsL] = "45";
    s[kStdJcsat3a] = "48";
    s[kStdJcsat3aH] = "55";
    struct Case {
        const char* what;
        int tab;
        std::function<std::string(int)> level;
        QStringList labels;
    };
    // Levels just under each line put their texts where a label at the line's start stood.
    const Case cases[] = {
        {"LTE and PILOT, levels at the lines",
         9,
         [](int c) { return standardKeyOfChannel(c) == kStdLte ? std::string("57.9") : std::string("51.1"); },
         {QStringLiteral("基準値 60"), QStringLiteral("基準値 52.5")}},
        {"LTE and PILOT, levels over the lines",
         9,
         [](int c) { return std::to_string(61 + c % 7) + ".2"; },
         {QStringLiteral("基準値 60"), QStringLiteral("基準値 52.5")}},
        {"BS and CS, right- and left-hand",
         1,
         [](int c) { return std::to_string(44 + (c * 7) % 20) + ".5"; },
         {QStringLiteral("基準値 50"), QStringLiteral("基準値 45")}},
        {"JCSAT-3A, bounds at the lines",
         4,
         [](int c) { return c % 2 ? std::string(">55") : std::string("<48"); },
         {QStringLiteral("基準値 55"), QStringLiteral("基準値 48")}},  // horizontal, then vertical
    };
    for (const Case& c : cases) {
        const TabLevels levels = tabLevels(c.tab, c.level);
        const LevelChartModel model = buildLevelChart(3, cp("居間"), c.tab, levels.levels, s, {});
        ASSERT_EQ(model.standards.size(), 2u) << c.what;
        const QImage image = levelChartImage(model);
        const QRectF area(QPointF(0, 0), QSizeF(image.size()));
        const LevelChartLayout layout = levelChartLayout(area, model);
        ASSERT_EQ(layout.standardLabels.size(), 2u) << c.what;
        ASSERT_EQ(layout.values.size(), model.bars.size());
        QStringList texts;
        for (size_t i = 0; i < layout.standardLabels.size(); ++i) {
            const LevelChartLayout::StandardLabel& label = layout.standardLabels[i];
            texts << label.text;
            // Over the first bar of its line, above every level text and bar, and drawn.
            EXPECT_NEAR(label.box.left(), layout.slotLeft(model.standards[i].firstBar), 4) << c.what;
            EXPECT_TRUE(area.contains(label.box)) << c.what;
            for (size_t b = 0; b < model.bars.size(); ++b) {
                EXPECT_FALSE(label.box.intersects(layout.values[b])) << c.what << " bar " << b;
                EXPECT_FALSE(label.box.intersects(layout.bars[b])) << c.what << " bar " << b;
            }
            EXPECT_GT(greenTextPixels(image, label.box), 10) << c.what;
        }
        EXPECT_FALSE(layout.standardLabels[0].box.intersects(layout.standardLabels[1].box)) << c.what;
        EXPECT_EQ(texts, c.labels) << c.what;
        // No green text over a level text in the picture.
        for (size_t b = 0; b < model.bars.size(); ++b)
            EXPECT_EQ(greenTextPixels(image, layout.values[b]), 0) << c.what << " bar " << b;
    }
}

// A line over one narrow bar shows its value alone, cut short rather than run into the
// next line's value.
TEST(LevelChartRenderer, AStandardValueTooWideForItsBarsIsShortened) {
    StandardValues s;
    s.fill("0.0");
    s[kStdLte] = "60.25";
    s[kStdPilot] = "52.5";
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    std::vector<ChannelLevel> levels = {{catalog.group(15).first, "61.0"}, {catalog.group(18).first, "50.0"}};
    std::sort(levels.begin(), levels.end(), [](auto& a, auto& b) { return a.channel < b.channel; });  // worksheet order
    const LevelChartModel model = buildLevelChart(1, "P", 9, levels, s, {});
    ASSERT_EQ(model.standards.size(), 2u);
    for (double width : {640.0, 150.0}) {
        const LevelChartLayout layout = levelChartLayout(QRectF(0, 0, width, 480), model);
        ASSERT_EQ(layout.standardLabels.size(), 2u);
        EXPECT_LE(layout.standardLabels[0].box.right(), layout.standardLabels[1].box.left()) << width;
        if (width < 200) {
            EXPECT_FALSE(layout.standardLabels[0].text.startsWith(QStringLiteral("基準値"))) << width;
        }
    }
}

// An empty chart says so under its title, with no axis, grid or legend to read.
TEST(LevelChartRenderer, AnEmptyChartSaysSoWithoutAnAxis) {
    StandardValues s;
    s.fill("60");
    const LevelChartModel model = buildLevelChart(3, cp("居間"), 0, {}, s, {});
    ASSERT_TRUE(model.empty());
    const QImage image = levelChartImage(model);
    const QColor grid(220, 220, 220);
    // Where the dark pixels lie: the title at the top left, the text in the middle; and
    // no row holds a grid line.
    int longestGridRun = 0, elsewhere = 0, inTitle = 0, inMiddle = 0;
    const int titleBottom = 30;
    for (int y = 0; y < image.height(); ++y) {
        int gridPixels = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == grid) ++gridPixels;
            if (c.lightness() >= 128) continue;
            if (y < titleBottom && x < image.width() / 2)
                ++inTitle;
            else if (std::abs(y - image.height() / 2) < 40 && x > 150)
                ++inMiddle;
            else
                ++elsewhere;  // an axis line, its numbers or unit, a legend
        }
        longestGridRun = std::max(longestGridRun, gridPixels);
    }
    EXPECT_LT(longestGridRun, 20);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_GT(inTitle, 0);
    EXPECT_GT(inMiddle, 0);
    const LevelChartModel none;  // the window before any place was chosen
    EXPECT_FALSE(levelChartImage(none).isNull());
}

}  // namespace
}  // namespace mireva::ui
