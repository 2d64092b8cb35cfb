#include "reports/xlsx/package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "data/engine/errinfo.h"
#include "reports/xlsx/xml_memory.h"

namespace fs = std::filesystem;

namespace korva::xlsx {

bool Fail1004(const std::string& description) {
  SetErr(1004, description, "korva.xlsx");
  return false;
}

bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

namespace {

struct StringWriter : pugi::xml_writer {
  explicit StringWriter(std::string& into) : text(into) {}
  std::string& text;
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

void AppendXml(const pugi::xml_document& doc, std::string_view head, std::string& out) {
  StringWriter writer(out);
  out += head;
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
}

}  // namespace

std::string XmlText(const pugi::xml_document& doc, std::string_view head) {
  std::string out;
  AppendXml(doc, head, out);
  return out;
}

namespace {

bool IsXmlPart(const std::string& name) {
  return name.ends_with(".xml") || name.ends_with(".rels") || name.ends_with(".vml");
}

// DOCTYPE and entity declarations have no place in a workbook; refusing them
// keeps entity expansion out of the reader altogether.
bool HasDeclarations(const std::string& bytes) {
  return bytes.find("<!DOCTYPE") != std::string::npos ||
         bytes.find("<!ENTITY") != std::string::npos;
}

// The whole file, read in one go; false when it cannot be read or is
// larger than `limit`.
bool ReadFile(const std::string& path, size_t limit, std::string& bytes, bool& tooLarge) {
  tooLarge = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0;
  if (ok && static_cast<uint64_t>(st.st_size) > limit) {
    tooLarge = true;
    ok = false;
  }
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ok = got == bytes.size();
  }
  ::close(fd);
  return ok;
}

// Writes a new file; a file already there is left alone, a half-written one
// is removed.
bool WriteFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    put += static_cast<size_t>(n);
  }
  if (::close(fd) == 0 && put == bytes.size()) return true;
  ::unlink(path.c_str());
  return false;
}

std::string TempNameBeside(const fs::path& target) {
  std::random_device rd;
  return (target.parent_path() /
          ("." + target.filename().string() + ".korva-" + std::to_string(rd()) + ".tmp"))
      .string();
}

}  // namespace

// Parts still as they were read are copied from the opened file without
// inflating and deflating them again; the others are deflated from memory.
std::string Package::Archive() const {
  ZipWriter zip;
  // Changed parts are written out one after the other into the same buffer,
  // kept for the next save of the thread: a sheet of many pages would
  // otherwise grow a fresh one step by step each time.
  thread_local std::string text;
  for (const auto& name : order_) {
    const Part& part = parts_.at(name);
    bool ok = false;
    if (part.source >= 0 && !part.touched) {
      ok = zip.AddCompressed(name, entries_[part.source], file_);
    } else if (!part.touched || !part.doc) {
      ok = zip.Add(name, part.bytes);
    } else {
      text.clear();
      AppendBytes(part, text);
      ok = zip.Add(name, text);
    }
    if (!ok) return {};
  }
  return zip.Finish();
}

bool Package::Open(const std::string& path, const PackageLimits& limits) {
  UsePagePool();
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(fs::path(path), ec))
    return Fail1004("'" + path + "' が見つかりません.");
  const std::string tooLarge = "'" + path + "' の内容が大きすぎるため開けません.";
  bool large = false;
  // A workbook's file is not much larger than its parts together.
  if (!ReadFile(path, limits.maxTotalSize + (16u << 20), file_, large))
    return large ? Fail1004(tooLarge) : Fail1004("'" + path + "' を読み込めません.");
  static const unsigned char kOle2[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (file_.size() >= sizeof kOle2 && std::memcmp(file_.data(), kOle2, sizeof kOle2) == 0) {
    file_.clear();
    return Fail1004("'" + path + "' は旧形式(.xls)のブックです. .xlsx 形式で保存し直してください.");
  }
  std::string why = "'" + path + "' はブックとして読み込めません(壊れているか形式が違います).";
  bool tooMany = false;
  bool ok = ReadZipDirectory(file_, limits.maxEntries, entries_, tooMany);
  if (tooMany) why = "'" + path + "' の内容が多すぎるため開けません.";
  size_t total = 0;
  for (size_t i = 0; ok && i < entries_.size(); ++i) {
    const ZipEntry& e = entries_[i];
    if (e.name.ends_with("/")) continue;
    total += e.size;
    const bool bomb =
        e.size > (1u << 20) && e.size / std::max<uint64_t>(e.compressedSize, 1) > limits.maxRatio;
    if (e.size > limits.maxPartSize || total > limits.maxTotalSize || bomb) {
      why = tooLarge;
      ok = false;
      break;
    }
    Part part;
    ok = !parts_.count(e.name) && InflateEntry(file_, e, part.bytes) &&
         !(IsXmlPart(e.name) && HasDeclarations(part.bytes));
    if (ok) {
      part.source = static_cast<int64_t>(i);
      order_.push_back(e.name);
      parts_[e.name] = std::move(part);
    }
  }
  if (ok && !Has("[Content_Types].xml")) ok = false;
  if (!ok) {
    file_.clear();
    entries_.clear();
    order_.clear();
    parts_.clear();
    return Fail1004(why);
  }
  path_ = path;
  return true;
}

pugi::xml_document* Package::Xml(const std::string& name) {
  auto it = parts_.find(name);
  if (it == parts_.end()) {
    Fail1004("'" + path_ + "' に " + name + " がありません.");
    return nullptr;
  }
  Part& part = it->second;
  if (!part.doc) {
    auto doc = std::make_unique<pugi::xml_document>();
    const auto parsed = doc->load_buffer(
        part.bytes.data(), part.bytes.size(),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata, pugi::encoding_auto);
    if (!parsed) {
      Fail1004("'" + path_ + "' の " + name + " が壊れています.");
      return nullptr;
    }
    part.doc = std::move(doc);
  }
  return part.doc.get();
}

void Package::Touch(const std::string& name) {
  if (auto it = parts_.find(name); it != parts_.end()) it->second.touched = true;
}

bool Package::Touched(const std::string& name) const {
  auto it = parts_.find(name);
  return it != parts_.end() && it->second.touched;
}

std::string Package::Bytes(const std::string& name) const {
  auto it = parts_.find(name);
  if (it == parts_.end()) return {};
  const Part& part = it->second;
  if (!part.touched || !part.doc) return part.bytes;
  std::string out;
  AppendBytes(part, out);
  return out;
}

void Package::AppendBytes(const Part& part, std::string& out) {
  // Keep the declaration Excel expects at the top of every part it reads.
  const bool declared = part.doc->first_child().type() == pugi::node_declaration;
  AppendXml(*part.doc,
            declared ? "" : "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n",
            out);
}

bool Package::MayHold(const std::string& name, std::string_view text) const {
  auto it = parts_.find(name);
  if (it == parts_.end()) return false;
  const Part& part = it->second;
  return (part.touched && part.doc) || part.bytes.find(text) != std::string::npos;
}

void Package::Put(const std::string& name, std::string bytes) {
  if (!parts_.count(name)) order_.push_back(name);
  Part& part = parts_[name];
  part.bytes = std::move(bytes);
  part.doc.reset();
  part.touched = false;
  part.source = -1;
}

void Package::Remove(const std::string& name) {
  parts_.erase(name);
  std::erase(order_, name);
}

bool Package::SaveAs(const std::string& path) const {
  const fs::path target = fs::path(path);
  const std::string tmp = TempNameBeside(target);
  std::error_code ec;
  const std::string archive = Archive();
  if (archive.empty() || !WriteFile(tmp, archive))
    return Fail1004("'" + path + "' に保存できません.");
  fs::rename(fs::path(tmp), target, ec);
  if (ec) {
    fs::remove(fs::path(tmp), ec);
    return Fail1004("'" + path + "' に保存できません.");
  }
  return true;
}

}  // namespace korva::xlsx
