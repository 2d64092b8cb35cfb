#include "reports/xlsx/package.h"

#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "data/engine/errinfo.h"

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
  std::string text;
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

}  // namespace

std::string XmlText(const pugi::xml_document& doc, std::string_view head) {
  StringWriter out;
  out.text = head;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return std::move(out.text);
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

bool IsLegacyWorkbook(const std::string& path) {
  static const unsigned char kOle2[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  char head[8] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(head, sizeof head) && std::memcmp(head, kOle2, sizeof head) == 0;
}

bool ReadEntry(zip_t* z, zip_uint64_t index, size_t size, std::string& bytes) {
  zip_file_t* file = zip_fopen_index(z, index, 0);
  if (!file) return false;
  bytes.resize(size);
  size_t got = 0;
  while (got < size) {
    const zip_int64_t n = zip_fread(file, bytes.data() + got, size - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  char extra = 0;
  const bool exact = got == size && zip_fread(file, &extra, 1) == 0;
  return zip_fclose(file) == 0 && exact;
}

std::string TempNameBeside(const fs::path& target) {
  std::random_device rd;
  return (target.parent_path() /
          ("." + target.filename().string() + ".korva-" + std::to_string(rd()) + ".tmp"))
      .string();
}

}  // namespace

void Package::ZipCloser::operator()(zip* z) const {
  zip_discard(z);
}

// Parts still as they were read are copied from the opened file without
// inflating and deflating them again; the others are deflated from memory.
bool Package::WriteZip(const std::string& tmp) const {
  int err = 0;
  zip_t* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_EXCL, &err);
  if (!z) return false;
  std::vector<std::string> contents(order_.size());
  for (size_t i = 0; i < order_.size(); ++i) {
    const Part& part = parts_.at(order_[i]);
    const bool copied = source_ && part.source >= 0 && !part.touched;
    if (!copied) contents[i] = Bytes(order_[i]);
    zip_source_t* src =
        copied ? zip_source_zip(z, source_.get(), static_cast<zip_uint64_t>(part.source), 0, 0, -1)
               : zip_source_buffer(z, contents[i].data(), contents[i].size(), 0);
    const zip_int64_t at = src ? zip_file_add(z, order_[i].c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (at < 0) {
      if (src) zip_source_free(src);
      zip_discard(z);
      return false;
    }
    // libzip deflates at its strongest level unless told otherwise; the
    // fastest level costs a few percent in size and saves most of the time.
    if (!copied)
      (void)zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_DEFLATE, 1);
  }
  if (zip_close(z) != 0) {
    zip_discard(z);
    return false;
  }
  return true;
}

bool Package::Open(const std::string& path, const PackageLimits& limits) {
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(fs::path(path), ec))
    return Fail1004("'" + path + "' が見つかりません.");
  if (!std::ifstream(path, std::ios::binary)) return Fail1004("'" + path + "' を読み込めません.");
  if (IsLegacyWorkbook(path))
    return Fail1004("'" + path + "' は旧形式(.xls)のブックです. .xlsx 形式で保存し直してください.");
  const std::string corrupt =
      "'" + path + "' はブックとして読み込めません(壊れているか形式が違います).";
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) return Fail1004(corrupt);
  const zip_int64_t count = zip_get_num_entries(z, 0);
  size_t total = 0;
  bool ok = count > 0 && static_cast<size_t>(count) <= limits.maxEntries;
  std::string why = ok ? corrupt : "'" + path + "' の内容が多すぎるため開けません.";
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    zip_stat_t st;
    ok = zip_stat_index(z, i, 0, &st) == 0 && (st.valid & ZIP_STAT_NAME) &&
         (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE);
    if (!ok) break;
    const std::string name = st.name;
    if (name.ends_with("/")) continue;
    total += st.size;
    const bool bomb =
        st.size > (1u << 20) && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > limits.maxRatio;
    if (st.size > limits.maxPartSize || total > limits.maxTotalSize || bomb) {
      why = "'" + path + "' の内容が大きすぎるため開けません.";
      ok = false;
      break;
    }
    Part part;
    ok = ReadEntry(z, i, st.size, part.bytes) && !parts_.count(name) &&
         !(IsXmlPart(name) && HasDeclarations(part.bytes));
    if (ok) {
      part.source = i;
      order_.push_back(name);
      parts_[name] = std::move(part);
    }
  }
  source_.reset(z);
  if (ok && !Has("[Content_Types].xml")) ok = false;
  if (!ok) {
    source_.reset();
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
  // Keep the declaration Excel expects at the top of every part it reads.
  const bool declared = part.doc->first_child().type() == pugi::node_declaration;
  return XmlText(
      *part.doc,
      declared ? "" : "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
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
  if (!WriteZip(tmp)) {
    fs::remove(fs::path(tmp), ec);
    return Fail1004("'" + path + "' に保存できません.");
  }
  fs::rename(fs::path(tmp), target, ec);
  if (ec) {
    fs::remove(fs::path(tmp), ec);
    return Fail1004("'" + path + "' に保存できません.");
  }
  return true;
}

}  // namespace korva::xlsx
