// Dates as serials: days since 1899-12-30, the fraction being the time of day.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct CivilDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

inline constexpr int kMinYear = 100;
inline constexpr int kMaxYear = 9999;

bool IsValidDate(int year, int month, int day);
// Error 5 for a date that does not exist or lies outside years 100..9999.
double DateSerial(int year, int month, int day);
// The calendar day of a serial (the time of day is dropped); error 6 outside years 100..9999.
CivilDate CivilFromSerial(double serial);

// Date patterns are made of yyyy, MM, M, dd, d and literal separators ("yyyy-MM-dd", "d/M/yyyy").
bool IsDatePattern(std::u16string_view pattern);
// Error 5 naming the pattern when it is not a date pattern.
std::u16string FormatDate(const CivilDate& date, std::u16string_view pattern);
// The serial of a date text written in a pattern that holds year, month and day, optionally
// followed by a time of day ("H:mm" or "H:mm:ss"). Error 13 when the text does not match or the
// date does not exist, 5 when the pattern is not a full date pattern.
double ParseDate(std::u16string_view text, std::u16string_view pattern);

// Today's date as a serial with no time of day. Injectable: tests and hosts replace it.
using Clock = std::function<double()>;
double SystemToday();

}  // namespace platform
