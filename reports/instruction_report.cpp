#include "reports/instruction_report.h"

#include <string>

#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/engine/errinfo.h"
#include "reports/report_parts.h"
#include "reports/xlsx/drawing.h"

namespace korva {

bool flg_Hyoushi = false;

}  // namespace korva

namespace korva::帳票_作業指示書 {

using engine::Recordset;
using engine::Value;
using reports::ReadFailed;
using reports::WriteFailed;

namespace {

constexpr const char* kCover = "作業指示書表紙";
constexpr const char* kPage = "作業指示書";
constexpr const char* kOutput = "作業指示書2";
constexpr int kPageRows = 58;
constexpr int kRowsPerPage = 10;
// The box under "■ 作業所配置図" that takes the site plan.
constexpr xlsx::Rect kPlanBox{.top = 38, .left = 2, .bottom = 56, .right = 17};
constexpr const char* kPlanName = "作業所配置図";

std::string N(const char* name, int n) {
  return name + std::to_string(n);
}

// The cover block: project and day always, the rest from the cover row
// when the building has one.
void FillCover(xlsx::Array& b, const std::string& title, const std::string& heading,
               const Recordset& h) {
  b(5, 3) = title;
  b(5, 12) = heading;
  if (h.Eof()) return;
  b(7, 3) = h.Field("安全目標");
  b(10, 3) = h.Field("品質方針1");
  b(11, 3) = h.Field("品質方針2");
  b(10, 12) = h.Field("環境目標1");
  b(11, 12) = h.Field("環境目標2");
  b(13, 4) = h.Field("今月の安全目標");
  b(15, 4) = h.Field("今週の安全当番会社");
  b(15, 12) = h.Field("今週の安全当番担当");
  b(15, 16) = h.Field("ワイヤー点検色");
  for (int n = 1; n <= 9; ++n) {
    const int r = 18 + n;
    b(r, 3) = h.Field(N("搬入業者", n));
    b(r, 4) = h.Field(N("搬入時自", n));
    b(r, 6) = h.Field(N("搬入分自", n));
    b(r, 8) = h.Field(N("搬入時至", n));
    b(r, 10) = h.Field(N("搬入分至", n));
    // An empty row's count is stored as 0 and prints empty, as on the screen.
    b(r, 11) = reports::NonZero(h.Field(N("搬入台数", n)));
    // Delivery 1's lifting equipment is named with a full-width digit.
    b(r, 12) = h.Field(n == 1 ? std::string("揚重機等１") : N("揚重機等", n));
    b(r, 16) = h.Field(N("担当者", n));
  }
  for (int n = 1; n <= 6; ++n) {
    const int r = 29 + n;
    b(r, 3) = h.Field(N("本日行事", n));
    b(r, 4) = h.Field(N("行事時自", n));
    b(r, 6) = h.Field(N("行事分自", n));
    b(r, 8) = h.Field(N("行事時至", n));
    b(r, 10) = h.Field(N("行事分至", n));
    b(r, 11) = h.Field(N("指示事項", n));
  }
}

// One instruction row into block rows r to r + 3.
void FillRow(xlsx::Array& b, int r, const Recordset& rs) {
  b(r, 1) = rs.Field("業者名");
  b(r, 3) = AppSql::SelSyokushuName(static_cast<int>(rs.Long("工種CD")),
                                    static_cast<int>(rs.Long("職種CD")));
  b(r + 3, 1) = rs.Field("責任者");
  b(r + 3, 2) = rs.Field("予定人工");
  for (int n = 1; n <= 4; ++n) {
    const int row = r + n - 1;
    b(row, 4) = TrimAsciiSpaces(rs.Text(N("階", n))) + TrimAsciiSpaces(rs.Text(N("内容補足", n))) +
                TrimAsciiSpaces(rs.Text(N("作業内容", n)));
    b(row, 5) = rs.Field(N("内容コメント", n));
    b(row, 7) = rs.Field(N("安全留意点", n));
  }
}

// The output sheet made afresh from the hidden page, in front of the others.
xlsx::Worksheet* NewOutputSheet(xlsx::Workbook& wb, xlsx::Worksheet* page) {
  if (xlsx::Worksheet* old = wb.Worksheets(kOutput)) {
    if (!old->Delete()) return nullptr;
  }
  ClearErr();  // no old output sheet is no error
  xlsx::Worksheet* first = wb.Worksheets(1);
  xlsx::Worksheet* out = first ? page->Copy(first) : nullptr;
  if (!out || !out->SetName(kOutput) || !out->SetVisible(true)) return nullptr;
  return out;
}

// Page i >= 1: the template's rows inserted at its first row, a manual
// break above them.
bool AddPage(xlsx::Application& app, xlsx::Worksheet* page, xlsx::Worksheet* out, int i) {
  const int top = kPageRows * i + 1;
  if (!page->Rows(1, kPageRows).Copy() || !out->Rows(top).Insert(xlsx::xlShiftDown)) return false;
  app.SetCutCopyMode(false);
  return out->HPageBreaks().Add(out->Rows(top));
}

}  // namespace

bool SetReportData(xlsx::Workbook& wb, xlsx::Application& app, const Tou& tou) {
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    ReadFailed("初期設定");
    return false;
  }
  const std::string title = reports::ProjectTitle(settei.工事名称, tou);
  Recordset rs;
  if (!AppSql::SelKanri(rs) || rs.Eof()) {
    ReadFailed("管理情報");
    return false;
  }
  const std::string heading = reports::DatedHeading(rs.Text("最終記録日"));
  Recordset cover;
  if (!AppSql::SelHyoushi(cover, tou.棟区分)) {
    ReadFailed("作業指示書表紙");
    return false;
  }

  xlsx::Worksheet* cs = wb.Worksheets(kCover);
  xlsx::Worksheet* page = wb.Worksheets(kPage);
  if (!cs || !page) {
    WriteFailed();
    return false;
  }
  xlsx::Array block = cs->Range("A1", "Q56").Value();
  if (block.Rows() == 0) {
    WriteFailed();
    return false;
  }
  FillCover(block, title, heading, cover);
  const std::vector<uint8_t> plan =
      cover.Eof() ? std::vector<uint8_t>() : cover.Field("作業所平面図").AsBytes();
  cover.Close();
  if (!cs->Range("A1", "Q56").SetValue(block)) {
    WriteFailed();
    return false;
  }
  // The site plan into its box. Pictures of older data that are not PNG
  // (metafiles) cannot be printed here: the box stays empty for them.
  if (xlsx::PngSize(plan) && !xlsx::AddPicture(*cs, plan, kPlanBox, kPlanName)) {
    WriteFailed();
    return false;
  }

  Recordset siji;
  if (!AppSql::SelSiji(siji, tou.棟区分, 0, 0)) {
    ReadFailed("作業指示書");
    return false;
  }
  // The empty page of the template, read once: every page starts from it.
  const xlsx::Array empty = siji.Eof() ? xlsx::Array() : page->Range("A1", "I58").Value();
  if (!siji.Eof() && empty.Rows() == 0) {
    WriteFailed();
    return false;
  }
  xlsx::Worksheet* out = nullptr;
  for (int i = 0; !siji.Eof(); ++i) {
    if (i == 0)
      out = NewOutputSheet(wb, page);
    else if (!AddPage(app, page, out, i))
      out = nullptr;
    if (!out) {
      WriteFailed();
      return false;
    }
    xlsx::Array b = empty;
    b(7, 1) = title;
    b(6, 4) = heading;
    for (int k = 0; k < kRowsPerPage && !siji.Eof(); ++k, siji.MoveNext())
      FillRow(b, 10 + 5 * k, siji);
    const int top = kPageRows * i + 1;
    if (!out->Range(out->Cells(top, 1), out->Cells(top + kPageRows - 1, 9)).SetValue(b)) {
      WriteFailed();
      return false;
    }
  }
  siji.Close();
  return true;
}

reports::RunResult OutputReport(const Tou& tou, const reports::ReportOptions& options) {
  const reports::RunShape shape{.baseName = "コルバ",
                                .templateName = "Bfrm",
                                .shellFailed = "作業指示書を開こうとしましたが失敗しました"};
  return reports::RunReport(shape, options, [&](xlsx::Application& app, xlsx::Workbook& wb) {
    if (!SetReportData(wb, app, tou)) return false;
    // Opened on the cover when printed from it or when there are no pages;
    // else on the first page.
    xlsx::Worksheet* pages = wb.Worksheets(kOutput);
    ClearErr();
    xlsx::Worksheet* shown = (flg_Hyoushi || !pages) ? wb.Worksheets(kCover) : pages;
    if (!shown || !shown->Activate()) {
      WriteFailed();
      return false;
    }
    return true;
  });
}

reports::RunResult PrintSijisyo(const Tou& tou, bool fromCover,
                                const reports::ReportOptions& options) {
  flg_Hyoushi = fromCover;
  return OutputReport(tou, options);
}

}  // namespace korva::帳票_作業指示書
