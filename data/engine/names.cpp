/*
 * Helpers for names in SQL text: NormalizeName turns full-width digits into ASCII and copies every
 * other byte, QuoteName and QuoteText wrap a text in its quote with inner quotes doubled, and
 * SameName normalizes both sides before comparing them.
 */
#include "data/engine/names.h"

#include <cctype>

namespace korva::engine {

std::string NormalizeName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    auto c0 = static_cast<unsigned char>(name[i]);
    // U+FF10..U+FF19 are EF BC 90..99 in UTF-8.
    if (c0 == 0xEF && i + 2 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0xBC) {
      auto c2 = static_cast<unsigned char>(name[i + 2]);
      if (c2 >= 0x90 && c2 <= 0x99) {
        out.push_back(static_cast<char>('0' + (c2 - 0x90)));
        i += 2;
        continue;
      }
    }
    out.push_back(name[i]);
  }
  return out;
}

namespace {

// `text` between two `quote`s, a quote inside doubled.
std::string Enclosed(const std::string& text, char quote) {
  std::string q(1, quote);
  for (char c : text) {
    if (c == quote) q += quote;
    q += c;
  }
  return q + quote;
}

}  // namespace

std::string QuoteName(const std::string& name) {
  return Enclosed(name, '"');
}

std::string QuoteText(const std::string& text) {
  return Enclosed(text, '\'');
}

bool SameName(const std::string& a, const std::string& b) {
  std::string x = NormalizeName(a), y = NormalizeName(b);
  if (x.size() != y.size()) return false;
  // Bytes are folded one at a time, so case is ignored only for characters held in one byte.
  for (size_t i = 0; i < x.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(x[i])) !=
        std::tolower(static_cast<unsigned char>(y[i])))
      return false;
  }
  return true;
}

}  // namespace korva::engine
