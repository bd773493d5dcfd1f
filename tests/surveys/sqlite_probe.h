// A look into a library file with SQLite itself, beside the library's own calls.
#pragma once

#include <filesystem>
#include <string>

namespace mireva::test {

// The first column of the first row of `sql` run on the file, as text ("" when none);
// "error: ..." when it fails.
std::string sqliteValue(const std::filesystem::path& file, const std::string& sql);

// Runs `sql` on the file; false when it fails.
bool sqliteRun(const std::filesystem::path& file, const std::string& sql);

}  // namespace mireva::test
