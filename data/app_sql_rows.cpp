// Typed reads of the settings, log, instruction and cover rows: each row
// struct names its columns once (Visit), and the reader maps them to the
// recordset's positions when it is made.
#include "data/app_sql.h"

#include "data/app_sql_detail.h"
#include "data/engine/errinfo.h"

namespace korva::AppSql {

namespace {

using detail::Value;

// Builds a column name with an ASCII-digit suffix; for example, N("人工", 3) gives "人工3".
std::string N(const char* base, int n) {
  return base + std::to_string(n);
}

// The overload is picked by the member's type, so every member type that a Visit names needs one
// here.
void Assign(std::string& m, const Value& v) {
  m = v.AsText();
}
void Assign(int& m, const Value& v) {
  m = static_cast<int>(v.AsLong());
}
void Assign(Currency& m, const Value& v) {
  m = v.AsCurrency();
}

// Each column of a row with the member it fills, in table order.
template <class F>
void Visit(SyokiSettei& s, F&& f) {
  f("工事名称", s.工事名称);
  f("記録開始日", s.記録開始日);
  f("マスタＤＢ名", s.マスタＤＢ名);
  f("日報ＤＢ名", s.日報ＤＢ名);
  f("工事報告書ファイル名", s.工事報告書ファイル名);
  f("日誌シート名", s.日誌シート名);
  f("進捗シート名", s.進捗シート名);
  f("出面報告書ファイル名", s.出面報告書ファイル名);
  f("出面報告書シート名", s.出面報告書シート名);
  f("任意帳票ファイル名", s.任意帳票ファイル名);
  f("任意帳票シート名", s.任意帳票シート名);
  f("棟別指示", s.棟別指示);
  f("地下", s.地下);
  f("地上", s.地上);
  f("任意セル", s.任意セル);
  f("最終セル", s.最終セル);
}

// Each Visit must name its columns in the same order on every call: RowReader pairs the k-th call
// in Read with the k-th index found in its constructor.
template <class F>
void Visit(NisshiRow& r, F&& f) {
  f("棟区分", r.棟区分);
  f("日付", r.日付);
  f("工種CD", r.工種CD);
  f("職種CD", r.職種CD);
  f("業者名", r.業者名);
  f("人工合計", r.人工合計);
  // The four input slots follow one another, each slot's seven columns together.
  for (int n = 1; n <= 4; ++n) {
    auto& e = r.入力[n - 1];
    f(N("人工", n), e.人工);
    f(N("常傭", n), e.常傭);
    f(N("階", n), e.階);
    f(N("補足", n), e.補足);
    f(N("内容CD", n), e.内容CD);
    f(N("内容", n), e.内容);
    f(N("表示", n), e.表示);
  }
  f("特殊", r.特殊);
  f("大型", r.大型);
  f("中型", r.中型);
  f("小型", r.小型);
  f("天候", r.天候);
  f("最高気温", r.最高気温);
  f("最低気温", r.最低気温);
  for (int n = 1; n <= 10; ++n)
    f(N("メモ", n), r.メモ[n - 1]);
  for (int n = 1; n <= 3; ++n)
    f(N("主な作業", n), r.主な作業[n - 1]);
}

template <class F>
void Visit(SijiRow& r, F&& f) {
  f("棟区分", r.棟区分);
  f("工種CD", r.工種CD);
  f("職種CD", r.職種CD);
  f("行番", r.行番);
  f("業者名", r.業者名);
  f("責任者", r.責任者);
  f("予定人工", r.予定人工);
  for (int n = 1; n <= 4; ++n) {
    auto& s = r.入力[n - 1];
    f(N("階", n), s.階);
    f(N("内容補足", n), s.内容補足);
    f(N("作業内容", n), s.作業内容);
    f(N("内容コメント", n), s.内容コメント);
    f(N("安全留意点CD", n), s.安全留意点CD);
    f(N("安全留意点", n), s.安全留意点);
    f(N("安全コメント", n), s.安全コメント);
  }
}

template <class F>
void Visit(HyoushiRow& r, F&& f) {
  f("棟区分", r.棟区分);
  // The header column names come from HyoushiRow's own list rather than from N.
  for (int i = 0; i < HyoushiRow::kHeaders; ++i)
    f(HyoushiRow::HeaderColumns()[i], r.header[i]);
  for (int n = 1; n <= HyoushiRow::kHan; ++n) {
    auto& h = r.han[n - 1];
    f(N("搬入業者", n), h.搬入業者);
    f(N("搬入時自", n), h.搬入時自);
    f(N("搬入分自", n), h.搬入分自);
    f(N("搬入時至", n), h.搬入時至);
    f(N("搬入分至", n), h.搬入分至);
    f(N("搬入台数", n), h.搬入台数);
    f(N("揚重機等", n), h.揚重機等);
    f(N("担当者", n), h.担当者);
  }
  for (int n = 1; n <= HyoushiRow::kGyouji; ++n) {
    auto& g = r.gyouji[n - 1];
    f(N("本日行事", n), g.本日行事);
    f(N("行事時自", n), g.行事時自);
    f(N("行事分自", n), g.行事分自);
    f(N("行事時至", n), g.行事時至);
    f(N("行事分至", n), g.行事分至);
    f(N("指示事項", n), g.指示事項);
  }
}

}  // namespace

template <class Row>
RowReader<Row>::RowReader(const Recordset& rs) : rs_(rs) {
  // The probe row is only walked for its column names; its values are never read.
  Row probe;
  Visit(probe, [&](const std::string& name, auto&) {
    const int i = rs.FieldIndex(name);
    // A missing column keeps index -1, so Read leaves that member at its default, and the reader
    // reports itself incomplete.
    if (i < 0) {
      (void)rs.Field(name);  // records the unknown column
      complete_ = false;
    }
    cols_.push_back(i);
  });
}

template <class Row>
Row RowReader<Row>::Read() const {
  Row row;
  // At the end of the set the row stays all defaults.
  if (rs_.Eof()) return row;
  size_t k = 0;
  Visit(row, [&](const std::string&, auto& member) {
    // k follows the same Visit order as the constructor, so cols_[k] is this member's column.
    const int i = cols_[k++];
    if (i >= 0) Assign(member, rs_.Field(i));
  });
  return row;
}

detail::Fields detail::RowFields(const SyokiSettei& s) {
  Fields f;
  // Visit takes a non-const row, hence the copy of the caller's settings.
  SyokiSettei copy = s;
  Visit(copy,
        [&f](const std::string& name, const auto& member) { f.emplace_back(name, Value(member)); });
  return f;
}

// The template's members are defined only in this file, so these four row types are the ones other
// files can read.
template class RowReader<NisshiRow>;
template class RowReader<SijiRow>;
template class RowReader<HyoushiRow>;
template class RowReader<SyokiSettei>;

bool SelSyokiSettei(SyokiSettei& s) {
  // Reset first, so every failure leaves default settings.
  s = SyokiSettei{};
  Recordset rs;
  if (!SelSyokiSettei(rs)) return false;
  // An empty table is an error here with code 3021, whereas SelKai reads the same case as no
  // floors set.
  if (rs.Eof()) return detail::Failed("SelSyokiSettei", 3021, "初期設定の行がありません");
  const SyokiSetteiReader reader(rs);
  if (!reader.Complete()) {
    // The error recorded when the reader met an unknown column is passed on with its number and
    // text.
    const ErrInfo e = Err();
    return detail::Failed("SelSyokiSettei", e.number, e.description);
  }
  s = reader.Read();
  return true;
}

}  // namespace korva::AppSql
