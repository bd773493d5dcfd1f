#include "uikit/screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace mireva::ui {

QRect placeBeside(const QRect& owner, const QSize& size, const QRect& available, int keepClear) {
    const int width = std::min(size.width(), available.width());
    const int top =
        std::clamp(owner.top(), available.top(), available.bottom() - std::min(size.height(), available.height()) + 1);
    const int height = std::min(size.height(), available.bottom() - top + 1);
    if (available.right() - owner.right() >= width) return {owner.right() + 1, top, width, height};
    if (owner.left() - available.left() >= width) return {owner.left() - width, top, width, height};
    // No room at either side: over the owner's lower part, its menu and tabs in view.
    const int below = std::clamp(owner.top() + keepClear, available.top(), available.bottom());
    const int room = available.bottom() - below + 1;
    const int h = std::min(size.height(), room);
    const int x = std::clamp(owner.right() - width + 1, available.left(), available.right() - width + 1);
    return {x, below, width, h};
}

void showBeside(QWidget* window, const QWidget* owner, int keepClear) {
    const QWidget* top = owner->window();
    QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The frame is the window's geometry and its decorations; before the window was
    // ever shown they are not known, and the geometry stands for the frame.
    const QSize decoration = window->frameGeometry().size() - window->geometry().size();
    const QRect frame =
        placeBeside(top->frameGeometry(), window->size() + decoration, screen->availableGeometry(), keepClear);
    window->resize(frame.size() - decoration);
    window->move(frame.topLeft());
}

}  // namespace mireva::ui
