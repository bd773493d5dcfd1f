/*
 * Converts a moment to local or UTC calendar time through each platform's reentrant call, which
 * fills a zero-initialized result.
 */
#include "core/system_time.h"

namespace mireva {

std::tm localCalendarTime(std::time_t moment) {
    std::tm out{};
#ifdef _WIN32
    ::localtime_s(&out, &moment);
#else
    ::localtime_r(&moment, &out);
#endif
    return out;
}

std::tm utcCalendarTime(std::time_t moment) {
    std::tm out{};
#ifdef _WIN32
    ::gmtime_s(&out, &moment);
#else
    ::gmtime_r(&moment, &out);
#endif
    return out;
}

}  // namespace mireva
