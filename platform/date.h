// Dates as serials: days since 1899-12-30, the fraction being the time of day.
#pragma once

#include <functional>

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

// Today's date as a serial with no time of day. Injectable: tests and hosts replace it.
using Clock = std::function<double()>;
double SystemToday();

}  // namespace platform
