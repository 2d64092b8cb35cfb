#include "reports/xlsx/package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include <libdeflate.h>
#include <zip.h>

#include "data/engine/errinfo.h"
#include "reports/xlsx/xml_memory.h"
#include "reports/xlsx/xml_util.h"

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

namespace {

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One of each per thread, made on first use: allocating them costs more
// than a small part takes to compress.
libdeflate_decompressor* Decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(
      libdeflate_alloc_decompressor());
  return d.get();
}

libdeflate_compressor* Compressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> c(
      libdeflate_alloc_compressor(1));
  return c.get();
}

// The content of an entry of `z`: its raw data read as stored in the
// archive, inflated here, and checked against the recorded size and CRC.
// `raw` is scratch space kept by the caller.
bool ReadEntry(zip_t* z, zip_uint64_t index, const zip_stat_t& st, std::string& raw,
               std::string& bytes) {
  if (st.comp_size > std::numeric_limits<size_t>::max() / 2) return false;
  zip_file_t* file = zip_fopen_index(z, index, ZIP_FL_COMPRESSED);
  if (!file) return false;
  raw.resize(static_cast<size_t>(st.comp_size));
  size_t got = 0;
  while (got < raw.size()) {
    const zip_int64_t n = zip_fread(file, raw.data() + got, raw.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  char extra = 0;
  const bool exact = got == raw.size() && zip_fread(file, &extra, 1) == 0;
  if (zip_fclose(file) != 0 || !exact) return false;
  if (st.comp_method == ZIP_CM_STORE) {
    bytes = raw;
  } else {
    bytes.resize(static_cast<size_t>(st.size));
    auto* d = Decompressor();
    if (!d || libdeflate_deflate_decompress(d, raw.data(), raw.size(), bytes.data(), bytes.size(),
                                            nullptr) != LIBDEFLATE_SUCCESS)
      return false;
  }
  return libdeflate_crc32(0, bytes.data(), bytes.size()) == st.crc;
}

// A changed part deflated here, handed to libzip as data already
// compressed: its stat names the method, sizes and CRC, so libzip writes
// the bytes as they are.
struct Deflated {
  // Room for the compressed bytes, left uninitialised: only the pages
  // written are ever touched, though room is made for the worst case.
  std::unique_ptr<char[]> data;
  size_t room = 0;
  size_t length = 0;
  size_t size = 0;  // uncompressed
  uint32_t crc = 0;
  size_t at = 0;  // read position
  zip_error_t error{};

  void Reserve(size_t bytes) {
    if (room >= bytes) return;
    data.reset(new char[bytes]);
    room = bytes;
  }
  // A large buffer goes back to the system after the save; small ones serve
  // the next.
  void Trim() {
    if (room > (8u << 20)) {
      data.reset();
      room = 0;
    }
  }
};

zip_int64_t DeflatedSource(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* d = static_cast<Deflated*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      d->at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const size_t n = std::min<size_t>(static_cast<size_t>(len), d->length - d->at);
      std::memcpy(data, d->data.get() + d->at, n);
      d->at += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      if (len < sizeof(zip_stat_t)) return -1;
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                  ZIP_STAT_ENCRYPTION_METHOD;
      st->size = d->size;
      st->comp_size = d->length;
      st->comp_method = ZIP_CM_DEFLATE;
      st->encryption_method = ZIP_EM_NONE;
      st->crc = d->crc;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&d->error, data, len);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&d->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// Deflates `bytes` at the fastest level into `out`; false when that is no
// smaller (the part is then stored).
bool Deflate(std::string_view bytes, Deflated& out) {
  out.size = bytes.size();
  out.crc = libdeflate_crc32(0, bytes.data(), bytes.size());
  auto* c = Compressor();
  if (!c || bytes.empty()) return false;
  out.Reserve(libdeflate_deflate_compress_bound(c, bytes.size()));
  const size_t packed =
      libdeflate_deflate_compress(c, bytes.data(), bytes.size(), out.data.get(), out.room);
  if (packed == 0 || packed >= bytes.size()) return false;
  out.length = packed;
  return true;
}

// The finished archive of `z` (opened over `buffer`), closed; empty on
// failure.
std::string CloseToMemory(zip_t* z, zip_source_t* buffer) {
  std::string out;
  if (zip_close(z) != 0) {
    zip_discard(z);
    zip_source_free(buffer);
    return out;
  }
  zip_stat_t st;
  bool ok = zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            zip_source_open(buffer) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(st.size));
    size_t got = 0;
    while (got < out.size()) {
      const zip_int64_t n = zip_source_read(buffer, out.data() + got, out.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ok = got == out.size();
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  if (!ok) out.clear();
  return out;
}

}  // namespace

void Package::ZipDiscard::operator()(zip* z) const {
  zip_discard(z);
}

// Parts still as they were read are copied by libzip from the opened file
// without inflating and deflating them again; the others are deflated here
// and handed over already compressed. The archive is built in memory.
std::string Package::Archive() const {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) return {};
  zip_source_keep(buffer);  // read back after the archive is closed
  zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (!z) {
    zip_source_free(buffer);
    zip_source_free(buffer);
    return {};
  }
  // Changed parts are serialised one after the other into the same buffer,
  // and deflated into buffers kept for the next save of the thread: a sheet
  // of many pages would otherwise grow fresh ones step by step each time.
  // libzip reads them while closing the archive.
  thread_local std::string text;
  thread_local std::vector<Deflated> deflated;
  if (deflated.size() < order_.size()) deflated.resize(order_.size());
  size_t used = 0;
  bool ok = true;
  for (const auto& name : order_) {
    const Part& part = parts_.at(name);
    zip_source_t* src = nullptr;
    bool stored = false;
    if (source_ && part.source >= 0 && !part.touched) {
      src = zip_source_zip(z, source_.get(), static_cast<zip_uint64_t>(part.source), 0, 0, -1);
    } else {
      std::string_view bytes = Original(part);
      if (part.touched && part.doc) {
        text.clear();
        ok = AppendPart(part, text);
        bytes = text;
      }
      Deflated& d = deflated[used];
      if (ok && Deflate(bytes, d)) {
        ++used;
        d.at = 0;
        zip_error_init(&d.error);
        src = zip_source_function(z, DeflatedSource, &d);
      } else if (ok) {
        // No smaller deflated: stored, from a copy kept until the close, as
        // `text` serves the next part.
        stored = true;
        d.Reserve(bytes.size());
        if (!bytes.empty()) std::memcpy(d.data.get(), bytes.data(), bytes.size());
        d.length = bytes.size();
        ++used;
        src = zip_source_buffer(z, d.data.get(), d.length, 0);
      }
    }
    // A sheet's text of many megabytes is not kept for the next save.
    if (text.capacity() > (8u << 20)) std::string().swap(text);
    const zip_int64_t at = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (at < 0 || (stored && zip_set_file_compression(z, static_cast<zip_uint64_t>(at),
                                                      ZIP_CM_STORE, 0) != 0)) {
      if (src && at < 0) zip_source_free(src);
      zip_discard(z);
      zip_source_free(buffer);
      for (auto& d : deflated)
        d.Trim();
      return {};
    }
  }
  std::string archive = CloseToMemory(z, buffer);
  for (auto& d : deflated)
    d.Trim();
  return archive;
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
  const std::string corrupt =
      "'" + path + "' はブックとして読み込めません(壊れているか形式が違います).";
  std::string why = corrupt;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(file_.data(), file_.size(), 0, &error);
  zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  zip_error_fini(&error);
  if (!z) {
    if (src) zip_source_free(src);
    file_.clear();
    return Fail1004(corrupt);
  }
  source_.reset(z);
  const zip_int64_t count = zip_get_num_entries(z, 0);
  bool ok = count > 0 && static_cast<uint64_t>(count) <= limits.maxEntries;
  if (count > 0 && !ok) why = "'" + path + "' の内容が多すぎるため開けません.";
  // Every entry is looked at before any is read: a file beyond the limits
  // is refused before its parts take memory.
  std::vector<zip_stat_t> stats;
  size_t total = 0;
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    zip_stat_t st;
    constexpr zip_uint64_t kNeeded = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE |
                                     ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                                     ZIP_STAT_ENCRYPTION_METHOD;
    // Encrypted entries and methods other than stored and deflated are
    // damage in a workbook.
    ok = zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) == 0 &&
         (st.valid & kNeeded) == kNeeded && st.encryption_method == ZIP_EM_NONE &&
         (st.comp_method == ZIP_CM_DEFLATE ||
          (st.comp_method == ZIP_CM_STORE && st.comp_size == st.size));
    if (!ok) break;
    stats.push_back(st);
    if (std::string_view(st.name).ends_with("/")) continue;
    total += st.size;
    const bool bomb =
        st.size > (1u << 20) && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > limits.maxRatio;
    if (st.size > limits.maxPartSize || total > limits.maxTotalSize || bomb) {
      why = tooLarge;
      ok = false;
    }
  }
  std::string raw;
  for (zip_int64_t i = 0; ok && i < count; ++i) {
    const zip_stat_t& st = stats[static_cast<size_t>(i)];
    const std::string name = st.name;
    if (name.ends_with("/")) continue;
    Part part;
    ok = !parts_.count(name) && ReadEntry(z, static_cast<zip_uint64_t>(i), st, raw, part.bytes) &&
         !(IsXmlPart(name) && HasDeclarations(part.bytes));
    if (ok) {
      part.source = i;
      order_.push_back(name);
      parts_[name] = std::move(part);
    }
  }
  if (ok && !Has("[Content_Types].xml")) ok = false;
  if (!ok) {
    source_.reset();
    file_.clear();
    order_.clear();
    parts_.clear();
    return Fail1004(why);
  }
  path_ = path;
  return true;
}

namespace {

constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

}  // namespace

bool Package::Parse(const std::string& name, Part& part, bool whole) {
  auto doc = std::make_unique<pugi::xml_document>();
  if (!whole) {
    auto rows = std::make_unique<SheetRows>();
    if (rows->Load(part.bytes, *doc, kParseOptions)) {
      if (!RelabelUtf8(name, *doc, pugi::encoding_utf8)) return false;
      part.rows = std::move(rows);
      part.doc = std::move(doc);
      return true;
    }
  }
  const auto parsed =
      doc->load_buffer(part.bytes.data(), part.bytes.size(), kParseOptions, pugi::encoding_auto);
  if (!parsed) return Fail1004("'" + path_ + "' の " + name + " が壊れています.");
  if (!RelabelUtf8(name, *doc, parsed.encoding)) return false;
  part.doc = std::move(doc);
  return true;
}

// The tree holds UTF-8 whatever the part was stored in, and a changed part is
// written as UTF-8, so its declaration must say so. A part in UTF-16, UTF-32
// or Latin-1 was decoded by the reader and is relabelled; one declared in any
// other encoding (Shift_JIS and the like) would be read and written as if it
// were UTF-8, and is refused.
bool Package::RelabelUtf8(const std::string& name, pugi::xml_document& doc,
                          pugi::xml_encoding read_as) {
  auto decl = doc.first_child();
  auto enc =
      decl.type() == pugi::node_declaration ? decl.attribute("encoding") : pugi::xml_attribute();
  if (!enc || Utf8Label(enc.value())) return true;
  if (read_as == pugi::encoding_utf8)
    return Fail1004("'" + path_ + "' の " + name + " は対応していない文字コード (" + enc.value() +
                    ") で書かれています.");
  enc.set_value("UTF-8");
  return true;
}

pugi::xml_document* Package::Xml(const std::string& name) {
  auto it = parts_.find(name);
  if (it == parts_.end()) {
    Fail1004("'" + path_ + "' に " + name + " がありません.");
    return nullptr;
  }
  Part& part = it->second;
  if (part.rows) {
    part.rows->ParseAll(part.doc->child("worksheet").child("sheetData"), part.bytes);
    part.rows.reset();
  }
  if (!part.doc && !Parse(name, part, true)) return nullptr;
  return part.doc.get();
}

pugi::xml_document* Package::Sheet(const std::string& name) {
  auto it = parts_.find(name);
  if (it == parts_.end()) return Xml(name);
  Part& part = it->second;
  if (!part.doc && !Parse(name, part, false)) return nullptr;
  return part.doc.get();
}

SheetRows* Package::Rows(const std::string& name) {
  auto it = parts_.find(name);
  return it == parts_.end() ? nullptr : it->second.rows.get();
}

const std::string& Package::Original(const Part& part) {
  return part.rows ? part.rows->Text() : part.bytes;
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
  if (!part.touched || !part.doc) return Original(part);
  std::string out;
  if (!AppendPart(part, out)) out.clear();
  return out;
}

void Package::AppendBytes(const Part& part, std::string& out) {
  // Keep the declaration Excel expects at the top of every part it reads.
  const bool declared = part.doc->first_child().type() == pugi::node_declaration;
  AppendXml(*part.doc,
            declared ? "" : "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n",
            out);
}

bool Package::AppendPart(const Part& part, std::string& out) {
  if (!part.rows) {
    AppendBytes(part, out);
    return true;
  }
  // The tree is written with two marks in sheetData; the rows held as text
  // go in among the parsed ones between them.
  auto data = part.doc->child("worksheet").child("sheetData");
  auto begin = data.prepend_child(pugi::node_pi);
  begin.set_name(SheetRows::kBegin);
  auto end = data.append_child(pugi::node_pi);
  end.set_name(SheetRows::kEnd);
  std::string tree;
  AppendBytes(part, tree);
  data.remove_child(begin);
  data.remove_child(end);
  return part.rows->Splice(tree, out);
}

bool Package::MayHold(const std::string& name, std::string_view text) const {
  auto it = parts_.find(name);
  if (it == parts_.end()) return false;
  const Part& part = it->second;
  return (part.touched && part.doc) || !StoredAsUtf8(part.bytes) ||
         Original(part).find(text) != std::string::npos;
}

void Package::Put(const std::string& name, std::string bytes) {
  if (!parts_.count(name)) order_.push_back(name);
  Part& part = parts_[name];
  part.bytes = std::move(bytes);
  part.rows.reset();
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
