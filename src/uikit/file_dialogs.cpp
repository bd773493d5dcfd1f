/*
 * Runs every file and folder dialog through run(). run() first resolves the starting place from
 * the folder remembered for the request's FileKind, then asks either the test handler or a
 * QFileDialog, and finally remembers the folder of a non-empty answer for that kind. FileKind::Any
 * neither reads nor writes the remembered folders. outputName and confirmOverwrite stand apart
 * from run(): one proposes a name for an output, the other guards an existing file.
 */
#include "uikit/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "uikit/message_boxes.h"

namespace mireva::ui {
namespace {

// Where an output dialog starts the first time: the user's documents.
QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location can be empty or not an existing folder, and the home folder is used
    // then.
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

// The folder a dialog of `kind` starts in when it was given none.
QString startFolder(FileKind kind) {
    const QString remembered = UserPreferences::folderFor(kind);
    if (!remembered.isEmpty()) return remembered;
    // Kinds other than outputs and survey files, with nothing remembered, get an empty folder,
    // which leaves the dialog at its own default.
    return kind == FileKind::Output || kind == FileKind::SurveyFile ? documentsFolder() : QString();
}

// `initial` resolved: a bare name or nothing goes into the remembered folder.
QString resolveInitial(const FileDialogRequest& request) {
    if (request.fileKind == FileKind::Any) return request.initial;
    // An absolute path or one containing a slash is kept as given; only a bare name, or nothing,
    // is placed in the folder. For example, initial "a.xlsx" with remembered folder "C:/out"
    // becomes "C:/out/a.xlsx", and an empty initial becomes "C:/out".
    if (!request.initial.isEmpty() && (QFileInfo(request.initial).isAbsolute() || request.initial.contains('/')))
        return request.initial;
    const QString folder = startFolder(request.fileKind);
    if (folder.isEmpty()) return request.initial;
    return request.initial.isEmpty() ? folder : QDir(folder).filePath(request.initial);
}

}  // namespace

QString FileDialogs::openFile(QWidget* parent, const QString& caption, const QString& filter, const QString& initial,
                              FileKind fileKind) {
    return run(parent, {FileDialogRequest::Kind::OpenFile, caption, filter, initial, {}, fileKind});
}

QString FileDialogs::saveFile(QWidget* parent, const QString& caption, const QString& filter, const QString& initial,
                              const QString& defaultSuffix, FileKind fileKind) {
    return run(parent, {FileDialogRequest::Kind::SaveFile, caption, filter, initial, defaultSuffix, fileKind});
}

QString FileDialogs::chooseFolder(QWidget* parent, const QString& caption, const QString& initial, FileKind fileKind) {
    return run(parent, {FileDialogRequest::Kind::Folder, caption, {}, initial, {}, fileKind});
}

QString FileDialogs::outputName(const QString& base, const QString& fallback, const QString& yyyymmdd,
                                const QString& extension) {
    auto clean = [](QString name) {
        name = name.trimmed();
        // Each control character and each of the nine listed characters becomes one underscore, so
        // the length is kept: "A/B:C" becomes "A_B_C".
        for (QChar& c : name)
            if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
        return name;
    };
    QString name = clean(base);
    if (name.isEmpty()) name = clean(fallback);
    if (name.isEmpty()) name = QStringLiteral("報告書");
    return name + QLatin1Char('_') + yyyymmdd + QLatin1Char('.') + extension;
}

bool FileDialogs::confirmOverwrite(QWidget* parent, const QString& chosen) {
    if (!QFileInfo::exists(chosen)) return true;
    return MessageBoxes::ask(parent,
                             QStringLiteral("指定のファイルは既に存在します。\n上書きしますがよろしいでしょうか?"));
}

QString FileDialogs::run(QWidget* parent, FileDialogRequest request) {
    // Resolved before the handler is asked, so tests see the same starting place the real dialog
    // would get.
    request.initial = resolveInitial(request);
    QString chosen;
    if (handler_) {
        chosen = handler_(request);
    } else {
        QFileDialog dialog(parent, request.caption, request.initial, request.filter);
        switch (request.kind) {
            case FileDialogRequest::Kind::OpenFile:
                dialog.setFileMode(QFileDialog::ExistingFile);
                dialog.setAcceptMode(QFileDialog::AcceptOpen);
                break;
            case FileDialogRequest::Kind::SaveFile:
                dialog.setFileMode(QFileDialog::AnyFile);
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                // The program asks its own overwrite questions.
                dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
                if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
                break;
            case FileDialogRequest::Kind::Folder:
                dialog.setFileMode(QFileDialog::Directory);
                dialog.setOption(QFileDialog::ShowDirsOnly, true);
                break;
        }
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    // An empty answer (a cancel) leaves the remembered folder unchanged. A folder dialog remembers
    // the chosen folder itself, and a file dialog remembers the folder that holds the file.
    if (!chosen.isEmpty() && request.fileKind != FileKind::Any) {
        const QFileInfo info(chosen);
        UserPreferences::rememberFolder(request.fileKind, request.kind == FileDialogRequest::Kind::Folder
                                                              ? info.absoluteFilePath()
                                                              : info.absolutePath());
    }
    return chosen;
}

}  // namespace mireva::ui
