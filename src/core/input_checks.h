// Checks of the files and folders a user names as inputs (a location table, a data
// folder, a settings file). Each gives the reason when the input cannot be used, so
// that an input that cannot be read is reported with its path and reason instead of
// being taken for an empty one.
#pragma once

#include <filesystem>
#include <string>

namespace mireva {

// 0 when the whole file can be read; otherwise the errno value that stopped it
// (ENOENT, EISDIR, EIO, ...).
int fileReadError(const std::filesystem::path& path);
// 0 when every entry of the folder can be listed; otherwise the errno value (ENOTDIR,
// EACCES, ...).
int folderListError(const std::filesystem::path& path);

// The same as reasons (errorReason: the system's words, or Japanese in the program);
// empty when the input can be used.
std::string fileReadFailure(const std::filesystem::path& path);
std::string folderListFailure(const std::filesystem::path& path);

}  // namespace mireva
