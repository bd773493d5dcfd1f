#include <QAction>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSpinBox>
#include <QPrinter>
#include <QPdfWriter>
#include <QPaintEngine>
#include <QProgressDialog>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <map>
#include <memory>
#include <thread>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/error_reason.h"
#include "settings/settings_file.h"
#include "uikit/desktop_open.h"
#include "uikit/message_boxes.h"
#include "uikit/work_progress_dialog.h"
#include "reports/ui/painter_report_canvas.h"
#include "reports/ui/page_stream_compression.h"
#include "reports/ui/pdf_parts.h"
#include "reports/ui/report_face.h"
#include "reports/ui/report_data_form.h"
#include "reports/ui/report_preview_dialog.h"
#include "reports/ui/report_printing.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {
namespace fs = std::filesystem;
using test::cp;

// A worksheet file of `places` places whose channels 0–2 hold values.
std::string worksheetBytes(int places) {
    std::string names = "a,b,c,d,e";
    for (int c = 0; c < kChannelCount; ++c) names += "," + std::to_string(13 + c);
    std::string out = "groups\r\n" + names + "\r\n";
    const char* kinds[] = {"周波数", "局発", "レベル", "BER A", "BER", "BER C", "MER", "C/N"};
    for (int p = 1; p <= places; ++p)
        for (int k = 0; k < kRowsPerPlace; ++k) {
            std::string line = "2026/12/01,10:00," + cp("居間" + std::to_string(p) + ":" + kinds[k]) + ",m,o";
            for (int c = 0; c < kChannelCount; ++c) line += c < 3 ? ",45." + std::to_string(c) : "," + cp("－");
            out += line + "\r\n";
        }
    return out;
}

// A print dialog's answer that prints to the PDF file `pdf`, accepted or not.
std::function<bool(QPrintDialog&)> printToPdf(const fs::path& pdf, bool accepted = true) {
    return [pdf, accepted](QPrintDialog& dialog) {
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(QString::fromStdString(pdf.string()));
        return accepted;
    };
}

int pdfPages(const fs::path& pdf) {
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf.string())});
    if (!info.waitForFinished(20000) || info.exitCode() != 0) return -1;
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// The scratch files of rewrites left in a folder.
std::vector<std::string> scratchFilesIn(const fs::path& folder) {
    std::vector<std::string> scratch;
    for (const std::string& name : test::folderNames(folder))
        if (name.rfind(".mireva-", 0) == 0) scratch.push_back(name);
    return scratch;
}

class ReportUi : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopOpen::setHandler([this](const QString& file) {
            opened << file;
            return desktopOpens;
        });
    }
    void TearDown() override {
        ReportPrinting::setDialogHooks({});
        DesktopOpen::setHandler({});
    }

    ReportSource source(int places) {
        test::writeFile(worksheet, worksheetBytes(places));
        ReportSource s;
        s.worksheet = worksheet;
        s.settings = ini;
        s.current.channelHasValue[0] = s.current.channelHasValue[1] = s.current.channelHasValue[2] = 1;
        s.current.merPresent = s.current.cnPresent = 1;
        return s;
    }

    QStringList opened;  // files the desktop was asked to open
    bool desktopOpens = true;
    test::TempDir dir;
    fs::path worksheet = dir.dataFolder() / "worksheet.csv";
    fs::path ini = dir.dataFolder() / "Mireva.ini";
    test::ScriptedDialogs dialogs;
};

// ---- report data form ----

TEST_F(ReportUi, FreshFormShowsDefaultsUnderTheFormatName) {
    CSetDoc2Dlg form(ini);
    EXPECT_EQ(form.windowTitle(), "フォーマット１");
    for (int f = 0; f < CSetDoc2Dlg::FieldCount; ++f) {
        const auto field = static_cast<CSetDoc2Dlg::Field>(f);
        const QString expected = field == CSetDoc2Dlg::Report   ? "報告書"
                                 : field == CSetDoc2Dlg::Footer ? "ＯＲＶＡＮＥ株式会社"
                                                                : "";
        EXPECT_EQ(form.edit(field)->text(), expected) << f;
    }
    EXPECT_TRUE(form.saveButton()->isDefault());
    EXPECT_EQ(form.saveButton()->text(), "保存");
    EXPECT_EQ(form.cancelButton()->text(), "キャンセル");
}

TEST_F(ReportUi, FormatNameFromTheSettingsFileCaptionsTheForm) {
    test::writeFile(ini, cp("[FormatName]\r\nFORMAT1=月次点検報告\r\n"));
    CSetDoc2Dlg form(ini);
    EXPECT_EQ(form.windowTitle(), "月次点検報告");
}

TEST_F(ReportUi, EditsAcceptTypingUpToTheirLimits) {
    CSetDoc2Dlg form(ini);
    const int limits[] = {16, 16, 16, 10, 16, 16, 16, 16, 16, 60};
    for (int f = 0; f < CSetDoc2Dlg::FieldCount; ++f) {
        QLineEdit* edit = form.edit(static_cast<CSetDoc2Dlg::Field>(f));
        edit->clear();
        QTest::keyClicks(edit, QString(80, QChar('x')));
        EXPECT_EQ(edit->text().size(), limits[f]) << f;
    }
}

TEST_F(ReportUi, LongerStoredValueIsShownInFullAndCannotGrow) {
    const std::string longName = "12345678901234567890";  // 20 characters in a 10-character box
    test::writeFile(ini, "[PrintData2]\r\nPROPERNAME=" + longName + "\r\n");
    CSetDoc2Dlg form(ini);
    QLineEdit* edit = form.edit(CSetDoc2Dlg::ProperName);
    EXPECT_EQ(edit->text().toStdString(), longName);
    edit->end(false);
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(edit->text().toStdString(), longName);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text().size(), 19);
    form.saveButton()->click();
    ReportSettings back;
    SettingsFile(ini).readPrintData2(back);
    EXPECT_EQ(back.printData2.properName, longName.substr(0, 19));
}

TEST_F(ReportUi, SaveWritesTheTenKeysAndCancelWritesNothing) {
    {
        CSetDoc2Dlg form(ini);
        form.edit(CSetDoc2Dlg::Title)->setText("受信レベル");
        form.edit(CSetDoc2Dlg::Footer)->clear();
        form.saveButton()->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    const std::string saved = test::readFile(ini);
    EXPECT_NE(saved.find(cp("[PrintData2]\r\nREPORT=報告書\r\nSUBJECT=\r\nTITLE=受信レベル\r\nPROPERNAME=\r\n"
                            "MEASUREDATE=\r\nWEATHER=\r\nMEASURENAME=\r\nMEASUREEQUIP=\r\nFOOTER=\r\nADDNOTE=\r\n")),
              std::string::npos)
        << test::u8(saved);
    {
        CSetDoc2Dlg form(ini);
        EXPECT_EQ(form.edit(CSetDoc2Dlg::Title)->text(), "受信レベル") << "reopening reads the file again";
        form.edit(CSetDoc2Dlg::Title)->setText("変更");
        form.cancelButton()->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(test::readFile(ini), saved);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ReportUi, FailedSaveIsReportedAndTheFormStaysOpen) {
    const fs::path blocker = dir / "not-a-folder";
    test::writeFile(blocker, "x");
    CSetDoc2Dlg form(blocker / "Mireva.ini");
    form.show();
    form.edit(CSetDoc2Dlg::Weather)->setText("雨");
    form.saveButton()->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("印刷データを保存できませんでした。"))
        << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.edit(CSetDoc2Dlg::Weather)->text(), "雨");
}

// ---- print, preview, printer setup ----

TEST_F(ReportUi, NothingToPrintIsToldInsteadOfOpeningADialog) {
    bool opened = false;
    ReportPrinting::setDialogHooks(
        {[&](QPrintDialog&) { return opened = true; }, [&](ReportPreviewDialog&) { return opened = true; }, {}});
    ReportPrinting printing(nullptr);
    printing.print(source(0), "site");
    printing.preview(source(0), "site");
    ReportSource missing;
    missing.worksheet = dir / "missing.csv";
    printing.print(missing, "site");
    EXPECT_FALSE(opened);
    EXPECT_EQ(dialogs.texts(), QStringList({nothingToPrintText(), nothingToPrintText(), nothingToPrintText()}));
}

// Places but no channel: one message, as the workbook gives, and no dialog or page.
TEST_F(ReportUi, NoChannelSelectedIsToldInsteadOfPrintingEmptyPages) {
    bool opened = false;
    ReportPrinting::setDialogHooks(
        {[&](QPrintDialog&) { return opened = true; }, [&](ReportPreviewDialog&) { return opened = true; }, {}});
    ReportPrinting printing(nullptr);
    ReportSource none = source(3);
    none.current.channelHasValue = {};
    printing.print(none, "site");
    printing.preview(none, "site");
    EXPECT_FALSE(opened);
    EXPECT_EQ(dialogs.texts(), QStringList({noChannelSelectedText(), noChannelSelectedText()}));
    EXPECT_EQ(noChannelSelectedText(), QString::fromUtf8(kNoChannelSelectedText));
}

TEST_F(ReportUi, PrintDialogOffersThePageRangeAndPrintsTheChosenPages) {
    const fs::path pdf = dir / "printed.pdf";
    int minPage = 0, maxPage = 0;
    ReportPrinting::setDialogHooks({[&](QPrintDialog& dialog) {
                                        minPage = dialog.minPage();
                                        maxPage = dialog.maxPage();
                                        QPrinter* printer = dialog.printer();
                                        printer->setOutputFormat(QPrinter::PdfFormat);
                                        printer->setOutputFileName(QString::fromStdString(pdf.string()));
                                        printer->setPrintRange(QPrinter::PageRange);
                                        printer->setFromTo(2, 4);
                                        return true;
                                    },
                                    {},
                                    {}});
    ReportPrinting printing(nullptr);
    printing.print(source(25), "現場A");  // 3 row blocks × 2 groups
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 6);
    EXPECT_EQ(printing.printer().docName(), "現場A");
    EXPECT_EQ(pdfPages(pdf), 3);
    EXPECT_TRUE(dialogs.messages.empty());
    // A PDF file, once written, is opened as Excel出力 opens its workbook.
    EXPECT_EQ(opened, QStringList{QString::fromStdString(pdf.string())});

    // Without a program for PDF files, one message says it was saved and names it.
    desktopOpens = false;
    printing.print(source(25), "現場A");
    EXPECT_EQ(dialogs.texts(),
              QStringList{"PDFファイルを保存しました。\nこのファイルを開くプログラムが見つかりません。\n" +
                          QString::fromStdString(pdf.string())});
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
}

TEST_F(ReportUi, CancelledPrintDialogPrintsNothing) {
    const fs::path pdf = dir / "never.pdf";
    ReportPrinting::setDialogHooks({printToPdf(pdf, false), {}, {}});
    ReportPrinting printing(nullptr);
    printing.print(source(3), "site");
    EXPECT_FALSE(fs::exists(pdf));
}

// The rectangle holding every pixel that is not white.
QRect inkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST_F(ReportUi, PreviewShowsEveryPageOfThePlan) {
    int previewPages = -1, height = 0, shownPage = 0;
    ReportPreviewDialog::Fit fit = ReportPreviewDialog::Fit::None;
    bool pageFillsTheWidth = false;
    QRect ink, paper;
    ReportPrinting::setDialogHooks({{},
                                    [&](ReportPreviewDialog& dialog) {
                                        dialog.show();
                                        QTest::qWait(10);
                                        previewPages = dialog.pageCount();
                                        shownPage = dialog.currentPage();
                                        fit = dialog.fit();
                                        height = dialog.height();
                                        const int room = dialog.view()->viewport()->width();
                                        const qreal page = dialog.pageImage(1).deviceIndependentSize().width();
                                        pageFillsTheWidth = page > room * 0.9 && page <= room;
                                        ink = inkBounds(dialog.pageImage(1));
                                        paper = dialog.pageImage(1).rect();
                                        dialog.hide();
                                        return true;
                                    },
                                    {}});
    ReportPrinting printing(nullptr);
    printing.preview(source(11), "site");
    EXPECT_EQ(previewPages, 4);
    EXPECT_EQ(shownPage, 1);
    // Tall enough to read a page at once, the page fitted to the width.
    EXPECT_EQ(fit, ReportPreviewDialog::Fit::Width);
    EXPECT_TRUE(pageFillsTheWidth);
    EXPECT_GE(height, QGuiApplication::primaryScreen()->availableGeometry().height() * 0.8 - 1);
    // The report is drawn within the printer's margins, filling the printable width.
    const QMarginsF margins = ReportPrinting(nullptr).printer().pageLayout().margins(QPageLayout::Millimeter);
    const double perMm = paper.width() / 210.0;
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), margins.left() * perMm - 2);
    EXPECT_GE(ink.top(), margins.top() * perMm - 2);
    EXPECT_LE(ink.right(), paper.width() - margins.right() * perMm + 2);
    EXPECT_LE(ink.bottom(), paper.height() - margins.bottom() * perMm + 2);
    EXPECT_GT(ink.width(), paper.width() * 0.8);
}

TEST_F(ReportUi, PrinterSetupChoiceStaysForLaterRequests) {
    ReportPrinting::setDialogHooks({{}, {}, [&](QPageSetupDialog& dialog) {
                                        dialog.printer()->setPageOrientation(QPageLayout::Landscape);
                                        return true;
                                    }});
    ReportPrinting printing(nullptr);
    printing.printerSetup();
    EXPECT_EQ(printing.printer().pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(ReportUi, PrinterSetupWithoutAPrinterSaysSo) {
    ReportPrinting printing(nullptr);
    if (printing.printer().outputFormat() == QPrinter::NativeFormat) GTEST_SKIP() << "a printer is installed here";
    printing.printerSetup();
    EXPECT_EQ(dialogs.texts(), QStringList{noPrinterText()});
}

// ---- the painter canvas ----

// Bounding box of the dark pixels of an image.
QRect inkBox(const QImage& image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage blankImage(int width, int height, int dpi) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

TEST(PainterReportCanvas, TextSitsUprightInsideItsCellBelowTheTopLeftCorner) {
    const int dpi = 100;
    QImage image = blankImage(800, 1140, dpi);  // 203 × 290 mm: A4 needs no scaling
    {
        QPainter painter(&image);
        PainterReportCanvas canvas(painter, QRectF(0, 0, image.width(), image.height()), dpi);
        ASSERT_EQ(canvas.fit(), 1.0);
        canvas.text(1000, 4000, 500, sj("試験"), 18610);
    }
    const double s = dpi / 2540.0;
    const QRect ink = inkBox(image);
    ASSERT_TRUE(ink.isValid());
    // The cell spans y 4000 down to 3500 (y upward), x from 1000 on.
    EXPECT_GE(ink.top(), qFloor(image.height() - 4000 * s) - 1);
    EXPECT_LE(ink.bottom(), qCeil(image.height() - 3500 * s) + 1);
    EXPECT_GE(ink.left(), qFloor(1000 * s) - 1);
    EXPECT_GT(ink.height(), 500 * s * 0.5) << "the glyphs fill most of the cell";
}

TEST(PainterReportCanvas, LinesMapWithYUpwardFromTheBottomEdge) {
    const int dpi = 127;  // five pixels per millimetre
    QImage image = blankImage(1000, 1450, dpi);
    {
        QPainter painter(&image);
        // The printable area starts 10 mm from the image's left and top edges.
        PainterReportCanvas canvas(painter, QRectF(50, 50, 950, 1400), dpi);
        canvas.setPen(ReportPen::Frame);
        canvas.line(1000, 500, 3000, 500);  // 10–30 mm across, 5 mm above the bottom edge
    }
    const QRect ink = inkBox(image);
    EXPECT_NEAR(ink.center().y(), 1450 - 25, 2);
    EXPECT_NEAR(ink.left(), 50 + 50, 2);
    EXPECT_NEAR(ink.right(), 50 + 150, 2);
}

TEST(PainterReportCanvas, SmallOrLandscapePaperShowsTheWholePageScaledDown) {
    const int dpi = 50;
    struct Paper {
        const char* what;
        int widthMm, heightMm;
        bool scaled;
    };
    const Paper papers[] = {{"A4 portrait", 200, 287, false}, {"A4 landscape", 287, 200, true}, {"A5", 138, 200, true}};
    ReportPageRenderer report{WorksheetDocument(), AggregationSummary(), PrintData2()};
    for (const Paper& paper : papers) {
        const int w = paper.widthMm * dpi * 10 / 254, h = paper.heightMm * dpi * 10 / 254;
        QImage image = blankImage(w, h, dpi);
        double fit = 0;
        {
            QPainter painter(&image);
            PainterReportCanvas canvas(painter, QRectF(0, 0, w, h), dpi);
            fit = canvas.fit();
            report.render(canvas, 1);
        }
        EXPECT_EQ(fit < 1.0, paper.scaled) << paper.what;
        const QRect ink = inkBox(image);
        ASSERT_TRUE(ink.isValid()) << paper.what;
        EXPECT_LT(ink.right(), w - 1) << paper.what;
        const double frameHeight = 25000 * dpi / 2540.0 * fit;
        EXPECT_NEAR(ink.height(), frameHeight, frameHeight * 0.03 + 3)
            << paper.what << ": the whole frame is on the sheet";
    }
}

// ---- texts that fit their cells ----

QString qPath(const fs::path& p) { return QString::fromStdString(p.string()); }

// A 300 dpi sheet on which texts are drawn one at a time through the painter canvas:
// each text's ink box in page units (0.01 mm, y upward), measured around where the
// text starts, then wiped for the next.
// Where a text's ink lies, in page units; `valid` false when nothing was drawn.
struct Ink {
    double left = 0, right = 0, bottom = 0, top = 0;
    bool valid = false;
    double height() const { return top - bottom; }
};

class InkMeter {
public:
    static constexpr int kDpi = 300;
    InkMeter() : image_(blankImage(2480, 3508, kDpi)) {}

    Ink inkOf(int x, int top, int height, SjView text, int limit) {
        {
            QPainter painter(&image_);
            PainterReportCanvas canvas(painter, QRectF(0, 0, image_.width(), image_.height()), kDpi);
            canvas.text(x, top, height, text, limit);
        }
        const double s = kDpi / 2540.0;
        // Wide enough for any text the page draws, whatever it was told.
        const QRect region =
            QRect(QPoint(qFloor((x - 2000) * s), qFloor(image_.height() - (top + 300) * s)),
                  QPoint(qCeil((std::max(limit, x) + 20000) * s), qCeil(image_.height() - (top - height - 300) * s)))
                .intersected(image_.rect());
        int left = INT_MAX, right = -1, up = INT_MAX, down = -1;
        for (int py = region.top(); py <= region.bottom(); ++py)
            for (int px = region.left(); px <= region.right(); ++px)
                if (qGray(image_.pixel(px, py)) < 200) {
                    left = std::min(left, px), right = std::max(right, px);
                    up = std::min(up, py), down = std::max(down, py);
                }
        QPainter(&image_).fillRect(region, Qt::white);
        if (right < 0) return {};
        return Ink{left / s, (right + 1) / s, (image_.height() - down - 1) / s, (image_.height() - up) / s, true};
    }

private:
    QImage image_;
};

// Records the page's lines and measures each of its texts.
class InkCheckingCanvas : public ReportCanvas {
public:
    struct Text {
        CanvasCall call;
        Ink ink;
    };
    void setPen(ReportPen) override {}
    void line(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2}); }
    void rectangle(int left, int bottom, int right, int top) override {
        lines.push_back({left, bottom, left, top});
        lines.push_back({right, bottom, right, top});
        lines.push_back({left, bottom, right, bottom});
        lines.push_back({left, top, right, top});
    }
    void text(int x, int top, int cellHeight, SjView text, int limit) override {
        Text t;
        t.call = CanvasCall{CanvasCall::Text, ReportPen::Plain, x, top, limit, 0, cellHeight, std::string(text.bytes)};
        t.ink = meter_.inkOf(x, top, cellHeight, text, limit);
        texts.push_back(t);
    }

    std::vector<QLine> lines;
    std::vector<Text> texts;

private:
    InkMeter meter_;
};

// The vertical lines beside a text: the nearest at or left of where it starts and the
// nearest right of it, among those that run past the text's ink.
std::pair<int, int> linesBeside(const std::vector<QLine>& lines, int x, const Ink& ink) {
    int left = INT_MIN, right = INT_MAX;
    for (const QLine& l : lines) {
        if (l.x1() != l.x2()) continue;
        const int low = std::min(l.y1(), l.y2()), high = std::max(l.y1(), l.y2());
        if (high <= ink.bottom + 1 || low >= ink.top - 1) continue;
        if (l.x1() <= x)
            left = std::max(left, l.x1());
        else
            right = std::min(right, l.x1());
    }
    return {left, right};
}

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Long values, names and header fields: each text's ink stays between the lines of its
// cell, however long the text.
TEST(ReportTextFit, EveryTextStaysInsideItsCell) {
    const std::vector<std::string> values = {"1049.481087",
                                             "1087.841126",
                                             "473.142857",
                                             "515.142857",
                                             "10678.0",
                                             "0.0E+00",
                                             "3.2E-06",
                                             "45.3",
                                             "－",
                                             "<20.0",
                                             ">120.0",
                                             repeat("1234567890", 6) + "123",
                                             cp(repeat("受信", 31) + "測"),
                                             "-13.25"};
    const std::vector<std::string> places = {"居間",
                                             "共用部MDF",
                                             "共用部ＭＤＦ端子盤北側",
                                             "1F101号室寝室和室",
                                             repeat("Ab", 31) + "C",
                                             repeat("各戸端子", 15) + "末尾ま"};
    std::string names = "a,b,c,d,e";
    for (int c = 0; c < kChannelCount; ++c)
        names += "," + (c == 3 ? repeat("X", 63) : c == 4 ? cp("地上デジタル放送局名") : std::to_string(13 + c));
    std::string bytes = "groups\r\n" + names + "\r\n";
    const char* kinds[] = {"周波数", "局発", "レベル", "BER A", "BER", "BER C", "MER", "C/N"};
    for (size_t p = 0; p < 10; ++p)
        for (int k = 0; k < kRowsPerPlace; ++k) {
            std::string line = "2026/12/01,10:00," + cp(places[p % places.size()]) + ":" + cp(kinds[k]) + ",m,o";
            for (int c = 0; c < kChannelCount; ++c) line += "," + values[(c + p + k) % values.size()];
            bytes += line + "\r\n";
        }
    WorksheetDocument worksheet;
    worksheet.parse(bytes);
    AggregationSummary selection;
    for (int c = 0; c < 25; ++c) selection.channelHasValue[c] = 1;
    selection.berPresent = selection.merPresent = selection.cnPresent = 1;

    struct Header {
        const char* what;
        PrintData2 data;
    };
    auto header = [](std::string property, std::string title, std::string date, std::string note) {
        PrintData2 d;
        d.properName = cp(property), d.title = cp(title), d.measureDate = cp(date), d.weather = cp(date);
        d.measureName = cp(date), d.measureEquip = cp(date), d.addNote = cp(note), d.footer = cp(date);
        return d;
    };
    const Header headers[] = {
        {"the form's limits", header(repeat("物", 10), repeat("題", 16), repeat("日", 16), repeat("記", 60))},
        {"longer stored values",
         header(repeat("物件", 20), repeat("表題", 20), repeat("長い", 20), repeat("追記", 60))},
        {"a property without a title", header(repeat("物件", 25), "", "晴れ", "")},
    };
    for (const Header& h : headers) {
        ReportPageRenderer report(WorksheetLines(worksheet), selection, h.data);
        InkCheckingCanvas canvas;
        report.render(canvas, 1);
        ASSERT_FALSE(canvas.texts.empty());
        for (const InkCheckingCanvas::Text& t : canvas.texts) {
            const std::string what = std::string(h.what) + ": \"" + test::u8(t.call.text) + "\" at " +
                                     std::to_string(t.call.x1) + "," + std::to_string(t.call.y1);
            ASSERT_TRUE(t.ink.valid) << what;
            const auto [left, right] = linesBeside(canvas.lines, t.call.x1, t.ink);
            if (left != INT_MIN) {
                EXPECT_GT(t.ink.left, left + 4) << what;
            }
            const int edge = right != INT_MAX ? right : report_layout::kFrameRight;
            EXPECT_LT(t.ink.right, edge - 4) << what << " crosses the line at " << edge;
            // Never above the cell's top nor below its bottom.
            EXPECT_LE(t.ink.top, t.call.y1 + 15) << what;
            EXPECT_GE(t.ink.bottom, t.call.y1 - t.call.height - 15) << what;
        }
    }
}

// A text is condensed across first; only when it would need less than 60 % of its
// width does its height shrink as well.
TEST(ReportTextFit, CondensedAcrossBeforeItShrinks) {
    const Sj text = toCp932("1049.481087");
    const int x = 5000, top = 12000, height = 140;
    InkMeter meter;
    const Ink natural = meter.inkOf(x, top, height, text, 18610);
    ASSERT_TRUE(natural.valid);
    const double naturalWidth = natural.right - x;
    struct Case {
        double room;         // of the natural width
        double widthShare;   // of the natural ink width
        double heightShare;  // of the natural ink height
    };
    const Case cases[] = {{1.2, 1.0, 1.0}, {0.8, 0.8, 1.0}, {0.62, 0.62, 1.0}, {0.3, 0.3, 0.5}, {0.15, 0.15, 0.25}};
    for (const Case& c : cases) {
        const int limit = x + static_cast<int>(naturalWidth * c.room);
        const Ink ink = meter.inkOf(x, top, height, text, limit);
        ASSERT_TRUE(ink.valid) << c.room;
        EXPECT_LE(ink.right, limit) << c.room;
        EXPECT_NEAR(ink.right - x, naturalWidth * c.widthShare, naturalWidth * 0.04 + 10) << c.room;
        EXPECT_NEAR(ink.height(), natural.height() * c.heightShare, natural.height() * 0.08 + 10) << c.room;
        EXPECT_NEAR(ink.top, natural.top, natural.height() * 0.25 + 10) << c.room << ": the top stays";
    }
}

// The bundled sample site's first page at 300 dpi: no glyph of a value sits on a
// vertical line of the table, measured on the picture of the texts alone.
TEST(ReportTextFit, SampleReportValuesKeepOffTheTableLines) {
    test::TempDir dir;
    const fs::path worksheetFile = dir / "worksheet.csv";
    QProcess aggregate;
    aggregate.start(QStringLiteral(MIREVA_BINARY_DIR "/src/cli/mireva-cli"),
                    {"aggregate", "--table", qPath(test::sourcePath("samples/site/list.csv")), "--data",
                     qPath(test::sourcePath("samples/site/data")), "--out", qPath(worksheetFile)});
    ASSERT_TRUE(aggregate.waitForFinished(60000));
    ASSERT_EQ(aggregate.exitCode(), 0) << aggregate.readAllStandardError().toStdString();
    WorksheetDocument worksheet;
    ASSERT_TRUE(worksheet.load(worksheetFile));
    const ReportPageRenderer report = loadReport(WorksheetLines(worksheet), summaryFromWorksheet(worksheet),
                                                 test::sourcePath("samples/site/Mireva.ini"));
    ASSERT_GT(report.pageCount(), 0);

    RecordingCanvas layout;
    report.render(layout, 1);
    // Only the texts, at 300 dpi.
    class TextsOnly : public ReportCanvas {
    public:
        explicit TextsOnly(ReportCanvas& inner) : inner_(inner) {}
        void setPen(ReportPen) override {}
        void line(int, int, int, int) override {}
        void rectangle(int, int, int, int) override {}
        void text(int x, int top, int h, SjView t, int limit) override { inner_.text(x, top, h, t, limit); }

    private:
        ReportCanvas& inner_;
    };
    QImage image = blankImage(2480, 3508, InkMeter::kDpi);
    {
        QPainter painter(&image);
        PainterReportCanvas canvas(painter, QRectF(0, 0, image.width(), image.height()), InkMeter::kDpi);
        TextsOnly texts(canvas);
        report.render(texts, 1);
    }
    const double s = InkMeter::kDpi / 2540.0;
    int checked = 0;
    for (const CanvasCall& l : layout.lines()) {
        if (l.x1 != l.x2) continue;
        const int px = qRound(l.x1 * s);
        const int from = qRound(image.height() - std::max(l.y1, l.y2) * s),
                  to = qRound(image.height() - std::min(l.y1, l.y2) * s);
        for (int py = std::max(0, from); py <= std::min(image.height() - 1, to); ++py)
            EXPECT_GE(qGray(image.pixel(px, py)), 200)
                << "ink on the line at x " << l.x1 << ", " << (image.height() - py) / s << " above the bottom edge";
        ++checked;
    }
    EXPECT_GT(checked, 25);
}

}  // namespace
}  // namespace mireva::ui

namespace mireva::ui {
namespace {

// ---- the PDF end to end, and the batch command ----

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr, QString* errors = nullptr) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (errors) *errors = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString path(const fs::path& p) { return QString::fromStdString(p.string()); }

// Draws `texts` through the report canvas one under another, 3 mm high and 12 mm apart.
void drawTextColumn(QPainter& painter, const QRectF& area, const std::vector<const char*>& texts) {
    PainterReportCanvas canvas(painter, area, 1200);
    int top = 27000;
    for (const char* t : texts) {
        canvas.text(2000, top, 300, toCp932(t), 18610);
        top -= 1200;
    }
}

// `texts` drawn into the A4 PDF file `pdf` (1200 dpi, 5 mm margins) and read back from
// it: the lines pdftotext gives, blank ones left out.
QStringList pdfTextColumn(const fs::path& pdf, const std::vector<const char*>& texts) {
    {
        QPdfWriter writer(path(pdf));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        QPainter painter(&writer);
        const QRect area = writer.pageLayout().paintRectPixels(1200);
        drawTextColumn(painter, QRectF(0, 0, area.width(), area.height()), texts);
    }
    QStringList lines;
    for (const QString& line : run("pdftotext", {path(pdf), "-"}).split('\n'))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    return lines;
}

TEST_F(ReportUi, PdfPagesCarryTheLayoutAndTheTexts) {
    ReportSource s = source(2);
    test::writeFile(ini, cp("[PrintData2]\r\nPROPERNAME=メゾン若葉\r\nTITLE=受信レベル表\r\n"));
    const ReportPageRenderer report = loadReport(s);
    ASSERT_EQ(report.pageCount(), 2);
    const fs::path pdf = dir / "report.pdf";
    std::string error;
    ASSERT_TRUE(writeReportPdf(report, pdf, &error)) << error;
    EXPECT_EQ(pdfPages(pdf), 2);

    // The texts are real text in the file, in the right order on the page.
    const QString text = run("pdftotext", {"-layout", "-f", "1", "-l", "1", path(pdf), "-"});
    for (const char* expected : {"物件名：", "メゾン若葉", "受信レベル表", "No.", "設置場所", "地デジ", "13", "居間1",
                                 "居間2", "45.0", "周波数", "追記事項", "No. 1", "ＯＲＶＡＮＥ株式会社"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_LT(text.indexOf("物件名"), text.indexOf("居間1"));
    EXPECT_LT(text.indexOf("居間1"), text.indexOf("ＯＲＶＡＮＥ"));

    // Turned into an image, the frame lies where the layout puts it: 5 mm margins,
    // frame from 16.5 mm to 186.5 mm across and 25 mm to 275 mm above the bottom margin.
    run("pdftoppm", {"-r", "50", "-f", "1", "-l", "1", "-png", path(pdf), path(dir / "page")});
    QImage page(path(dir / "page-1.png"));
    ASSERT_FALSE(page.isNull());
    const double pxPerMm = 50 / 25.4;
    const QRect ink = inkBox(page);
    EXPECT_NEAR(ink.left(), (5 + 16.5) * pxPerMm, 2);
    EXPECT_NEAR(ink.right(), (5 + 186.5) * pxPerMm, 2);
    EXPECT_NEAR(ink.top(), (297 - 5 - 275) * pxPerMm, 2);
    EXPECT_GT(ink.bottom(), (297 - 5 - 25) * pxPerMm) << "the footer sits below the frame";
}

// Texts the PDF text layer used to lose: digits and letters inside mixed runs, and
// ideographs that share their glyph with a radical. Each drawn on its own line comes
// back from the file as exactly what was drawn.
TEST_F(ReportUi, PdfTextLayerGivesBackExactlyTheDrawnTexts) {
    const std::vector<const char*> texts = {"1F101号室", "BS-1",   "1.8E-07", "No. 1", "各戸端子の受信レベル",
                                            "共用部",    "試験日", "日",      "月",    "一",
                                            "子",        "戸",     "用",      "山",    "田",
                                            "木",        "雨",     "面"};
    const fs::path pdf = dir / "texts.pdf";
    const QStringList lines = pdfTextColumn(pdf, texts);
    QStringList expected;
    for (const char* t : texts) expected << QString::fromUtf8(t);
    EXPECT_EQ(lines, expected) << lines.join('|').toStdString();
    EXPECT_TRUE(run("pdffonts", {path(pdf)}).contains("MirevaReportGothic")) << "the report face is embedded";
}

// A device whose engine keeps what it is handed as text, as the print preview's
// recording engine does: a text handed as glyphs alone it could only keep as outlines.
class TextKeepingDevice : public QPaintDevice {
public:
    QStringList texts;
    int glyphsWithoutText = 0;
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
            case PdmHeight:
                return 12000;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 1200;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextKeepingDevice& device) : device_(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            if (item.text().isEmpty())
                ++device_.glyphsWithoutText;
            else
                device_.texts << item.text();
        }
        Type type() const override { return QPaintEngine::Picture; }

    private:
        TextKeepingDevice& device_;
    };
    mutable Engine engine_{*this};
};

// Texts stay text whatever the canvas draws on: straight into a PDF, and handed to a
// recording engine such as the print preview's; each drawn twice, the second time from
// what the canvas laid out the first time.
TEST_F(ReportUi, CanvasTextsStayTextInPdfAndOnRecordingDevices) {
    const std::vector<const char*> texts = {"－", "45.0", "受信レベル表", "No. 1", "－", "45.0"};
    QStringList expected;
    for (const char* t : texts) expected << QString::fromUtf8(t);

    const QStringList lines = pdfTextColumn(dir / "texts.pdf", texts);
    EXPECT_EQ(lines, expected) << lines.join('|').toStdString();

    TextKeepingDevice recording;
    {
        QPainter painter(&recording);
        drawTextColumn(painter, QRectF(0, 0, 9500, 13800), texts);
    }
    // The engine gets each text whole, in runs of one script each.
    EXPECT_EQ(recording.texts.join(QString()), expected.join(QString())) << recording.texts.join('|').toStdString();
    EXPECT_EQ(recording.glyphsWithoutText, 0);
}

TEST(ReportFace, BuildFolderProgramsUseTheBuildCopyInstalledOnesTheirPrefix) {
    EXPECT_EQ(reportFaceFile(QStringLiteral(MIREVA_BINARY_DIR "/src/app")).toStdString(),
              MIREVA_BINARY_DIR "/share/mireva/fonts/mireva-report-gothic.ttf");
    EXPECT_EQ(reportFaceFile("/opt/stage/usr/bin").toStdString(),
              "/opt/stage/usr/share/mireva/fonts/mireva-report-gothic.ttf");
    EXPECT_EQ(reportBaseFont().family().toStdString(), "Mireva Report Gothic");
}

TEST_F(ReportUi, PdfOverAnExistingFileReplacesItOnlyWhenComplete) {
    const fs::path pdf = dir / "report.pdf";
    test::writeFile(pdf, "old");
    const ReportPageRenderer report = loadReport(source(1));
    std::string error;
    ASSERT_TRUE(writeReportPdf(report, pdf, &error));
    EXPECT_EQ(pdfPages(pdf), 2);
    EXPECT_FALSE(writeReportPdf(report, dir / "no-such-folder" / "r.pdf", &error));
    EXPECT_FALSE(error.empty());
}

// ---- pages drawn in parts ----

// What a reader sees of a PDF: its text layer with each word's box, without the
// moment it was made, and every page as an image.
struct PdfLook {
    QString words;
    std::vector<QImage> pages;
};

PdfLook look(const fs::path& pdf, const fs::path& scratch) {
    PdfLook l;
    for (const QString& line : run("pdftotext", {"-bbox", path(pdf), "-"}).split('\n'))
        if (!line.contains("CreationDate")) l.words += line + '\n';
    const fs::path prefix = scratch / "page";
    run("pdftoppm", {"-r", "40", "-png", path(pdf), path(prefix)});
    for (int p = 1; p <= pdfPages(pdf); ++p) {
        l.pages.emplace_back(path(scratch / ("page-" + std::to_string(p) + ".png")));
        fs::remove(scratch / ("page-" + std::to_string(p) + ".png"));
    }
    return l;
}

// However the pages are split into parts, the file shows the same pages in the same
// order: the same words in the same places (condensed ones among them) and the same
// images as the pages drawn in one part.
TEST_F(ReportUi, PdfDrawnInPartsLooksTheSameAsInOnePart) {
    ReportSource s = source(25);
    test::writeFile(ini, cp("[PrintData2]\r\nPROPERNAME=メゾン若葉ガーデンテラス東棟南ウィング共用部増設工事\r\n"
                            "TITLE=受信レベル表\r\nMEASUREEQUIP=レベルメーター LX-2 校正済み 2026年11月\r\n"));
    const ReportPageRenderer report = loadReport(s);
    ASSERT_EQ(report.pageCount(), 6);
    std::string error;
    const fs::path one = dir / "one.pdf";
    ASSERT_TRUE(writeReportPdf(report, one, &error, {}, nullptr, 1)) << error;
    const PdfLook expected = look(one, dir.path());
    ASSERT_EQ(expected.pages.size(), 6u);
    ASSERT_TRUE(expected.words.contains(QString::fromUtf8(">メゾン若葉ガーデンテラス東棟南ウィング共用部増設工事<")))
        << expected.words.toStdString();
    for (int parts : {2, 3, 6, 9}) {
        const fs::path pdf = dir / ("parts-" + std::to_string(parts) + ".pdf");
        ASSERT_TRUE(writeReportPdf(report, pdf, &error, {}, nullptr, parts)) << error;
        const PdfLook got = look(pdf, dir.path());
        EXPECT_EQ(got.words.toStdString(), expected.words.toStdString()) << parts << " parts";
        ASSERT_EQ(got.pages.size(), expected.pages.size()) << parts << " parts";
        for (size_t p = 0; p < got.pages.size(); ++p)
            EXPECT_TRUE(got.pages[p] == expected.pages[p]) << parts << " parts, page " << p + 1;
    }
}

// Printed to a PDF file from the print dialog, the pages are drawn in parts too: the
// file shows what the printer's own PDF of the same pages shows (its paper, margins,
// page range and document name), on A4 and on paper the page is scaled down for.
TEST_F(ReportUi, PrintedPdfFileLooksAsThePrintersOwnPdf) {
    const QPageLayout layouts[] = {
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 8, 10, 15), QPageLayout::Millimeter),
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5),
                    QPageLayout::Millimeter)};
    const ReportSource s = source(25);
    const ReportPageRenderer report = loadReport(s);
    for (const QPageLayout& layout : layouts) {
        const fs::path reference = dir / "reference.pdf";
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path(reference));
            printer.setPageLayout(layout);
            printer.setDocName(QStringLiteral("現場A"));
            QPainter painter(&printer);
            ASSERT_TRUE(paintReportPages(painter, printer, report, 2, 5));
        }
        const fs::path pdf = dir / "printed.pdf";
        ReportPrinting::setDialogHooks({[&](QPrintDialog& dialog) {
                                            QPrinter* printer = dialog.printer();
                                            printer->setOutputFormat(QPrinter::PdfFormat);
                                            printer->setOutputFileName(path(pdf));
                                            printer->setPageLayout(layout);
                                            printer->setPrintRange(QPrinter::PageRange);
                                            printer->setFromTo(2, 5);
                                            return true;
                                        },
                                        {},
                                        {}});
        ReportPrinting printing(nullptr);
        printing.print(s, QStringLiteral("現場A"));
        const PdfLook expected = look(reference, dir.path());
        const PdfLook got = look(pdf, dir.path());
        ASSERT_EQ(expected.pages.size(), 4u);
        EXPECT_TRUE(expected.words.contains(QString::fromUtf8("<title>現場A</title>"))) << expected.words.toStdString();
        EXPECT_EQ(got.words.toStdString(), expected.words.toStdString());
        ASSERT_EQ(got.pages.size(), expected.pages.size());
        for (size_t p = 0; p < got.pages.size(); ++p)
            EXPECT_TRUE(got.pages[p] == expected.pages[p]) << "page " << p + 2;
    }
}

// In parts, the pages done are still told one by one on the calling thread, and a
// cancel stops every part and writes nothing.
TEST_F(ReportUi, PdfInPartsTellsEveryPageOnceAndACancelStopsThemAll) {
    const fs::path pdf = dir / "report.pdf";
    const ReportPageRenderer report = loadReport(source(25));
    const std::thread::id caller = std::this_thread::get_id();
    for (int parts : {1, 2, 3}) {
        test::writeFile(pdf, "old");
        std::vector<std::pair<int, int>> heard;
        bool elsewhere = false;
        std::string error;
        bool cancelled = false;
        EXPECT_FALSE(writeReportPdf(
            report, pdf, &error,
            [&](int done, int total) {
                heard.emplace_back(done, total);
                elsewhere |= std::this_thread::get_id() != caller;
                return done < 2;
            },
            &cancelled, parts));
        EXPECT_TRUE(cancelled) << parts;
        EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{0, 6}, {1, 6}, {2, 6}})) << parts;
        EXPECT_EQ(test::readFile(pdf), "old") << parts;
        EXPECT_EQ(scratchFilesIn(dir.path()), std::vector<std::string>()) << parts;

        heard.clear();
        ASSERT_TRUE(writeReportPdf(
            report, pdf, &error,
            [&](int done, int total) {
                heard.emplace_back(done, total);
                elsewhere |= std::this_thread::get_id() != caller;
                return true;
            },
            &cancelled, parts));
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}))
            << parts;
        EXPECT_FALSE(elsewhere) << parts;
        EXPECT_EQ(pdfPages(pdf), 6);
    }
}

// A file that cannot be written whole (the disk fills up while the joined pages go
// into the scratch file) is reported with its path and reason; the earlier file stays
// as it was and no scratch file is left, drawn on one thread or on several.
TEST_F(ReportUi, PdfThatCannotBeWrittenReportsWhyAndKeepsTheEarlierFile) {
    const fs::path pdf = dir / "report.pdf";
    const ReportPageRenderer report = loadReport(source(25));
    for (int parts : {1, 2}) {
        test::writeFile(pdf, "old");
        std::string error;
        bool cancelled = true;
        {
            const test::FileSizeLimit fullDisk(20000);
            EXPECT_FALSE(writeReportPdf(report, pdf, &error, {}, &cancelled, parts)) << parts;
        }
        EXPECT_FALSE(cancelled);
        EXPECT_NE(error.find(pdf.string()), std::string::npos) << error;
        EXPECT_NE(error.find(errorReason(EFBIG)), std::string::npos) << error;
        EXPECT_EQ(test::readFile(pdf), "old") << parts;
        EXPECT_EQ(scratchFilesIn(dir.path()), std::vector<std::string>()) << parts;
    }
}

// Joining keeps each part's pages in order after the part before; a part that is no
// PDF is refused with a reason instead of giving a file with pages missing.
TEST_F(ReportUi, JoiningPartsKeepsTheirOrderAndRefusesWhatIsNoPdf) {
    auto onePage = [](const char* word) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(300);
            QPainter painter(&writer);
            painter.setFont(reportBaseFont());
            painter.drawText(QPointF(200, 400), QString::fromUtf8(word));
        }
        return buffer.data();
    };
    QByteArray joined;
    std::string error;
    ASSERT_TRUE(joinPdfParts({onePage("最初"), onePage("二番目"), onePage("最後")}, &joined, &error)) << error;
    const fs::path pdf = dir / "joined.pdf";
    test::writeFile(pdf, std::string_view(joined.constData(), static_cast<size_t>(joined.size())));
    EXPECT_EQ(pdfPages(pdf), 3);
    QStringList words;
    for (const QString& line : run("pdftotext", {path(pdf), "-"}).split('\n'))
        if (!line.trimmed().isEmpty()) words << line.trimmed();
    EXPECT_EQ(words.join('|').toStdString(), "最初|二番目|最後");

    const std::vector<QByteArray> broken[] = {{onePage("最初"), QByteArray("not a pdf")},
                                              {QByteArray("%PDF-1.4\n"), onePage("最後")}};
    for (const std::vector<QByteArray>& parts : broken) {
        error.clear();
        EXPECT_FALSE(joinPdfParts(parts, &joined, &error));
        EXPECT_NE(error.find("cannot join"), std::string::npos) << error;
    }
}

// ---- page streams ----

// Every compressed stream of a PDF file, decoded, in file order.
std::vector<std::string> decodedStreams(const std::string& pdf) {
    std::vector<std::string> streams;
    for (size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at + 1)) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
        z_stream z{};
        if (inflateInit(&z) != Z_OK) break;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + at + 7));
        z.avail_in = static_cast<uInt>(pdf.size() - at - 7);
        std::string out;
        char chunk[65536];
        int status = Z_OK;
        while (status == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            status = inflate(&z, Z_NO_FLUSH);
            out.append(chunk, sizeof chunk - z.avail_out);
        }
        inflateEnd(&z);
        if (status == Z_STREAM_END) streams.push_back(std::move(out));
    }
    return streams;
}

// A report written with its page streams stored, at the faster level and at Qt's own
// holds the same page content: every stream decodes to the same bytes, and the files
// differ in size as their levels say (the level reaches Qt's compression).
TEST_F(ReportUi, PageStreamsAtAnotherLevelDecodeToTheSamePageContent) {
    const ReportPageRenderer report = loadReport(source(25));
    std::map<int, std::string> files;
    for (int level : {kQtPageStreamLevel, kFastPageStreamLevel, 0}) {
        const fs::path pdf = dir / ("level" + std::to_string(level) + ".pdf");
        std::string error;
        ASSERT_TRUE(writeReportPdf(report, pdf, &error, {}, nullptr, 1, level)) << error;
        files[level] = test::readFile(pdf);
    }
    const std::vector<std::string> expected = decodedStreams(files[kQtPageStreamLevel]);
    ASSERT_GE(expected.size(), 7u) << "six pages and the face";
    EXPECT_NE(expected.front().find(" Tj\n"), std::string::npos);
    for (int level : {kFastPageStreamLevel, 0}) EXPECT_TRUE(decodedStreams(files[level]) == expected) << level;
    EXPECT_LT(files[kQtPageStreamLevel].size(), files[kFastPageStreamLevel].size());
    EXPECT_LT(files[kFastPageStreamLevel].size(), files[0].size());
    EXPECT_NE(files[0].find(" Tj\n"), std::string::npos) << "stored, the page content reads as it is";
}

// A deflate stream started on a thread inside a level's scope takes that level, one
// started outside takes the level asked for; scopes nest and end.
TEST(PdfPageStreams, ALevelHoldsForItsThreadWhileItsScopeLives) {
    const std::string text(20000, 'a');
    auto compressedSize = [&](int asked) {
        z_stream z{};
        EXPECT_EQ(deflateInit(&z, asked), Z_OK);
        std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        z.avail_in = static_cast<uInt>(text.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        deflateEnd(&z);
        return z.total_out;
    };
    const uLong stored = compressedSize(0), compressed = compressedSize(6);
    ASSERT_GT(stored, text.size());
    ASSERT_LT(compressed, 1000u);
    {
        const ScopedDeflateLevel store(0);
        EXPECT_EQ(compressedSize(6), stored);
        {
            const ScopedDeflateLevel fast(kFastPageStreamLevel);
            EXPECT_LT(compressedSize(0), 1000u);
        }
        EXPECT_EQ(compressedSize(9), stored);
        uLong elsewhere = 0;
        std::thread([&] { elsewhere = compressedSize(6); }).join();
        EXPECT_EQ(elsewhere, compressed) << "another thread keeps the level it asks for";
    }
    EXPECT_EQ(compressedSize(6), compressed);
}

// ---- progress and cancel ----

// Cancels the progress dialog once `done` reaches `at`; keeps every text shown.
struct CancelAt {
    explicit CancelAt(int at) : at(at) {
        WorkProgressDialog::setObserver([this](WorkProgressDialog& dialog, int done, int) {
            shown << dialog.countText();
            if (QPushButton* b = dialog.dialog()->findChild<QPushButton*>()) cancelText = b->text();
            if (done >= this->at) dialog.cancel();
        });
    }
    ~CancelAt() { WorkProgressDialog::setObserver({}); }
    int at;
    QStringList shown;
    QString cancelText;
};

// Printing to a PDF file goes through the one-step replacement: its scratch file has a
// name of its own, so a file of the user's beside the target is never touched.
TEST_F(ReportUi, PrintingToAPdfFileLeavesTheFilesBesideItAlone) {
    const fs::path pdf = dir / "printed.pdf";
    test::writeFile(pdf, "earlier report");
    test::writeFile(dir / "printed.pdf.tmp", "the user's own file");
    ReportPrinting::setDialogHooks({printToPdf(pdf), {}, {}});
    ReportPrinting printing(nullptr);
    CancelAt never(1000);
    printing.print(source(25), "site");
    EXPECT_EQ(pdfPages(pdf), 6);
    EXPECT_EQ(test::readFile(dir / "printed.pdf.tmp"), "the user's own file");
    for (const std::string& name : test::folderNames(pdf.parent_path()))
        EXPECT_NE(name.rfind(".mireva-", 0), 0u) << "scratch file left: " << name;
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(printing.printer().outputFileName(), QString::fromStdString(pdf.string()));
}

TEST_F(ReportUi, PrintingToAPdfFileShowsThePagesDoneAndCancelLeavesTheEarlierFile) {
    const fs::path pdf = dir / "printed.pdf";
    test::writeFile(pdf, "earlier report");
    ReportPrinting::setDialogHooks({printToPdf(pdf), {}, {}});
    ReportPrinting printing(nullptr);
    {
        CancelAt cancel(2);
        printing.print(source(25), "site");  // 6 pages
        EXPECT_EQ(cancel.shown, QStringList({"ページ 0 / 6", "ページ 1 / 6", "ページ 2 / 6"}));
        EXPECT_EQ(cancel.cancelText, QStringLiteral("キャンセル"));
    }
    EXPECT_EQ(test::readFile(pdf), "earlier report");
    EXPECT_FALSE(fs::exists(pdf.string() + ".tmp"));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(printing.printer().outputFileName(), QString::fromStdString(pdf.string()));

    // Not cancelled: the new report replaces the file.
    CancelAt never(1000);
    printing.print(source(25), "site");
    EXPECT_EQ(never.shown.last(), QStringLiteral("ページ 6 / 6"));
    EXPECT_EQ(pdfPages(pdf), 6);
    EXPECT_FALSE(fs::exists(pdf.string() + ".tmp"));

    // A folder that does not exist: said, with the reason.
    const fs::path nowhere = dir / "no such folder" / "r.pdf";
    ReportPrinting::setDialogHooks({printToPdf(nowhere), {}, {}});
    printing.print(source(1), "site");
    EXPECT_EQ(dialogs.texts(), QStringList{pdfFailedText(QString::fromStdString(nowhere.string()),
                                                         "ファイルまたはフォルダが見つかりません。")});
}

// Pages that count how often each is drawn.
struct CountedPages {
    std::map<int, int> drawn;
    CanvasPages pages(int count) {
        return {count, [this](ReportCanvas& canvas, int page) {
                    ++drawn[page];
                    canvas.rectangle(0, 0, 1000 * page, 1000);
                }};
    }
};

// A preview of `pages` on A4 portrait paper without margins, shown at `size`.
std::unique_ptr<ReportPreviewDialog> shownPreview(const CanvasPages& pages, QSize size) {
    auto dialog = std::make_unique<ReportPreviewDialog>(
        pages, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}), nullptr);
    dialog->resize(size);
    dialog->show();
    QTest::qWait(10);
    return dialog;
}

// Opening the preview draws the page it shows and no other: a report of thousands of
// pages opens at once.
TEST_F(ReportUi, PreviewDrawsOnlyThePageItShows) {
    CountedPages counted;
    std::map<int, int> drawnWhenShown;
    ReportPrinting::setDialogHooks({{},
                                    [&](ReportPreviewDialog& dialog) {
                                        dialog.show();
                                        QTest::qWait(10);
                                        drawnWhenShown = counted.drawn;
                                        dialog.lastPage();
                                        dialog.view()->widget()->repaint();
                                        return true;
                                    },
                                    {}});
    ReportPrinting printing(nullptr);
    printing.previewPages(counted.pages(5000), "site", "site.pdf");
    EXPECT_EQ(drawnWhenShown, (std::map<int, int>{{1, 1}}));
    EXPECT_EQ(counted.drawn, (std::map<int, int>{{1, 1}, {5000, 1}}));
}

// Paging: the buttons, the page number field and the wheel past a page's end stay
// within 1 … page count, and each page shown is drawn when shown.
TEST_F(ReportUi, PreviewPagesWithinTheDocument) {
    CountedPages counted;
    const auto shown = shownPreview(counted.pages(4), QSize(600, 800));
    ReportPreviewDialog& dialog = *shown;
    struct Step {
        const char* what;
        std::function<void()> act;
        int page;
    };
    const Step steps[] = {
        {"previous on the first page", [&] { dialog.previousPage(); }, 1},
        {"next", [&] { dialog.nextPage(); }, 2},
        {"last", [&] { dialog.lastPage(); }, 4},
        {"next on the last page", [&] { dialog.nextPage(); }, 4},
        {"first", [&] { dialog.firstPage(); }, 1},
        {"page field", [&] { dialog.pageField()->setValue(3); }, 3},
        {"page field beyond the end", [&] { dialog.setCurrentPage(99); }, 4},
        {"page field before the start", [&] { dialog.setCurrentPage(0); }, 1},
        {"wheel down past the page's end",
         [&] {
             QScrollBar* bar = dialog.view()->verticalScrollBar();
             bar->setValue(bar->maximum());
             QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(dialog.view()->viewport(), &wheel);
         },
         2},
    };
    for (const Step& step : steps) {
        step.act();
        dialog.view()->widget()->repaint();
        EXPECT_EQ(dialog.currentPage(), step.page) << step.what;
        EXPECT_EQ(dialog.pageField()->value(), step.page) << step.what;
        EXPECT_TRUE(counted.drawn.count(step.page)) << step.what;
    }
}

// Zoom steps within its bounds and leaves fitting; fitting follows the window.
TEST_F(ReportUi, PreviewZoomsAndFits) {
    CountedPages counted;
    const auto shown = shownPreview(counted.pages(2), QSize(600, 500));
    ReportPreviewDialog& dialog = *shown;
    auto pageSize = [&] { return dialog.pageImage(1).deviceIndependentSize(); };
    const int room = dialog.view()->viewport()->width();
    EXPECT_EQ(dialog.fit(), ReportPreviewDialog::Fit::Width);
    EXPECT_LE(pageSize().width(), room);
    EXPECT_GT(pageSize().width(), room * 0.9);

    dialog.fitPage();
    EXPECT_EQ(dialog.fit(), ReportPreviewDialog::Fit::Page);
    EXPECT_LE(pageSize().height(), dialog.view()->viewport()->height());

    const double fitted = dialog.zoom();
    dialog.zoomIn();
    EXPECT_EQ(dialog.fit(), ReportPreviewDialog::Fit::None);
    EXPECT_GT(dialog.zoom(), fitted);
    dialog.zoomOut();
    EXPECT_NEAR(dialog.zoom(), fitted, 1e-9);
    for (int i = 0; i < 40; ++i) dialog.zoomIn();
    EXPECT_EQ(dialog.zoom(), ReportPreviewDialog::kMaxZoom);
    for (int i = 0; i < 40; ++i) dialog.zoomOut();
    EXPECT_EQ(dialog.zoom(), ReportPreviewDialog::kMinZoom);

    // A chosen zoom stays when the window changes; a fitted one follows it.
    dialog.setZoom(1.0);
    dialog.resize(900, 700);
    QTest::qWait(10);
    EXPECT_EQ(dialog.zoom(), 1.0);
    dialog.fitToWidth();
    const double narrow = dialog.zoom();
    dialog.resize(1200, 700);
    QTest::qWait(10);
    EXPECT_GT(dialog.zoom(), narrow);
}

// The preview keeps a few page images however many pages are looked at, each page
// image drawn at the zoom shown.
TEST_F(ReportUi, PreviewKeepsAFewPageImages) {
    CountedPages counted;
    const auto shown = shownPreview(counted.pages(30), QSize(500, 600));
    ReportPreviewDialog& dialog = *shown;
    for (int page = 1; page <= 30; ++page) {
        dialog.setCurrentPage(page);
        dialog.view()->widget()->repaint();
        EXPECT_EQ(counted.drawn[page], 1) << page;
        EXPECT_LE(dialog.keptImages(), ReportPreviewDialog::kKeptImages);
    }
    // Back to a page still kept: not drawn again.
    dialog.setCurrentPage(29);
    dialog.view()->widget()->repaint();
    EXPECT_EQ(counted.drawn[29], 1);
    // Another zoom draws anew at that zoom.
    const qreal width = dialog.pageImage(29).deviceIndependentSize().width();
    dialog.zoomIn();
    EXPECT_GT(dialog.pageImage(29).deviceIndependentSize().width(), width);
    EXPECT_EQ(counted.drawn[29], 2);
    EXPECT_LE(dialog.keptImages(), ReportPreviewDialog::kKeptImages);
    // Zoomed far in, the images kept stay within their bytes, the page shown always.
    dialog.setZoom(ReportPreviewDialog::kMaxZoom);
    for (int page = 1; page <= 4; ++page) {
        dialog.setCurrentPage(page);
        dialog.view()->widget()->repaint();
        EXPECT_GE(dialog.keptImages(), 1);
        EXPECT_TRUE(dialog.keptImages() == 1 || dialog.keptBytes() <= ReportPreviewDialog::kKeptBytes) << page;
    }
}

// Closing the preview frees it and its images; printing from it prints every page of
// the document, drawn for the printer, through the print dialog.
TEST_F(ReportUi, PreviewIsFreedOnCloseAndPrintsEveryPage) {
    const fs::path pdf = dir / "all-pages.pdf";
    CountedPages counted;
    QPointer<ReportPreviewDialog> opened;
    ReportPrinting::setDialogHooks({printToPdf(pdf),
                                    [&](ReportPreviewDialog& dialog) {
                                        opened = &dialog;
                                        dialog.show();
                                        QTest::qWait(10);
                                        dialog.printAction()->trigger();
                                        return true;
                                    },
                                    {}});
    ReportPrinting printing(nullptr);
    printing.previewPages(counted.pages(7), "site", "site.pdf");
    EXPECT_TRUE(opened.isNull());
    EXPECT_EQ(pdfPages(pdf), 7);
    for (int page = 1; page <= 7; ++page) EXPECT_GE(counted.drawn[page], 1) << page;
}

// The preview's own print button asks with the page range 1 … page count, as
// ファイル → 印刷 does, and prints the chosen pages.
TEST_F(ReportUi, PreviewsPrintButtonLimitsThePageRangeToTheReport) {
    const fs::path pdf = dir / "from-preview.pdf";
    int minPage = 0, maxPage = 0;
    bool accepted = false;
    ReportPrinting::setDialogHooks({[&](QPrintDialog& dialog) {
                                        minPage = dialog.minPage();
                                        maxPage = dialog.maxPage();
                                        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
                                        dialog.printer()->setOutputFileName(QString::fromStdString(pdf.string()));
                                        dialog.printer()->setPrintRange(QPrinter::PageRange);
                                        dialog.printer()->setFromTo(2, 3);
                                        return true;
                                    },
                                    [&](ReportPreviewDialog& dialog) {
                                        QObject::connect(&dialog, &QDialog::accepted, [&] { accepted = true; });
                                        dialog.printAction()->trigger();
                                        return true;
                                    },
                                    {}});
    ReportPrinting printing(nullptr);
    printing.preview(source(25), "site");
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 6);
    EXPECT_EQ(pdfPages(pdf), 2);
    EXPECT_TRUE(accepted);
}

TEST_F(ReportUi, PdfOutputReportsItsPagesAndACancelWritesNothing) {
    const fs::path pdf = dir / "report.pdf";
    test::writeFile(pdf, "old");
    const ReportPageRenderer report = loadReport(source(25));
    std::vector<std::pair<int, int>> heard;
    std::string error;
    bool cancelled = false;
    EXPECT_FALSE(writeReportPdf(
        report, pdf, &error,
        [&](int done, int total) {
            heard.emplace_back(done, total);
            return done < 2;
        },
        &cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{0, 6}, {1, 6}, {2, 6}}));
    EXPECT_EQ(test::readFile(pdf), "old");
    EXPECT_FALSE(fs::exists(pdf.string() + ".tmp"));

    heard.clear();
    ASSERT_TRUE(writeReportPdf(
        report, pdf, &error,
        [&](int done, int total) {
            heard.emplace_back(done, total);
            return true;
        },
        &cancelled));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(heard.size(), 7u);
    EXPECT_EQ(heard.back(), std::make_pair(6, 6));
    EXPECT_EQ(pdfPages(pdf), 6);
}

}  // namespace
}  // namespace mireva::ui
