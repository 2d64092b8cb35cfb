// Small workbooks made for the tests, and ways to look inside saved ones.
#pragma once

#include <xlsxwriter.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "parts_text.h"
#include "reports/xlsx/xlsx.h"

namespace korva::test {

inline std::string Template(const std::string& name) {
  return std::string(KORVA_TEMPLATE_DIR) + "/" + name;
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every entry of a zip file, name -> uncompressed bytes (with
// ZIP_FL_COMPRESSED: the bytes as stored in the file, compressed).
inline std::map<std::string, std::string> ZipEntries(const std::string& path,
                                                     zip_flags_t flags = 0) {
  std::map<std::string, std::string> out;
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, i, 0, &st);
    const zip_uint64_t size = (flags & ZIP_FL_COMPRESSED) ? st.comp_size : st.size;
    std::string bytes(size, '\0');
    zip_file_t* f = zip_fopen_index(z, i, flags);
    zip_fread(f, bytes.data(), size);
    zip_fclose(f);
    out[st.name] = bytes;
  }
  zip_close(z);
  return out;
}

// Writes a zip holding the given entries.
inline void WriteZip(const std::string& path, const std::map<std::string, std::string>& entries) {
  (void)ZipParts(path, PartList(entries.begin(), entries.end()), /*deflate=*/true);
}

using Entries = std::map<std::string, std::string>;

inline constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The smallest workbook the layer opens, with the parts a case replaces:
// sheet "S" (A1 the shared string "品名"), a print area, shared strings.
struct Skeleton {
  std::string sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
  std::string sheetTail;
  std::string sst = "<si><t>品名</t></si>";
  std::string sheetTarget = "worksheets/sheet1.xml";
  std::string sheets = "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>";
  std::string workbookRels;  // further relationships of the workbook
  std::string types;         // further Default and Override entries

  // A relationship of the workbook.
  static std::string Rel(const std::string& id, const std::string& type,
                         const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRelNs + "/" + type + "\" Target=\"" +
           target + "\"/>";
  }

  Entries Parts() const {
    return {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
             types + "</Types>"},
        {"_rels/.rels",
         "<Relationships>" + Rel("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + std::string(kRelNs) + "\"><sheets>" + sheets +
                                "</sheets><definedNames><definedName name=\"_xlnm.Print_Area\" "
                                "localSheetId=\"0\">S!$A$1:$C$9</definedName></definedNames>"
                                "</workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships>" + Rel("rId1", "worksheet", sheetTarget) +
                                           Rel("rId2", "sharedStrings", "sharedStrings.xml") +
                                           workbookRels + "</Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><dimension ref=\"A1:C9\"/><sheetData>" +
                                         sheetData + "</sheetData>" + sheetTail + "</worksheet>"},
        {"xl/sharedStrings.xml", "<sst>" + sst + "</sst>"},
    };
  }
};

// Sheet "Data": A1 "品名" (shared string), A2 rich text "鉄筋" + "工",
// B1 12.5, B2 2, B3 formula =B1+B2, rows 1-3 with a height of 30, A5:B5
// merged, A10 =SUM(A1:A9), print area A1:C20. Sheet "Other": A1 =Data!A8.
inline std::string MakeFixture(const std::string& path) {
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* data = workbook_add_worksheet(wb, "Data");
  lxw_worksheet* other = workbook_add_worksheet(wb, "Other");
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  lxw_format* boxed = workbook_add_format(wb);
  format_set_border(boxed, LXW_BORDER_THIN);
  worksheet_write_string(data, 0, 0, "品名", bold);
  char first[] = "鉄筋", second[] = "工";
  lxw_rich_string_tuple part1 = {.format = bold, .string = first};
  lxw_rich_string_tuple part2 = {.format = nullptr, .string = second};
  lxw_rich_string_tuple* parts[] = {&part1, &part2, nullptr};
  worksheet_write_rich_string(data, 1, 0, parts, nullptr);
  worksheet_write_number(data, 0, 1, 12.5, boxed);
  worksheet_write_number(data, 1, 1, 2, nullptr);
  worksheet_write_formula(data, 2, 1, "=B1+B2", nullptr);
  for (int r = 0; r < 3; ++r)
    worksheet_set_row(data, r, 30, nullptr);
  worksheet_merge_range(data, 4, 0, 4, 1, "merged", boxed);
  worksheet_write_formula(data, 9, 0, "=SUM(A1:A9)", nullptr);
  worksheet_write_blank(data, 6, 2, boxed);
  worksheet_print_area(data, 0, 0, 19, 2);
  worksheet_write_formula(other, 0, 0, "=Data!A8", nullptr);
  workbook_close(wb);
  return path;
}

// The XML text of one part of a saved workbook.
inline std::string Part(const std::string& path, const std::string& name) {
  return ZipEntries(path)[name];
}

// The instruction sheet's page making on an open copy of Bfrm: the hidden
// page copied before the first sheet as "作業指示書2", then per further page
// rows 1-58 copied below it with a page break above them.
inline korva::xlsx::Worksheet* MakeInstructionPages(korva::xlsx::Workbook* wb, int pages) {
  using namespace korva::xlsx;
  Worksheet* page = wb->Worksheets("作業指示書");
  Worksheet* out = page ? page->Copy(wb->Worksheets(1)) : nullptr;
  if (!out || !out->SetName("作業指示書2") || !out->SetVisible(true)) return nullptr;
  for (int i = 1; i < pages; ++i) {
    if (!page->Rows(1, 58).Copy() || !out->Rows(58 * i + 1).Insert(xlShiftDown)) return nullptr;
    wb->App().SetCutCopyMode(false);
    if (!out->HPageBreaks().Add(out->Rows(58 * i + 1))) return nullptr;
  }
  return out;
}

// The opening tag of row `row` in a sheet part.
inline std::string RowTag(const std::string& sheet, int row) {
  const size_t at = sheet.find("<row r=\"" + std::to_string(row) + "\"");
  return at == std::string::npos ? std::string() : sheet.substr(at, sheet.find('>', at) - at);
}

}  // namespace korva::test
