#include "data/engine/pg_translate.h"

#include <cctype>
#include <vector>

#include "data/engine/names.h"

namespace korva::engine::pg {

namespace {

bool IdentChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u) || c == '_' || c == '$';
}

bool WordAt(const std::string& s, size_t i, const char* word) {
  size_t n = std::char_traits<char>::length(word);
  if (i + n > s.size()) return false;
  if (i > 0 && IdentChar(s[i - 1])) return false;
  for (size_t k = 0; k < n; ++k)
    if (std::tolower(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
  return i + n == s.size() || !IdentChar(s[i + n]);
}

// End (one past) of a quoted text or comment starting at i; i when none
// starts there.
size_t SkipQuoted(const std::string& s, size_t i) {
  char c = s[i];
  if (c == '\'' || c == '"') {
    size_t j = i + 1;
    while (j < s.size()) {
      if (s[j] == c) {
        if (j + 1 < s.size() && s[j + 1] == c) {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return s.size();
  }
  if (c == '$' && (i == 0 || !IdentChar(s[i - 1]))) {
    // A dollar-quoted text: $$…$$ or $tag$…$tag$ (not a $1 placeholder).
    size_t j = i + 1;
    while (j < s.size() && s[j] != '$' &&
           (IdentChar(s[j]) && !(j == i + 1 && std::isdigit(static_cast<unsigned char>(s[j])))))
      ++j;
    if (j < s.size() && s[j] == '$') {
      std::string tag = s.substr(i, j - i + 1);
      size_t e = s.find(tag, j + 1);
      return e == std::string::npos ? s.size() : e + tag.size();
    }
    return i;
  }
  if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
    size_t j = s.find('\n', i);
    return j == std::string::npos ? s.size() : j + 1;
  }
  if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
    size_t j = s.find("*/", i + 2);
    return j == std::string::npos ? s.size() : j + 2;
  }
  return i;
}

// Copies a quoted text or comment starting at i to `out` and moves past it.
bool CopyQuoted(const std::string& s, size_t& i, std::string& out) {
  size_t q = SkipQuoted(s, i);
  if (q == i) return false;
  out.append(s, i, q - i);
  i = q;
  return true;
}

size_t SkipSpace(const std::string& s, size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
    ++i;
  return i;
}

// Brackets, placeholders, rowid and index hints.
Translated FirstPass(const std::string& s) {
  Translated t;
  std::string& out = t.sql;
  out.reserve(s.size() + 16);
  size_t i = 0;
  while (i < s.size()) {
    if (CopyQuoted(s, i, out)) continue;
    char c = s[i];
    if (c == '[') {
      size_t e = s.find(']', i + 1);
      if (e == std::string::npos) e = s.size();
      out += QuoteName(s.substr(i + 1, e - i - 1));
      i = e + 1;
      continue;
    }
    if (c == '?') {
      out += "$" + std::to_string(++t.params);
      ++i;
      continue;
    }
    if (WordAt(s, i, "rowid")) {
      out += "rid";
      i += 5;
      continue;
    }
    if (WordAt(s, i, "indexed")) {
      size_t j = SkipSpace(s, i + 7);
      if (WordAt(s, j, "by")) {
        j = SkipSpace(s, j + 2);
        if (j < s.size() && s[j] == '[') {
          size_t e = s.find(']', j);
          j = e == std::string::npos ? s.size() : e + 1;
        } else {
          size_t q2 = SkipQuoted(s, j);
          if (q2 != j) {
            j = q2;
          } else {
            while (j < s.size() && IdentChar(s[j]))
              ++j;
          }
        }
        i = j;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return t;
}

// Last(v, d, o) with its day and insertion order becomes an ordered call of
// the server's last aggregate.
std::string RewriteLast(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 64);
  size_t i = 0;
  while (i < s.size()) {
    if (CopyQuoted(s, i, out)) continue;
    if (WordAt(s, i, "last")) {
      size_t open = SkipSpace(s, i + 4);
      if (open < s.size() && s[open] == '(') {
        // Top-level arguments up to the matching parenthesis.
        std::vector<std::string> args(1);
        int depth = 0;
        size_t j = open + 1;
        bool closed = false;
        while (j < s.size()) {
          if (CopyQuoted(s, j, args.back())) continue;
          char c = s[j];
          if (c == '(') ++depth;
          if (c == ')' && depth-- == 0) {
            closed = true;
            break;
          }
          if (c == ',' && depth == 0) {
            args.emplace_back();
          } else {
            args.back() += c;
          }
          ++j;
        }
        if (closed && args.size() == 3) {
          auto trim = [](std::string a) {
            size_t b = a.find_first_not_of(" \t\r\n");
            size_t e = a.find_last_not_of(" \t\r\n");
            return b == std::string::npos ? std::string() : a.substr(b, e - b + 1);
          };
          out += "last(" + RewriteLast(trim(args[0])) + " ORDER BY " + RewriteLast(trim(args[1])) +
                 " NULLS FIRST, " + RewriteLast(trim(args[2])) + ")";
          i = j + 1;
          continue;
        }
      }
    }
    out += s[i];
    ++i;
  }
  return out;
}

}  // namespace

Translated TranslateSql(const std::string& sql) {
  // The file engine's count of changes made by other connections: on the
  // server the write position of its log moves with every change committed
  // by anyone, and stays while nothing is written.
  if (sql == "PRAGMA data_version")
    return {"SELECT (pg_current_wal_lsn() - '0/0'::pg_lsn)::bigint", 0};
  Translated t = FirstPass(NormalizeName(sql));
  t.sql = RewriteLast(t.sql);
  return t;
}

std::string PercentEncode(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace korva::engine::pg
