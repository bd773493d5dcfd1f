/*
 * Shows the levels that fell below their standard values. The constructor reads the standard
 * values from the settings file into a grid of labels. It then moves the result's below-standard
 * details into rows the dialog owns and shows them through a read-only table model that converts a
 * cell only when it is asked for. "CSVに保存" writes those same rows to a file the user picks, naming
 * it from report settings read at that moment. Constructing the dialog empties
 * result.belowStandardDetails, whether or not anything is saved.
 */
#include "standards/ui/under_std_dlg.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "uikit/file_dialogs.h"
#include "uikit/message_boxes.h"
#include "uikit/qt_text.h"
#include "uikit/ui_fonts.h"
#include "core/file_io.h"
#include "settings/settings_file.h"
#include "uikit/qt_path.h"

namespace mireva::ui {

namespace {

// The list's rows, converted to UTF-16 only when a cell is painted: a building with
// thousands of outlets can list tens of thousands of levels.
class RowsModel : public QAbstractTableModel {
public:
    // The model keeps a reference, not a copy: the vector must outlive the model and keep its size
    // while the view uses it, or rowCount and data would disagree.
    explicit RowsModel(const std::vector<JudgementRow>& rows, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: only the invisible root has rows, so a valid parent index answers zero, as
        // Qt table models must.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        // Alignment is answered for every cell, so all four columns stay left-aligned whatever the
        // style's default is.
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        // The view asks only for rows below rowCount, so index.row() is within rows_.
        const JudgementRow& row = rows_[static_cast<size_t>(index.row())];
        switch (index.column()) {
            case 0:
                return fromSj(SjView{row.place});
            case 1:
                return fromSj(SjView{row.band});
            case 2:
                return fromSj(SjView{row.channel});
            default:
                // Column 3, the level; columnCount limits columns to 0 through 3.
                return fromSj(SjView{row.level});
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only the column headers have titles; the dialog hides the vertical header.
        if (orientation != Qt::Horizontal) return {};
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        // Built once, on the first call, and shared by every later call.
        static const QString titles[4] = {QStringLiteral("測定場所"), QStringLiteral("帯域"),
                                          QStringLiteral("チャンネル"), QStringLiteral("レベル")};
        return titles[section];
    }

private:
    const std::vector<JudgementRow>& rows_;
};

// One label of the standard-values grid: which value it shows, the text around the value, and its
// grid cell.
struct ValueLine {
    int key;
    // Column 0 is the left column and 1 the right; line is the grid row.
    const char* format;  // %s: the value as stored
    int column, line;
};

constexpr ValueLine kValueLines[kStandardValueCount] = {
    {kStdUhf, "地デジ : %s dBμV", 0, 0},
    {kStdBsCs, "BS（右旋）/110度CS（右旋）: %s dBμV", 0, 1},
    {kStdBsLCsL, "BS（左旋）/110度CS（左旋）: %s dBμV", 1, 1},
    {kStdCatv, "CATV : %s dBμV", 0, 2},
    {kStdCatvUp, "CATVUP : %s dBμV", 1, 2},
    {kStdJcsat3aH, "JCSAT-3A（水平）: %s dBμV", 0, 3},
    {kStdJcsat3a, "JCSAT-3A（垂直）: %s dBμV", 1, 3},
    {kStdJcsat4bH, "JCSAT-4B（水平） : %s dBμV", 0, 4},
    {kStdJcsat4b, "JCSAT-4B（垂直）: %s dBμV", 1, 4},
    {kStdSccBH, "SCC-B（水平）: %s dBμV", 0, 5},
    {kStdSccB, "SCC-B（垂直）: %s dBμV", 1, 5},
    {kStdSccCH, "SCC-C（水平）: %s dBμV", 0, 6},
    {kStdSccC, "SCC-C（垂直）: %s dBμV", 1, 6},
    {kStdFm, "FM : %s dBμV", 0, 7},
    {kStdSkyp, "スカパー！プレミアム光 : %s dBμV", 1, 7},
    {kStdLte, "LTE : %s dBμV", 0, 8},
    {kStdPilot, "PILOT : %s dBμV", 1, 8},
};

}  // namespace

CUnderStdDlg::CUnderStdDlg(JudgementResult& result, std::filesystem::path settingsPath, QWidget* parent)
    : QDialog(parent), settingsPath_(std::move(settingsPath)) {
    setWindowTitle(QStringLiteral("基準値判定"));

    // Starts from the defaults, so any value that readStandardValues does not set is shown with
    // its default.
    ReportSettings settings = ReportSettings::defaults();
    SettingsFile(settingsPath_).readStandardValues(settings);

    auto* title = new QLabel(QStringLiteral("基準値以下のレベル一覧"));
    title->setAlignment(Qt::AlignCenter);
    auto* valuesGrid = new QGridLayout;
    valuesGrid->setHorizontalSpacing(24);
    valuesGrid->setVerticalSpacing(2);
    for (const ValueLine& v : kValueLines) {
        QString text = QString::fromUtf8(v.format);
        // Each format holds "%s" once; a stored "60" turns "FM : %s dBμV" into "FM : 60 dBμV". The
        // value is shown as stored, not parsed.
        text.replace(QStringLiteral("%s"), fromSj(SjView{settings.standardValues[v.key]}));
        auto* label = new QLabel(text);
        label->setFont(withJapaneseFace(label->font()));
        // Each label is named after the key of its value, as the edits of the setting dialog are.
        label->setObjectName(QString::fromLatin1(standardValueKey(v.key)));
        valuesGrid->addWidget(label, v.line, v.column);
        values_[v.key] = label;
    }
    // Column 2 is empty and takes all spare width, so the two value columns keep their natural
    // width at the left.
    valuesGrid->setColumnStretch(2, 1);

    // The rows are built once here and then serve both the table and the CSV. Clearing the details
    // afterwards leaves the caller's result without them.
    rows_ = judgementRows(result.belowStandardDetails);
    result.belowStandardDetails.clear();

    list_ = new QTableView;
    // The model is a child of the view and is deleted with it; it reads rows_, which is filled
    // before this line.
    list_->setModel(new RowsModel(rows_, list_));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->verticalHeader()->hide();
    // A fixed row height of one text line plus 4 pixels spares the view from measuring each of
    // possibly tens of thousands of rows.
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->horizontalHeader()->setHighlightSections(false);
    // Pixel widths of place, band, channel and level.
    const int widths[4] = {180, 180, 80, 100};
    for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, widths[c]);

    ok_ = new QPushButton(QStringLiteral("OK"));
    // Enter presses OK and closes the dialog.
    ok_->setDefault(true);
    save_ = new QPushButton(QStringLiteral("CSVに保存"));
    // Without autoDefault, focus on the save button does not make it take Enter from OK.
    save_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(save_, &QPushButton::clicked, this, &CUnderStdDlg::saveCsv);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("基準値：")));
    layout->addLayout(valuesGrid);
    // The table takes any height added when the dialog is resized.
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(600, 520);
}

void CUnderStdDlg::saveCsv() {
    ReportSettings settings = ReportSettings::defaults();
    // PrintData2 is read anew at each save, so the proposed name follows the property and report
    // names as they stand now.
    SettingsFile(settingsPath_).readPrintData2(settings);
    // The proposed name is made from the property name, the report name and "基準値判定_" followed by
    // today's date as yyyyMMdd, with the csv extension.
    const QString name = FileDialogs::outputName(
        fromSj(SjView{settings.printData2.properName}), fromSj(SjView{settings.printData2.report}),
        QStringLiteral("基準値判定_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")),
        QStringLiteral("csv"));
    const QString chosen =
        FileDialogs::saveFile(this, QStringLiteral("名前を付けて保存"), QStringLiteral("CSVファイル (*.csv *.CSV)"),
                              name, QStringLiteral("csv"), FileKind::Output);
    // An empty name means the user cancelled; nothing is written.
    if (chosen.isEmpty()) return;
    const std::filesystem::path path = toPath(chosen);
    // Declining to overwrite leaves the existing file untouched and ends the save quietly.
    if (!FileDialogs::confirmOverwrite(this, chosen)) return;
    std::string error;
    // The whole file is replaced with the CSV of rows_. On failure the reason is shown and the
    // dialog stays open, so the user can try another place.
    if (!replaceFileContent(path, judgementCsv(rows_), &error)) {
        MessageBoxes::error(this, QStringLiteral("保存できませんでした。\n") + QString::fromStdString(error));
        return;
    }
    MessageBoxes::inform(this, QStringLiteral("保存しました。"));
}

// Runs modally. The result's details are used up by the constructor, so a second call with the
// same result shows an empty list.
void showJudgementDialog(QWidget* parent, JudgementResult& result, const std::filesystem::path& settingsPath) {
    CUnderStdDlg dialog(result, settingsPath, parent);
    dialog.exec();
}

}  // namespace mireva::ui
