/*
 * Implements the parsing, formatting and arithmetic helpers behind the engine's value types.
 * Currency and Date parsers first trim ASCII whitespace and return nullopt for anything malformed,
 * so a caller can tell bad text from zero. Date converts to and from a count of days since
 * 1970-01-01, which makes day arithmetic and weekdays plain integer steps. Value's As-conversions
 * never fail: each kind either converts or falls back to an empty text, zero, zero currency,
 * nullopt or an empty byte vector.
 */
#include "data/engine/value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korva::engine {

namespace {

// The cast to unsigned char keeps bytes above 0x7F, such as UTF-8 lead bytes, from reaching
// isspace as negative values.
std::string TrimAsciiWhitespace(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
    ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
    --e;
  return s.substr(b, e - b);
}

}  // namespace

std::optional<Currency> Currency::Parse(const std::string& text) {
  std::string s = TrimAsciiWhitespace(text);
  if (s.empty()) return std::nullopt;
  size_t i = 0;
  bool neg = false;
  // At most one sign is taken; a second sign falls through to the trailing-text check and fails.
  if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
  int64_t whole = 0;
  int wholeDigits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    // The guard runs before each digit. A whole part can grow to at most 900000000000009, which
    // still fits in int64 after multiplying by 10000 and adding a fraction and a rounding unit.
    if (whole > 90000000000000LL) return std::nullopt;  // would overflow
    whole = whole * 10 + (s[i++] - '0');
    ++wholeDigits;
  }
  int64_t frac = 0;
  int fracDigits = 0;
  int roundDigit = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      // Only the first four fraction digits are kept, and only the fifth decides rounding.
      // "0.12345" gives frac 1234 with round digit 5, so raw 1235. "0.123449" gives 1234, because
      // its sixth and later digits are ignored.
      if (fracDigits < 4) {
        frac = frac * 10 + (s[i] - '0');
      } else if (fracDigits == 4) {
        roundDigit = s[i] - '0';
      }
      ++fracDigits;
      ++i;
    }
  }
  // Trailing text and a bare sign or "." are rejected, while "5." and ".5" pass.
  if (i != s.size() || (wholeDigits == 0 && fracDigits == 0)) return std::nullopt;
  // The kept digits are scaled up to ten-thousandths, so "12.5" has frac 5, which becomes 5000,
  // for raw 125000.
  for (int k = fracDigits; k < 4; ++k)
    frac *= 10;
  // Rounding is applied to the magnitude before the sign is set, which makes it half away from
  // zero: "-0.00005" gives raw -1.
  int64_t raw = whole * 10000 + frac + (roundDigit >= 5 ? 1 : 0);
  return FromRaw(neg ? -raw : raw);
}

Currency Currency::FromDouble(double v) {
  return FromRaw(static_cast<int64_t>(std::llround(v * 10000.0)));
}

std::string Currency::ToString() const {
  int64_t a = raw_ < 0 ? -raw_ : raw_;
  // For raw -125: the magnitude is 125, the whole part is "0", the fraction is "0125" with
  // trailing zeros dropped, and the result is "-0.0125".
  std::string s = std::to_string(a / 10000);
  int64_t frac = a % 10000;
  if (frac != 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(frac));
    std::string f = buf;
    while (!f.empty() && f.back() == '0')
      f.pop_back();
    s += "." + f;
  }
  return raw_ < 0 ? "-" + s : s;
}

std::string Currency::ToFixed(int places) const {
  // Places are clamped to 0–4, since four is the stored precision.
  if (places < 0) places = 0;
  if (places > 4) places = 4;
  int64_t div = 1;
  for (int k = places; k < 4; ++k)
    div *= 10;
  int64_t a = raw_ < 0 ? -raw_ : raw_;
  // For raw 125000 with places 0: div is 10000 and q is (125000+5000)/10000 = 13, giving "13".
  // With places 1, q is 125, giving "12.5".
  int64_t q = (a + div / 2) / div;  // half away from zero
  int64_t scale = 1;
  for (int k = 0; k < places; ++k)
    scale *= 10;
  std::string s = std::to_string(q / scale);
  if (places > 0) {
    std::string f = std::to_string(q % scale);
    // Zero padding restores the leading fraction zeros: raw 500 with places 2 gives q 5 and scale
    // 100, so "0.05".
    s += "." + std::string(places - f.size(), '0') + f;
  }
  // The sign is dropped when the value rounds to zero, so raw -4 with places 2 gives "0.00".
  return (raw_ < 0 && q != 0) ? "-" + s : s;
}

// ---- Date ----

namespace {
bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int DaysIn(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1–12 because it indexes the table. IsValid checks the month before calling
  // this.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
}  // namespace

std::optional<Date> Date::Parse(const std::string& text) {
  std::string s = TrimAsciiWhitespace(text);
  int parts[3] = {0, 0, 0};
  int idx = 0;
  int digits = 0;
  char sep = 0;
  for (char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      // Each part allows at most four digits, so "02024/1/5" fails.
      if (++digits > 4) return std::nullopt;
      parts[idx] = parts[idx] * 10 + (c - '0');
    } else if ((c == '/' || c == '-') && idx < 2 && digits > 0) {
      // The first separator fixes the style: "2024-01/05" fails.
      if (sep != 0 && c != sep) return std::nullopt;
      sep = c;
      ++idx;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  // The text needs exactly three non-empty parts, in year, month, day order. "24/1/5" is accepted
  // as year 24.
  if (idx != 2 || digits == 0) return std::nullopt;
  Date d{parts[0], parts[1], parts[2]};
  if (!d.IsValid()) return std::nullopt;
  return d;
}

bool Date::IsValid() const {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysIn(year, month);
}

std::string Date::ToSlashText() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", year, month, day);
  return buf;
}

std::string Date::ToIso() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

// Days-from-civil (H. Hinnant's public-domain algorithm).
int64_t Date::ToDayNumber() const {
  // The year is counted from March so that the leap day falls last. Tracing 1970-01-01: y is 1969,
  // era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 − 719468 = 0.
  int64_t y = year - (month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = (month + 9) % 12;
  int64_t doy = (153 * mp + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date Date::FromDayNumber(int64_t z) {
  z += 719468;
  // Subtracting 146096 for negative z makes the division floor rather than truncate toward zero.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Date{static_cast<int>(y + (m <= 2 ? 1 : 0)), m, d};
}

int Date::Weekday() const {
  int64_t n = ToDayNumber();  // 1970-01-01 was a Thursday (4)
  // For days before 1970, % can be negative. n = −5 gives −1, which is corrected to 6, Saturday
  // 1969-12-27.
  int64_t w = (n + 4) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

Date Date::LastOfMonth(int y, int m) {
  return Date{y, m, DaysIn(y, m)};
}

// ---- Value ----

Value Value::DateText(const std::string& text) {
  // An empty or non-date text fails Parse and yields Null.
  auto d = Date::Parse(text);
  if (!d) return Value();
  return Value(*d);
}

std::string Value::AsText() const {
  switch (kind()) {
    case Kind::Null:
      return {};
    case Kind::Long:
      return std::to_string(std::get<int64_t>(v_));
    case Kind::Currency:
      return std::get<Currency>(v_).ToString();
    case Kind::Real: {
      char buf[64];
      // %.15g keeps 15 significant digits, so 0.1 prints as "0.1".
      std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v_));
      return buf;
    }
    case Kind::Text:
      return std::get<std::string>(v_);
    case Kind::Date:
      return std::get<Date>(v_).ToSlashText();
    case Kind::Bytes: {
      const auto& b = std::get<std::vector<uint8_t>>(v_);
      return std::string(b.begin(), b.end());
    }
  }
  return {};
}

int64_t Value::AsLong() const {
  switch (kind()) {
    case Kind::Long:
      return std::get<int64_t>(v_);
    case Kind::Currency: {
      int64_t r = std::get<Currency>(v_).Raw();
      // Integer division truncates toward zero, so adding ±5000 first rounds half away from zero:
      // 2.5 gives 3, −2.5 gives −3, and 2.4999 gives 2.
      return (r >= 0 ? r + 5000 : r - 5000) / 10000;
    }
    case Kind::Real:
      return std::llround(std::get<double>(v_));
    case Kind::Text:
      return LeadingNumber(std::get<std::string>(v_));
    default:
      return 0;
  }
}

Currency Value::AsCurrency() const {
  switch (kind()) {
    case Kind::Long:
      return Currency::FromUnits(std::get<int64_t>(v_));
    case Kind::Currency:
      return std::get<Currency>(v_);
    case Kind::Real:
      return Currency::FromDouble(std::get<double>(v_));
    case Kind::Text:
      // Text goes through the strict decimal parser here, unlike AsLong: "12abc" reads as Currency
      // 0 but as Long 12.
      return Currency::Parse(std::get<std::string>(v_)).value_or(Currency());
    default:
      return Currency();
  }
}

double Value::AsReal() const {
  switch (kind()) {
    case Kind::Long:
      return static_cast<double>(std::get<int64_t>(v_));
    case Kind::Currency:
      return std::get<Currency>(v_).ToDouble();
    case Kind::Real:
      return std::get<double>(v_);
    case Kind::Text:
      // The text is read with strtod from its start.
      return LeadingReal(std::get<std::string>(v_));
    default:
      return 0.0;
  }
}

std::optional<Date> Value::AsDate() const {
  if (kind() == Kind::Date) return std::get<Date>(v_);
  // Only Date and Text kinds yield a day; numbers give nullopt.
  if (kind() == Kind::Text) return Date::Parse(std::get<std::string>(v_));
  return std::nullopt;
}

const std::vector<uint8_t>& Value::AsBytes() const {
  // A non-bytes value returns a reference to this static vector, so the reference never dangles.
  static const std::vector<uint8_t> kEmpty;
  if (kind() == Kind::Bytes) return std::get<std::vector<uint8_t>>(v_);
  return kEmpty;
}

int64_t LeadingNumber(const std::string& text) {
  size_t i = 0;
  // Only spaces and tabs are skipped here, a narrower set than the trimming used by the parsers.
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  int64_t v = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // Reading stops once the value passes 92233720368547758, so the result is never above
    // 922337203685477589 and any further digits are dropped.
    if (v > 922337203685477580LL / 10) break;
    v = v * 10 + (text[i++] - '0');
  }
  return neg ? -v : v;
}

double LeadingReal(const std::string& text) {
  const char* p = text.c_str();
  char* end = nullptr;
  double v = std::strtod(p, &end);
  // strtod leaving end at the start means nothing was read, and the result is 0.0.
  return end == p ? 0.0 : v;
}

}  // namespace korva::engine
