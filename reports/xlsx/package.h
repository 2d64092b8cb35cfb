// The zip package of a workbook: every part held in memory as it was read,
// XML parts parsed on demand, and saving that writes untouched parts back
// byte for byte. Failures are recorded with SetErr(1004, ...).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "reports/xlsx/sheet_rows.h"

struct zip;

namespace korva::xlsx {

// Limits that keep a hostile or broken file from exhausting memory.
struct PackageLimits {
  size_t maxEntries = 4096;
  size_t maxPartSize = 64u << 20;
  size_t maxTotalSize = 256u << 20;
  size_t maxRatio = 200;  // uncompressed / compressed, for parts above 1 MiB
};

class Package {
 public:
  [[nodiscard]] bool Open(const std::string& path, const PackageLimits& limits = {});
  // Writes the package to a temporary file beside `path` and renames it over
  // `path`; on failure `path` is as it was.
  [[nodiscard]] bool SaveAs(const std::string& path) const;

  bool Has(const std::string& name) const { return parts_.count(name) != 0; }
  // The parsed part, parsed on first use; nullptr (1004 recorded) when the
  // part is missing or not well-formed. A worksheet whose rows are held as
  // text has them all parsed now.
  pugi::xml_document* Xml(const std::string& name);
  // A worksheet part, parsed on first use; a large one keeps its rows as
  // text (Rows) and its tree holds only the rows parsed so far.
  pugi::xml_document* Sheet(const std::string& name);
  // The rows of a worksheet held as text; nullptr when it is parsed whole.
  SheetRows* Rows(const std::string& name);
  // Marks a part as changed so its tree is written when saving.
  void Touch(const std::string& name);
  bool Touched(const std::string& name) const;
  // The bytes of a part as they would be saved.
  std::string Bytes(const std::string& name) const;
  // False when the part as it would be saved surely does not hold `text`:
  // an unchanged part is searched as read; a changed, parsed one may hold
  // anything (true), as serializing it only to search would cost a save.
  bool MayHold(const std::string& name, std::string_view text) const;
  void Put(const std::string& name, std::string bytes);
  void Remove(const std::string& name);
  std::vector<std::string> Names() const { return order_; }

 private:
  struct Part {
    std::string bytes;
    std::unique_ptr<pugi::xml_document> doc;
    // A worksheet's rows held as text; `bytes` is then empty (the text
    // is kept there).
    std::unique_ptr<SheetRows> rows;
    bool touched = false;
    // Index of the entry in the opened file while `bytes` are still its
    // content; saving copies such an entry still compressed.
    int64_t source = -1;
  };
  struct ZipDiscard {
    void operator()(zip* z) const;
  };
  std::string Archive() const;
  // A changed part's tree as text, after `out`.
  static void AppendBytes(const Part& part, std::string& out);
  // The same with the rows held as text put back; false when that fails.
  static bool AppendPart(const Part& part, std::string& out);
  // The part as read, unchanged.
  static const std::string& Original(const Part& part);
  bool Parse(const std::string& name, Part& part, bool whole);
  bool RelabelUtf8(const std::string& name, pugi::xml_document& doc, pugi::xml_encoding read_as);
  // The opened file as read and its archive over those bytes, so untouched
  // parts are copied without new compression.
  std::string file_;
  std::unique_ptr<zip, ZipDiscard> source_;
  std::vector<std::string> order_;
  std::map<std::string, Part> parts_;
  std::string path_;
};

// Records a workbook failure (error 1004) and returns false.
bool Fail1004(const std::string& description);

// True when both paths name the same file.
bool SamePath(const std::string& a, const std::string& b);

// The document as text, after `head`.
std::string XmlText(const pugi::xml_document& doc, std::string_view head = {});

}  // namespace korva::xlsx
