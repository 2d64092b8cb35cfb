#include "data/server_site.h"

#include <cctype>
#include <string_view>

#include "data/engine/pg_translate.h"

namespace korva {

namespace {

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};
constexpr const char* kNoPassword =
    "接続先にパスワードは書けません.パスワードは ~/.pgpass かサーバーの認証設定で指定してください.";

// -1 for any character that is not a hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding; false on a broken escape.
bool Decode(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    if (i + 2 >= in.size()) return false;
    int hi = HexDigit(in[i + 1]);
    int lo = HexDigit(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Bytes from 0x80 up pass, so UTF-8 names such as Japanese site names are kept.
bool HasControl(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// One value of the client library's keyword=value form, quoted.
std::string Quote(const std::string& v) {
  std::string out = "'";
  for (char c : v) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

bool IsServerSiteText(const std::string& text) {
  for (auto s : kSchemes)
    if (text.size() >= s.size() && std::string_view(text).substr(0, s.size()) == s) return true;
  return false;
}

bool ParseServerSite(const std::string& text, ServerSite& out, std::string& why) {
  const std::string bad = "接続先の指定が正しくありません.";
  std::string_view rest;
  for (auto s : kSchemes)
    if (text.size() >= s.size() && std::string_view(text).substr(0, s.size()) == s)
      rest = std::string_view(text).substr(s.size());
  if (rest.data() == nullptr) {
    why = bad + "（postgresql://サーバー/データベース?site=作業所名）";
    return false;
  }
  ServerSite site;
  size_t q = rest.find('?');
  std::string_view authority = rest.substr(0, q);
  std::string_view query = q == std::string_view::npos ? std::string_view() : rest.substr(q + 1);
  // The database is everything after the first '/', so "host/a/b" names the database "a/b".
  size_t slash = authority.find('/');
  if (slash == std::string_view::npos) {
    why = bad + "データベース名がありません.";
    return false;
  }
  std::string_view hostPart = authority.substr(0, slash);
  if (!Decode(authority.substr(slash + 1), site.database) || site.database.empty()) {
    why = bad + "データベース名がありません.";
    return false;
  }
  // The last '@' splits: "a@b@host" gives the user "a@b". A ':' in the user part would carry a
  // password and is refused.
  size_t at = hostPart.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view userInfo = hostPart.substr(0, at);
    if (userInfo.find(':') != std::string_view::npos) {
      why = kNoPassword;
      return false;
    }
    if (!Decode(userInfo, site.user)) {
      why = bad;
      return false;
    }
    hostPart = hostPart.substr(at + 1);
  }
  // The port follows the last colon unless the host is a bracketed address.
  size_t colon = hostPart.rfind(':');
  size_t bracket = hostPart.rfind(']');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    std::string_view port = hostPart.substr(colon + 1);
    // At most five digits, then 1 to 65535: "0" and "70000" are refused.
    if (port.empty() || port.size() > 5) {
      why = bad + "ポート番号が正しくありません.";
      return false;
    }
    int n = 0;
    for (char c : port) {
      if (c < '0' || c > '9') {
        why = bad + "ポート番号が正しくありません.";
        return false;
      }
      n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 65535) {
      why = bad + "ポート番号が正しくありません.";
      return false;
    }
    site.port = n;
    hostPart = hostPart.substr(0, colon);
  }
  if (hostPart.size() >= 2 && hostPart.front() == '[' && hostPart.back() == ']')
    hostPart = hostPart.substr(1, hostPart.size() - 2);
  if (!Decode(hostPart, site.host) || site.host.empty()) {
    why = bad + "サーバー名がありません.";
    return false;
  }
  // Every pair needs '='. A repeated site keeps the last value; user here is taken only when the
  // authority gave none, otherwise it falls to the refusal.
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    size_t eq = pair.find('=');
    std::string key(pair.substr(0, eq));
    std::string value;
    if (eq == std::string_view::npos || !Decode(pair.substr(eq + 1), value)) {
      why = bad;
      return false;
    }
    if (key == "site") {
      site.site = value;
    } else if (key == "password") {
      why = kNoPassword;
      return false;
    } else if (key == "user" && site.user.empty()) {
      site.user = value;
    } else {
      why = bad + "「" + key + "」は指定できません.";
      return false;
    }
  }
  if (site.site.empty()) {
    why = bad + "作業所名（site=）がありません.";
    return false;
  }
  // Checked after decoding, so "%0A" cannot put a line break into the connection string.
  if (HasControl(site.host) || HasControl(site.database) || HasControl(site.user) ||
      HasControl(site.site)) {
    why = bad;
    return false;
  }
  // `out` is assigned only here, so any failure leaves it as the caller had it.
  out = site;
  return true;
}

std::string ServerSiteText(const ServerSite& site) {
  std::string text = "postgresql://";
  if (!site.user.empty()) text += engine::pg::PercentEncode(site.user) + "@";
  bool v6 = site.host.find(':') != std::string::npos;
  text += v6 ? "[" + site.host + "]" : engine::pg::PercentEncode(site.host);
  if (site.port != 5432) text += ":" + std::to_string(site.port);
  text += "/" + engine::pg::PercentEncode(site.database) +
          "?site=" + engine::pg::PercentEncode(site.site);
  return text;
}

// The port is written always, user and application_name only when not empty; no password is ever
// added.
std::string ServerConnInfo(const ServerSite& site, const std::string& applicationName) {
  std::string info = "host=" + Quote(site.host) + " port=" + std::to_string(site.port) +
                     " dbname=" + Quote(site.database);
  if (!site.user.empty()) info += " user=" + Quote(site.user);
  if (!applicationName.empty()) info += " application_name=" + Quote(applicationName);
  return info;
}

}  // namespace korva
