// Values that travel between the engine and the program: Null, whole numbers,
// currency (exact ten-thousandths), reals, texts, dates and bytes.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korva::engine {

// Fixed-point decimal with four places, held as a count of ten-thousandths.
// Man-days and quantities use it so that sums are exact.
class Currency {
 public:
  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t tenThousandths) {
    Currency c;
    c.raw_ = tenThousandths;
    return c;
  }
  static constexpr Currency FromUnits(int64_t units) { return FromRaw(units * 10000); }
  // Parses "12.5", "-0.25", " 3 " (rounded half away from zero at the fifth
  // place). Returns nullopt for anything that is not a plain decimal.
  static std::optional<Currency> Parse(const std::string& text);
  // Nearest currency value of a double (half away from zero).
  static Currency FromDouble(double v);

  constexpr int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / 10000.0; }
  // Shortest decimal text: "0", "12.5", "-0.0125".
  std::string ToString() const;
  // Fixed number of decimal places, rounded half away from zero: places=1
  // gives "12.5"; places=0 gives "13".
  std::string ToFixed(int places) const;

  constexpr Currency operator+(Currency o) const { return FromRaw(raw_ + o.raw_); }
  constexpr Currency operator-(Currency o) const { return FromRaw(raw_ - o.raw_); }
  constexpr Currency operator-() const { return FromRaw(-raw_); }
  Currency& operator+=(Currency o) {
    raw_ += o.raw_;
    return *this;
  }
  Currency& operator-=(Currency o) {
    raw_ -= o.raw_;
    return *this;
  }
  constexpr auto operator<=>(const Currency&) const = default;

 private:
  int64_t raw_ = 0;
};

// A calendar day without time. Text form in the program is "yyyy/mm/dd";
// the stored form is ISO "yyyy-mm-dd".
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;

  // Accepts "yyyy/mm/dd", "yyyy-mm-dd" and "yyyy/m/d"; nullopt when the text
  // is not a real calendar day.
  static std::optional<Date> Parse(const std::string& text);
  bool IsValid() const;
  std::string ToSlashText() const;  // yyyy/mm/dd
  std::string ToIso() const;        // yyyy-mm-dd
  // Days since 1970-01-01 (proleptic Gregorian) and back.
  int64_t ToDayNumber() const;
  static Date FromDayNumber(int64_t n);
  Date AddDays(int64_t n) const { return FromDayNumber(ToDayNumber() + n); }
  int Weekday() const;  // 0 = Sunday … 6 = Saturday
  static Date LastOfMonth(int year, int month);
  auto operator<=>(const Date&) const = default;
};

struct Null {
  bool operator==(const Null&) const = default;
};

class Value {
 public:
  enum class Kind { Null, Long, Currency, Real, Text, Date, Bytes };

  Value() = default;
  Value(Null) {}
  Value(int v) : v_(static_cast<int64_t>(v)) {}
  Value(long v) : v_(static_cast<int64_t>(v)) {}
  Value(long long v) : v_(static_cast<int64_t>(v)) {}
  Value(unsigned v) : v_(static_cast<int64_t>(v)) {}
  Value(Currency v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(Date v) : v_(v) {}
  Value(std::vector<uint8_t> v) : v_(std::move(v)) {}

  // A date value from a day text; an empty text gives Null, and a text that
  // is not a day also gives Null.
  static Value DateText(const std::string& text);

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool IsNull() const { return kind() == Kind::Null; }

  // Conversions never fail: Null reads as "", 0, Currency 0.
  std::string AsText() const;  // dates as yyyy/mm/dd, currency shortest
  int64_t AsLong() const;      // texts by the leading-number rule
  Currency AsCurrency() const;
  double AsReal() const;
  std::optional<Date> AsDate() const;
  const std::vector<uint8_t>& AsBytes() const;

  bool operator==(const Value& o) const { return v_ == o.v_; }

 private:
  std::variant<Null, int64_t, Currency, double, std::string, Date, std::vector<uint8_t>> v_;
};

// The leading-number rule: "12abc" -> 12, "  -3" -> -3, "abc" -> 0.
int64_t LeadingNumber(const std::string& text);
double LeadingReal(const std::string& text);

}  // namespace korva::engine
