// The calendar time of a moment, local or in UTC: the one place the platforms differ
// (localtime_r/gmtime_r on POSIX, localtime_s/gmtime_s on Windows).
#pragma once

#include <ctime>

namespace mireva {

std::tm localCalendarTime(std::time_t moment);
std::tm utcCalendarTime(std::time_t moment);

}  // namespace mireva
