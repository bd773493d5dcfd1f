/*
 * Runs the Excel export from the main panel: reads the worksheet and the settings, lets
 * checkWorkbook refuse with a message, asks for a file, writes it under a progress dialog and
 * reports the outcome. The check comes before the save dialog, so the user is never asked for a
 * file that cannot be written. The progress dialog lives in its own block, so it is gone before
 * any message box or the opening of the written file.
 */
#include "excel/ui/excel_export_action.h"

#include <QDir>
#include <QFileInfo>

#include "core/error_reason.h"
#include "uikit/desktop_open.h"
#include "uikit/file_dialogs.h"
#include "uikit/message_boxes.h"
#include "uikit/qt_text.h"
#include "uikit/work_progress_dialog.h"
#include "core/worksheet_document.h"
#include "excel/workbook_export.h"
#include "settings/settings_file.h"
#include "uikit/qt_path.h"

namespace mireva::ui {

QString workbookProgressTitle() { return QStringLiteral("Excelファイルを作成しています。"); }

QString defaultWorkbookName(const QString& propertyName, const QString& reportName, const QDate& date) {
    // The date becomes yyyyMMdd: 10 December 2026 gives "20261210".
    return FileDialogs::outputName(propertyName, reportName, date.toString(QStringLiteral("yyyyMMdd")),
                                   QStringLiteral("xlsx"));
}

void runExcelExport(QWidget* parent, const AppSession& session, const QDate& today) {
    WorksheetDocument worksheet;
    // The load's result is ignored on purpose of flow: an unreadable file leaves an empty
    // document, which checkWorkbook reports as having no places.
    worksheet.load(session.locations.worksheet());  // unreadable: no place, said below

    excel::WorkbookInputs inputs;
    inputs.worksheet = &worksheet;
    inputs.selection = session.summary.current;
    inputs.settings = ReportSettings::defaults();
    SettingsFile settings(session.settingsPath);
    settings.readPrintData2(inputs.settings);
    settings.readBroadcasterNames(inputs.settings);

    if (excel::WorkbookProblem problem = excel::checkWorkbook(inputs); problem != excel::WorkbookProblem::None) {
        MessageBoxes::warn(parent, QString::fromStdString(excel::problemMessage(problem)));
        return;
    }

    const PrintData2& data = inputs.settings.printData2;
    const QString name = defaultWorkbookName(fromSj(SjView{data.properName}), fromSj(SjView{data.report}), today);
    const QString chosen =
        FileDialogs::saveFile(parent, QStringLiteral("Excel出力"), QStringLiteral("Excel ブック (*.xlsx)"), name,
                              QStringLiteral("xlsx"), FileKind::Output);
    if (chosen.isEmpty()) return;
    // Either refusal ends the export with nothing written.
    if (!FileDialogs::confirmOverwrite(parent, chosen)) return;

    excel::ExportOutcome outcome;
    {
        // The workbook's last parts are written by our own loop: stoppable to the end.
        WorkProgressDialog progress(parent, workbookProgressTitle(), WorkProgressDialog::Unit::Sheets,
                                    WorkProgressDialog::Finishing::Cancellable);
        // The export reports progress and learns of a cancel through the dialog's callback.
        outcome = excel::exportWorkbook(inputs, toPath(chosen), progress.callback());
    }
    // Cancelled by the user: an earlier file of that name is as it was; nothing to say.
    if (outcome.cancelled) return;
    const QString shown = QDir::toNativeSeparators(chosen);
    if (!outcome.written) {
        // The reason in the user's words when the file itself failed; else what the
        // workbook writer said.
        const std::string reason = outcome.errorNumber != 0 ? errorReason(outcome.errorNumber) : outcome.error;
        MessageBoxes::error(
            parent,
            QStringLiteral("Excelファイルを保存できませんでした。\n%1\n%2").arg(shown, QString::fromStdString(reason)));
        return;
    }
    // Only a written file reaches here; the message names it and it is handed to the desktop to
    // open.
    DesktopOpen::openWritten(parent, QStringLiteral("Excelファイルを保存しました。"), chosen);
}

}  // namespace mireva::ui
