// How the main window grows when the main panel needs more room than it has. (Where
// the window was left is kept with Qt's own geometry in the program's preferences,
// UserPreferences::windowGeometry().)
#pragma once

#include <QRect>
#include <QSize>

namespace mireva::ui {

// A frame `frame` made `growth` larger (width and height, each 0 or more) around its
// centre, then moved inside `available`. When the grown frame is larger than
// `available`, the window is to be maximized instead.
struct GrownFrame {
    QRect frame;
    bool maximize = false;
};
GrownFrame growFrameWithin(const QRect& frame, const QSize& growth, const QRect& available);

}  // namespace mireva::ui
