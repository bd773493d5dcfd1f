/*
 * Edits the report's print data in a dialog: one labelled line edit for each entry of kFields,
 * each tied by a member pointer to a std::string of PrintData2 and converted through fromSj and
 * toSj. The constructor reads the format names (for the window title) and the print data from the
 * settings file, then fills the edits. saveAndClose turns each edit back into bytes, cuts it to
 * its capacity and writes the file, and it closes only after that succeeded. Typing limits come
 * from applyInputLimit, which keeps an over-long stored value intact.
 */
#include "reports/ui/report_data_form.h"
#include "core/cp932.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include "uikit/message_boxes.h"
#include "uikit/qt_text.h"
#include "settings/settings_file.h"

namespace mireva::ui {

namespace {

// One row of the form: its label text, the number used in the edit's object name, the character
// limit for typing, and the PrintData2 field it shows and stores.
struct FieldInfo {
    const char* label;
    int id;
    int limit;
    std::string PrintData2::*member;
};

// The order here is the row order of the grid and the index used for edits_ and Field, so the
// entries must stay in Field order.
const FieldInfo kFields[CSetDoc2Dlg::FieldCount] = {
    {"報告書名：", 1167, 16, &PrintData2::report},    {"件名：", 1168, 16, &PrintData2::subject},
    {"タイトル：", 1159, 16, &PrintData2::title},     {"物件名：", 1160, 10, &PrintData2::properName},
    {"試験日：", 1161, 16, &PrintData2::measureDate}, {"天候：", 1162, 16, &PrintData2::weather},
    {"試験者：", 1163, 16, &PrintData2::measureName}, {"測定器具：", 1164, 16, &PrintData2::measureEquip},
    {"フッター：", 1165, 16, &PrintData2::footer},    {"追記事項：", 1166, 60, &PrintData2::addNote},
};

// An input limit that a longer stored value does not break: the value is shown in
// full, can be shortened, and cannot grow while it is over the limit.
class GrowthLimit : public QValidator {
public:
    // last_ starts at the stored text's length. For example, a stored value of 20 characters with
    // a limit of 16 may stay at 20.
    GrowthLimit(QLineEdit* edit, int limit) : QValidator(edit), limit_(limit), last_(edit->text().size()) {
        // After each accepted change, last_ becomes the new length, so shortening lowers the
        // ceiling: from 20 down to 18 means 19 is then refused.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { last_ = t.size(); });
    }
    State validate(QString& input, int&) const override {
        // A text is accepted if it is within the limit, or no longer than it was last. Once it is
        // down to 16 or fewer characters, it may grow again up to 16.
        return input.size() <= limit_ || input.size() <= last_ ? Acceptable : Invalid;
    }

private:
    int limit_;
    qsizetype last_;
};

// A value that fits gets a plain maximum length. A longer one gets a validator parented to the
// edit, because setMaxLength would cut the stored text.
void applyInputLimit(QLineEdit* edit, int limit) {
    if (edit->text().size() <= limit)
        edit->setMaxLength(limit);
    else
        edit->setValidator(new GrowthLimit(edit, limit));
}

}  // namespace

int CSetDoc2Dlg::inputLimit(Field field) { return kFields[field].limit; }

CSetDoc2Dlg::CSetDoc2Dlg(std::filesystem::path settingsFile, QWidget* parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile)), settings_(ReportSettings::defaults()) {
    setObjectName("CSetDoc2Dlg");
    SettingsFile file(settingsFile_);
    file.readFormatNames(settings_);
    // The format names must be read first, because the title comes from format1.
    setWindowTitle(fromSj(SjView{settings_.format1}));
    file.readPrintData2(settings_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    for (int f = 0; f < FieldCount; ++f) {
        const FieldInfo& info = kFields[f];
        auto* label = new QLabel(QString::fromUtf8(info.label), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edit%1").arg(info.id));
        // Each edit shows the field its member pointer selects in the print data just read.
        edit->setText(fromSj(SjView{settings_.printData2.*info.member}));
        // Puts the cursor at the start, so the beginning of a long value is what shows.
        edit->setCursorPosition(0);
        applyInputLimit(edit, info.limit);
        // AddNote takes 60 characters against 16 or 10 for the others, hence the wider edit.
        edit->setMinimumWidth(f == AddNote ? 460 : 220);
        label->setBuddy(edit);
        grid->addWidget(label, f, 0);
        grid->addWidget(edit, f, 1, Qt::AlignLeft);
        edits_[f] = edit;
    }

    save_ = new QPushButton(QStringLiteral("保存"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    save_->setDefault(true);
    save_->setAutoDefault(true);
    connect(save_, &QPushButton::clicked, this, &CSetDoc2Dlg::saveAndClose);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setSizeGripEnabled(false);
}

void CSetDoc2Dlg::saveAndClose() {
    for (int f = 0; f < FieldCount; ++f) {
        const FieldInfo& info = kFields[f];
        // The typed limits count characters, while the stored capacity is applied to the converted
        // bytes through cp932Prefix. AddNote has its own capacity.
        const int capacity = f == AddNote ? kAddNoteCapacity : kPrintDataCapacity;
        settings_.printData2.*info.member = std::string(cp932Prefix(toSj(edits_[f]->text()).bytes, capacity));
    }
    std::string error;
    if (!SettingsFile(settingsFile_).writePrintData2(settings_, &error)) {
        // The form stays open with what the user typed, so nothing is lost.
        MessageBoxes::error(
            this, QStringLiteral("印刷データを保存できませんでした。\n%1").arg(QString::fromStdString(error)));
        return;
    }
    // The dialog is accepted only after the file was written.
    accept();
}

void showReportDataForm(QWidget* parent, const std::filesystem::path& settingsFile) {
    // The dialog lives on the stack, so it is destroyed when exec returns.
    CSetDoc2Dlg dialog(settingsFile, parent);
    dialog.exec();
}

}  // namespace mireva::ui
