#include "app/app_view.h"

#include <QAction>
#include <QResizeEvent>

#include "app/about_dialog.h"
#include "uikit/message_boxes.h"
#include "uikit/qt_text.h"
#include "channels/ui/set_ch_dlg.h"
#include "excel/ui/excel_export_action.h"
#include "ingest/ui/location_table_editor.h"
#include "ingest/ui/read_panel.h"
#include "panel/ui/main_panel.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_undo.h"
#include "settings/ui/settings_cache.h"
#include "reports/ui/report_data_form.h"
#include "reports/ui/report_printing.h"
#include "standards/ui/set_std_val_dlg.h"
#include "uikit/qt_path.h"
#include "uikit/work_progress_dialog.h"
#include "core/version.h"

#ifdef MIREVA_HAVE_SURVEYS
#include "surveys/survey_library.h"
#include "surveys/ui/comparison_window.h"
#include "surveys/ui/current_survey.h"
#include "surveys/ui/survey_list_dialog.h"
#endif

namespace mireva::ui {

AppView::AppView(QWidget* parent) : QWidget(parent), printing_(std::make_unique<ReportPrinting>(this)) {
    setObjectName("appView");
    std::string error;
    session_.locations = DataLocations::resolve(&error);
    session_.settingsPath = session_.locations.settingsFile();
    if (!error.empty()) {
        MessageBoxes::error(this, QStringLiteral("データフォルダを使用できません。\n%1\n%2")
                                      .arg(pathText(session_.locations.folder()), QString::fromStdString(error)));
    }

    settings_ = new SettingsCache(session_.settingsPath, this);
    mainPanel_ = new MainPanel(session_, this, settings_);
    mainPanel_->hide();
    readPanel_ = new ReadPanel(this);

    connect(readPanel_, &ReadPanel::startWorksheet, this, &AppView::startWorksheet);
    connect(mainPanel_, &MainPanel::closeWorksheet, this, &AppView::closeWorksheet);
    connect(mainPanel_, &MainPanel::printReport, this, &AppView::printReport);
    connect(mainPanel_, &MainPanel::previewReport, this, &AppView::previewReport);
    connect(mainPanel_, &MainPanel::resetWorksheet, this, &AppView::resetWorksheet);
    connect(mainPanel_, &MainPanel::exportExcel, this, &AppView::exportExcel);

#ifdef MIREVA_HAVE_SURVEYS
    // The library opens beside the window's start; every edit of the worksheet shown and
    // every change of the site's settings keeps its survey up to date.
    surveys_ = new CurrentSurvey(session_, settings_, this, this);
    connect(mainPanel_, &MainPanel::worksheetEdited, surveys_, &CurrentSurvey::keepCurrent);
    connect(settings_, &SettingsCache::changed, surveys_, &CurrentSurvey::settingsChanged);
    connect(surveys_, &CurrentSurvey::shownChanged, this, &AppView::titleChanged);
    surveys_->startOpening();
#endif
}

AppView::~AppView() {
#ifdef MIREVA_HAVE_SURVEYS
    // The comparison window belongs to the frame but follows the panel: it goes first.
    delete comparison_;
#endif
}

ComparisonWindow* AppView::comparison() const {
#ifdef MIREVA_HAVE_SURVEYS
    return comparison_;
#else
    return nullptr;
#endif
}

QString AppView::title() { return QStringLiteral("Mireva３　ver" MIREVA_VERSION); }

QString AppView::windowTitle() const {
#ifdef MIREVA_HAVE_SURVEYS
    if (surveys_->shown()) {
        const QString property = fromSj(SjView{surveys_->currentProperty()}).trimmed();
        if (!property.isEmpty()) return title() + QStringLiteral(" - ") + property;
    }
#endif
    return title();
}

bool AppView::readyToQuit() {
#ifdef MIREVA_HAVE_SURVEYS
    return surveys_->quit();
#else
    return true;
#endif
}

void AppView::attachMenu(const ViewMenuEntries& entries) {
    menu_ = entries;
    // The name is the user's text: an "&" in it is shown, not taken as a shortcut mark.
    if (menu_.reportFormat)
        menu_.reportFormat->setText(fromSj(SjView{settings_->settings().format1}).replace('&', QStringLiteral("&&")));
    setPrintEntriesEnabled(false);
    mainPanel_->worksheetUndo()->attachActions(menu_.undo, menu_.redo);
}

void AppView::setPrintEntriesEnabled(bool enabled) {
    if (menu_.print) menu_.print->setEnabled(enabled);
    if (menu_.preview) menu_.preview->setEnabled(enabled);
    if (menu_.compare) menu_.compare->setEnabled(enabled);
}

void AppView::startWorksheet() {
#ifdef MIREVA_HAVE_SURVEYS
    // The survey the working files hold is saved before a new site replaces them.
    surveys_->waitUntilOpen();
    if (!surveys_->leaveCurrent(CurrentSurvey::goOnWithoutSavingText())) return;
#endif
    // A refused run, one that read nothing and a failed one leave the worksheet as it
    // was: the read panel stays, ready for another try.
    if (mainPanel_->readSite(readPanel_->locationTablePath(), readPanel_->dataFolderPath()) != ReadingOutcome::Read)
        return;
#ifdef MIREVA_HAVE_SURVEYS
    closeComparison();
    surveys_->keepReading(readPanel_->locationTablePath(), readPanel_->dataFolderPath());
#endif
    showMainPanel();
}

void AppView::showMainPanel() {
    mainPanel_->show();
    readPanel_->hide();
    emit mainPanelShown();
    setPrintEntriesEnabled(true);
    mainPanel_->grid()->setFullRowSelectionAndGridLines();
    if (mainPanel_->belowStandardFlag()) mainPanel_->showJudgementDialog();
}

void AppView::closeWorksheet() {
#ifdef MIREVA_HAVE_SURVEYS
    closeComparison();
    surveys_->closeShown();  // the survey kept as it stands
#endif
    setPrintEntriesEnabled(false);
    mainPanel_->worksheetUndo()->clear();  // the worksheet on disk stays as it is
    readPanel_->show();
    mainPanel_->hide();
}

void AppView::openSurvey() {
#ifdef MIREVA_HAVE_SURVEYS
    if (!surveys_->waitUntilOpen()) {
        MessageBoxes::error(window(), surveys_->unavailableText());
        return;
    }
    SurveyListDialog dialog(*surveys_, SurveyListDialog::Purpose::Open, window());
    if (dialog.run() != QDialog::Accepted || !dialog.chosen()) return;
    if (!surveys_->leaveCurrent(CurrentSurvey::goOnWithoutSavingText())) return;
    if (!surveys_->open(*dialog.chosen())) return;
    closeComparison();
    // The survey's broadcaster names and standard values head and judge the grid.
    settings_->refresh();
    mainPanel_->showWorksheet();
    showMainPanel();
#endif
}

void AppView::compareWithSurvey() {
#ifdef MIREVA_HAVE_SURVEYS
    if (mainPanel_->isHidden()) return;
    if (!surveys_->waitUntilOpen()) {
        MessageBoxes::error(window(), surveys_->unavailableText());
        return;
    }
    SurveyListDialog dialog(*surveys_, SurveyListDialog::Purpose::Compare, window());
    if (dialog.run() != QDialog::Accepted || !dialog.chosen()) return;
    std::optional<Survey> before = surveys_->library().load(*dialog.chosen());
    if (!before) {
        MessageBoxes::error(window(),
                            ComparisonWindow::cannotLoadText() + "\n" + fromSj(surveys_->library().error().message));
        return;
    }
    closeComparison();
    comparison_ = new ComparisonWindow(mainPanel_, *dialog.chosenListing(), std::move(before->worksheet),
                                       printing_.get(), window());
    comparison_->showBesidePanel();
#endif
}

void AppView::closeComparison() {
#ifdef MIREVA_HAVE_SURVEYS
    if (comparison_) comparison_->close();
#endif
}

void AppView::printReport() { print(); }

void AppView::previewReport() { printPreview(); }

void AppView::resetWorksheet() {
    mainPanel_->resetToAsRead();
    mainPanel_->showJudgementDialog();
}

// A second output is not started while one runs (its shortcut may still reach the
// window while the progress dialog is up).
void AppView::exportExcel() {
    if (WorkProgressDialog::running()) return;
    runExcelExport(window(), session_);
}

// Printing and preview read the worksheet, the current selection and the report
// data as they are at the request.
void AppView::print() {
    if (WorkProgressDialog::running()) return;
    printing_->print({session_.locations.worksheet(), session_.summary.current, session_.settingsPath}, QString());
}

void AppView::printPreview() {
    if (WorkProgressDialog::running()) return;
    printing_->preview({session_.locations.worksheet(), session_.summary.current, session_.settingsPath}, QString());
}

void AppView::printerSetup() { printing_->printerSetup(); }

void AppView::channelSettings() {
    CSetChDlg dialog(session_, window());
#ifdef MIREVA_HAVE_SURVEYS
    // A confirmed selection is part of the survey shown.
    if (dialog.exec() == QDialog::Accepted) surveys_->keepCurrent();
#else
    dialog.exec();
#endif
    // The grid heads its columns with the broadcaster names: confirmed ones show at once.
    settings_->refresh();
}

void AppView::reportDataForm() {
    showReportDataForm(window(), session_.settingsPath);
    settings_->refresh();
}

void AppView::locationTableEditor() {
    CCreateFileDlg dialog(window());
    dialog.exec();
}

// Standard values saved in the dialog judge the grid at once.
void AppView::standardValues() {
    showStandardValuesDialog(window(), session_.settingsPath);
    settings_->refresh();
}

void AppView::about() {
    AboutDialog dialog(window());
    dialog.exec();
}

void AppView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    mainPanel_->setGeometry(rect());
    readPanel_->setGeometry(rect());
}

}  // namespace mireva::ui
