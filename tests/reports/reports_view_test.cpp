// The view's print, preview and printer setup requests reach the report with the
// session's worksheet, current selection and settings.
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_view.h"
#include "reports/ui/report_preview_dialog.h"
#include "reports/ui/report_printing.h"
#include "support/scripted_dialogs.h"
#include "support/test_support.h"

namespace mireva::ui {
namespace {

// Builds worksheet text: two header lines, then places * kRowsPerPlace data rows. Each row has
// five leading fields and one ",1" per channel, and every line ends in CRLF, so every channel
// column of every row holds a value.
std::string worksheetOf(int places) {
    std::string out = "groups\r\nnames\r\n";
    for (int line = 0; line < places * kRowsPerPlace; ++line) {
        out += "d,t," + test::cp("居間:レベル") + ",m,o";
        for (int c = 0; c < kChannelCount; ++c) out += ",1";
        out += "\r\n";
    }
    return out;
}

TEST(ReportsInTheView, RequestsUseTheSessionAsItIsAtTheRequest) {
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    AppView view;
    test::writeFile(view.session().locations.worksheet(), worksheetOf(11));

    int printMax = 0, previewPages = 0;
    QString jobName;
    // The hooks stand in for the real print and preview dialogs. Each one records what the report
    // handed it (the highest page, the job name, the preview page count) so the checks below can
    // read those values.
    ReportPrinting::setDialogHooks({[&](QPrintDialog& d) {
                                        printMax = d.maxPage();
                                        jobName = d.printer()->docName();
                                        return false;
                                    },
                                    [&](ReportPreviewDialog& d) {
                                        previewPages = d.pageCount();
                                        return true;
                                    },
                                    {}});
    // 26 channels: two combined and two band groups, two row blocks.
    for (int c = 90; c < 116; ++c) view.session().summary.current.channelHasValue[c] = 1;
    // Print and preview run against the same session state, so both are expected to report eight
    // pages.
    view.print();
    view.printPreview();
    EXPECT_EQ(printMax, 8);
    EXPECT_EQ(previewPages, 8);
    EXPECT_EQ(jobName, "報告書") << "the job carries the report name";

    // Only the session changes between the two print requests, and the page count drops from eight
    // to four. This shows each request reads the channel selection as it stands when it is made.
    view.session().summary.current.channelHasValue[115] = 0;  // edited in the channel settings
    view.print();
    EXPECT_EQ(printMax, 4);

    // With the worksheet file gone, print is expected to show only the nothing-to-print message
    // through the scripted dialogs.
    std::filesystem::remove(view.session().locations.worksheet());
    view.print();
    EXPECT_EQ(dialogs.texts(), QStringList{nothingToPrintText()});
    // The hooks are set back to empty so no later test sees them.
    ReportPrinting::setDialogHooks({});
}

}  // namespace
}  // namespace mireva::ui
