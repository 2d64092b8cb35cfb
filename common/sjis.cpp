#include "common/sjis.h"

#include <iconv.h>

#include <cerrno>

namespace korva {

namespace {

// One iconv handle per direction and thread; reset before every use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in`; an input sequence that cannot be converted is replaced by
  // "?" and skipped by `skip(rest)` bytes. Returns false when that happened.
  template <typename Skip>
  bool Convert(std::string_view in, std::string& out, Skip skip) {
    out.clear();
    if (!Ok()) {
      out.assign(in);
      return false;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    bool clean = true;
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[256];
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
      // EILSEQ or EINVAL: the sequence at src cannot be converted.
      size_t n = skip(std::string_view(src, left));
      src += n;
      left -= n;
      out.push_back('?');
      clean = false;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return clean;
  }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 sequence starting the text (1 for a stray byte).
size_t Utf8SeqLen(std::string_view s) {
  auto c = static_cast<unsigned char>(s[0]);
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (n > s.size()) return 1;
  for (size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// Length of the Shift-JIS character starting the text (1 for a bad byte).
size_t SjisSeqLen(std::string_view s) {
  return IsSjisLeadByte(static_cast<unsigned char>(s[0])) && s.size() >= 2 ? 2 : 1;
}

}  // namespace

bool IsSjisLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::string ToSjis(std::string_view utf8, bool* lossless) {
  thread_local Converter conv("CP932", "UTF-8");
  std::string out;
  bool clean = conv.Convert(utf8, out, Utf8SeqLen);
  if (lossless != nullptr) *lossless = clean;
  return out;
}

std::string FromSjis(std::string_view sjis) {
  thread_local Converter conv("UTF-8", "CP932");
  std::string out;
  (void)conv.Convert(sjis, out, SjisSeqLen);
  return out;
}

size_t SjisLen(std::string_view utf8) {
  return ToSjis(utf8).size();
}

std::string_view SjisPrefix(std::string_view sjis, size_t count) {
  if (count >= sjis.size()) return sjis;
  size_t i = 0;
  while (i < count) {
    size_t n = IsSjisLeadByte(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
    if (i + n > count) break;
    i += n;
  }
  return sjis.substr(0, i);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Every byte of a multi-byte UTF-8 character lies above 0x7F, so folding
  // single bytes never touches them.
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace korva
