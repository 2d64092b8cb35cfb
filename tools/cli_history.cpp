/*
 * Lists a site's change history for korva-cli history. The arguments are read and checked into a
 * filter before anything is opened. The product folder's settings file is then used to connect,
 * the rows are selected, and both databases are closed. The rows go to standard output as aligned
 * columns or as CSV. Argument problems, including an unusable product folder, print the usage text
 * and exit 2; a failed connect or select exits 1.
 */
#include "tools/cli_history.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "common/app_paths.h"
#include "data/app_sql_history.h"
#include "data/app_state.h"
#include "data/engine/errinfo.h"
#include "tools/cli_common.h"

namespace korva::cli {

namespace {

// Prints the problem, when there is one, then the usage text, all on standard error.
int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "korva-cli history: %s\n", why.c_str());
  std::fputs(
      "usage: korva-cli history [--product PRODUCT_DIR] [--day yyyy/mm/dd]\n"
      "                         [--from yyyy/mm/dd --to yyyy/mm/dd] [--building N]\n"
      "                         [--trade KOU:SYO] [--csv]\n"
      "  the changes of the site named in PRODUCT_DIR/SYSTEM/Korva.ini, newest first;\n"
      "  --day, --from and --to choose the log's days changed, --trade one trade\n"
      "  (work type and trade code, e.g. 4:11); --csv writes CSV with a header\n"
      "exit: 0 done, 1 failed, 2 usage error\n",
      stderr);
  return kUsage;
}

// "4:11" -> 4 and 11; both codes whole numbers, the trade not 0.
bool ParseTrade(const std::string& text, int& kou, int& syoku) {
  // Both outputs are written before the trade is checked, so a refused "4:0" still leaves 4 and 0
  // in the filter. A second colon makes the trade part fail IsNumber, as in "4:1:2".
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string a = text.substr(0, colon), b = text.substr(colon + 1);
  if (!IsNumber(a, 255) || !IsNumber(b, 32767)) return false;
  kou = std::stoi(a);
  syoku = std::stoi(b);
  return syoku != 0;
}

struct Request {
  std::string product;
  std::string day;
  AppSql::RirekiFilter filter;
  bool csv = false;
};

std::string Parse(const std::vector<std::string>& args, Request& rq) {
  Options options;
  options.Flag("--csv", rq.csv)
      .Text("--product", rq.product, "a folder")
      .Day("--day", rq.day)
      .Day("--from", rq.filter.from)
      .Day("--to", rq.filter.to)
      .Building([&rq](int n) { rq.filter.棟区分 = n; })
      .Value(
          "--trade",
          [&rq](const std::string& v) { return ParseTrade(v, rq.filter.工種CD, rq.filter.職種CD); },
          "--trade needs KOU:SYO, the work type and trade codes (e.g. 4:11)");
  // Options::Parse stops at its first problem. The checks after it see only options that took, and
  // test how --day, --from and --to combine.
  if (const std::string why = options.Parse(args, 0); !why.empty()) return why;
  const bool period = !rq.filter.from.empty() || !rq.filter.to.empty();
  if (!rq.day.empty() && period) return "--day and --from/--to cannot be given together";
  if (period && (rq.filter.from.empty() || rq.filter.to.empty()))
    return "--from and --to must be given together";
  // The days are compared as text, which for the yyyy/mm/dd form that Day accepts is calendar
  // order.
  if (period && rq.filter.from > rq.filter.to) return "--from is after --to";
  // A single --day becomes a period of that one day, so the select needs only from and to.
  if (!rq.day.empty()) rq.filter.from = rq.filter.to = rq.day;
  return {};
}

// Places a text takes on a terminal: two for a wide character, one for any
// other (half-width kana included).
size_t Width(const std::string& text) {
  // UTF-8 is decoded by hand: the lead byte gives the length and its payload bits, and each
  // following byte adds six bits. For 日 (E6 97 A5) the length is 3 and the lead keeps E6 & 0x0F =
  // 6. The code point is 0x65E5, inside 0x2E80–0xA4CF, so it counts 2. ｱ (0xFF71) is half-width
  // kana and counts 1.
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (int k = 1; k < len && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += len;
    const bool halfKana = cp >= 0xFF61 && cp <= 0xFF9F;
    const bool wide =
        !halfKana && ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                      (cp >= 0xFFE0 && cp <= 0xFFE6) || cp >= 0x20000);
    width += wide ? 2 : 1;
  }
  return width;
}

constexpr size_t kTextCols = 9;
using TextLine = std::array<std::string, kTextCols>;

TextLine Line(const AppSql::RirekiRow& r) {
  return {r.日時, r.PC, r.ユーザー, r.操作, r.テーブル, r.キー, r.列, r.旧値, r.新値};
}

// Only a field holding a comma, quote, CR or LF is quoted, with each quote doubled, so a"b becomes
// "a""b". Any other text is written as it is.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The rows as aligned columns (a wide character takes two places).
std::string HistoryText(const std::vector<AppSql::RirekiRow>& rows) {
  // The header is measured with the rows, so a column is never narrower than its label. 変更前 and
  // 変更後 label the old and new values.
  std::vector<TextLine> lines{
      {"日時", "PC", "ユーザー", "操作", "テーブル", "キー", "列", "変更前", "変更後"}};
  for (const auto& r : rows)
    lines.push_back(Line(r));
  std::array<size_t, kTextCols> widths{};
  for (const auto& line : lines)
    for (size_t c = 0; c < kTextCols; ++c)
      widths[c] = std::max(widths[c], Width(line[c]));
  std::string out;
  for (const auto& line : lines) {
    std::string text;
    for (size_t c = 0; c < kTextCols; ++c) {
      text += line[c];
      // Every column but the last is padded to its widest entry plus two places, so columns stay
      // at least two places apart even with wide characters.
      if (c + 1 < kTextCols) text += std::string(widths[c] - Width(line[c]) + 2, ' ');
    }
    // Spaces left behind when the last columns of a line are empty are cut.
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    out += text + "\n";
  }
  return out;
}

// The rows as CSV with a header line of the table's column names.
std::string HistoryCsv(const std::vector<AppSql::RirekiRow>& rows) {
  // Unlike the text, the CSV has fourteen columns. It adds the row's ID and its 棟区分, 日付, 工種CD and
  // 職種CD, and puts 操作 last.
  std::string out =
      "ID,日時,PC,ユーザー,テーブル,棟区分,日付,工種CD,職種CD,キー,列,旧値,新値,操作\n";
  for (const auto& r : rows) {
    const std::string fields[] = {std::to_string(r.ID),
                                  r.日時,
                                  r.PC,
                                  r.ユーザー,
                                  r.テーブル,
                                  std::to_string(r.棟区分),
                                  r.日付,
                                  std::to_string(r.工種CD),
                                  std::to_string(r.職種CD),
                                  r.キー,
                                  r.列,
                                  r.旧値,
                                  r.新値,
                                  r.操作};
    std::string line;
    for (const std::string& f : fields)
      line += (line.empty() ? "" : ",") + CsvField(f);
    out += line + "\n";
  }
  return out;
}

}  // namespace

int History(const std::vector<std::string>& args) {
  Request rq;
  if (const std::string why = Parse(args, rq); !why.empty()) return Usage(why);
  CliServices services;
  std::string why;
  const std::string product = ChosenProduct(rq.product, why);
  if (product.empty()) return Usage(why);
  if (!Connect(IniPath(product))) return kFailed;
  std::vector<AppSql::RirekiRow> rows;
  const bool ok = AppSql::SelRirekiTerm(rows, rq.filter);
  // The error is taken before the databases are closed, so the message reports what the select
  // left. Both databases are closed whether the select succeeded or not.
  const ErrInfo e = Err();
  DataDb.Close();
  MasterDb.Close();
  if (!ok) {
    std::fprintf(stderr, "korva-cli history: 変更履歴テーブルの読込に失敗しました. #%ld %s\n",
                 e.number, e.description.c_str());
    return kFailed;
  }
  const std::string text = rq.csv ? HistoryCsv(rows) : HistoryText(rows);
  std::fputs(text.c_str(), stdout);
  return kDone;
}

}  // namespace korva::cli
