/*
 * Builds one tab page of the channel settings dialog from a ChannelPageLayout. Group boxes run
 * left to right; each has a select-all box and, for each channel, a check box with a broadcaster
 * name edit, filled in columns of perColumn rows. All controls sit on one content widget. On pages
 * with a scrollRange, a vertical scroll bar moves that widget up, driven by the wheel and by focus
 * changes. showState and collectState copy a ChannelSettingsState into and out of the controls:
 * boxes by display position, names by channel index. Every page takes the width of the widest
 * layout.
 */
#include "channels/ui/channel_page.h"
#include "core/cp932.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "uikit/qt_text.h"
#include "channels/ui/broadcaster_name_edit.h"
#include "core/channel_catalog.h"

namespace mireva::ui {
namespace {

// Geometry of a page, in pixels of the page.
constexpr int kBoxTop = 11;
constexpr int kFirstLeft = 11;
constexpr int kBoxGap = 10;    // between two group boxes of one page
constexpr int kColumnGap = 8;  // between an edit and the next column's check box
// Vertical step from one channel row to the next; both check boxes and edits use it.
constexpr int kRowPitch = 21;
constexpr int kCheckLeft = 25;  // relative to the page for the first box
constexpr int kCheckTop = 65;
constexpr int kCheckHeight = 16;
// Check box widths are clamped to one less than this, so a label never runs under its edit.
constexpr int kEditOffset = 56;  // edit left minus check box left
constexpr int kEditTop = 62;
constexpr int kEditHeight = 20;
// A broadcaster name of this many full-width characters is seen whole in its edit.
constexpr int kVisibleNameCharacters = 10;
constexpr int kBoxRightMargin = 13;
constexpr int kBoxBottomMargin = 10;
// The select-all box of the first group box; a later box shifts it right by its own dx.
constexpr QRect kSelectAll(QPoint(25, 41), QPoint(80, 57));
// Taken off the content's width on scrolling pages, and added to the page width when the widest
// page is found.
constexpr int kScrollBarWidth = 17;

// The font of every page: the dialog's face at 12 pixels.
QFont pageFont() {
    // Starts from the application font, so only the pixel size is fixed and the face follows the
    // platform.
    QFont font = QApplication::font();
    font.setPixelSize(12);
    return font;
}

// Width of a name edit that shows kVisibleNameCharacters full-width characters whole:
// the text itself plus what the edit's frame and margins take beside it (an edit's
// size hint is the room for 17 "x" plus that), and a little room for the cursor at the end.
int nameEditWidth(const QFont& font) {
    // Computed once, from the font of the first call; later calls with another font get the same
    // width.
    static const int width = [&] {
        QLineEdit probe;
        probe.setFont(font);
        const QFontMetrics fm(font);
        // Example: a size hint of 150 with an "x" of 7 pixels gives a frame of 150 − 119 = 31.
        const int frame = probe.sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17;
        return fm.horizontalAdvance(QString(kVisibleNameCharacters, QChar(0x56FD))) + frame + 4;  // 国
    }();
    return width;
}

struct Columns {
    int editWidth = 0;
    // One column step. With an edit width of 155 it is 56 + 155 + 8 = 219 pixels.
    int pitch() const { return kEditOffset + editWidth + kColumnGap; }
};

QRect fittedRect(int left, int channels, int perColumn, const Columns& columns) {
    // Ceiling division. With perColumn 25, 30 channels give 2 columns of 25 rows, and 8 channels
    // give 1 column of 8 rows.
    int count = (channels + perColumn - 1) / perColumn;
    int rows = std::min(channels, perColumn);
    // From the box's left: the check inset (25 − 11 = 14), the full columns before the last, then
    // the last column's check offset, edit and right margin.
    int right = left + (kCheckLeft - kFirstLeft) + (count - 1) * columns.pitch() + kEditOffset + columns.editWidth +
                kBoxRightMargin;
    // Example with 20 rows: 62 + 19 × 21 + 20 + 10 = 491.
    int bottom = kEditTop + (rows - 1) * kRowPitch + kEditHeight + kBoxBottomMargin;
    return QRect(QPoint(left, kBoxTop), QPoint(right, bottom));
}

// The group boxes of a page, left to right. A fixed box keeps its height and grows to
// the right as far as its columns need.
std::vector<QRect> groupRects(const ChannelPageLayout& layout, const Columns& columns) {
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    std::vector<QRect> rects;
    int left = kFirstLeft;
    for (const ChannelPageLayout::Box& b : layout.boxes) {
        QRect rect = fittedRect(left, catalog.group(b.group).count, layout.perColumn, columns);
        // A layout with a fixed groupRect takes that rect's top and bottom. Its right is only a
        // minimum, and its left still comes from the running position.
        if (!layout.groupRect.isEmpty()) {
            rect.setTop(layout.groupRect.top());
            rect.setBottom(layout.groupRect.bottom());
            rect.setRight(std::max(rect.right(), layout.groupRect.right()));
        }
        rects.push_back(rect);
        // QRect::right() is inclusive, hence the + 1 before the gap to the next box.
        left = rect.right() + 1 + kBoxGap;
    }
    return rects;
}

}  // namespace

int ChannelPage::pageWidth() {
    static const int width = [] {
        const Columns columns{nameEditWidth(pageFont())};
        int widest = 0;
        for (const ChannelPageLayout& layout : channelPageLayouts()) {
            // The right margin equals the left one (kFirstLeft). A scrolling page adds the scroll
            // bar's width.
            const int right = groupRects(layout, columns).back().right() + 1 + kFirstLeft;
            widest = std::max(widest, right + (layout.scrollRange > 0 ? kScrollBarWidth : 0));
        }
        return widest;
    }();
    return width;
}

const std::vector<ChannelPageLayout>& channelPageLayouts() {
    static const std::vector<ChannelPageLayout> layouts = [] {
        using Box = ChannelPageLayout::Box;
        std::vector<ChannelPageLayout> s;
        // Returns a reference to the copy stored in s so the caller can set more fields. It stays
        // valid only until the next add, which may reallocate the vector.
        auto add = [&](const char* tab, const char* cls, std::vector<Box> boxes) -> ChannelPageLayout& {
            ChannelPageLayout layout;
            layout.tabCaption = tab;
            layout.className = cls;
            layout.boxes = std::move(boxes);
            s.push_back(layout);
            return s.back();
        };
        // Channel labels on this page get "ch" appended.
        add("地デジ", "CSetUHFChDlg", {{0, "地上波デジタル"}}).channelSuffix = true;
        add("BS", "CSetBSChDlg", {{1, "BS（右旋）"}, {3, "BS（左旋）"}});
        add("CS", "CSetCSChDlg", {{2, "110度CS（右旋）"}, {4, "110度CS（左旋）"}});
        {
            ChannelPageLayout& catv = add("CATV", "CSetCATVChDlg", {{5, "CATV"}});
            // 25 rows per column, with check boxes at least 47 wide and a fixed box. Scrolling
            // covers 320 pixels in steps of 63.
            catv.perColumn = 25;
            catv.checkWidth = 47;
            catv.groupRect = QRect(QPoint(11, 11), QPoint(967, 601));
            catv.scrollRange = 320;
            catv.scrollStep = 63;
        }
        add("CATV上り", "CSetCATVUPChDlg", {{6, "CATV上り"}}).groupRect = QRect(QPoint(11, 11), QPoint(298, 282));
        add("JCSAT-3A", "CSetJCSAT3AChDlg", {{7, "JCSAT-3A（水平）"}, {8, "JCSAT-3A（垂直）"}});
        add("JCSAT-4B", "CSetJCSAT4BChDlg", {{9, "JCSAT-4B（水平）"}, {10, "JCSAT-4B（垂直）"}});
        add("SCC-B", "CSetSCCBChDlg", {{11, "SCC-B（水平）"}, {12, "SCC-B（垂直）"}});
        add("SCC-C", "CSetSCCCChDlg", {{13, "SCC-C（水平）"}, {14, "SCC-C（垂直）"}});
        add("LTE", "CSetLTEChDlg", {{15, "LTE"}});
        add("FM", "CSetFMChDlg", {{16, "FM"}}).groupRect = QRect(QPoint(11, 11), QPoint(298, 282));
        {
            ChannelPageLayout& premium = add("ｽｶﾊﾟｰ!ﾌﾟﾚﾐｱﾑ光", "CSetSKYPChDlg", {{17, "スカパー！プレミアム光"}});
            premium.perColumn = 20;
            premium.checkWidth = 47;
            premium.groupRect = QRect(QPoint(11, 11), QPoint(837, 496));
            premium.scrollRange = 210;
            premium.scrollStep = 210;
        }
        add("PILOT", "CSetPILOTChDlg", {{18, "PILOT"}});
        return s;
    }();
    return layouts;
}

ChannelPage::ChannelPage(const ChannelPageLayout& layout, QWidget* parent) : QWidget(parent), layout_(layout) {
    // The object name is the layout's class name, so each page can be found by it.
    setObjectName(QString::fromLatin1(layout.className));
    const int pageWidth = ChannelPage::pageWidth();
    setFixedSize(pageWidth, kHeight);

    // White pages with black labels and captions.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    white.setColor(QPalette::Text, Qt::black);
    white.setColor(QPalette::ButtonText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    setFont(pageFont());

    // All controls are children of content_; scrolling moves this widget, not the page.
    content_ = new QWidget(this);
    content_->setAutoFillBackground(true);

    const ChannelCatalog& catalog = ChannelCatalog::instance();
    const Columns columns{nameEditWidth(font())};
    const std::vector<QRect> rects = groupRects(layout, columns);
    int contentHeight = kHeight;
    for (size_t boxIndex = 0; boxIndex < layout.boxes.size(); ++boxIndex) {
        const ChannelPageLayout::Box& b = layout.boxes[boxIndex];
        const BandGroup& bandGroup = catalog.group(b.group);
        const QRect rect = rects[boxIndex];
        // Horizontal shift of this box from the first box's position. Every control of the box is
        // moved by it.
        int dx = rect.left() - kFirstLeft;  // controls of the second box move with it

        Group g;
        g.group = b.group;
        g.box = new QGroupBox(QString::fromUtf8(b.caption), content_);
        g.box->setObjectName(QStringLiteral("group%1").arg(b.group));
        g.box->setGeometry(rect);
        // The controls are children of the content, not of the group box, so that the
        // focus moves through them in creation order on every page.
        g.selectAll = new QCheckBox(QStringLiteral("全選択"), content_);
        g.selectAll->setObjectName(QStringLiteral("selectAll%1").arg(b.group));
        g.selectAll->setGeometry(kSelectAll.translated(dx, 0));
        for (int i = 0; i < bandGroup.count; ++i) {
            int channel = bandGroup.first + i;
            // Channels fill a column top to bottom before the next. With perColumn 25, the 31st
            // channel (i = 30) goes to column 1, row 5.
            int column = i / layout.perColumn;
            int row = i % layout.perColumn;
            int x = kCheckLeft + dx + column * columns.pitch();
            QString label = fromSj(SjView{catalog.channel(channel).name});
            if (layout.channelSuffix) label += QStringLiteral("ch");
            auto* box = new QCheckBox(label, content_);
            box->setObjectName(QStringLiteral("channel%1").arg(channel));
            // This font runs wider than the one the widths were made for: a label that
            // would be clipped takes the room up to its edit.
            int width = std::clamp(box->sizeHint().width(), layout.checkWidth, kEditOffset - 1);
            box->setGeometry(x, kCheckTop + row * kRowPitch, width, kCheckHeight);
            auto* edit = new BroadcasterNameEdit(content_);
            edit->setObjectName(QStringLiteral("name%1").arg(channel));
            edit->setGeometry(x + kEditOffset, kEditTop + row * kRowPitch, columns.editWidth, kEditHeight);
            g.channels.push_back(box);
            g.edits.push_back(edit);
        }
        // Copies are captured because g is moved into groups_ below.
        QCheckBox* selectAll = g.selectAll;
        std::vector<QCheckBox*> channels = g.channels;
        // Only clicked, a user action, fans out to the channels. setChecked in showState does not,
        // and checking channel boxes by hand never updates select-all.
        connect(selectAll, &QCheckBox::clicked, this, [channels](bool checked) {
            for (QCheckBox* c : channels) c->setChecked(checked);
        });
        groups_.push_back(std::move(g));
        // The content is kept tall enough for the box plus a bottom margin equal to kBoxTop.
        contentHeight = std::max(contentHeight, rect.bottom() + 1 + kBoxTop);
    }

    int contentWidth = pageWidth;
    if (layout.scrollRange > 0) {
        contentWidth -= kScrollBarWidth;
        // The content is at least kHeight + scrollRange tall, so the whole scroll range has
        // content under it.
        contentHeight = std::max(contentHeight, kHeight + layout.scrollRange);
        scrollBar_ = new QScrollBar(Qt::Vertical, this);
        scrollBar_->setObjectName(QStringLiteral("scroll"));
        scrollBar_->setGeometry(pageWidth - kScrollBarWidth, 0, kScrollBarWidth, kHeight);
        scrollBar_->setRange(0, layout.scrollRange);
        scrollBar_->setSingleStep(layout.scrollStep);
        scrollBar_->setPageStep(layout.scrollStep);
        // The scroll bar takes no focus, so Tab skips it. The event filter makes a wheel over the
        // bar scroll in notches like the page does.
        scrollBar_->setFocusPolicy(Qt::NoFocus);
        scrollBar_->installEventFilter(this);
        connect(scrollBar_, &QScrollBar::valueChanged, this, &ChannelPage::scrollTo);
        // keepVisible uses scrollBar_, so this connection exists only on scrolling pages.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepVisible(now); });
    }
    content_->setGeometry(0, 0, contentWidth, contentHeight);
}

bool ChannelPage::owns(int group) const { return find(group) != nullptr; }

const ChannelPage::Group* ChannelPage::find(int group) const {
    for (const Group& g : groups_)
        if (g.group == group) return &g;
    return nullptr;
}

const ChannelPage::Group* ChannelPage::findChannel(int channelIndex) const {
    if (channelIndex < 0 || channelIndex >= kChannelCount) return nullptr;
    // Null for an index outside 0 to kChannelCount − 1, or for a channel whose group is not on
    // this page.
    return find(ChannelCatalog::instance().groupOf(channelIndex));
}

QCheckBox* ChannelPage::selectAllBox(int group) const {
    const Group* g = find(group);
    return g ? g->selectAll : nullptr;
}

QCheckBox* ChannelPage::channelBox(int channelIndex) const {
    const Group* g = findChannel(channelIndex);
    // The index within the group is the channel minus the group's first channel.
    return g ? g->channels[channelIndex - ChannelCatalog::instance().group(g->group).first] : nullptr;
}

BroadcasterNameEdit* ChannelPage::nameEdit(int channelIndex) const {
    const Group* g = findChannel(channelIndex);
    return g ? g->edits[channelIndex - ChannelCatalog::instance().group(g->group).first] : nullptr;
}

QGroupBox* ChannelPage::groupBox(int group) const {
    const Group* g = find(group);
    return g ? g->box : nullptr;
}

void ChannelPage::showState(const ChannelSettingsState& state) {
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    for (const Group& g : groups_) {
        const BandGroup& bandGroup = catalog.group(g.group);
        // A group's select-all slot is group.first + group number. Example: group 3 with first
        // channel 40 uses position 43. setChecked emits no clicked, so the channel boxes keep the
        // values set below.
        g.selectAll->setChecked(state.boxes[bandGroup.first + g.group]);
        for (int i = 0; i < bandGroup.count; ++i) {
            int channel = bandGroup.first + i;
            g.channels[i]->setChecked(state.boxes[ChannelCatalog::displayPosition(channel)]);
            // Boxes are looked up by display position, names by channel index.
            g.edits[i]->setName(fromSj(SjView{state.names[channel]}));
        }
    }
}

void ChannelPage::collectState(ChannelSettingsState& state) const {
    const ChannelCatalog& catalog = ChannelCatalog::instance();
    for (const Group& g : groups_) {
        const BandGroup& bandGroup = catalog.group(g.group);
        state.boxes[bandGroup.first + g.group] = g.selectAll->isChecked();
        for (int i = 0; i < bandGroup.count; ++i) {
            int channel = bandGroup.first + i;
            state.boxes[ChannelCatalog::displayPosition(channel)] = g.channels[i]->isChecked();
            // The typed name is converted to code page 932 and cut with cp932Prefix to
            // kBroadcasterNameStoredLimit before it is stored.
            state.names[channel] =
                std::string(cp932Prefix(toSj(g.edits[i]->text()).bytes, kBroadcasterNameStoredLimit));
        }
    }
}

// Example: a value of 63 puts the content's top at −63, showing content from y 63 down.
void ChannelPage::scrollTo(int value) { content_->move(0, -value); }

void ChannelPage::wheelEvent(QWheelEvent* event) {
    // Pages without a scroll bar leave the wheel to the base class.
    if (!scrollBar_) {
        QWidget::wheelEvent(event);
        return;
    }
    handleWheel(event);
}

bool ChannelPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollBar_ && event->type() == QEvent::Wheel) {
        handleWheel(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// One notch of the wheel is one step, whatever the desktop's lines-per-notch setting.
void ChannelPage::handleWheel(QWheelEvent* event) {
    // Partial deltas from fine-grained wheels are carried over. Two events of 60 give no step and
    // then one notch, leaving 0. Division truncates toward zero, so negative partial deltas carry
    // the same way.
    wheelRemainder_ += event->angleDelta().y();
    int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRemainder_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        scrollBar_->setValue(std::clamp(scrollBar_->value() - notches * layout_.scrollStep, 0, layout_.scrollRange));
    event->accept();
}

// Moving the focus with Tab onto a control outside the view brings it into view.
void ChannelPage::keepVisible(QWidget* focused) {
    // Focus on nothing, or on a widget outside this page's content, leaves the scroll position
    // alone.
    if (!focused || !content_->isAncestorOf(focused)) return;
    // Mapped into content coordinates, which are the same coordinates the scroll value uses.
    QRect r(focused->mapTo(content_, QPoint(0, 0)), focused->size());
    int top = scrollBar_->value();
    // 21 − 20 + 4 = 5 pixels kept between the control and the edge of the view.
    int margin = kRowPitch - kEditHeight + 4;
    // Scrolls the least needed: up until the control's top sits margin below the view's top, or
    // down until its bottom sits margin above the view's bottom.
    if (r.top() - margin < top)
        scrollBar_->setValue(std::max(0, r.top() - margin));
    else if (r.bottom() + margin > top + kHeight)
        scrollBar_->setValue(r.bottom() + margin - kHeight);
}

}  // namespace mireva::ui
