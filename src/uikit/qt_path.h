// Conversion between the paths the user sees or picks (QString) and the paths the core
// opens (std::filesystem::path): the file system's own encoding both ways, so a folder
// name the desktop shows is the folder the core reads. On Windows both are UTF-16.
#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace mireva::ui {

inline std::filesystem::path toPath(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

inline QString pathText(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

}  // namespace mireva::ui
