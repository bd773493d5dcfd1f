/*
 * Keeps a measurement location table as rows in a list model and lets the user build it up and
 * write it out as CSV. Rows come from a loaded table file, from a scan of a meter data folder, or
 * from the entry form below the list. Nothing is written until the user saves. The load field
 * reaches loadPath through fieldEdited and fieldChanged. unsaved_ records changes since the last
 * load, save or clear, and it decides whether loading another table asks first. Selecting one row
 * copies it into the form; add and edit turn the form back into a row through rowFromForm.
 */
#include "ingest/ui/location_table_editor.h"

#include <QButtonGroup>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "uikit/cp932_field_validator.h"
#include "uikit/file_dialogs.h"
#include "uikit/message_boxes.h"
#include "uikit/qt_text.h"
#include "core/error_reason.h"
#include "core/text.h"
#include "ingest/meter_folder_scan.h"
#include "ingest/ui/drop_edit.h"
#include "ingest/ui/location_table_model.h"
#include "uikit/qt_path.h"

namespace mireva::ui {
namespace {

constexpr int kPlacementLength = 7;
// How many unusable names addFromFolder lists one by one before the rest are summed up as a count.
constexpr int kListedUnusableNames = 10;

const QString kTableFilter = QStringLiteral("測定場所管理番号表 (*.csv *.CSV)");

QPushButton* button(QWidget* parent, const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setValidator(new Cp932FieldValidator(e));  // a field of the table file
    return e;
}

}  // namespace

CCreateFileDlg::CCreateFileDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("測定場所管理表の作成"));
    setObjectName(QStringLiteral("CCreateFileDlg"));

    model_ = new LocationTableModel(this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("list"));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setAlternatingRowColors(true);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The list's minimum width is the sum of these widths plus a margin of 24: 830 + 24 = 854
    // pixels.
    const int widths[kLocationColumnCount] = {50, 90, 90, 90, 170, 170, 170};
    int listWidth = 0;
    for (int c = 0; c < kLocationColumnCount; ++c) {
        list_->setColumnWidth(c, widths[c]);
        listWidth += widths[c];
    }
    list_->setMinimumSize(listWidth + 24, 260);

    auto* clear = button(this, QStringLiteral("クリア"), "clearButton");
    loadEdit_ = new DropEdit(this);
    loadEdit_->setObjectName(QStringLiteral("loadEdit"));
    auto* browse = button(this, QStringLiteral("参照"), "browseButton");
    auto* fromFolder = button(this, QStringLiteral("フォルダから追加"), "addFromFolderButton");
    fromFolder->setToolTip(QStringLiteral("測定データのフォルダにあるCSVファイルを一覧に追加します"));

    single_ = new QRadioButton(QStringLiteral("SINGLE"), this);
    single_->setObjectName(QStringLiteral("singleRadio"));
    multi_ = new QRadioButton(QStringLiteral("MULTI"), this);
    multi_->setObjectName(QStringLiteral("multiRadio"));
    auto* typeGroup = new QButtonGroup(this);
    typeGroup->addButton(single_);
    typeGroup->addButton(multi_);
    // The button group makes the two types exclusive; SINGLE is the starting choice, and clearAll
    // restores it.
    single_->setChecked(true);

    date_ = new QDateEdit(QDate::currentDate(), this);
    date_->setObjectName(QStringLiteral("datePicker"));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));

    fileName_ = lineEdit(this, "fileNameEdit");
    placement1_ = lineEdit(this, "placement1Edit");
    placement2_ = lineEdit(this, "placement2Edit");
    placement1_->setMaxLength(kPlacementLength);
    placement2_->setMaxLength(kPlacementLength);
    // A longer hand-made name from a clicked row is shown whole; the limit follows it
    // down as it is shortened or replaced and never grows back past seven characters.
    for (QLineEdit* placement : {placement1_, placement2_}) {
        connect(placement, &QLineEdit::textChanged, placement, [placement](const QString& text) {
            // Example: a clicked row with a 10-character name sets the limit to 10; deleting down
            // to 5 characters brings it back to 7.
            placement->setMaxLength(std::max<int>(kPlacementLength, static_cast<int>(text.size())));
        });
    }

    auto* add = button(this, QStringLiteral("追加"), "addButton");
    auto* edit = button(this, QStringLiteral("編集"), "editButton");
    auto* remove = button(this, QStringLiteral("削除"), "deleteButton");
    auto* save = button(this, QStringLiteral("CSVに保存"), "saveButton");
    auto* exit = button(this, QStringLiteral("終了"), "exitButton");
    exit->setDefault(true);

    // Layout: the list with its heading, the load row, the entry form, the closing row.
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("測定場所管理表"), this));
    top->addWidget(list_, 1);

    auto* loadRow = new QHBoxLayout;
    loadRow->addWidget(clear);
    loadRow->addSpacing(16);
    loadRow->addWidget(new QLabel(QStringLiteral("ファイルから読み出し："), this));
    loadRow->addWidget(loadEdit_, 1);
    loadRow->addWidget(browse);
    loadRow->addSpacing(16);
    loadRow->addWidget(fromFolder);
    top->addLayout(loadRow);

    auto* form = new QGroupBox(this);
    auto* grid = new QGridLayout(form);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(single_);
    typeRow->addWidget(multi_);
    typeRow->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("DATA_TYPE："), form), 0, 0);
    grid->addLayout(typeRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("DATE："), form), 0, 2);
    grid->addWidget(date_, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("FILE_NAME："), form), 1, 0);
    grid->addWidget(fileName_, 1, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("PLACEMENT1："), form), 2, 0);
    grid->addWidget(placement1_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("PLACEMENT2："), form), 2, 2);
    grid->addWidget(placement2_, 2, 3);
    // Seven characters need little room; the free space goes to the right.
    const int shortField = fontMetrics().horizontalAdvance(QStringLiteral("国国国国国国国")) + 24;
    placement1_->setFixedWidth(shortField);
    placement2_->setFixedWidth(shortField);
    date_->setFixedWidth(shortField);
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(4, 16);
    auto* rowButtons = new QVBoxLayout;
    rowButtons->addWidget(add);
    rowButtons->addWidget(edit);
    rowButtons->addWidget(remove);
    // The add, edit and delete buttons sit in column 5 and span the three form rows.
    grid->addLayout(rowButtons, 0, 5, 3, 1);
    top->addWidget(form);

    auto* closingRow = new QHBoxLayout;
    closingRow->addStretch();
    closingRow->addWidget(save);
    closingRow->addWidget(exit);
    top->addLayout(closingRow);

    connect(clear, &QPushButton::clicked, this, &CCreateFileDlg::clearAll);
    // textEdited comes just before textChanged for what the user typed or pasted.
    connect(loadEdit_, &QLineEdit::textEdited, this, &CCreateFileDlg::fieldEdited);
    connect(loadEdit_, &QLineEdit::textChanged, this, &CCreateFileDlg::fieldChanged);
    loadEdit_->installEventFilter(this);
    connect(browse, &QPushButton::clicked, this, &CCreateFileDlg::browseForTable);
    connect(fromFolder, &QPushButton::clicked, this, &CCreateFileDlg::addFromFolder);
    connect(add, &QPushButton::clicked, this, &CCreateFileDlg::addRow);
    connect(edit, &QPushButton::clicked, this, &CCreateFileDlg::editRow);
    connect(remove, &QPushButton::clicked, this, &CCreateFileDlg::deleteRows);
    connect(save, &QPushButton::clicked, this, &CCreateFileDlg::saveTable);
    connect(exit, &QPushButton::clicked, this, &CCreateFileDlg::finish);
    // The Delete key in the list does what "削除" does.
    auto* deleteKey = new QShortcut(QKeySequence::Delete, list_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, &CCreateFileDlg::deleteRows);
    // Both signals are needed: clicking a row that is already selected changes no selection, but
    // it should still copy that row back over a form the user has since changed.
    connect(list_, &QTableView::clicked, this, &CCreateFileDlg::copySelectedRowToForm);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CCreateFileDlg::copySelectedRowToForm);
}

const std::vector<LocationTableRow>& CCreateFileDlg::rows() const { return model_->rows(); }

// Returns whole selected rows in ascending order, so front() is the topmost row that editRow
// changes; removeRowsAndRenumber receives them sorted.
std::vector<int> CCreateFileDlg::selectedRows() const {
    std::vector<int> out;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) out.push_back(index.row());
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the list and form to their starting state. Clearing loadText_ lets the same path load
// again even when it is typed. loadEdit_->clear() reaches fieldChanged with empty text, and
// loadPath ignores empty text.
void CCreateFileDlg::clearAll() {
    model_->clear();
    unsaved_ = false;
    loadText_.clear();
    single_->setChecked(true);
    date_->setDate(QDate::currentDate());
    loadEdit_->clear();
    fileName_->clear();
    // setLimitedText also puts the limit back to seven characters.
    setLimitedText(placement1_, {});
    setLimitedText(placement2_, {});
}

QString CCreateFileDlg::discardQuestion() {
    return QStringLiteral("一覧に保存していない行があります。\n一覧を空にしてファイルから読み出しますか？");
}

// None gives an empty text. CannotOpen adds the system reason for errorNumber. The other faults
// share one heading and add a fixed reason. The path is shown with native separators.
QString CCreateFileDlg::notLoadedText(const QString& path, LocationTableFault fault, int errorNumber) {
    QString reason;
    switch (fault) {
        case LocationTableFault::None:
            return {};
        case LocationTableFault::CannotOpen:
            return QStringLiteral("測定場所管理表を開けません。\n%1\n%2")
                .arg(QDir::toNativeSeparators(path), QString::fromStdString(errorReason(errorNumber)));
        case LocationTableFault::NotAFile:
            reason = QStringLiteral("ファイルではありません（フォルダなど）。");
            break;
        case LocationTableFault::Empty:
            reason = QStringLiteral("ファイルが空です。");
            break;
        case LocationTableFault::Binary:
            reason = QStringLiteral("文字以外のデータを含んでいます（テキストのCSVファイルではありません）。");
            break;
        case LocationTableFault::OtherHeader:
            reason = QStringLiteral("1行目が見出し「NO,DATA_TYPE,DATE,…」ではありません。");
            break;
        case LocationTableFault::NoItem:
            reason = QStringLiteral("NOが1～100000の行がありません。");
            break;
    }
    return QStringLiteral("測定場所管理表ではないため読み出せません。\n%1\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Only user input emits textEdited, so setText from code leaves typing_ false.
void CCreateFileDlg::fieldEdited() { typing_ = true; }

void CCreateFileDlg::fieldChanged() {
    // Typing stays quiet: a text on its way to a path names nothing, or names a file
    // that is not a table yet ("list.csv" on the way to "list.csv2"). It loads as soon
    // as it names a table other than the one the list came from. A drop, "参照" or the
    // program setting the text is meant whole and says why a file cannot be loaded.
    const bool typed = std::exchange(typing_, false);
    const QString text = loadEdit_->text();
    // A typed text equal to the one the list came from is not loaded again. Example: the list came
    // from a.csv; the user types a.csv2 (not a table, nothing happens) and then backspaces to
    // a.csv; the list is left alone. Whole changes always load.
    if (!(typed && text == loadText_)) loadPath(text, typed ? LoadTrigger::Typing : LoadTrigger::Whole);
    // This is read after loadPath because loadPath may have put the previous text back; the next
    // refusal restores to this value.
    fieldText_ = loadEdit_->text();
}

void CCreateFileDlg::loadFromField() { loadPath(loadEdit_->text(), LoadTrigger::Whole); }

void CCreateFileDlg::loadPath(const QString& path, LoadTrigger trigger) {
    // An empty field names nothing and gives no message, even for a whole change such as clear().
    if (path.isEmpty()) return;
    LocationTableLoad load = loadLocationTableRows(toPath(path));
    if (!load.ok()) {
        // The list stays as it was.
        if (trigger == LoadTrigger::Whole) {
            // A file that cannot be read failed; one that is not a table was the wrong choice.
            const QString text = notLoadedText(path, load.fault, load.errorNumber);
            // An open failure is reported as an error with the system reason; a file that is not a
            // table gets only a warning.
            if (load.fault == LocationTableFault::CannotOpen)
                MessageBoxes::error(this, text);
            else
                MessageBoxes::warn(this, text);
        }
        return;
    }
    // Rows added or changed since the list was loaded or saved would be lost: ask
    // first; No keeps the list and takes the field's last change back.
    if (unsaved_ && model_->rowCount() > 0 && !MessageBoxes::ask(this, discardQuestion())) {
        // With Enter the text did not change, so there is nothing to take back.
        if (loadEdit_->text() != fieldText_) {
            const int grown = static_cast<int>(loadEdit_->text().size() - fieldText_.size());
            // The cursor moves back by the number of characters the change added. Example:
            // fieldText_ "a.cs", the user types "v" to make "a.csv" with the cursor at 5; grown is
            // 1, so the cursor goes to 4. The clamp keeps a shrinking change in range.
            const int cursor = std::clamp(loadEdit_->cursorPosition() - grown, 0, static_cast<int>(fieldText_.size()));
            // Blocking signals keeps setText from calling fieldChanged again, which would start
            // another load and another question.
            const QSignalBlocker quiet(loadEdit_);
            loadEdit_->setText(fieldText_);
            loadEdit_->setCursorPosition(cursor);
        }
        return;
    }
    unsaved_ = false;
    loadText_ = path;
    model_->setRows(std::move(load.rows));
}

bool CCreateFileDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter in "ファイルから読み出し" reads the file named there and nothing else: it
    // does not reach the dialog, whose default button "終了" would end it.
    if (watched == loadEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            loadFromField();
            // Returning true consumes the key press, so the dialog never sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CCreateFileDlg::browseForTable() {
    QString path = FileDialogs::openFile(this, QStringLiteral("ファイルを開く"), kTableFilter, loadEdit_->text(),
                                         FileKind::LocationTable);
    if (path.isEmpty()) return;
    // When the chosen path is already in the field, setText would not count as a fresh load, so
    // the field is read directly instead.
    if (path == loadEdit_->text())
        loadFromField();  // the same file again: read it afresh
    else
        loadEdit_->setText(path);
}

void CCreateFileDlg::setLimitedText(QLineEdit* edit, const QString& text) {
    // A hand-made table may hold a longer name than can be typed; show it whole rather
    // than cut it, so that "編集" does not shorten it unasked.
    edit->setMaxLength(std::max<int>(kPlacementLength, static_cast<int>(text.size())));
    edit->setText(text);
}

void CCreateFileDlg::copySelectedRowToForm() {
    std::vector<int> selected = selectedRows();
    // The form is filled only when exactly one row is selected; with none or several selected it
    // stays as it is.
    if (selected.size() != 1) return;
    const LocationTableRow& row = model_->row(selected.front());
    // A DATA_TYPE other than SINGLE or MULTI leaves the radio buttons as they were.
    if (row[kColDataType] == "SINGLE") single_->setChecked(true);
    if (row[kColDataType] == "MULTI") multi_->setChecked(true);
    const std::string& date = row[kColDate];
    auto part = [&](size_t from, size_t length) {
        // Each part takes length characters from from and reads a number with leadingInteger. A
        // part that starts past the end of the string gives 0, so a short DATE value yields an
        // invalid QDate and the picker keeps its date.
        return from < date.size() ? static_cast<int>(leadingInteger(std::string_view(date).substr(from, length))) : 0;
    };
    QDate d(part(0, 4), part(4, 2), part(6, 2));
    if (d.isValid()) date_->setDate(d);
    // The row holds the file's encoded bytes; fromSj turns them into text for the edits.
    fileName_->setText(fromSj(SjView{row[kColFileName]}));
    setLimitedText(placement1_, fromSj(SjView{row[kColPlacement1]}));
    setLimitedText(placement2_, fromSj(SjView{row[kColPlacement2]}));
}

// NO is left empty for the caller to fill. FILE_TYPE is always CSV, and DATE uses the yyyyMMdd
// form that copySelectedRowToForm reads back.
LocationTableRow CCreateFileDlg::rowFromForm() const {
    LocationTableRow row;
    row[kColDataType] = multi_->isChecked() ? "MULTI" : "SINGLE";
    row[kColDate] = date_->date().toString(QStringLiteral("yyyyMMdd")).toStdString();
    row[kColFileType] = "CSV";
    row[kColFileName] = toSj(fileName_->text()).bytes;
    row[kColPlacement1] = toSj(placement1_->text()).bytes;
    row[kColPlacement2] = toSj(placement2_->text()).bytes;
    return row;
}

void CCreateFileDlg::addRow() {
    const QString name = fileName_->text();
    if (name.isEmpty()) {
        MessageBoxes::warn(this, QStringLiteral("ファイル名を入力してください。"));
        return;
    }
    // The name must contain csv or CSV somewhere in it; other mixes of case are refused.
    if (!name.contains(QStringLiteral("csv")) && !name.contains(QStringLiteral("CSV"))) {
        MessageBoxes::warn(this, QStringLiteral("拡張子が集計対象外のため\n追加できません"));
        return;
    }
    LocationTableRow row = rowFromForm();
    // The new NO is the row count plus one; with three rows listed, the new row gets 4.
    row[kColNo] = std::to_string(model_->rowCount() + 1);
    model_->appendRows({row});
    unsaved_ = true;
    list_->scrollToBottom();
}

void CCreateFileDlg::editRow() {
    std::vector<int> selected = selectedRows();
    if (selected.empty()) {
        MessageBoxes::warn(this, QStringLiteral("行を選択してください。"));
        return;
    }
    // Only the topmost selected row is changed, even when several are selected.
    const int index = selected.front();
    const LocationTableRow& current = model_->row(index);
    // Rows whose DATA_TYPE is neither SINGLE nor MULTI, or whose FILE_TYPE is not CSV, are refused
    // here, because a form row would replace their type.
    if ((current[kColDataType] != "SINGLE" && current[kColDataType] != "MULTI") || current[kColFileType] != "CSV") {
        MessageBoxes::warn(this, QStringLiteral("「データロガー」「PNG」「MP4」は集計対象外のため\n編集できません"));
        return;
    }
    if (fileName_->text().isEmpty()) {
        MessageBoxes::warn(this, QStringLiteral("ファイル名を入力してください。"));
        return;
    }
    LocationTableRow row = rowFromForm();
    // The edited row keeps its NO, so the numbering stays as it was.
    row[kColNo] = current[kColNo];
    model_->replaceRow(index, row);
    unsaved_ = true;
}

void CCreateFileDlg::deleteRows() {
    std::vector<int> selected = selectedRows();
    if (selected.empty()) {
        MessageBoxes::warn(this, QStringLiteral("行を選択してください。"));
        return;
    }
    model_->removeRowsAndRenumber(selected);
    unsaved_ = true;
}

void CCreateFileDlg::addFromFolder() {
    // The folder browser starts in the folder scanned last in this session, else in the folder of
    // the load field's path, else wherever the dialog chooses.
    QString initial = !lastScanFolder_.isEmpty()    ? lastScanFolder_
                      : loadEdit_->text().isEmpty() ? QString()
                                                    : QFileInfo(loadEdit_->text()).absolutePath();
    QString folder = FileDialogs::chooseFolder(this, QStringLiteral("測定データのフォルダを選択してください。"),
                                               initial, FileKind::MeterData);
    if (folder.isEmpty()) return;
    lastScanFolder_ = folder;
    MeterFolderScan scan = scanMeterFolder(toPath(folder));
    // Only files not already listed become rows, and they are appended after the existing rows;
    // first is where scrolling lands when any were added.
    std::vector<LocationTableRow> fresh = rowsNotYetListed(model_->rows(), scan.files);
    const int first = model_->rowCount();
    model_->appendRows(fresh);
    if (!fresh.empty()) {
        unsaved_ = true;
        list_->scrollTo(model_->index(first, 0), QAbstractItemView::PositionAtTop);
    }

    // Nothing usable or unusable found: say so. Everything found already listed and nothing
    // unusable: say that instead. When unusable names exist, their warning below is the only
    // message.
    if (scan.files.empty() && scan.unusable.empty()) {
        MessageBoxes::inform(this, QStringLiteral("選択したフォルダに測定データ（CSVファイル）が見つかりません。"));
    } else if (fresh.empty() && !scan.files.empty() && scan.unusable.empty()) {
        MessageBoxes::inform(this, QStringLiteral("見つかった測定データはすべて一覧にあります。"));
    }
    if (!scan.unusable.empty()) {
        QString text = QStringLiteral("次のファイルは名前に「,」または使用できない文字が含まれるため\n追加できません");
        // Example: 13 unusable names list the first 10, followed by a line counting the other 3.
        for (size_t i = 0; i < scan.unusable.size() && i < kListedUnusableNames; ++i)
            text += QStringLiteral("\n") + QString::fromUtf8(scan.unusable[i]);
        if (scan.unusable.size() > kListedUnusableNames)
            text += QStringLiteral("\nほか%1件").arg(scan.unusable.size() - kListedUnusableNames);
        MessageBoxes::warn(this, text);
    }
}

// The save dialog starts at the last path saved in this session, else at the load field's path. An
// empty choice or a declined overwrite returns Cancelled without writing anything.
CCreateFileDlg::SaveOutcome CCreateFileDlg::runSave() {
    QString path = FileDialogs::saveFile(this, QStringLiteral("名前を付けて保存"), kTableFilter,
                                         lastSaved_.isEmpty() ? loadEdit_->text() : lastSaved_, QStringLiteral("csv"),
                                         FileKind::LocationTable);
    if (path.isEmpty() || !FileDialogs::confirmOverwrite(this, path)) return SaveOutcome::Cancelled;
    std::string error;
    if (!writeLocationTable(toPath(path), model_->rows(), &error)) {
        MessageBoxes::error(this, QStringLiteral("測定場所管理表を保存できませんでした。\n%1\n%2")
                                      .arg(QDir::toNativeSeparators(path), QString::fromStdString(error)));
        return SaveOutcome::Failed;
    }
    // A successful write becomes the start for the next save and clears unsaved_; the load field
    // and loadText_ stay as they were.
    lastSaved_ = path;
    unsaved_ = false;
    return SaveOutcome::Saved;
}

// Only Saved returns true; Cancelled and Failed both return false.
bool CCreateFileDlg::saveTable() { return runSave() == SaveOutcome::Saved; }

// Declining the question, or cancelling the save dialog, still closes the dialog without writing;
// only a failed write keeps it open.
void CCreateFileDlg::finish() {
    // A failed save keeps the dialog open: closing would throw the list away.
    if (MessageBoxes::ask(this, QStringLiteral("測定場所管理表を保存しますか？")) && runSave() == SaveOutcome::Failed)
        return;
    accept();
}

}  // namespace mireva::ui
