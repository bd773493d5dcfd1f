/*
 * Builds the running user's key: the user SID of the process token as text on Windows, the numeric
 * user id elsewhere. On Windows any failed step leaves the key empty.
 */
#include "core/system_user.h"

#ifdef _WIN32
#include <windows.h>

#include <sddl.h>

#include <vector>
#else
#include <unistd.h>
#endif

namespace mireva {

std::string currentUserKey() {
#ifdef _WIN32
    std::string key;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return key;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // The first query only reports the size needed, and a size of 0 skips the second query.
    std::vector<unsigned char> buffer(size);
    char* text = nullptr;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        // The SID text is copied out before LocalFree releases it.
        key = text;
        ::LocalFree(text);
    }
    ::CloseHandle(token);
    return key;
#else
    return std::to_string(::getuid());
#endif
}

}  // namespace mireva
