/*
 * Builds the three operation pages from dialog-unit templates: every control is placed with
 * dluRect or dluSize, and each button only emits a signal of its page. The panel reads the pages'
 * fields when it handles a signal: the offset group, sign and typed value, the row number kept for
 * a move, and the chosen CSV path. RowPage and OtherPage check the entry or ask for a file before
 * they emit, and keep what was entered so it can be read afterwards. RowPage's constructor shifts
 * its controls and group box to fit the label and title font it actually gets.
 */
#include "panel/ui/operation_pages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "uikit/dialog_units.h"
#include "uikit/file_dialogs.h"
#include "uikit/message_boxes.h"

namespace mireva::ui {
namespace {

// The label takes the template rectangle raised by 3 pixels and made 6 pixels taller. It is
// widened to its size hint when its text needs more room than the template gives. Callers use the
// returned label to place the controls that follow it.
QLabel* addLabel(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* label = new QLabel(text, parent);
    // Static texts of the templates are sized for the dialog font; let them run on.
    const QRect r = dluRect(x, y, w, h);
    label->setGeometry(r.x(), r.y() - 3, std::max(r.width(), label->sizeHint().width()), r.height() + 6);
    return label;
}

// Combo boxes always get a height of 14 units; only x, y and width come from the caller.
void placeCombo(QComboBox* combo, int x, int y, int w) {
    const QRect r = dluRect(x, y, w, 14);
    combo->setGeometry(r);
}

}  // namespace

// The size is fixed, so the tab widget cannot stretch a page. The white window colour shows only
// because autoFillBackground makes the page paint its palette's background.
OperationPage::OperationPage(int widthUnits, int heightUnits, QWidget* parent) : QWidget(parent) {
    setFixedSize(dluSize(widthUnits, heightUnits));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

QPushButton* OperationPage::addButton(const QString& label, int x, int y, int w, int h) {
    auto* button = new QPushButton(label, this);
    button->setGeometry(dluRect(x, y, w, h));
    // Buttons are not auto-default, so none of them takes the default-button role when it gets
    // focus.
    button->setAutoDefault(false);
    return button;
}

// The eleven group items are added in the order offsetGroup() reports, 0 to 10, with "ALL" last.
// Each of the seven buttons forwards exactly one signal.
OffsetPage::OffsetPage(QWidget* parent) : OperationPage(340, 52, parent) {
    setObjectName("offsetPage");
    addLabel(this, QStringLiteral("オフセット帯域："), 18, 18, 49, 8);
    group_ = new QComboBox(this);
    group_->addItems({QStringLiteral("地デジ"), QStringLiteral("BS/CS"), QStringLiteral("CATV"),
                      QStringLiteral("CATV上り"), QStringLiteral("JCSAT-3A/4B"), QStringLiteral("SCC-B/C"),
                      QStringLiteral("FM"), QStringLiteral("ｽｶﾊﾟｰ!ﾌﾟﾚﾐｱﾑ光"), QStringLiteral("LTE"),
                      QStringLiteral("PILOT"), QStringLiteral("ALL")});
    group_->setCurrentIndex(0);
    placeCombo(group_, 6, 30, 81);
    addLabel(this, QStringLiteral("オフセット値："), 93, 18, 41, 8);
    sign_ = new QComboBox(this);
    sign_->addItems({QStringLiteral("＋"), QStringLiteral("－")});
    sign_->setCurrentIndex(0);
    placeCombo(sign_, 92, 30, 29);
    value_ = new QLineEdit(this);
    // Four characters allow a value such as "10.5". What is typed is checked only when the panel
    // handles offsetTyped.
    value_->setMaxLength(4);
    value_->setGeometry(dluRect(126, 30, 30, 14));
    addLabel(this, QStringLiteral("dB"), 159, 34, 9, 8);

    // This button is 31 units tall, spanning the rows of the step buttons at y 19 to 49.
    connect(addButton(QStringLiteral("オフセット"), 171, 19, 50, 31), &QPushButton::clicked, this,
            &OffsetPage::offsetTyped);
    connect(addButton(QStringLiteral("－10dB"), 226, 3, 50, 14), &QPushButton::clicked, this,
            &OffsetPage::offsetMinusTen);
    connect(addButton(QStringLiteral("－1dB"), 226, 19, 50, 14), &QPushButton::clicked, this,
            &OffsetPage::offsetMinusOne);
    connect(addButton(QStringLiteral("－0.1dB"), 226, 35, 50, 14), &QPushButton::clicked, this,
            &OffsetPage::offsetMinusTenth);
    connect(addButton(QStringLiteral("+10dB"), 281, 3, 50, 14), &QPushButton::clicked, this,
            &OffsetPage::offsetPlusTen);
    connect(addButton(QStringLiteral("＋1dB"), 281, 19, 50, 14), &QPushButton::clicked, this,
            &OffsetPage::offsetPlusOne);
    connect(addButton(QStringLiteral("+0.1dB"), 281, 35, 50, 14), &QPushButton::clicked, this,
            &OffsetPage::offsetPlusTenth);
}

int OffsetPage::offsetGroup() const { return group_->currentIndex(); }
int OffsetPage::signItem() const { return sign_->currentIndex(); }
QString OffsetPage::offsetText() const { return value_->text(); }

RowPage::RowPage(QWidget* parent) : OperationPage(300, 52, parent) {
    setObjectName("rowPage");
    auto* box = new QGroupBox(QStringLiteral("行の並び替え"), this);
    box->setGeometry(dluRect(11, 0, 152, 48));
    // The box is created first but lowered, so it does not cover the buttons and field added after
    // it.
    box->lower();
    QPushButton* up = addButton(QStringLiteral("UP"), 20, 10, 54, 16);
    QPushButton* down = addButton(QStringLiteral("DOWN"), 20, 28, 54, 16);
    connect(up, &QPushButton::clicked, this, &RowPage::movePlacesUp);
    connect(down, &QPushButton::clicked, this, &RowPage::movePlacesDown);
    QLabel* moveLabel = addLabel(this, QStringLiteral("移動先の行No"), 77, 15, 52, 8);
    moveEdit_ = new QLineEdit(this);
    moveEdit_->setMaxLength(5);
    // Only digits can be typed. An empty field still passes the validator, and moveTo() catches
    // that case.
    moveEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), moveEdit_));
    // The label is as wide as its text; the field starts after it, and the group box
    // reaches past the field when the text is wider than the template made room for.
    QRect edit = dluRect(125, 12, 30, 14);
    // Example: if the label's right edge ends at 260 pixels and the template puts the field at
    // 250, the field moves to 264.
    edit.moveLeft(std::max(edit.left(), moveLabel->geometry().right() + 4));
    moveEdit_->setGeometry(edit);
    QRect frame = box->geometry();
    frame.setRight(std::max(frame.right(), edit.right() + 6));
    box->setGeometry(frame);
    QPushButton* move = addButton(QStringLiteral("移動"), 75, 28, 80, 16);
    connect(move, &QPushButton::clicked, this, &RowPage::moveTo);
    // The group's title takes the height of its font: what the box holds starts below
    // it, and the box reaches down past its last button.
    const int titleBottom = box->y() + box->fontMetrics().height() + 2;
    // Example: with the box at y 0 and a font 15 pixels high, titleBottom is 17. If the UP button
    // sits at 16, the shift is 1, and all five controls move down one pixel.
    if (const int shift = titleBottom - up->y(); shift > 0) {
        for (QWidget* w : {static_cast<QWidget*>(up), static_cast<QWidget*>(down), static_cast<QWidget*>(moveLabel),
                           static_cast<QWidget*>(moveEdit_), static_cast<QWidget*>(move)})
            w->move(w->x(), w->y() + shift);
    }
    // The bottom is capped at height() - 1, so the box never reaches past the page's fixed height.
    frame.setBottom(std::min(
        height() - 1, std::max(frame.bottom(), std::max(down->geometry().bottom(), move->geometry().bottom()) + 4)));
    box->setGeometry(frame);
    // The delete button sits outside the group box, to its right.
    connect(addButton(QStringLiteral("行の削除"), 175, 10, 54, 33), &QPushButton::clicked, this,
            &RowPage::deletePlaces);
}

// An empty field only shows a warning and emits nothing. Otherwise the text is kept before the
// signal goes out, so the panel reads moveText() rather than the live field.
void RowPage::moveTo() {
    const QString text = moveEdit_->text();
    if (text.isEmpty()) {
        MessageBoxes::warn(this, QStringLiteral("移動先の行番号が入力されてません。"));
        return;
    }
    // At most the first 127 characters are kept.
    moveText_ = text.left(127);
    emit movePlacesTo();
}

OtherPage::OtherPage(QWidget* parent) : OperationPage(300, 52, parent) {
    setObjectName("otherPage");
    connect(addButton(QStringLiteral("四捨五入"), 20, 10, 54, 16), &QPushButton::clicked, this,
            &OtherPage::roundLevels);
    connect(addButton(QStringLiteral("CSV出力"), 20, 28, 54, 16), &QPushButton::clicked, this,
            &OtherPage::chooseCsvFile);
    connect(addButton(QStringLiteral("グラフ"), 80, 10, 54, 16), &QPushButton::clicked, this,
            &OtherPage::showLevelChart);
}

// The proposed file name is asked from the source at every press, and is empty when no source is
// set. A cancelled dialog returns an empty path, so nothing is emitted and the previous csvPath_
// stays.
void OtherPage::chooseCsvFile() {
    const QString path =
        FileDialogs::saveFile(this, QStringLiteral("CSV出力"), QStringLiteral("CSVファイル (*.csv *.CSV)"),
                              csvName_ ? csvName_() : QString(), QStringLiteral("csv"), FileKind::Output);
    if (path.isEmpty()) return;
    csvPath_ = path;
    emit writeCsv();
}

}  // namespace mireva::ui
