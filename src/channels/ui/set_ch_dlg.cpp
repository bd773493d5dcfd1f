/*
 * Builds the channel settings dialog: thirteen ChannelPage tabs from channelPageLayouts(), then a
 * row holding the preset slot list, load and save buttons, the three switch boxes and OK, all
 * placed by fixed geometry under the tabs. The dialog's whole content moves as one
 * ChannelSettingsState: dialogState() gathers it from every page and switch, and showState()
 * spreads it back. The constructor shows the state built from the session's current set and the
 * names in the settings file, then keeps it in opened_, which changed() compares against before
 * Esc or the close box discard anything. Save and load only touch the preset files of the
 * session's locations.
 */
#include "channels/ui/set_ch_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "uikit/message_boxes.h"
#include "uikit/qt_text.h"
#include "channels/ui/channel_page.h"
#include "settings/settings_file.h"

namespace mireva::ui {
namespace {

const QString kChooseSlot = QStringLiteral("保存名を選択してください。");
const QString kSaved = QStringLiteral("チェックの状態と放送局名を保存しました。");
const QString kNotSaved = QStringLiteral("チェックの状態と放送局名を保存できませんでした。");
const QString kNamesNotWritten = QStringLiteral("放送局名を設定ファイルに書き込めませんでした。");

QPushButton* button(const QString& text, QWidget* parent, const QRect& geometry) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);  // Enter never presses a button of this dialog
    b->setDefault(false);
    b->setGeometry(geometry);
    return b;
}

}  // namespace

// With no part written, the result is the plain failure text followed by the reasons. Otherwise
// each of the three parts goes to the saved or the not-saved list, in the order checks, names,
// switches.
QString presetNotSavedText(const QString& slotName, const PresetSaveResult& result) {
    const QString reasons = QString::fromStdString(result.error);
    if (result.none()) return kNotSaved + QLatin1Char('\n') + reasons;
    QStringList saved, notSaved;
    const std::pair<bool, QString> parts[] = {{result.checks, QStringLiteral("チェックの状態")},
                                              {result.names, QStringLiteral("放送局名")},
                                              {result.switches, QStringLiteral("BER/MER/CNの状態")}};
    // Example: checks and names written but switches not gives "チェックの状態、放送局名" as saved and
    // "BER/MER/CNの状態" as not saved.
    for (const auto& [written, part] : parts) (written ? saved : notSaved) << part;
    return QStringLiteral("%1の一部を保存できませんでした。\n保存したもの：%2\n保存できなかったもの：%3\n%4")
        .arg(slotName, saved.join(QStringLiteral("、")), notSaved.join(QStringLiteral("、")), reasons);
}

CSetChDlg::CSetChDlg(AppSession& session, QWidget* parent)
    : QDialog(parent), session_(session), files_(PresetFiles::in(session.locations)) {
    setWindowTitle(QStringLiteral("使用チャンネル設定"));
    setObjectName(QStringLiteral("CSetChDlg"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // The probe creates an empty checklist.txt, so the first save of a slot rewrites it.
    probeChannelSettingsFolder(session_.locations);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    const auto& layouts = channelPageLayouts();
    // Tab index i is pages_[i] built from layouts[i], so channelPageLayouts() must hold at least
    // kPageCount entries.
    for (int i = 0; i < kPageCount; ++i) {
        pages_[i] = new ChannelPage(layouts[i], tabs_);
        tabs_->addTab(pages_[i], QString::fromUtf8(layouts[i].tabCaption));
    }
    tabs_->setCurrentIndex(0);
    // With scroll buttons off, the size hint covers the full tab bar as well as the pages' fixed
    // size hints; everything below is placed from the resulting geometry.
    tabs_->setUsesScrollButtons(false);
    QSize tabSize = tabs_->sizeHint();
    tabs_->setGeometry(7, 7, tabSize.width(), tabSize.height());

    // The preset row sits 12 pixels under the tabs. OK is right-aligned to the tab widget, and the
    // fixed dialog size adds 8 pixels on the right and 12 under the 26-pixel row.
    int rowTop = tabs_->geometry().bottom() + 12;
    auto* label = new QLabel(QStringLiteral("保存名："), this);
    label->setGeometry(15, rowTop, 60, 24);
    presets_ = new QComboBox(this);
    presets_->setObjectName(QStringLiteral("presets"));
    presets_->addItems({QStringLiteral("選択してください。"), QStringLiteral("設定１"), QStringLiteral("設定２"),
                        QStringLiteral("設定３")});
    presets_->setCurrentIndex(0);
    presets_->setGeometry(75, rowTop, 170, 24);
    load_ = button(QStringLiteral("読み込み"), this, QRect(255, rowTop, 90, 26));
    save_ = button(QStringLiteral("保存"), this, QRect(355, rowTop, 90, 26));
    ber_ = new QCheckBox(QStringLiteral("BER"), this);
    ber_->setGeometry(520, rowTop, 60, 24);
    mer_ = new QCheckBox(QStringLiteral("MER"), this);
    mer_->setGeometry(590, rowTop, 60, 24);
    cn_ = new QCheckBox(QStringLiteral("CN"), this);
    cn_->setGeometry(660, rowTop, 60, 24);
    int right = tabs_->geometry().right();
    ok_ = button(QStringLiteral("OK"), this, QRect(right - 90, rowTop, 90, 26));
    setFixedSize(right + 8, rowTop + 26 + 12);

    connect(save_, &QPushButton::clicked, this, &CSetChDlg::savePressed);
    connect(load_, &QPushButton::clicked, this, &CSetChDlg::loadPressed);
    connect(ok_, &QPushButton::clicked, this, &CSetChDlg::okPressed);

    // Checks come from the session's current set and names from the settings file. opened_ is
    // taken after showState so that changed() starts out false.
    ReportSettings settings;
    SettingsFile(session_.settingsPath).readBroadcasterNames(settings);
    showState(stateFromCurrentSet(session_.summary.current, settings.broadcasterNames));
    opened_ = dialogState();
}

QString CSetChDlg::discardQuestion() { return QStringLiteral("変更を保存せずに閉じますか？"); }

bool CSetChDlg::changed() const { return dialogState() != opened_; }

// A linear search over the pages. Null when no page owns the group, which makes channelBox and
// selectAllBox return null as well.
ChannelPage* CSetChDlg::pageOfGroup(int group) const {
    for (ChannelPage* p : pages_)
        if (p->owns(group)) return p;
    return nullptr;
}

QCheckBox* CSetChDlg::channelBox(int channelIndex) const {
    ChannelPage* p = pageOfGroup(ChannelCatalog::instance().groupOf(channelIndex));
    return p ? p->channelBox(channelIndex) : nullptr;
}

QCheckBox* CSetChDlg::selectAllBox(int group) const {
    ChannelPage* p = pageOfGroup(group);
    return p ? p->selectAllBox(group) : nullptr;
}

// Each page writes only its own groups into the shared state, so every channel's fields come from
// the page that owns its group.
ChannelSettingsState CSetChDlg::dialogState() const {
    ChannelSettingsState state;
    for (ChannelPage* p : pages_) p->collectState(state);
    state.ber = ber_->isChecked();
    state.mer = mer_->isChecked();
    state.cn = cn_->isChecked();
    return state;
}

void CSetChDlg::showState(const ChannelSettingsState& state) {
    for (ChannelPage* p : pages_) p->showState(state);
    ber_->setChecked(state.ber);
    mer_->setChecked(state.mer);
    cn_->setChecked(state.cn);
}

void CSetChDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // button() also makes every push button non-default, so neither Enter key can press one or
        // accept the dialog.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();  // never confirms: OK takes a click
            return;
        default:
            QDialog::keyPressEvent(event);  // Esc: reject(), as the close box
    }
}

void CSetChDlg::reject() {
    // Esc and the close box leave without storing; what the user changed since the
    // dialog opened would be lost, so they ask first. Presets saved meanwhile stay.
    if (changed() && !MessageBoxes::ask(this, discardQuestion())) return;
    QDialog::reject();
}

void CSetChDlg::savePressed() {
    // Index 0 is the prompt entry, so only indexes 1 to 3 name a slot. The user confirms before
    // anything is written.
    int slot = presets_->currentIndex();
    if (slot <= 0) {
        MessageBoxes::warn(this, kChooseSlot);
        return;
    }
    QString question = QStringLiteral("%1に保存しますか？").arg(presets_->currentText());
    if (!MessageBoxes::confirm(this, question)) return;
    const PresetSaveResult result = savePresetParts(files_, slot, dialogState());
    if (result.all()) {
        MessageBoxes::inform(this, kSaved);
    } else {
        MessageBoxes::error(this, presetNotSavedText(presets_->currentText(), result));
    }
}

void CSetChDlg::loadPressed() {
    // loadPreset gets the current dialog state to change. The pages are redrawn only when it
    // returns true, and opened_ stays as it was, so a loaded preset counts as a change on Esc.
    int slot = presets_->currentIndex();
    if (slot <= 0) {
        MessageBoxes::warn(this, kChooseSlot);
        return;
    }
    ChannelSettingsState state = dialogState();
    if (loadPreset(files_, slot, state)) showState(state);
}

void CSetChDlg::okPressed() {
    std::string error;
    // Only OK passes the dialog state to the session's current set and the settings path.
    if (!commitChannelSettings(dialogState(), session_.summary.current, session_.settingsPath, &error)) {
        // The selection is stored; the dialog stays open so that the typed names are not lost.
        MessageBoxes::error(this, kNamesNotWritten + QLatin1Char('\n') + QString::fromStdString(error));
        return;
    }
    accept();
}

}  // namespace mireva::ui
