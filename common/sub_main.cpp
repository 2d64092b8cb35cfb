/*
 * Formats dates and era years, reads a text's leading number, and pads or cuts text by Shift-JIS
 * byte width. DateEdit picks the date's parts by character position through Chars and reads each
 * with LeadingNumber; Digits and Part print them truncated. PadString and CutString measure
 * through SjisLen, so a character Shift-JIS cannot hold counts one byte.
 */
#include "common/sub_main.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "common/sjis.h"
#include "common/text_trim.h"
#include "data/engine/value.h"

namespace korva {

std::string XlsExt = ".xlsx";

namespace {

// Judged from the lead byte alone; a stray continuation byte counts 1, and a sequence cut off by
// the text's end is clipped to it.
size_t Utf8CharLen(std::string_view s, size_t at) {
  auto c = static_cast<unsigned char>(s[at]);
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return at + n <= s.size() ? n : s.size() - at;
}

// Characters [first, first + count) of a UTF-8 text.
std::string_view Chars(std::string_view s, size_t first, size_t count) {
  size_t at = 0;
  for (size_t i = 0; i < first && at < s.size(); ++i)
    at += Utf8CharLen(s, at);
  size_t end = at;
  for (size_t i = 0; i < count && end < s.size(); ++i)
    end += Utf8CharLen(s, end);
  return s.substr(at, end - at);
}

size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (size_t at = 0; at < s.size(); at += Utf8CharLen(s, at))
    ++n;
  return n;
}

// Truncates toward zero before printing, so 2005.7 gives "2005" and 3.9 gives "3".
std::string Digits(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", std::trunc(v));
  return buf;
}

// A month or day of one digit gets one blank in front.
std::string Part(double v) {
  return (std::fabs(v) < 10 ? " " : "") + Digits(v);
}

}  // namespace

std::string VersionText() {
  return "Version " + std::to_string(KORVA_VERSION_MAJOR) + "." +
         std::to_string(KORVA_VERSION_MINOR) + "." + std::to_string(KORVA_VERSION_PATCH);
}

std::string XlsExtFor(std::string_view version) {
  return LeadingNumber(version) > 11 ? ".xlsx" : ".xls";
}

double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  std::string number;
  // One sign and one decimal point only; "", "-" or "." fail the scan and give 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      number += c;
    } else if (c == '.' && !point) {
      point = true;
      number += c;
    } else {
      break;
    }
  }
  double v = 0;
  if (std::sscanf(number.c_str(), "%lf", &v) != 1) return 0;
  return v;
}

std::string DateEdit(const std::string& text, int mode) {
  switch (mode) {
    case 0: {
      size_t n = CharCount(text);
      double year = LeadingNumber(Chars(text, 0, 4));
      double month = LeadingNumber(Chars(text, 5, 2));
      // The year is characters 0-3, the month 5-6 and the day the last two, so "2005/03/01" gives
      // 2005, 3 and 1; the fields must be zero-padded.
      double day = LeadingNumber(Chars(text, n >= 2 ? n - 2 : 0, 2));
      return TrimAsciiSpaces(Digits(year) + "年" + Part(month) + "月" + Part(day) + "日");
    }
    case 1:
      // Example: "2018/01/01" reads 2018, and 2018 - 1988 = 30.
      return TrimAsciiSpaces(Digits(LeadingNumber(Chars(text, 0, 4)) - 1988));
    case 5:
      return TrimAsciiSpaces(Digits(LeadingNumber(Chars(text, 0, 2)) + 1988));
    default:
      return TrimAsciiSpaces(text);
  }
}

std::string DayLabel(const std::string& day) {
  static constexpr const char* kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
  std::string label = DateEdit(day, 0);
  std::optional<engine::Date> d = engine::Date::Parse(day);
  if (!d) return label;
  // The table starts with Sunday; a day that does not parse keeps the label without a weekday.
  return label + "（" + kWeekdays[d->Weekday()] + "）";
}

std::string PadString(std::string& text, int width, bool left) {
  size_t len = SjisLen(text);
  // Example: "あa" is 3 bytes, so width 5 adds 2 blanks; a width of 0 or less leaves the text
  // alone.
  if (width > 0 && len < static_cast<size_t>(width)) {
    std::string blanks(static_cast<size_t>(width) - len, ' ');
    text = left ? blanks + text : text + blanks;
  }
  return text;
}

void CutString(const std::string& text, int width, std::string& head, std::string& rest) {
  size_t budget = width > 0 ? static_cast<size_t>(width) : 0;
  size_t used = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t n = Utf8CharLen(text, at);
    size_t bytes = SjisLen(std::string_view(text).substr(at, n));
    // Stops at the first character that does not fit: "あいう" with width 5 keeps "あい" (4 bytes) and
    // leaves "う".
    if (used + bytes > budget) break;
    used += bytes;
    at += n;
  }
  head = text.substr(0, at);
  rest = text.substr(at);
}

}  // namespace korva
