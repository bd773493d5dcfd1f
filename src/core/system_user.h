// Who runs this process, as a short text that tells one user of the machine from every
// other: the number of the user on POSIX systems, the user's security identifier
// ("S-1-5-21-...") on Windows. Names what a user owns alone, such as the program's
// single-instance key.
#pragma once

#include <string>

namespace mireva {

std::string currentUserKey();

}  // namespace mireva
