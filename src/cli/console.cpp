/*
 * Converts the process's command line to UTF-8 strings and sets the standard streams to carry
 * bytes unchanged. Windows has its own code behind _WIN32; elsewhere argv is copied as it is and
 * the streams are not touched.
 */
#include "cli/console.h"

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#endif

namespace mireva::cli {

std::vector<std::string> utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    std::vector<std::string> out;
    int count = 0;
    // argv is ignored on Windows: the UTF-16 command line is split again. Index 0 is the program
    // name and is skipped. If splitting fails, the list is empty, and main answers an empty list
    // with the usage text and kExitUsage.
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return out;
    for (int i = 1; i < count; ++i) {
        const int length = static_cast<int>(::wcslen(wide[i]));
        // Two-pass conversion: this call only measures the UTF-8 size, and the next one fills a
        // string of exactly that size. The length is passed explicitly, so no terminating null is
        // counted or written.
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], length, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<size_t>(size), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide[i], length, arg.data(), size, nullptr, nullptr);
        out.push_back(std::move(arg));
    }
    ::LocalFree(wide);
    return out;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

void prepareStandardStreams() {
#ifdef _WIN32
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
    // Virtual-terminal processing is added only where GetConsoleMode succeeds, that is, for a real
    // console. Output redirected to a file or pipe keeps its mode.
    for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        HANDLE h = ::GetStdHandle(which);
        DWORD mode = 0;
        if (h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode))
            ::SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
#endif
}

}  // namespace mireva::cli
