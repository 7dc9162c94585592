/*
 * Converts between calendar dates, date serials (days since 1899-12-30, fraction as time of day)
 * and date texts. Tokenize turns a pattern into literal and field tokens that both FormatDate and
 * ParseDate walk in order; ParseDate reads digits per field, an optional time through ParseTime,
 * and hands the fields to DateSerial. Day counts come from DaysFromCivil and CivilFromDays, which
 * count from 1970-01-01, so a serial is that count minus kEpochDays. Failures raise RuntimeError:
 * 5 for a bad pattern or date, 13 for text that does not match, 6 for a serial outside years 100
 * to 9999.
 */
#include "platform/date.h"

#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/quote.h"
#include "platform/text.h"

namespace platform {

namespace {

// Days since 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's days_from_civil).
constexpr long long DaysFromCivil(long long y, long long m, long long d) {
  // Counts the year from March so that 29 February is the last day of its year; January and
  // February go with the previous year.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Eras are 400 years of 146097 days; 719468 moves the count's origin from 0000-03-01 to
  // 1970-01-01.
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: splits days since 1970-01-01 into era, year of era and March-based day
// of year, then maps back to January-based months and years.
CivilDate CivilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// Day 0 of the serials, 1899-12-30, in days since 1970-01-01.
constexpr long long kEpochDays = DaysFromCivil(1899, 12, 30);

// The serial of the first and of the day after the last representable date.
constexpr double kFirstSerial = static_cast<double>(DaysFromCivil(kMinYear, 1, 1) - kEpochDays);
// An exclusive bound, so CivilFromSerial can compare with < and still accept the whole of 31
// December 9999.
constexpr double kEndSerial = static_cast<double>(DaysFromCivil(kMaxYear + 1, 1, 1) - kEpochDays);

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

enum class Field { Literal, Year, Month, Day };

struct Token {
  Field field;
  int width;  // digits written; for Month and Day a width of 1 means "no leading zero"
  char16_t literal;
};

// Anything that is not a letter, a digit or one of the listed symbols separates fields, so '/',
// '-', '.' and spaces qualify, while any other letter makes Tokenize reject the pattern.
bool IsSeparator(char16_t c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
    return false;
  }
  switch (c) {
    case u'%':
    case u'#':
    case u'@':
    case u'&':
    case u'\\':
    case u'"':
    case u'\'': return false;
    default: return true;
  }
}

std::optional<std::vector<Token>> Tokenize(std::u16string_view pattern) {
  std::vector<Token> tokens;
  bool anyField = false;
  for (std::size_t i = 0; i < pattern.size();) {
    const char16_t c = pattern[i];
    // A run of one letter is one field, yyyy only or at most two M or d: "d/M/yyyy" gives Day(1),
    // '/', Month(1), '/', Year(4).
    if (c == u'y' || c == u'M' || c == u'd') {
      std::size_t run = 1;
      while (i + run < pattern.size() && pattern[i + run] == c) ++run;
      if (c == u'y' && run != 4) return std::nullopt;
      if (c != u'y' && run > 2) return std::nullopt;
      const Field field = c == u'y' ? Field::Year : c == u'M' ? Field::Month : Field::Day;
      tokens.push_back({field, static_cast<int>(run), 0});
      anyField = true;
      i += run;
    } else if (IsSeparator(c)) {
      tokens.push_back({Field::Literal, 0, c});
      ++i;
    } else {
      return std::nullopt;
    }
  }
  // A pattern of separators alone is rejected; duplicate fields pass here and are refused only by
  // ParseDate.
  if (!anyField) return std::nullopt;
  return tokens;
}

[[noreturn]] void RaiseBadPattern(std::u16string_view pattern) {
  Raise(kInvalidCall, "Unsupported date pattern " + Quote(pattern));
}

[[noreturn]] void RaiseBadText(std::u16string_view text, std::u16string_view pattern) {
  Raise(kTypeMismatch, "Type mismatch: " + Quote(text) + " is not a date like " + Quote(pattern));
}

// The do-while writes "0" for zero; zeros are then prefixed up to width, so 7 gives "07" with
// width 2 and "7" with width 1.
void AppendNumber(std::u16string& out, int value, int width) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value > 0);
  while (digits.size() < static_cast<std::size_t>(width)) digits.insert(digits.begin(), u'0');
  out += digits;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Reads between minDigits and maxDigits decimal digits at pos.
std::optional<int> ReadNumber(std::u16string_view text, std::size_t& pos, std::size_t minDigits,
                              std::size_t maxDigits) {
  std::size_t count = 0;
  int value = 0;
  // Stops after maxDigits even when more digits follow, leaving pos on the next one, so "2024"
  // read with at most 2 digits yields 20.
  while (count < maxDigits && pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
    value = value * 10 + (text[pos] - u'0');
    ++pos;
    ++count;
  }
  if (count < minDigits) return std::nullopt;
  return value;
}

// "H:mm" or "H:mm:ss" as a fraction of a day.
std::optional<double> ParseTime(std::u16string_view text) {
  std::size_t pos = 0;
  const auto hour = ReadNumber(text, pos, 1, 2);
  if (!hour || pos >= text.size() || text[pos++] != u':') return std::nullopt;
  const auto minute = ReadNumber(text, pos, 2, 2);
  if (!minute) return std::nullopt;
  int second = 0;
  if (pos < text.size()) {
    if (text[pos++] != u':') return std::nullopt;
    const auto s = ReadNumber(text, pos, 2, 2);
    if (!s || pos != text.size()) return std::nullopt;
    second = *s;
  }
  if (*hour > 23 || *minute > 59 || second > 59) return std::nullopt;
  // Seconds since midnight over a day's 86400: "6:30" gives 23400 / 86400 = 0.2708.
  return (*hour * 3600 + *minute * 60 + second) / 86400.0;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  return year >= kMinYear && year <= kMaxYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

double DateSerial(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) {
    Raise(kInvalidCall,
          "Invalid date " + std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day));
  }
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpochDays);
}

CivilDate CivilFromSerial(double serial) {
  // Written as a negated range test so NaN fails too. The lower bound is one below kFirstSerial
  // because truncation goes toward zero: kFirstSerial - 0.5 still lands on the first day.
  if (!(serial > kFirstSerial - 1 && serial < kEndSerial)) {
    Raise(kOverflow, "Overflow: the date serial lies outside the years 100 to 9999");
  }
  return CivilFromDays(static_cast<long long>(std::trunc(serial)) + kEpochDays);
}

bool IsDatePattern(std::u16string_view pattern) { return Tokenize(pattern).has_value(); }

std::u16string FormatDate(const CivilDate& date, std::u16string_view pattern) {
  const auto tokens = Tokenize(pattern);
  if (!tokens) RaiseBadPattern(pattern);
  std::u16string out;
  for (const Token& token : *tokens) {
    switch (token.field) {
      case Field::Literal: out += token.literal; break;
      case Field::Year: AppendNumber(out, date.year, 4); break;
      case Field::Month: AppendNumber(out, date.month, token.width); break;
      case Field::Day: AppendNumber(out, date.day, token.width); break;
    }
  }
  return out;
}

double ParseDate(std::u16string_view text, std::u16string_view pattern) {
  const auto tokens = Tokenize(pattern);
  int fieldsSeen[4] = {};
  if (tokens) {
    for (const Token& token : *tokens) ++fieldsSeen[static_cast<int>(token.field)];
  }
  // fieldsSeen is indexed in enum order (Literal, Year, Month, Day); parsing needs each of year,
  // month and day exactly once, which FormatDate does not ask.
  if (!tokens || fieldsSeen[1] != 1 || fieldsSeen[2] != 1 || fieldsSeen[3] != 1) {
    RaiseBadPattern(pattern);
  }

  std::u16string_view rest = text;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);

  int year = 0, month = 0, day = 0;
  std::size_t pos = 0;
  for (const Token& token : *tokens) {
    if (token.field == Field::Literal) {
      if (pos >= rest.size() || rest[pos] != token.literal) RaiseBadText(text, pattern);
      ++pos;
      continue;
    }
    // The year needs exactly four digits; month and day take one or two whatever their width in
    // the pattern, so "5" and "05" both match MM.
    const std::size_t digits = token.field == Field::Year ? 4 : 2;
    const auto value = ReadNumber(rest, pos, token.field == Field::Year ? 4 : 1, digits);
    if (!value) RaiseBadText(text, pattern);
    (token.field == Field::Year ? year : token.field == Field::Month ? month : day) = *value;
  }
  double time = 0;
  if (pos < rest.size()) {
    if (!IsBlank(rest[pos])) RaiseBadText(text, pattern);
    while (pos < rest.size() && IsBlank(rest[pos])) ++pos;
    const auto parsed = ParseTime(rest.substr(pos));
    if (!parsed) RaiseBadText(text, pattern);
    time = *parsed;
  }
  // Checked here so that a well-formed but non-existent date such as 2023-02-29 is 13 rather than
  // the 5 DateSerial would raise.
  if (!IsValidDate(year, month, day)) {
    Raise(kTypeMismatch, "Type mismatch: " + Quote(text) + " is not an existing date");
  }
  const double days = DateSerial(year, month, day);
  // Before the epoch the time of day counts away from zero (-1.25 is 1899-12-29 06:00).
  return days < 0 ? days - time : days + time;
}

double SystemToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) Raise(kOverflow, "The system clock has no local date");
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
  return DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace platform
