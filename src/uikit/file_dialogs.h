// The one way the program asks for a file or a folder. Each dialog of a kind of file
// starts in the folder last used for that kind (UserPreferences) and remembers the
// folder of what was chosen. Tests replace the real dialogs with a handler that
// records each request and answers from a script.
#pragma once

#include <QString>

#include <functional>
#include <utility>

#include "uikit/user_preferences.h"

class QWidget;

namespace mireva::ui {

struct FileDialogRequest {
    enum class Kind { OpenFile, SaveFile, Folder };
    Kind kind = Kind::OpenFile;
    QString caption;
    QString filter;         // Qt filter text, e.g. "測定場所管理番号表 (*.csv *.CSV)"
    QString initial;        // where the dialog starts: a file (its name proposed) or a folder
    QString defaultSuffix;  // save dialogs: extension added when the user types none
    FileKind fileKind = FileKind::Any;
};

class FileDialogs {
public:
    // Each returns the chosen path, or an empty text when the user cancelled. An
    // `initial` that is a bare file name (a proposed name) is put in the folder last
    // used for `fileKind`; an empty one starts there.
    static QString openFile(QWidget* parent, const QString& caption, const QString& filter, const QString& initial = {},
                            FileKind fileKind = FileKind::Any);
    static QString saveFile(QWidget* parent, const QString& caption, const QString& filter, const QString& initial = {},
                            const QString& defaultSuffix = {}, FileKind fileKind = FileKind::Any);
    static QString chooseFolder(QWidget* parent, const QString& caption = {}, const QString& initial = {},
                                FileKind fileKind = FileKind::Any);

    // A name proposed for an output: `base` (the property's name; `fallback` when it is
    // empty, "報告書" when both are) with the characters a file name cannot hold
    // replaced by "_", then "_", the date as YYYYMMDD and the extension:
    // "メゾン若葉_20261213.xlsx".
    static QString outputName(const QString& base, const QString& fallback, const QString& yyyymmdd,
                              const QString& extension);

    // For a chosen output: true when no file of that name exists, or the user agreed
    // to replace it ("指定のファイルは既に存在します。\n上書きしますがよろしいでしょうか?").
    static bool confirmOverwrite(QWidget* parent, const QString& chosen);

    using Handler = std::function<QString(const FileDialogRequest&)>;
    // The handler sees each request with its starting place already resolved.
    static void setHandler(Handler handler) { handler_ = std::move(handler); }

private:
    static QString run(QWidget* parent, FileDialogRequest request);
    static inline Handler handler_;
};

}  // namespace mireva::ui
