// Opens a file in the desktop's default application for its type.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace mireva::ui {

class DesktopOpen {
public:
    // False when nothing could open it.
    static bool openFile(const QString& path);
    // "このファイルを開くプログラムが見つかりません。" and the file: said when openFile failed.
    static QString noProgramText(const QString& path);
    // Opens the file, or says once (one message box, naming the file) that no program
    // could open it.
    static void openOrSay(QWidget* parent, const QString& path);
    // After an output was written: opens it, or, when no program can, says in one
    // message that it was saved (`savedText`), that no program opens it, and the file.
    static void openWritten(QWidget* parent, const QString& savedText, const QString& path);
    // Tests replace the desktop with a handler.
    static void setHandler(std::function<bool(const QString&)> handler);
};

}  // namespace mireva::ui
