/*
 * Builds the worksheet panel: a band tab bar over the worksheet grid, three operation pages chosen
 * by an operation tab widget, and the close, print, preview, Excel and reset buttons placed from
 * the bottom-right corner. A site is read by an aggregation run that writes the worksheet file and
 * a reset copy of it. The grid model reads that file for the current band tab. judge() then marks
 * the places below the standard values, reusing its last result while neither the read nor the
 * standard values changed. Saved settings and band tab changes fill and judge the grid again. The
 * page requests are answered by PanelOperations.
 */
#include "panel/ui/main_panel.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "core/error_reason.h"
#include "uikit/desktop_open.h"
#include "uikit/dialog_units.h"
#include "uikit/file_dialogs.h"
#include "uikit/message_boxes.h"
#include "uikit/qt_text.h"
#include "core/file_io.h"
#include "core/input_checks.h"
#include "core/text.h"
#include "ingest/aggregation_run.h"
#include "settings/ui/settings_cache.h"
#include "standards/ui/under_std_dlg.h"
#include "uikit/progress_box.h"
#include "panel/ui/level_chart_feed.h"
#include "panel/ui/operation_pages.h"
#include "panel/ui/panel_button.h"
#include "panel/ui/panel_operations.h"
#include "panel/ui/worksheet_grid.h"
#include "panel/ui/worksheet_grid_model.h"
#include "panel/ui/worksheet_undo.h"
#include "panel/level_offsets.h"
#include "panel/panel_messages.h"
#include "panel/worksheet_edits.h"
#include "uikit/qt_path.h"

namespace mireva::ui {
namespace {

namespace fs = std::filesystem;

// Size of a control in dialog units, and its distance in pixels from the panel's right and bottom
// edges. A negative dy puts the control past the bottom edge.
struct Anchor {
    int widthUnits, heightUnits, dx, dy;
};
constexpr Anchor kCloseAnchor{48, 30, 10, 20};
constexpr Anchor kPrintAnchor{48, 30, 100, 20};
constexpr Anchor kPreviewAnchor{48, 30, 190, 20};
constexpr Anchor kExcelAnchor{48, 30, 280, 20};
constexpr Anchor kResetAnchor{48, 30, 935, 20};
constexpr Anchor kOperationTabsAnchor{300, 70, 400, -2};
// The operation pages sit on the bottom edge, with their right edge this many pixels in from the
// panel's right edge.
constexpr int kPageDx = 405;

}  // namespace

MainPanel::MainPanel(AppSession& session, QWidget* parent, SettingsCache* settings)
    : QWidget(parent),
      session_(session),
      settings_(settings ? settings : new SettingsCache(session.settingsPath, this)) {
    setObjectName("mainPanel");
    // Broadcaster names head the grid's columns and standard values judge it: shown
    // again when a dialog saved them.
    connect(settings_, &SettingsCache::changed, this, [this] {
        // A hidden panel is not filled or judged again.
        if (!isHidden()) refreshGrid();
    });

    // Pages first, then the tabs that select them.
    offsetPage_ = new OffsetPage(this);
    rowPage_ = new RowPage(this);
    otherPage_ = new OtherPage(this);
    operationTabs_ = new QTabWidget(this);
    operationTabs_->setObjectName("operationTabs");
    operationTabs_->resize(dluSize(kOperationTabsAnchor.widthUnits, kOperationTabsAnchor.heightUnits));
    for (const char* label : {"オフセット", "行単位の操作", "その他"}) {
        // The tab pages are empty. The real pages are siblings of the tab widget:
        // selectOperationTab shows and hides them, and layoutControls raises them over it.
        operationTabs_->addTab(new QWidget(operationTabs_), QString::fromUtf8(label));
    }
    operationTabs_->lower();
    connect(operationTabs_, &QTabWidget::currentChanged, this, &MainPanel::selectOperationTab);

    bandTabs_ = new QTabBar(this);
    bandTabs_->setObjectName("bandTabs");
    bandTabs_->setExpanding(false);
    bandTabs_->setDrawBase(false);
    for (const std::string& label : ChannelCatalog::instance().bandTabLabels())
        bandTabs_->addTab(fromSj(SjView{label}));
    bandTabs_->setCurrentIndex(0);
    // Set by hand, because the tab was made current before the currentChanged connection existed,
    // so selectBandTab did not run.
    currentBandTab_ = 0;
    connect(bandTabs_, &QTabBar::currentChanged, this, &MainPanel::selectBandTab);

    model_ = new WorksheetGridModel(this);
    grid_ = new WorksheetGrid(model_, this);
    grid_->applyColumnWidths();

    // The buttons keep their template size; a label too wide for it takes two lines.
    close_ = new PanelButton(QStringLiteral("閉じる"), this);
    print_ = new PanelButton(QStringLiteral("印刷"), this);
    preview_ = new PanelButton(QStringLiteral("印刷プレビュー"), this);
    excel_ = new PanelButton(QStringLiteral("Excel出力"), this);
    reset_ = new PanelButton(QStringLiteral("リセット"), this);
    for (QPushButton* b : {close_, print_, preview_, excel_, reset_}) {
        b->setAutoDefault(false);
        b->resize(dluSize(48, 30));
    }
    connect(close_, &QPushButton::clicked, this, &MainPanel::closeWorksheet);
    connect(print_, &QPushButton::clicked, this, &MainPanel::printReport);
    connect(preview_, &QPushButton::clicked, this, &MainPanel::previewReport);
    connect(excel_, &QPushButton::clicked, this, &MainPanel::exportExcel);
    connect(reset_, &QPushButton::clicked, this, &MainPanel::askReset);

    undo_ = new WorksheetUndo(this);
    connect(undo_, &WorksheetUndo::worksheetChanged, this, &MainPanel::worksheetEdited);
    // The worksheet operations answer the page requests.
    new PanelOperations(this);
    levelChart_ = new LevelChartFeed(this);
    connect(otherPage_, &OtherPage::showLevelChart, this, &MainPanel::showLevelChart);
    // The CSV file name is built from the print settings' proper name and report, today's date as
    // yyyyMMdd, and the csv extension.
    otherPage_->setCsvNameSource([this] {
        const ReportSettings& settings = settings_->settings();
        return FileDialogs::outputName(
            fromSj(SjView{settings.printData2.properName}), fromSj(SjView{settings.printData2.report}),
            QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), QStringLiteral("csv"));
    });

    // Tab 0 is already current, so this call only sets the pages' visibility.
    selectOperationTab(0);
    layoutControls();
}

MainPanel::~MainPanel() = default;

ReadingOutcome MainPanel::readSite(const QString& locationTable, const QString& dataFolder) {
    // Stored first, because readingRun takes both paths from these members.
    locationTablePath_ = locationTable;
    dataFolderPath_ = dataFolder;
    // The wizard checked both paths; they are checked again in case they changed since.
    const fs::path table = toPath(locationTablePath_);
    // A nonzero code refuses the read with its message; the worksheet and grid are left untouched.
    if (const int error = locationTableError(table); error != 0) {
        MessageBoxes::error(this, fromSj(locationTableRefusal(table, error)));
        return ReadingOutcome::Refused;
    }
    const fs::path folder = toPath(dataFolderPath_);
    if (const int error = dataFolderError(folder); error != 0) {
        MessageBoxes::error(this, fromSj(dataFolderRefusal(folder, error)));
        return ReadingOutcome::Refused;
    }
    return readingRun();
}

ReadingOutcome MainPanel::resetToAsRead() {
    // The step records the reset in the undo history; step.changed below tells it whether anything
    // changed.
    UndoStep step(*undo_, EditKind::Reset);
    ProgressBox progress(this, ProgressBox::readingText());
    // The grid and the judgement are cleared before the files are touched.
    model_->clearRows();
    judgement_.belowStandardFlag = false;
    judgement_.belowStandardRows.clear();
    std::string error;
    const bool copied = mireva::resetWorksheet(WorksheetFiles::of(session_.locations), session_.summary, &error);
    if (!copied) {
        MessageBoxes::error(this, QStringLiteral("測定データを読み込み直後の状態に戻せませんでした。\n") +
                                      QString::fromStdString(error));
    }
    // Filled again even after a failure, from whatever the worksheet file now holds.
    refreshGrid();
    progress.close();
    step.changed(copied);
    return copied ? ReadingOutcome::Read : ReadingOutcome::Failed;
}

ReadingOutcome MainPanel::readingRun() {
    // Every channel is wanted on a fresh read.
    channelWanted_.fill(1);
    RunRecord record;
    record.channelWanted = channelWanted_;
    record.dataFolder = toPath(dataFolderPath_);
    record.locationTablePath = toPath(locationTablePath_);
    record.errorLogPath = session_.locations.errorLog();
    record.worksheetPath = session_.locations.worksheet();
    record.keepWorksheetWhenEmpty = true;
    std::vector<Sj> messages;
    int result = 1;
    {
        // The progress box closes at the end of this block, before any message is shown.
        ProgressBox progress(this, ProgressBox::readingText());
        result = aggregationRun(record, [&messages](const Sj& message) { messages.push_back(message); });
    }
    // A run that returned 0 but replaced no worksheet has read nothing.
    if (result == 0 && !record.worksheetReplaced) {
        // Nothing read: one message instead of the run's, and the worksheet, its reset
        // copy, the grid and the undo history stay as they were.
        for (const Sj& m : messages)
            if (m != missingFilesMessage() && m != nonAggregatableMessage()) showRunMessage(m, record);
        MessageRequest request{nothingReadText(record.missingFiles), MessageIcon::Warning};
        request.details = missingFilesDetails(record);
        request.actionText = openErrorLogText();
        request.action = [this] { openErrorLog(); };
        MessageBoxes::show(window(), request);
        return ReadingOutcome::NothingRead;
    }
    for (const Sj& m : messages) showRunMessage(m, record);
    // A failed run keeps the old summary, worksheet grid and undo history.
    if (result != 0) return ReadingOutcome::Failed;

    // Order: the summary, then the new worksheet in the grid with the undo history cleared, then
    // the reset copy. A failed copy is only reported, and the read still counts as Read.
    session_.summary.takeRun(record.summary);
    startNewWorksheet();
    std::string error;
    if (!copyFileReplacing(session_.locations.worksheet(), session_.locations.worksheetReset(), &error)) {
        MessageBoxes::error(
            this, QStringLiteral("リセット用の測定データを保存できませんでした。\n") + QString::fromStdString(error));
    }
    return ReadingOutcome::Read;
}

void MainPanel::startNewWorksheet() {
    // The undo history and the user's column widths belong to the previous worksheet.
    undo_->clear();
    grid_->forgetUserWidths();
    model_->clearRows();
    judgement_.belowStandardFlag = false;
    judgement_.belowStandardRows.clear();
    refreshGrid();
}

void MainPanel::showWorksheet() { startNewWorksheet(); }

QString MainPanel::nothingReadText(int missingFiles) {
    QString text = QStringLiteral("読み込める測定データがありませんでした。\n作業中の測定データは変更していません。");
    // The count line is added only when at least one file was missing.
    if (missingFiles > 0) text += QStringLiteral("\n存在しないファイル：%1 件").arg(missingFiles);
    return text;
}

QString MainPanel::openErrorLogText() { return QStringLiteral("エラーログを開く"); }

QString MainPanel::missingFilesDetails(const RunRecord& record) const {
    QStringList lines;
    if (!record.missingFileLabels.empty()) {
        lines << QStringLiteral("存在しないファイル：");
        for (const Sj& label : record.missingFileLabels) lines << QStringLiteral("　") + fromSj(label);
        // E.g. 12 missing files with 10 labels add "ほか 2 件".
        const int more = record.missingFiles - static_cast<int>(record.missingFileLabels.size());
        if (more > 0) lines << QStringLiteral("　ほか %1 件").arg(more);
    }
    // The error log's path closes every details text, with or without a file list.
    lines << QStringLiteral("エラーログ：") + QDir::toNativeSeparators(pathText(session_.locations.errorLog()));
    return lines.join(QLatin1Char('\n'));
}

void MainPanel::showRunMessage(const Sj& message, const RunRecord& record) {
    // Missing files get a warning with details and an action that opens the log, non-aggregatable
    // data gets an information box, and anything else gets an error box.
    if (message == missingFilesMessage()) {
        MessageRequest request{fromSj(message), MessageIcon::Warning};
        request.details = missingFilesDetails(record);
        request.actionText = openErrorLogText();
        request.action = [this] { openErrorLog(); };
        MessageBoxes::show(window(), request);
    } else if (message == nonAggregatableMessage()) {
        MessageBoxes::inform(window(), fromSj(message));
    } else {
        MessageBoxes::error(window(), fromSj(message));  // the log or the worksheet could not be written
    }
}

void MainPanel::openErrorLog() const { DesktopOpen::openOrSay(window(), pathText(session_.locations.errorLog())); }

void MainPanel::fillGrid() {
    // The model reads the worksheet file for the current band tab, with the broadcaster names for
    // its columns.
    model_->fill(session_.locations.worksheet(), currentBandTab_, settings_->settings().broadcasterNames);
    grid_->applyColumnWidths();
}

void MainPanel::refreshGrid() {
    fillGrid();
    judge();
}

void MainPanel::judge() {
    const ReportSettings& settings = settings_->settings();
    // The same bytes judged against the same standard values give the same judgement:
    // a band tab change that kept the bytes read takes the last one again.
    if (lastJudgedRead_ == model_->readSerial() && lastJudgedStandards_ == settings.standardValues) {
        judgement_ = lastJudgement_;
    } else {
        // The judgement looks at the level line of each whole place only, so the
        // worksheet the grid has just read is handed over with its other lines left
        // empty: no copy of the whole file.
        const WorksheetLines& worksheet = model_->worksheet();
        // levelLines_ is kept between calls so its strings can reuse their storage. Line d counts
        // as a level line when d % kRowsPerPlace equals BlockRow::Level.
        const size_t count = worksheet.dataLineCount();
        levelLines_.lines.resize(count);
        for (size_t d = 0; d < count; ++d) {
            std::string& target = levelLines_.lines[d];
            if (d % kRowsPerPlace == static_cast<size_t>(BlockRow::Level)) {
                target.assign(worksheet.dataLine(d));
            } else {
                target.clear();
            }
        }
        mireva::judge(levelLines_, settings.standardValues, judgement_);
        lastJudgement_ = judgement_;
        lastJudgedRead_ = model_->readSerial();
        lastJudgedStandards_ = settings.standardValues;
    }
    // Limits and highlighted rows are handed to the model on both paths, cached or freshly judged.
    model_->setStandardLimits(StandardLimits(settings.standardValues));
    applyBelowStandardRows();
}

void MainPanel::showLevelChart() { levelChart_->showWindow(); }

void MainPanel::applyBelowStandardRows() { model_->setBelowStandardRows(judgement_.belowStandardRows); }

// Replace the highlighted rows or the whole judgement without judging again. A later judge() with
// the same read and standard values puts lastJudgement_ back in place of what is set here.
void MainPanel::setBelowStandardRows(std::vector<int> rows) {
    judgement_.belowStandardRows = std::move(rows);
    applyBelowStandardRows();
}

void MainPanel::setJudgement(JudgementResult judgement) {
    judgement_ = std::move(judgement);
    applyBelowStandardRows();
}

void MainPanel::showJudgementDialog() {
    // When a hook is set, it is called instead of the dialog.
    if (judgementDialogHook_) {
        judgementDialogHook_(*this);
        return;
    }
    ui::showJudgementDialog(window(), judgement_, session_.settingsPath);
}

void MainPanel::selectBandTab(int tab) {
    // Indexes outside the band tabs are ignored.
    if (tab < 0 || tab >= kBandTabCount) return;
    if (bandTabs_->currentIndex() != tab) {
        bandTabs_->setCurrentIndex(tab);  // comes back here through currentChanged
        return;
    }
    currentBandTab_ = tab;
    // An offset goes to what the user is looking at unless another group is picked.
    offsetPage_->groupList()->setCurrentIndex(offsetGroupOfBandTab(tab));
    // The worksheet is read again only when it changed since the grid read it.
    model_->showTab(session_.locations.worksheet(), currentBandTab_, settings_->settings().broadcasterNames);
    grid_->applyColumnWidths();
    // Judged again, usually from the cache when showTab read nothing new.
    judge();
}

int MainPanel::currentOperationTab() const { return operationTabs_->currentIndex(); }

void MainPanel::selectOperationTab(int tab) {
    // Same re-entry pattern: setCurrentIndex fires currentChanged, which calls back here with the
    // tab now current.
    if (operationTabs_->currentIndex() != tab) {
        operationTabs_->setCurrentIndex(tab);
        return;
    }
    // Page indexes follow the tab order: offset, row operations, other.
    offsetPage_->setVisible(tab == 0);
    rowPage_->setVisible(tab == 1);
    otherPage_->setVisible(tab == 2);
}

void MainPanel::askReset() {
    if (MessageBoxes::ask(this, QString::fromUtf8(panel_text::kConfirmReset))) {
        // Emitted only on a yes; the reset itself is done by the signal's receiver.
        emit resetWorksheet();
    }
}

void MainPanel::layoutControls() {
    const int W = width();
    const int H = height();
    // The band tabs are fixed at 800 by 21 on top. The grid fills the width below them and leaves
    // 135 pixels at the bottom for the controls, never taking a negative height.
    bandTabs_->setGeometry(0, 0, 800, 21);
    grid_->setGeometry(0, 22, W, std::max(0, H - 135));
    const auto place = [W, H](QWidget* w, const Anchor& a) {
        const QSize s = dluSize(a.widthUnits, a.heightUnits);
        // E.g. with W = 1200, a control 80 pixels wide with dx 10 lands at x = 1110; y is worked
        // out the same way from H, its height and dy.
        w->setGeometry(W - s.width() - a.dx, H - s.height() - a.dy, s.width(), s.height());
    };
    place(close_, kCloseAnchor);
    place(print_, kPrintAnchor);
    place(preview_, kPreviewAnchor);
    place(excel_, kExcelAnchor);
    place(reset_, kResetAnchor);
    place(operationTabs_, kOperationTabsAnchor);
    for (QWidget* page :
         {static_cast<QWidget*>(offsetPage_), static_cast<QWidget*>(rowPage_), static_cast<QWidget*>(otherPage_)}) {
        // Raised over the tab widget, so they cover its empty pages.
        page->move(W - page->width() - kPageDx, H - page->height());
        page->raise();
    }
}

// Only the row count matters here, because no channel columns are asked for.
QSize MainPanel::minimumUsableSize() const { return usableSize(kMinimumGridRows, 0); }

QSize MainPanel::preferredSize() const {
    int widest = 0;
    for (int tab = 0; tab < kBandTabCount; ++tab) {
        int count = 0;
        // Channels name their tab counting from 1, while band tab indexes count from 0.
        for (int c = 0; c < kChannelCount; ++c) count += ChannelCatalog::instance().channel(c).tab == tab + 1;
        widest = std::max(widest, count);
    }
    return usableSize(kPreferredGridRows, widest);
}

QSize MainPanel::usableSize(int rows, int channelColumns) const {
    // The anchored controls reach dx + their width in from the right edge; the band
    // tabs are 800 pixels wide from the left. A small margin keeps the leftmost control
    // off the frame's edge.
    constexpr int kMargin = 8;
    int width = 800;
    for (const Anchor& a :
         {kCloseAnchor, kPrintAnchor, kPreviewAnchor, kExcelAnchor, kResetAnchor, kOperationTabsAnchor}) {
        // Each anchored control reaches dx plus its width in from the right edge.
        width = std::max(width, dluX(a.widthUnits) + a.dx + kMargin);
    }
    for (const QWidget* page : {static_cast<const QWidget*>(offsetPage_), static_cast<const QWidget*>(rowPage_),
                                static_cast<const QWidget*>(otherPage_)}) {
        width = std::max(width, page->width() + kPageDx + kMargin);
    }
    // The grid's columns: No, 測定場所, 測定モード (hidden), レベルオフセット(dB), then the channels.
    if (channelColumns > 0) {
        // E.g. 20 channel columns need 550 + 20 × 50 = 1550 pixels, plus the scroll bar and two
        // frame widths.
        constexpr int kLeadingColumns = 50 + 200 + 0 + 300, kChannelColumn = 50;
        width = std::max(width, kLeadingColumns + channelColumns * kChannelColumn +
                                    grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth());
    }
    // The grid is H - 135 high: its header, the rows, the horizontal scroll bar and
    // its frame must fit.
    const int gridHeight = grid_->horizontalHeader()->sizeHint().height() +
                           rows * grid_->verticalHeader()->defaultSectionSize() +
                           grid_->horizontalScrollBar()->sizeHint().height() + 2 * grid_->frameWidth();
    // 135 matches the space layoutControls leaves under the grid.
    return {width, gridHeight + 135};
}

void MainPanel::resizeEvent(QResizeEvent* event) {
    // Every resize places the anchored controls again from the new width and height.
    QWidget::resizeEvent(event);
    layoutControls();
}

void MainPanel::keyPressEvent(QKeyEvent* event) {
    // Escape, Return and Enter are accepted here so they go no further up to the parent; other
    // keys take the default handling.
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();  // the panel has no cancel and no default command
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace mireva::ui
