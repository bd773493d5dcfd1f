/*
 * Opens a file through a replaceable handler, or through Qt's desktop services when no handler is
 * set. The two message helpers build on openFile and show one information box only when it returns
 * false.
 */
#include "uikit/desktop_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "uikit/message_boxes.h"

namespace mireva::ui {
namespace {
// A function-local static, so the handler exists before any caller sets or reads it.
std::function<bool(const QString&)>& handler() {
    static std::function<bool(const QString&)> h;
    return h;
}
}  // namespace

void DesktopOpen::setHandler(std::function<bool(const QString&)> h) { handler() = std::move(h); }

bool DesktopOpen::openFile(const QString& path) {
    if (handler()) return handler()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString DesktopOpen::noProgramText(const QString& path) {
    return QStringLiteral("このファイルを開くプログラムが見つかりません。\n%1").arg(QDir::toNativeSeparators(path));
}

void DesktopOpen::openWritten(QWidget* parent, const QString& savedText, const QString& path) {
    if (!openFile(path)) MessageBoxes::inform(parent, savedText + QLatin1Char('\n') + noProgramText(path));
}

void DesktopOpen::openOrSay(QWidget* parent, const QString& path) {
    if (!openFile(path)) MessageBoxes::inform(parent, noProgramText(path));
}

}  // namespace mireva::ui
