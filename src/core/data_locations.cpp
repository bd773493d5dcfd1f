#include "core/data_locations.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "core/error_reason.h"
#include "core/file_io.h"

#ifdef _WIN32
#include <windows.h>

#include <shlobj.h>
#endif

namespace mireva {
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

// The major version the system reports for this process, without the compatibility
// shims GetVersionEx applies.
int windowsMajorVersion() {
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
        if (auto get =
                reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
            get && get(&info) == 0)
            return static_cast<int>(info.dwMajorVersion);
    }
    return 10;
}

// The user's local application data folder: %LOCALAPPDATA% when it names one, else the
// system's known folder.
fs::path localAppData() {
    if (const wchar_t* env = ::_wgetenv(L"LOCALAPPDATA"); env && *env) {
        fs::path folder(env);
        if (folder.is_absolute()) return folder;
    }
    PWSTR known = nullptr;
    fs::path folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known))) folder = fs::path(known);
    ::CoTaskMemFree(known);
    return folder;
}

#endif

}  // namespace

fs::path DataLocations::perUserFolder() {
#ifdef _WIN32
    const fs::path base = localAppData();
    return base.empty() ? fs::path() : base / "ORVANE";
#else
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return fs::path(xdg) / "ORVANE";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "ORVANE";
#endif
}

DataLocations DataLocations::resolve(std::string* error) {
    if (error) error->clear();
#ifdef _WIN32
    return resolveByWindowsRule({windowsMajorVersion(), perUserFolder(), fs::path(L"C:\\ORVANE\\KPL05")}, error);
#else
    DataLocations locations(perUserFolder());
    std::error_code ec;
    fs::create_directories(locations.folder(), ec);
    if (ec && !fs::is_directory(locations.folder())) {
        if (error) *error = pathToUtf8(locations.folder()) + ": " + errorReason(ec.value());
        return locations;
    }
    probeByAppending(locations.worksheet(), error);
    return locations;
#endif
}

DataLocations DataLocations::resolveByWindowsRule(const WindowsRule& rule, std::string* error) {
    if (error) error->clear();
    // Major version 5 or lower: bare names in the current folder, no folder made.
    if (rule.majorVersion <= 5) return DataLocations(fs::path());

    // No per-user folder known (the system could not name it): the legacy folder.
    std::error_code ec;
    if (!rule.perUser.empty()) fs::create_directories(rule.perUser, ec);  // a failure shows in the probes below
    bool legacyMade = false;
    auto familyFolder = [&](const char* probeName) {
        std::string failure;
        if (!rule.perUser.empty() && probeByAppending(rule.perUser / probeName, &failure)) return rule.perUser;
        if (!legacyMade) {
            // One level: the legacy folder's parent must be there already.
            std::error_code ignored;
            fs::create_directory(rule.legacy, ignored);
            legacyMade = true;
        }
        if (!probeByAppending(rule.legacy / probeName, error) && error && error->empty()) *error = failure;
        return rule.legacy;
    };
    DataLocations locations;
    locations.folder_ = familyFolder("worksheet.csv");
    locations.errorLogFolder_ = familyFolder("errorlog.csv");
    locations.channelSettingsFolder_ = familyFolder("checklist.txt");
    return locations;
}

}  // namespace mireva
