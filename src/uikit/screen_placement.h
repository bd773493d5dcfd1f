// Where a second window goes so that it does not hide the window it belongs to.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace mireva::ui {

// A frame of `size` beside the frame `owner`, inside `available` (the screen's
// available area): right of it when there is room, else left of it; else, shrunk to
// the screen, over the owner's lower part, below `keepClear` (the owner's menu and
// tabs, which stay in view).
QRect placeBeside(const QRect& owner, const QSize& size, const QRect& available, int keepClear);

// Puts `window` (a top-level widget about to be shown) beside `owner`'s window with
// placeBeside(), keeping clear the owner's top `keepClear` pixels.
void showBeside(QWidget* window, const QWidget* owner, int keepClear);

}  // namespace mireva::ui
