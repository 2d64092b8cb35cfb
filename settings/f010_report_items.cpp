// F010_初期設定: the report-item tabs. Each trade's row on a report is kept
// as a cell code in its report column of 職種: the item column's letter and
// the item's row counted from the report's base.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

#include "common/app_common.h"
#include "common/hourglass.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/report_code.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/engine/errinfo.h"
#include "reports/xlsx/xlsx.h"
#include "settings/f010_common.h"
#include "settings/f010_initial_settings.h"

namespace korva {

using settings::Error;
using settings::Q;

namespace {

// What differs between the three report-item tabs.
struct ReportKind {
  const char* letter;  // the item column and the code's letter
  int firstRow;        // first item row of the sheet
  int lastRow;         // last row read
  int base;            // the code's number of item 0
  const char* column;  // report column of 職種
  const char* dialogTitle;
  const char* filterName;  // before "(" of the file filter
  bool filterByName;       // the attendance filter names its file
};

// The attendance tab reads column C from row 7, but its item 0 has the code "C8", so the code's
// number is one above the sheet row. The other two reports use a base equal to their first row, so
// their code number is the sheet row itself.
constexpr ReportKind kKinds[F010_初期設定::kReports] = {
    {"B", 6, 99, 6, "XL工事報告書", "工事報告書EXCELのファイルの選択", "工事報告書EXCELﾌｧｲﾙ",
     false},
    {"C", 7, 999, 8, "XL出面報告書", "出面報告書EXCELのファイルの選択", "出面報告書EXCELﾌｧｲﾙ",
     true},
    {"B", 5, 99, 5, "XL任意帳票", "任意帳票EXCELのファイルの選択", "任意帳票EXCELﾌｧｲﾙ", false},
};

constexpr int kTradeRole = Qt::UserRole;

// Each list entry carries the trade's index in trades_, not its trade code. The tooltip repeats
// the name for names wider than the list.
QListWidgetItem* Entry(const std::string& name, int trade) {
  auto* item = new QListWidgetItem(Q(name));
  item->setData(kTradeRole, trade);
  item->setToolTip(Q(name));
  return item;
}

int TradeOf(const QListWidgetItem* item) {
  return item->data(kTradeRole).toInt();
}

// Compares the trailing bytes with 計. "合計" and "小計" match; an empty text does not.
bool EndsWithKei(const std::string& text) {
  static const std::string kKei = "計";
  return text.size() >= kKei.size() &&
         text.compare(text.size() - kKei.size(), kKei.size(), kKei) == 0;
}

}  // namespace

// For example, p = 1 with index 0 gives "C8", and p = 0 with index 3 gives "B9". Callers pass only
// a chosen item (index >= 0).
std::string F010_初期設定::CellCode(int p, int index) {
  return kKinds[p].letter + std::to_string(kKinds[p].base + index);
}

int F010_初期設定::ItemIndex(int p, const std::string& code) {
  // The whole number after the letter: "C100" is item 92 of the attendance
  // report, as the report reads it.
  const int number = ReportCodeNumber(code);
  // A number below the base gives a negative index that matches no item; for example, "C5" on the
  // attendance report gives -3.
  return number < 0 ? -1 : number - kKinds[p].base;
}

// Buttons are found by object name plus the tab number, for example "cmdAdd1" on the attendance
// tab.
void F010_初期設定::WireReportTab(int p) {
  const auto button = [this, p](const char* name) {
    return findChild<QPushButton*>(QString::fromLatin1(name) + QString::number(p));
  };
  connect(button("cmdSansyo"), &QPushButton::clicked, this, [this, p] { Sansyo(p); });
  connect(button("cmdSet"), &QPushButton::clicked, this, [this, p] { SetKoumoku(p, false); });
  connect(button("cmdAdd"), &QPushButton::clicked, this, [this, p] { AddOne(p); });
  connect(button("cmdDel"), &QPushButton::clicked, this, [this, p] { DelOne(p); });
  connect(button("cmdAddAll"), &QPushButton::clicked, this, [this, p] { AddAll(p); });
  connect(button("cmdDelAll"), &QPushButton::clicked, this, [this, p] { DelAll(p); });
  connect(button("cmdClear"), &QPushButton::clicked, this, [this, p] { ClearKanren(p); });
  connect(rep_[p].items, &QComboBox::currentIndexChanged, this, [this, p] {
    if (!filling_) KoumokuSelected(p);
  });
  // A double click moves the trade across, as the arrow buttons do.
  connect(rep_[p].free, &QListWidget::itemDoubleClicked, this, [this, p] { AddOne(p); });
  connect(rep_[p].assigned, &QListWidget::itemDoubleClicked, this, [this, p] { DelOne(p); });
  UpdateButtons(p);
}

// The dialog opens at the folder and file name typed in the box. A path with no folder part gives
// an empty initial folder. With ".xlsx", the attendance filter reads
// "出面報告書EXCELﾌｧｲﾙ(出面報告書.xlsx)|*.xlsx". Only a chosen path replaces the text; cancelling leaves it
// as it was.
void F010_初期設定::Sansyo(int p) {
  const ReportKind& k = kKinds[p];
  const std::string ext = XlsExt.empty() ? ".xlsx" : XlsExt;
  FileDialogRequest request;
  const std::filesystem::path current(TrimUnicodeSpaces(rep_[p].file->text().toStdString()));
  request.initialDir = current.has_parent_path() ? current.parent_path().string() : "";
  request.initialName = current.filename().string();
  request.title = k.dialogTitle;
  request.filter =
      std::string(k.filterName) + "(" + (k.filterByName ? "出面報告書" : "*") + ext + ")|*" + ext;
  if (auto chosen = Svc().FileDialog(request)) rep_[p].file->setText(Q(*chosen));
}

// Item i is the text of sheet row firstRow + i. Only the attendance report checks first that the
// file exists. A missing sheet leaves the item list empty.
void F010_初期設定::SetKoumoku(int p, bool silent) {
  const ReportKind& k = kKinds[p];
  const auto say = [silent](const std::string& text, MsgIcon icon) {
    if (!silent) ShowMsg(text, icon);
  };
  Hourglass busy;
  const std::string path = TrimUnicodeSpaces(rep_[p].file->text().toStdString());
  const std::string sheetName = TrimUnicodeSpaces(rep_[p].sheet->text().toStdString());
  std::error_code ec;
  if (p == 1 && (path.empty() || !std::filesystem::is_regular_file(path, ec))) {
    busy.Done();
    say("'" + path + "' が見つかりません.\r\n出面報告書のEXCELファイルを設定し直してください",
        MsgIcon::Warning);
    return;
  }
  xlsx::Application app;
  xlsx::Workbook* book = app.Workbooks().Open(path, true);
  if (book == nullptr) {
    busy.Done();
    // The layer says why (a legacy .xls file, not a workbook …).
    const std::string why = Err().description;
    say("EXCELファイルのオープンに失敗しました." + (why.empty() ? "" : "\r\n" + why),
        MsgIcon::Error);
    ClearErr();
    return;
  }
  app.SetDisplayAlerts(false);
  {
    settings::Guard filling(filling_);
    rep_[p].items->clear();
  }
  int totalRow = 0;
  xlsx::Worksheet* sheet = book->Worksheets(sheetName);
  if (sheet == nullptr) {
    say("シート '" + sheetName + "' が見つかりません.\r\n'" + path + "'", MsgIcon::Warning);
    ClearErr();
  } else {
    const std::string letter = k.letter;
    const xlsx::Array cells =
        sheet->Range(letter + std::to_string(k.firstRow), letter + std::to_string(k.lastRow))
            .Value();
    settings::Guard filling(filling_);
    for (int i = 1; i <= cells.Rows(); ++i) {
      const std::string text = cells(i, 1).AsText();
      // The total line ends the items.
      if (EndsWithKei(TrimUnicodeSpaces(text))) {
        // Item texts are added untrimmed; only the total check trims them.
        totalRow = k.firstRow + i - 1;
        break;
      }
      rep_[p].items->addItem(Q(text));
    }
    if (p == 0) {
      // For example, a total on row 20 stores "19"; when no total is found, lastRow (99) is
      // stored.
      const int lastItemRow = totalRow > 0 ? totalRow - 1 : k.lastRow;
      if (!WriteIniString("工事報告書", "行数", std::to_string(lastItemRow), IniPath()))
        say("INIファイルの書込に失敗しました.", MsgIcon::Error);
    }
  }
  {
    settings::Guard filling(filling_);
    rep_[p].items->setCurrentIndex(rep_[p].items->count() > 0 ? 0 : -1);
  }
  // The combo's own signal was blocked by filling_, so the labels and the assigned list are
  // refreshed here for the new items.
  KoumokuSelected(p);
  (void)book->Close(false);
  app.Quit();
  RebuildFree(p);
}

int F010_初期設定::SelectedItem(int p) const {
  return rep_[p].items->currentIndex();
}

void F010_初期設定::UpdateButtons(int p) {
  // Without a chosen item there is no row to assign a trade to.
  const bool item = SelectedItem(p) >= 0;
  rep_[p].add->setEnabled(item);
  rep_[p].addAll->setEnabled(item);
}

// Relabels all three tabs, since the labels follow each tab's chosen item. Assigned trades are
// listed in format order: each line of lines_ is matched to trades by work type and trade code,
// and each trade appears once. A trade whose code points at the item but which has no format line
// is not listed.
void F010_初期設定::KoumokuSelected(int p) {
  for (int q = 0; q < kReports; ++q) {
    const int at = SelectedItem(q);
    rep_[q].label->setText(at < 0 ? QString()
                                  : rep_[q].items->itemText(at) + QStringLiteral("に集計する職種"));
    rep_[q].label->setToolTip(rep_[q].label->text());
  }
  QListWidget* list = rep_[p].assigned;
  list->clear();
  const int item = SelectedItem(p);
  if (item >= 0) {
    std::vector<bool> shown(trades_.size(), false);
    for (const Line& line : lines_) {
      for (size_t t = 0; t < trades_.size(); ++t) {
        const Trade& trade = trades_[t];
        if (shown[t] || trade.工種CD != line.工種CD || trade.職種CD != line.職種CD) continue;
        if (trade.cell[p].empty() || ItemIndex(p, trade.cell[p]) != item) continue;
        shown[t] = true;
        list->addItem(Entry(trade.職種名, static_cast<int>(t)));
      }
    }
  }
  UpdateButtons(p);
}

// Lists the trades with no code on this report, in master order, leaving out the one named "（空白）".
void F010_初期設定::RebuildFree(int p) {
  QListWidget* list = rep_[p].free;
  list->clear();
  for (size_t t = 0; t < trades_.size(); ++t)
    if (trades_[t].cell[p].empty() && trades_[t].職種名 != "（空白）")
      list->addItem(Entry(trades_[t].職種名, static_cast<int>(t)));
}

// changed marks the trade for SaveSyokushu. The entry is appended at the end of the assigned list.
void F010_初期設定::Assign(int p, int trade) {
  trades_[trade].cell[p] = CellCode(p, SelectedItem(p));
  trades_[trade].changed = true;
  rep_[p].assigned->addItem(Entry(trades_[trade].職種名, trade));
}

void F010_初期設定::Unassign(int p, int trade) {
  trades_[trade].cell[p].clear();
  trades_[trade].changed = true;
  // Back into the unassigned list at its place in master order.
  QListWidget* list = rep_[p].free;
  int at = 0;
  // Indices follow master order, so inserting before the first larger index keeps the list in that
  // order.
  while (at < list->count() && TradeOf(list->item(at)) < trade)
    ++at;
  list->insertItem(at, Entry(trades_[trade].職種名, trade));
}

void F010_初期設定::AddOne(int p) {
  QListWidgetItem* item = rep_[p].free->currentItem();
  if (item == nullptr || SelectedItem(p) < 0) return;
  const int trade = TradeOf(item);
  // Deleting the item also removes it from its list widget.
  delete item;
  Assign(p, trade);
}

void F010_初期設定::DelOne(int p) {
  QListWidgetItem* item = rep_[p].assigned->currentItem();
  if (item == nullptr) return;
  const int trade = TradeOf(item);
  delete item;
  Unassign(p, trade);
}

void F010_初期設定::AddAll(int p) {
  if (SelectedItem(p) < 0) return;
  QListWidget* list = rep_[p].free;
  while (list->count() > 0) {
    // Takes entries from the front, so the assigned list receives them in the free list's order.
    QListWidgetItem* item = list->takeItem(0);
    const int trade = TradeOf(item);
    delete item;
    Assign(p, trade);
  }
}

void F010_初期設定::DelAll(int p) {
  QListWidget* list = rep_[p].assigned;
  // Each entry returns to the free list at its master position (Unassign).
  while (list->count() > 0) {
    QListWidgetItem* item = list->takeItem(0);
    const int trade = TradeOf(item);
    delete item;
    Unassign(p, trade);
  }
}

// ClrSyokushuXL clears the report's column of 職種 at once, before any save. Tab p then stays
// without items until 設定 reads the workbook again. When the save or the reload fails, the method
// stops after its message.
void F010_初期設定::ClearKanren(int p) {
  if (Svc().MsgBox("関連付けをクリアします。よろしいですか？", MsgIcon::Question, MsgButtons::YesNo,
                   MsgAnswer::No) != MsgAnswer::Yes)
    return;
  if (!AppSql::ClrSyokushuXL(static_cast<AppSql::SyokushuXL>(p))) {
    Error(msg::TableUpdateFailed("職種"));
    return;
  }
  // The screen's trades lose the codes too, or the save would write them back.
  for (Trade& t : trades_)
    t.cell[p].clear();
  {
    settings::Guard filling(filling_);
    rep_[p].items->clear();
  }
  rep_[p].free->clear();
  rep_[p].assigned->clear();
  KoumokuSelected(p);
  // Save writes every change the screen holds, not only this tab's. LoadData then rereads the
  // screen, and the tabs that still have items get their lists rebuilt.
  if (!Save()) return;
  if (!LoadData()) return;
  for (int q = 0; q < kReports; ++q) {
    if (rep_[q].items->count() == 0) continue;
    KoumokuSelected(q);
    RebuildFree(q);
  }
}

}  // namespace korva
