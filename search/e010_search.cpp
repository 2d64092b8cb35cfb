/*
 * Searches the 人工 recorded for chosen work contents. Load fills the 工種 combo, the 階 and 補足 lists
 * and the 棟 combo; picking a 工種 reloads cmbSyo through SetSyokushu, and a 職種 change clears the
 * List4 and List5 choices. cmdSet's SetNaiyou fills lstWork with the contents for the chosen pair
 * and keeps 階, 補足 and trimmed 内容 by row in list1_, list2_ and list3_. cmdOK's Search sends the
 * selected contents and choices to SumNinkuUchiwake, then fills spSyoku and txtTotal. kouCodes_
 * and syoCodes_ begin with a 0 placeholder, so combo index i maps to element i+1.
 */
#include "search/e010_search.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <set>

#include "app/grid/grid.h"
#include "app/screen_texts.h"
#include "app/widgets/dialog_habits.h"
#include "app/widgets/view_grid.h"
#include "common/messages.h"
#include "common/screen_router.h"
#include "common/services.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/app_sql_search.h"
#include "data/read_snapshot.h"
#include "ui_e010_search.h"

namespace korva {

namespace {

void Error(const std::string& text) {
  screen::ShowError(text);
}

}  // namespace

// The content list's entries in three columns: content, floor, supplement.
// One content entered with several floors or supplements is then told
// apart at a glance, and the floors and supplements stand one under the
// other.
class E010_検索::EntryColumns final : public QStyledItemDelegate {
 public:
  explicit EntryColumns(QListWidget* list) : QStyledItemDelegate(list), list_(list) {}

  // The columns' left edges after the list was filled: each column as wide
  // as its widest text and a gap.
  void Measure() {
    // Widths come from the list's font and the untrimmed texts. The supplement column has no
    // measured right edge; paint runs it to the row's right end.
    const QFontMetrics fm(list_->font());
    int content = 0, floor = 0;
    for (int j = 0; j < list_->count(); ++j) {
      const QListWidgetItem* item = list_->item(j);
      content = std::max(content, fm.horizontalAdvance(item->text()));
      floor = std::max(floor, fm.horizontalAdvance(item->data(kFloorRole).toString()));
    }
    const int gap = fm.horizontalAdvance(QStringLiteral("　"));
    floorLeft_ = kMargin + content + gap;
    // Example: a widest content of 100px, a widest floor of 40px and a gap of 12px give floorLeft_
    // 3+100+12 = 115 and partLeft_ 115+40+12 = 167. When every floor is empty, partLeft_ equals
    // floorLeft_ and no blank column is left.
    partLeft_ = floorLeft_ + floor + (floor > 0 ? gap : 0);
  }
  int FloorLeft() const { return floorLeft_; }
  int PartLeft() const { return partLeft_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The style draws the background, selection and focus with the text cleared, so the only text
    // is that of the three columns painted below.
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString content = o.text;
    o.text.clear();
    const QWidget* w = o.widget;
    QStyle* style = w != nullptr ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    const bool selected = (o.state & QStyle::State_Selected) != 0;
    painter->save();
    // Selected rows use HighlightedText so the columns stay readable on the highlight.
    painter->setPen(
        o.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect r = o.rect;
    auto text = [&](int left, int right, const QString& t) {
      // Each text is clipped to its column and elided on the right; a column whose right edge lies
      // left of its start gets zero width.
      const QRect cell(r.left() + left, r.top(), std::max(0, right - left), r.height());
      painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                        o.fontMetrics.elidedText(t, Qt::ElideRight, cell.width()));
    };
    text(kMargin, floorLeft_, content);
    text(floorLeft_, partLeft_, index.data(kFloorRole).toString());
    text(partLeft_, r.width(), index.data(kPartRole).toString());
    painter->restore();
  }

  // The width reaches the end of the supplement text plus the margin, so the supplement column is
  // never counted narrower than its text.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int part = option.fontMetrics.horizontalAdvance(index.data(kPartRole).toString());
    size.setWidth(partLeft_ + part + kMargin);
    return size;
  }

 private:
  static constexpr int kMargin = 3;
  QListWidget* list_;
  // Both edges stay at the margin until Measure runs.
  int floorLeft_ = kMargin;
  int partLeft_ = kMargin;
};

E010_検索::E010_検索(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::E010_検索>()) {
  ui_->setupUi(this);
  columns_ = new EntryColumns(ui_->lstWork);
  ui_->lstWork->setItemDelegate(columns_);
  widgets::SetupViewGrid(
      *ui_->spSyoku,
      {{"日付", 12.5, grid::CellType::MakeStatic()},
       {"業者", 19.5, grid::CellType::MakeStatic()},
       {"人工", 6.75, grid::CellType::MakeDecimal(2, -99999.99, 99999.99, true)}},
      0);
  ui_->spSyoku->SetFillCol(2);
  mn_ = widgets::AttachCopyMenu(*ui_->spSyoku);
  // The 棟 label and combo stay hidden unless FillTou finds 棟別指示 equal to 1.
  ui_->lblTou->setVisible(false);
  ui_->cmdTou->setVisible(false);

  // filling_ blocks the reload while FillKousyu rebuilds the combo; index i maps to kouCodes_[i+1]
  // because element 0 is the placeholder.
  connect(ui_->cmbKou, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (filling_ || index < 0) return;
    (void)SetSyokushu(kouCodes_[index + 1]);
  });
  connect(ui_->cmbSyo, &QComboBox::currentIndexChanged, this, [this] { ClearChoices(); });
  connect(ui_->cmdSet, &QPushButton::clicked, this, [this] {
    // Only a failed read of the contents closes the screen; without a 工種 or 職種, SetNaiyou returns
    // true and nothing changes.
    if (!SetNaiyou()) reject();
  });
  connect(ui_->cmdOK, &QPushButton::clicked, this, [this] { Search(); });
  connect(ui_->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  widgets::SetDialogHabits(*this, ui_->cmdOK, ui_->cmdCancel, {ui_->cmbKou});
}

E010_検索::~E010_検索() = default;

QComboBox* E010_検索::cmbKou() const {
  return ui_->cmbKou;
}
QComboBox* E010_検索::cmbSyo() const {
  return ui_->cmbSyo;
}
QListWidget* E010_検索::List4() const {
  return ui_->List4;
}
QListWidget* E010_検索::List5() const {
  return ui_->List5;
}
QComboBox* E010_検索::cmdTou() const {
  return ui_->cmdTou;
}
QLabel* E010_検索::lblTou() const {
  return ui_->lblTou;
}
int E010_検索::FloorLeft() const {
  return columns_->FloorLeft();
}
int E010_検索::PartLeft() const {
  return columns_->PartLeft();
}
QListWidget* E010_検索::lstWork() const {
  return ui_->lstWork;
}
Grid* E010_検索::spSyoku() const {
  return ui_->spSyoku;
}
QLineEdit* E010_検索::txtTotal() const {
  return ui_->txtTotal;
}
QPushButton* E010_検索::cmdSet() const {
  return ui_->cmdSet;
}
QPushButton* E010_検索::cmdOK() const {
  return ui_->cmdOK;
}
QPushButton* E010_検索::cmdCancel() const {
  return ui_->cmdCancel;
}

void E010_検索::Register() {
  RegisterScreen(ScreenId::検索, [] { (void)Display(); });
}

// Runs the screen modally only when Load succeeds, and returns 0 either way.
int E010_検索::Display(QWidget* parent) {
  E010_検索 screen(parent);
  if (screen.Load()) screen.exec();
  return 0;
}

// ---- Opening ----

bool E010_検索::Load() {
  // The reads run in this order: 工種 and the first 工種's 職種, 階, 補足, then 棟. A failed 補足 read keeps
  // the screen open, and FillTou is never reached, so the 棟 choice stays hidden.
  if (!FillKousyu()) {
    Error(std::string("工種") + msg::kMasterReadFailed);
    return false;
  }
  if (ui_->cmbKou->count() > 0) {
    ui_->cmbKou->setCurrentIndex(0);
    (void)SetSyokushu(kouCodes_[1]);
  }
  if (!FillKai()) {
    // The floor master's own name already ends in マスタ.
    Error(std::string("階マスタ") + msg::kMasterReadFailed);
    return false;
  }
  if (!FillHosoku()) {
    Error(std::string("補足") + msg::kMasterReadFailed);
    return true;  // the screen stays open without the building list
  }
  return FillTou();
}

bool E010_検索::FillKousyu() {
  engine::Recordset rs;
  if (!AppSql::SelKousyu(rs)) return false;
  // filling_ stops the connected handler from loading 職種 while the combo is cleared and refilled;
  // setCurrentIndex(-1) then leaves no 工種 chosen.
  filling_ = true;
  ui_->cmbKou->clear();
  kouCodes_.assign(1, 0);
  for (; !rs.Eof(); rs.MoveNext()) {
    ui_->cmbKou->addItem(QString::fromStdString(TrimUnicodeSpaces(rs.Text("工種名"))));
    kouCodes_.push_back(static_cast<int>(rs.Long("工種CD")));
  }
  ui_->cmbKou->setCurrentIndex(-1);
  filling_ = false;
  return true;
}

bool E010_検索::FillKai() {
  engine::Recordset rs;
  if (!AppSql::SelKai(rs, 0, 0)) return false;
  ui_->List4->clear();
  // The blank first row lets the user choose no floor; Search reads it as an empty string, the
  // same as no selection.
  ui_->List4->addItem(QString());
  for (; !rs.Eof(); rs.MoveNext())
    ui_->List4->addItem(QString::fromStdString(rs.Text("階")));
  return true;
}

bool E010_検索::FillHosoku() {
  engine::Recordset rs;
  if (!AppSql::SelHosoku(rs, 0)) return false;
  ui_->List5->clear();
  ui_->List5->addItem(QString());
  for (; !rs.Eof(); rs.MoveNext())
    ui_->List5->addItem(QString::fromStdString(TrimUnicodeSpaces(rs.Text("補足"))));
  return true;
}

bool E010_検索::FillTou() {
  AppSql::SyokiSettei settings;
  if (!AppSql::SelSyokiSettei(settings)) {
    Error(std::string("初期設定") + msg::kTableReadFailed);
    return false;
  }
  // With the 棟 choice off, SelectedTou always sends "0".
  perBuilding_ = settings.棟別指示 == 1;
  ui_->lblTou->setVisible(perBuilding_);
  ui_->cmdTou->setVisible(perBuilding_);
  if (!perBuilding_) return true;
  engine::Recordset rs;
  if (!AppSql::SelTou(rs)) {
    Error(std::string("棟名") + msg::kTableReadFailed);
    return false;
  }
  ui_->cmdTou->clear();
  touCodes_.clear();
  // The leading all-棟 entry has no code in touCodes_, so combo index i pairs with touCodes_[i-1].
  ui_->cmdTou->addItem(QStringLiteral("すべての棟／工区を検索"));
  for (; !rs.Eof(); rs.MoveNext()) {
    ui_->cmdTou->addItem(QString::fromStdString(TrimUnicodeSpaces(rs.Text("棟名"))));
    touCodes_.push_back(static_cast<int>(rs.Long("棟区分")));
  }
  ui_->cmdTou->setCurrentIndex(0);
  return true;
}

// ---- Lists ----

bool E010_検索::SetSyokushu(int 工種CD) {
  engine::Recordset rs;
  if (!AppSql::SelSyokushu(rs, 工種CD, 0)) {
    Error(std::string("職種") + msg::kMasterReadFailed);
    return false;
  }
  ui_->cmbSyo->clear();
  // Same placeholder as kouCodes_: cmbSyo index i pairs with syoCodes_[i+1].
  syoCodes_.assign(1, 0);
  for (; !rs.Eof(); rs.MoveNext()) {
    ui_->cmbSyo->addItem(QString::fromStdString(TrimUnicodeSpaces(rs.Text("職種名"))));
    syoCodes_.push_back(static_cast<int>(rs.Long("職種CD")));
  }
  // No 職種 stays chosen after a reload, so SetNaiyou does nothing and Search warns until one is
  // picked.
  ui_->cmbSyo->setCurrentIndex(-1);
  return true;
}

void E010_検索::ClearChoices() {
  ui_->List4->clearSelection();
  ui_->List4->setCurrentRow(-1);
  ui_->List5->clearSelection();
  ui_->List5->setCurrentRow(-1);
}

int E010_検索::SelectedKousyu() const {
  const int i = ui_->cmbKou->currentIndex();
  // Index -1, or one past the stored codes, gives 0, the value the callers treat as nothing
  // chosen.
  return i >= 0 && i + 1 < static_cast<int>(kouCodes_.size()) ? kouCodes_[i + 1] : 0;
}

int E010_検索::SelectedSyokushu() const {
  const int i = ui_->cmbSyo->currentIndex();
  return i >= 0 && i + 1 < static_cast<int>(syoCodes_.size()) ? syoCodes_[i + 1] : 0;
}

std::string E010_検索::SelectedTou() const {
  // The query gets one of three forms: "0" when the 棟 choice is off or nothing is current, "-1"
  // for the all-棟 entry, otherwise the entry's 棟区分 as text.
  if (!perBuilding_) return "0";
  const int i = ui_->cmdTou->currentIndex();
  if (i < 0) return "0";
  if (i == 0) return "-1";
  // The entry's own building number, so that a gap in the numbering cannot
  // search another building.
  return i - 1 < static_cast<int>(touCodes_.size()) ? std::to_string(touCodes_[i - 1]) : "0";
}

bool E010_検索::SetNaiyou() {
  const int 工種CD = SelectedKousyu(), 職種CD = SelectedSyokushu();
  // Without both codes, the current list stays as it is, and true keeps the screen open.
  if (工種CD == 0 || 職種CD == 0) return true;
  engine::Recordset rs;
  if (!AppSql::SelNaiyouList(rs, 工種CD, 職種CD)) {
    Error(std::string("作業日誌") + msg::kTableReadFailed);
    return false;
  }
  // The list and the three vectors are cleared and refilled together, so row j of lstWork matches
  // element j of list1_, list2_ and list3_.
  ui_->lstWork->clear();
  list1_.clear();
  list2_.clear();
  list3_.clear();
  for (; !rs.Eof(); rs.MoveNext()) {
    // The row shows the untrimmed 内容, while list3_ keeps the trimmed text that Search sends.
    auto* item = new QListWidgetItem(QString::fromStdString(rs.Text("内容")), ui_->lstWork);
    list1_.push_back(TrimUnicodeSpaces(rs.Text("階")));
    list2_.push_back(TrimUnicodeSpaces(rs.Text("補足")));
    list3_.push_back(TrimUnicodeSpaces(rs.Text("内容")));
    const QString floor = QString::fromStdString(list1_.back());
    const QString part = QString::fromStdString(list2_.back());
    item->setData(kFloorRole, floor);
    item->setData(kPartRole, part);
    // The tooltip and accessible text are set only when the row has a floor or a supplement.
    if (!floor.isEmpty() || !part.isEmpty()) {
      item->setToolTip(QStringLiteral("階: ") + floor + QStringLiteral("　補足: ") + part);
      item->setData(Qt::AccessibleTextRole, item->text() + " " + floor + " " + part);
    }
  }
  // Measure needs the filled list; doItemsLayout then makes the view lay out the rows again with
  // the new column edges.
  columns_->Measure();
  ui_->lstWork->doItemsLayout();
  return true;
}

// ---- Search ----

void E010_検索::Search() {
  // Only the first selected item counts, trimmed; no selection yields an empty string.
  const auto choice = [](QListWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? std::string() : TrimUnicodeSpaces(items.front()->text().toStdString());
  };
  const std::string floor = choice(ui_->List4);
  const std::string part = choice(ui_->List5);

  std::vector<std::string> contents;
  // Selected rows map to list3_ by index; the bound check skips a row that has no stored content.
  for (int j = 0; j < ui_->lstWork->count(); ++j)
    if (ui_->lstWork->item(j)->isSelected() && j < static_cast<int>(list3_.size()))
      contents.push_back(list3_[j]);
  // Contents are checked before the codes, so when neither is chosen, the contents message is the
  // one shown.
  if (contents.empty()) {
    ShowMsg("作業内容が選択されていない為、検索実行は行えません.", MsgIcon::Warning);
    return;
  }
  const int 工種CD = SelectedKousyu(), 職種CD = SelectedSyokushu();
  if (工種CD == 0 || 職種CD == 0) {
    ShowMsg("職種が選択されていない為、検索実行は行えません.", MsgIcon::Warning);
    ui_->cmbSyo->setFocus();
    return;
  }

  ReadSnapshot snapshot;  // the rows and their total from one moment
  engine::Recordset rs;
  if (!AppSql::SumNinkuUchiwake(rs, SelectedTou(), 工種CD, 職種CD, contents, floor, part)) {
    Error(std::string("作業日誌") + msg::kTableReadFailed);
    return;
  }
  Grid& sp = *ui_->spSyoku;
  sp.SetReDraw(false);
  // Dropping to 0 rows first clears the previous result before sizing the grid to the new count.
  sp.SetMaxRows(0);
  sp.SetMaxRows(static_cast<int>(rs.RecordCount()));
  // The total is summed in Currency from the same values the grid shows; for example, rows of 1.25
  // and 0.5 give 1.75.
  engine::Currency total;
  int row = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    // Grid rows start at 1, so row is incremented before the first SetText.
    ++row;
    const engine::Currency ninku = rs.Cur("人工内訳合計");
    sp.SetText(1, row, rs.Field("日付").AsText());
    sp.SetText(2, row, rs.Text("業者名"));
    sp.SetText(3, row, QString::fromStdString(ninku.ToFixed(2)));
    total += ninku;
  }
  sp.SetReDraw(true);
  ui_->txtTotal->setText(grid::GroupThousands(QString::fromStdString(total.ToFixed(2))));
}

}  // namespace korva
