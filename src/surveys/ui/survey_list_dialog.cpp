/*
 * A dialog that lists the library's surveys, either to open one (with delete, export and import)
 * or to pick one to compare with. reload flushes pending saves through CurrentSurvey, reads every
 * listing into listings_, then calls filter. filter decides which positions of listings_ the
 * SurveyListModel shows. The model keeps a reference to listings_ and converts text only when a
 * cell is painted. The selection is tracked by SurveyId rather than by row, so it survives reloads
 * and new search text. chooseSelected stores the choice and accepts the dialog; run uses runner_
 * in place of exec when it is set.
 */
#include "surveys/ui/survey_list_dialog.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "surveys/survey_file.h"
#include "surveys/survey_library.h"
#include "surveys/ui/current_survey.h"
#include "uikit/file_dialogs.h"
#include "uikit/message_boxes.h"
#include "uikit/qt_path.h"
#include "uikit/qt_text.h"
#include "uikit/ui_fonts.h"

namespace mireva::ui {

namespace {

// Column widths in pixels, in column order. They are also summed for the dialog's first width.
constexpr int kColumns = 6;
constexpr int kColumnWidths[kColumns] = {260, 100, 120, 100, 130, 130};

// Converts a code page 932 string for display.
QString text(const std::string& cp932) { return fromSj(SjView{cp932}); }

}  // namespace

// The listings shown: positions into the dialog's listings, converted to UTF-16 only
// when a cell is painted (a library may hold ten thousand surveys).
class SurveyListModel : public QAbstractTableModel {
public:
    // Holds only a reference: the dialog's listings_ must outlive the model. rows_ must be
    // replaced through show() after listings_ is read again, since rows_ holds positions into it.
    SurveyListModel(const std::vector<SurveyListing>& listings, QObject* parent)
        : QAbstractTableModel(parent), listings_(listings) {}

    // A full reset: rows_ and the bold row change together.
    void show(std::vector<size_t> rows, std::optional<SurveyId> current) {
        beginResetModel();
        rows_ = std::move(rows);
        current_ = current;
        endResetModel();
    }
    // Maps a table row to its position in rows_, then to the listing; row must be below
    // rowCount().
    const SurveyListing& listing(int row) const { return listings_[rows_[static_cast<size_t>(row)]]; }
    // The list's own face, bold: the current survey's row.
    void setFont(QFont font) {
        font.setBold(true);
        boldFont_ = font;
    }

    // A flat table: no item has children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const SurveyListing& l = listing(index.row());
        switch (role) {
            case Qt::DisplayRole:
                switch (index.column()) {
                    case 0:
                        // A survey without a property shows the placeholder text, drawn gray by
                        // the ForegroundRole case.
                        return l.property.empty() ? SurveyListDialog::noPropertyText() : text(l.property);
                    case 1:
                        return text(l.testDate);
                    case 2:
                        return text(l.tester);
                    case 3:
                        return l.places;
                    case 4:
                        return QString::fromStdString(surveyTimeText(l.readAt));
                    default:
                        return QString::fromStdString(surveyTimeText(l.changedAt));
                }
            case Qt::TextAlignmentRole:
                // Centers the place count, as headerData does for its title.
                return index.column() == 3 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
            case Qt::ForegroundRole:
                if (index.column() == 0 && l.property.empty()) return QColor(Qt::darkGray);
                return {};
            case Qt::FontRole:
                // The bold face and the tooltip appear only while a current survey is known and
                // this row is it.
                if (current_ && l.id == *current_) return boldFont_;
                return {};
            case Qt::ToolTipRole:
                if (current_ && l.id == *current_) return QStringLiteral("作業中の測定記録");
                return {};
            default:
                return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal) return {};
        if (role == Qt::TextAlignmentRole)
            return section == 3 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        return SurveyListDialog::columnTitle(section);
    }

private:
    const std::vector<SurveyListing>& listings_;
    std::vector<size_t> rows_;
    std::optional<SurveyId> current_;
    QFont boldFont_;
};

// column must be 0 to 5; there is no range check.
QString SurveyListDialog::columnTitle(int column) {
    static const QString titles[kColumns] = {QStringLiteral("物件名"),   QStringLiteral("試験日"),
                                             QStringLiteral("試験者"),   QStringLiteral("測定場所の数"),
                                             QStringLiteral("読込日時"), QStringLiteral("更新日時")};
    return titles[column];
}

// For example, 3 shown of 10 gives "10 件中 3 件", and 10 of 10 gives "10 件".
QString SurveyListDialog::countText(int shown, int total) {
    if (shown == total) return QStringLiteral("%1 件").arg(total);
    return QStringLiteral("%1 件中 %2 件").arg(total).arg(shown);
}

QString SurveyListDialog::emptyLibraryText() {
    return QStringLiteral("測定記録はまだありません。読込処理を行うと、読み込んだ現場が測定記録に保存されます。");
}

QString SurveyListDialog::noPropertyText() { return QStringLiteral("（物件名なし）"); }

QString SurveyListDialog::deleteQuestion(const SurveyListing& listing) {
    // The same placeholder as the list, so the question names the row as it is shown.
    const QString property = listing.property.empty() ? noPropertyText() : text(listing.property);
    return QStringLiteral("次の測定記録を削除しますか？\n%1（読込日時 %2）\n削除した測定記録は元に戻せません。")
        .arg(property, QString::fromStdString(surveyTimeText(listing.readAt)));
}

QString SurveyListDialog::shownCannotBeDeletedText() {
    return QStringLiteral("表示中の測定記録は削除できません。\n閉じてから削除してください。");
}
QString SurveyListDialog::deleteFailedText() { return QStringLiteral("測定記録を削除できませんでした。"); }
QString SurveyListDialog::exportedText() { return QStringLiteral("測定記録をエクスポートしました。"); }
QString SurveyListDialog::exportFailedText() { return QStringLiteral("測定記録をエクスポートできませんでした。"); }
QString SurveyListDialog::importedText() { return QStringLiteral("測定記録をインポートしました。"); }
QString SurveyListDialog::importRefusedText() {
    return QStringLiteral("測定記録をインポートできませんでした。何も追加していません。");
}

SurveyListDialog::SurveyListDialog(CurrentSurvey& surveys, Purpose purpose, QWidget* parent)
    : QDialog(parent), surveys_(surveys), purpose_(purpose) {
    // Both purposes share this class; the purpose decides the titles, the buttons and how filter
    // lists surveys.
    setObjectName(purpose == Purpose::Open ? "surveyOpenDialog" : "surveyCompareDialog");
    setWindowTitle(purpose == Purpose::Open ? QStringLiteral("測定記録を開く") : QStringLiteral("測定記録と比較"));

    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("物件名・試験者・測定場所で絞り込み"));
    search_->setClearButtonEnabled(true);
    auto* searchLabel = new QLabel(QStringLiteral("検索(&S)："));
    searchLabel->setBuddy(search_);
    count_ = new QLabel;
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The model is built on listings_ while it is still empty; reload at the end of the
    // constructor fills it.
    model_ = new SurveyListModel(listings_, this);
    list_ = new QTableView;
    list_->setModel(model_);
    list_->setFont(withJapaneseFace(list_->font()));
    // Must follow setFont on the list, so the bold face derives from the Japanese face.
    model_->setFont(list_->font());
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setAlternatingRowColors(true);
    list_->setTabKeyNavigation(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height of the font's height plus 6, so every row is the same height.
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < kColumns; ++c) list_->setColumnWidth(c, kColumnWidths[c]);

    const bool open = purpose == Purpose::Open;
    choose_ = new QPushButton(open ? QStringLiteral("開く") : QStringLiteral("比較"));
    // Only the choose button is a default, so Enter chooses while the other buttons keep
    // autoDefault off.
    choose_->setDefault(true);
    delete_ = new QPushButton(QStringLiteral("削除"));
    export_ = new QPushButton(QStringLiteral("エクスポート..."));
    import_ = new QPushButton(QStringLiteral("インポート..."));
    close_ = new QPushButton(open ? QStringLiteral("閉じる") : QStringLiteral("キャンセル"));
    for (QPushButton* b : {delete_, export_, import_, close_}) b->setAutoDefault(false);

    connect(search_, &QLineEdit::textChanged, this, &SurveyListDialog::filter);
    connect(list_, &QTableView::doubleClicked, this, &SurveyListDialog::chooseSelected);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SurveyListDialog::updateButtons);
    connect(choose_, &QPushButton::clicked, this, &SurveyListDialog::chooseSelected);
    connect(delete_, &QPushButton::clicked, this, &SurveyListDialog::deleteSelected);
    connect(export_, &QPushButton::clicked, this, &SurveyListDialog::exportSelected);
    connect(import_, &QPushButton::clicked, this, &SurveyListDialog::importFile);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(search_, 1);
    top->addSpacing(12);
    top->addWidget(count_);
    auto* buttons = new QHBoxLayout;
    if (open) {
        buttons->addWidget(import_);
        buttons->addWidget(export_);
        buttons->addWidget(delete_);
    } else {
        // When comparing, these buttons are only hidden; updateButtons still enables them, and
        // they stay out of the layout.
        for (QPushButton* b : {delete_, export_, import_}) b->hide();
        auto* note = new QLabel(QStringLiteral("今の測定データと比較する、以前の測定記録を選んでください。"));
        buttons->addWidget(note);
    }
    buttons->addStretch();
    buttons->addWidget(choose_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    // The list's frames, 24 more pixels and the six columns (840 pixels) make the width; the
    // layout margins are added. The height starts at 480.
    int width = 2 * list_->frameWidth() + 24;
    for (int w : kColumnWidths) width += w;
    resize(width + layout->contentsMargins().left() + layout->contentsMargins().right(), 480);

    // The current survey starts selected when it is listed.
    reload(surveys_.current());
    search_->setFocus();
}

int SurveyListDialog::run() {
    // A set runner_ takes the place of the modal loop.
    if (runner_) return runner_(*this);
    return exec();
}

void SurveyListDialog::reload(std::optional<SurveyId> select) {
    // Without a survey asked for, the one selected now stays selected.
    if (!select) select = selectedSurvey();
    // The current survey as the user left it a moment ago: its property, 更新日時.
    surveys_.saveNow();
    if (!surveys_.library().list(listings_)) {
        // The error is shown, but filter still runs on whatever listings_ holds.
        MessageBoxes::error(this, QStringLiteral("測定記録の一覧を読み込めませんでした。\n") +
                                      fromSj(surveys_.library().error().message));
    }
    filter();
    if (select) selectSurvey(*select);
}

void SurveyListDialog::filter() {
    // Taken before the model is reset, because a reset clears the selection.
    const std::optional<SurveyId> selected = selectedSurvey();
    const Sj search = toSj(search_->text());
    std::vector<size_t> rows;
    // When opening, the count compares with every listing. When comparing, it compares with the
    // candidates only. For example, 10 listings, 4 candidates and 2 matches show "4 件中 2 件".
    size_t total = listings_.size();
    if (purpose_ == Purpose::Open) {
        rows = filterListings(listings_, search);
    } else {
        // The current property's surveys first; the current survey itself is not offered.
        const std::vector<size_t> candidates =
            comparisonCandidates(listings_, surveys_.current().value_or(0), surveys_.currentProperty());
        total = candidates.size();
        for (size_t i : candidates)
            if (listingMatches(listings_[i], search)) rows.push_back(i);
    }
    model_->show(std::move(rows), surveys_.current());
    // With nothing to count, the note about an empty library takes the place of the count, for
    // either purpose.
    count_->setText(total == 0 ? emptyLibraryText() : countText(model_->rowCount(), static_cast<int>(total)));
    count_->setToolTip(count_->text());
    // The selection stays on its survey while it is listed; else the first row.
    if (!selected || !selectSurvey(*selected)) {
        // Falls back to the first row when the selected survey is no longer listed.
        if (model_->rowCount() > 0) list_->selectRow(0);
    }
    updateButtons();
}

const SurveyListing& SurveyListDialog::listingAt(int row) const { return model_->listing(row); }

int SurveyListDialog::rowCount() const { return model_->rowCount(); }

// A linear search over the rows shown. It returns false when the survey is filtered out or gone.
bool SurveyListDialog::selectSurvey(SurveyId id) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->listing(row).id != id) continue;
        list_->selectRow(row);
        list_->scrollTo(model_->index(row, 0));
        return true;
    }
    return false;
}

std::optional<SurveyId> SurveyListDialog::selectedSurvey() const {
    // Returns nothing until the list and its selection model exist.
    if (!list_ || !list_->selectionModel()) return std::nullopt;
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    if (rows.isEmpty()) return std::nullopt;
    return model_->listing(rows.first().row()).id;
}

void SurveyListDialog::updateButtons() {
    const bool selected = selectedSurvey().has_value();
    choose_->setEnabled(selected);
    delete_->setEnabled(selected);
    export_->setEnabled(selected);
}

void SurveyListDialog::chooseSelected() {
    const std::optional<SurveyId> id = selectedSurvey();
    if (!id) return;
    chosen_ = id;
    // The listing is copied from the selected row at the moment of choosing.
    chosenListing_ = model_->listing(list_->selectionModel()->selectedRows().first().row());
    accept();
}

void SurveyListDialog::deleteSelected() {
    const std::optional<SurveyId> id = selectedSurvey();
    if (!id) return;
    // Only a survey that is both current and shown is refused. A current but closed survey can be
    // deleted; CurrentSurvey::remove then forgets it.
    if (surveys_.shown() && surveys_.current() == id) {
        MessageBoxes::warn(this, shownCannotBeDeletedText());
        return;
    }
    const int row = list_->selectionModel()->selectedRows().first().row();
    if (!MessageBoxes::ask(this, deleteQuestion(model_->listing(row)))) return;
    // The row that takes its place is selected afterwards.
    std::optional<SurveyId> following;
    // The next row, or else the one before. Deleting row 4 of 5 selects row 3; deleting the only
    // row selects nothing.
    if (row + 1 < model_->rowCount())
        following = model_->listing(row + 1).id;
    else if (row > 0)
        following = model_->listing(row - 1).id;
    Sj error;
    if (!surveys_.remove(*id, error)) {
        MessageBoxes::error(this, deleteFailedText() + "\n" + fromSj(error));
        // After a failure the list is read again, and the survey still selected stays selected.
        reload(std::nullopt);
        return;
    }
    reload(following);
}

void SurveyListDialog::exportSelected() {
    const std::optional<SurveyId> id = selectedSurvey();
    if (!id) return;
    const SurveyListing& listing = model_->listing(list_->selectionModel()->selectedRows().first().row());
    const QString name = FileDialogs::outputName(
        text(listing.property), QStringLiteral("測定記録"),
        QDateTime::fromSecsSinceEpoch(listing.readAt).toString(QStringLiteral("yyyyMMdd")), QStringLiteral("mireva"));
    const QString chosen = FileDialogs::saveFile(this, QStringLiteral("測定記録のエクスポート"),
                                                 QStringLiteral("測定記録ファイル (*.mireva)"), name,
                                                 QStringLiteral("mireva"), FileKind::SurveyFile);
    // A cancelled dialog or a refused overwrite ends here with nothing written.
    if (chosen.isEmpty() || !FileDialogs::confirmOverwrite(this, chosen)) return;
    Sj error;
    if (!surveys_.exportTo(*id, toPath(chosen), error)) {
        MessageBoxes::error(this, exportFailedText() + "\n" + fromSj(error));
        return;
    }
    MessageRequest done{exportedText()};
    done.details = chosen;
    MessageBoxes::show(this, done);
}

void SurveyListDialog::importFile() {
    const QString chosen = FileDialogs::openFile(this, QStringLiteral("測定記録のインポート"),
                                                 QStringLiteral("測定記録ファイル (*.mireva);;すべてのファイル (*)"),
                                                 {}, FileKind::SurveyFile);
    if (chosen.isEmpty()) return;
    // The import goes straight to the library; no saveNow is needed, since no survey of the
    // working files changes.
    const std::optional<SurveyId> id = surveys_.library().importFrom(toPath(chosen));
    if (!id) {
        MessageBoxes::error(this, importRefusedText() + "\n" + fromSj(surveys_.library().error().message));
        return;
    }
    // Clearing the search makes sure the imported survey is listed, so reload can select it.
    search_->clear();
    reload(*id);
    MessageBoxes::inform(this, importedText());
}

}  // namespace mireva::ui
