#include "app/window_placement.h"

#include <algorithm>

namespace mireva::ui {

namespace {

// A rectangle of the given size moved so that it lies inside `area` (its top-left
// corner wins when it is the larger).
QRect moveInside(QRect rect, const QRect& area) {
    rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() - rect.width() + 1)));
    rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() - rect.height() + 1)));
    return rect;
}

}  // namespace

GrownFrame growFrameWithin(const QRect& frame, const QSize& growth, const QRect& available) {
    const int dw = std::max(0, growth.width());
    const int dh = std::max(0, growth.height());
    QRect grown(frame.x() - dw / 2, frame.y() - dh / 2, frame.width() + dw, frame.height() + dh);
    if (grown.width() > available.width() || grown.height() > available.height()) return {frame, true};
    return {moveInside(grown, available), false};
}

}  // namespace mireva::ui
