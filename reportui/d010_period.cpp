/*
 * Builds and runs the period dialog: two rows of year, month and day boxes, and a combo of 棟
 * entries that is shown only when 初期設定's 棟別指示 is 1. Ask constructs the dialog and calls Form_Load,
 * which prefills the days from 管理情報 and fills the combo; only then does it run the dialog modally.
 * OK goes through Confirm, which runs DataCheck, fills result_, writes the period back with
 * UpdKanriTerm and accepts. Display unpacks the Period that Ask returns into the caller's two
 * strings and Tou.
 */
#include "reportui/d010_period.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>
#include <optional>
#include <utility>

#include "app/widgets/dialog_habits.h"
#include "app/widgets/number_box.h"
#include "common/messages.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "data/engine/value.h"

namespace korva {

namespace {

// Creates a right-aligned whole-number box named name plus index (for example "imYear1" for the
// end row), limited to [min, max] and fixed at width pixels. The parent owns it through Qt's
// object tree.
widgets::NumberBox* Box(QWidget* parent, const char* name, int index, double min, double max,
                        int width) {
  auto* box = new widgets::NumberBox(parent);
  box->setObjectName(QString::fromUtf8(name) + QString::number(index));
  box->SetFormat(QStringLiteral("#0"));
  box->SetRange(min, max);
  box->setFixedWidth(width);
  box->setAlignment(Qt::AlignRight);
  return box;
}

// Pads 0 to 9 with a leading zero, so 3 becomes "03" and 12 stays "12", to match the yyyy/mm/dd
// text that DataCheck hands to Date::Parse.
std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// The first and the last day of the month of `day`; today's month when the
// day is empty.
std::pair<std::string, std::string> MonthOf(const std::string& day) {
  // Any text Date::Parse refuses, the empty string included, falls back to the first day of the
  // current local month.
  auto d = engine::Date::Parse(day);
  if (!d) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
    localtime_r(&now, &tm);
    d = engine::Date{tm.tm_year + 1900, tm.tm_mon + 1, 1};
  }
  const engine::Date first{d->year, d->month, 1};
  // The day of `d` plays no part: year and month alone choose the range, and LastOfMonth supplies
  // the month's length.
  return {first.ToSlashText(), engine::Date::LastOfMonth(d->year, d->month).ToSlashText()};
}

}  // namespace

// The caption starts as the plain 期間指定 and is replaced for four modes; 任意帳票 and any unknown nType
// keep the plain caption.
D010_期間指定::D010_期間指定(int nType, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("D010_期間指定"));
  setWindowTitle(QStringLiteral("期間指定"));
  switch (nType) {
    case 期間集計:
      setWindowTitle(QStringLiteral("期間集計（期間指定）"));
      break;
    case 出面報告書:
      setWindowTitle(QStringLiteral("出面報告書（期間指定）"));
      break;
    case 常傭月報:
      setWindowTitle(QStringLiteral("常傭月報（期間指定）"));
      break;
    case 工事報告書:
      setWindowTitle(QStringLiteral("工事報告書（期間指定）"));
      break;
    default:
      break;
  }

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  const char* rows[] = {"開始日", "終了日"};
  // Row 0 is the start day and row 1 the end day; SetDay, DataCheck and the accessors index the
  // box arrays with the same 0 and 1.
  for (int i = 0; i < 2; ++i) {
    grid->addWidget(new QLabel(QString::fromUtf8(rows[i]), this), i, 0);
    imYear_[i] = Box(this, "imYear", i, 1900, 9999, 64);
    imMonth_[i] = Box(this, "imMonth", i, 1, 12, 40);
    imDay_[i] = Box(this, "imDay", i, 1, 31, 40);
    grid->addWidget(imYear_[i], i, 1);
    grid->addWidget(new QLabel(QStringLiteral("年"), this), i, 2);
    grid->addWidget(imMonth_[i], i, 3);
    grid->addWidget(new QLabel(QStringLiteral("月"), this), i, 4);
    grid->addWidget(imDay_[i], i, 5);
    grid->addWidget(new QLabel(QStringLiteral("日"), this), i, 6);
  }
  lblTou_ = new QLabel(QStringLiteral("棟／工区"), this);
  lblTou_->setObjectName(QStringLiteral("lblTou"));
  cmbTou_ = new QComboBox(this);
  cmbTou_->setObjectName(QStringLiteral("cmbTou"));
  cmbTou_->setMinimumWidth(220);
  cmbTou_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  grid->addWidget(lblTou_, 2, 0);
  // The combo spans the six columns that the year, month and day boxes and their unit labels take.
  grid->addWidget(cmbTou_, 2, 1, 1, 6);

  cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
  cmdOK_->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // OK does not accept directly: Confirm accepts only after DataCheck passes, so a bad day keeps
  // the dialog open.
  QObject::connect(cmdOK_, &QPushButton::clicked, this, [this] { Confirm(); });
  QObject::connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
  widgets::SetDialogHabits(
      *this, cmdOK_, cmdCancel_,
      {imYear_[0], imMonth_[0], imDay_[0], imYear_[1], imMonth_[1], imDay_[1]});
}

D010_期間指定::~D010_期間指定() = default;

// Text that Date::Parse refuses leaves row i's boxes as they were. The results of SetValue are
// ignored.
void D010_期間指定::SetDay(int i, const std::string& day) {
  const auto d = engine::Date::Parse(day);
  if (!d) return;
  (void)imYear_[i]->SetValue(d->year);
  (void)imMonth_[i]->SetValue(d->month);
  (void)imDay_[i]->SetValue(d->day);
}

// Must run before exec: it prefills the days and sets perBuilding_, which Confirm reads.
bool D010_期間指定::Form_Load() {
  engine::Recordset rs;
  // An empty 管理情報 recordset counts as a read failure, because there is no row to take the period
  // from.
  if (!AppSql::SelKanri(rs) || rs.Eof()) {
    ShowMsg(msg::TableReadFailed("管理情報"), MsgIcon::Error);
    return false;
  }
  std::string from = rs.Text("期間開始日");
  std::string to = rs.Text("期間終了日");
  // No period confirmed yet: the month of the last recorded day.
  const auto month = MonthOf(rs.Text("最終記録日"));
  // Each end falls back on its own: a stored start with an empty end still gets the last day of
  // the 最終記録日 month.
  SetDay(0, from.empty() ? month.first : from);
  SetDay(1, to.empty() ? month.second : to);

  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    ShowMsg(msg::TableReadFailed("初期設定"), MsgIcon::Error);
    return false;
  }
  // Only a 棟別指示 of exactly 1 turns on the 棟 choice; any other value leaves the combo empty and
  // hides it with its label.
  perBuilding_ = settei.棟別指示 == 1;
  cmbTou_->clear();
  if (perBuilding_) {
    if (!AppSql::SelTou(rs)) {
      ShowMsg(msg::TableReadFailed("棟名"), MsgIcon::Error);
      return false;
    }
    // The first entry carries data 0, which Confirm copies as 棟区分 0. The others carry each row's
    // own 棟区分, so a gap in the numbering does not shift the choice.
    cmbTou_->addItem(QStringLiteral("すべての棟／工区を合算"), 0);
    for (; !rs.Eof(); rs.MoveNext())
      cmbTou_->addItem(QString::fromStdString(rs.Text("棟名")),
                       static_cast<int>(rs.Long("棟区分")));
    cmbTou_->setCurrentIndex(0);
  }
  lblTou_->setVisible(perBuilding_);
  cmbTou_->setVisible(perBuilding_);
  widgets::FocusFirstEmpty(
      {imYear_[0], imMonth_[0], imDay_[0], imYear_[1], imMonth_[1], imDay_[1]});
  return true;
}

// Rebuilds each day as "y/mm/dd" text and lets Date::Parse decide whether it is valid. A day the
// boxes allow but the month lacks, such as month 2 day 30, is therefore refused.
bool D010_期間指定::DataCheck() {
  std::array<engine::Date, 2> days;
  const char* names[] = {"開始日", "終了日"};
  for (int i = 0; i < 2; ++i) {
    const auto y = imYear_[i]->Value(), m = imMonth_[i]->Value(), d = imDay_[i]->Value();
    std::optional<engine::Date> day;
    if (y && m && d)
      day = engine::Date::Parse(std::to_string(static_cast<int>(*y)) + "/" +
                                TwoDigits(static_cast<int>(*m)) + "/" +
                                TwoDigits(static_cast<int>(*d)));
    if (!day) {
      ShowMsg(std::string(names[i]) + "が正しい日付ではありません.", MsgIcon::Warning);
      // Focus goes to the first empty box, in year, month, day order; when all three are filled,
      // the day box gets it.
      widgets::NumberBox* focus = !y ? imYear_[i] : !m ? imMonth_[i] : imDay_[i];
      focus->setFocus();
      focus->selectAll();
      return false;
    }
    days[i] = *day;
  }
  // Equal days pass, so a one-day period is allowed.
  if (days[1] < days[0]) {
    ShowMsg("開始日が終了日より後になっています.", MsgIcon::Warning);
    imDay_[1]->setFocus();
    imDay_[1]->selectAll();
    return false;
  }
  // result_ is written only after both rows pass, so a refused check leaves the earlier result
  // untouched.
  result_.from = days[0].ToSlashText();
  result_.to = days[1].ToSlashText();
  return true;
}

// A failing check returns with the dialog still open and nothing stored.
void D010_期間指定::Confirm() {
  if (!DataCheck()) return;
  // When the combo is hidden or has no current entry, result_.tou is reset to a default Tou.
  if (perBuilding_ && cmbTou_->currentIndex() >= 0) {
    result_.tou.棟区分 = cmbTou_->currentData().toInt();
    result_.tou.棟名 = cmbTou_->currentText().toStdString();
  } else {
    result_.tou = Tou{};
  }
  (void)AppSql::UpdKanriTerm(result_.from, result_.to);
  accept();
}

// A Form_Load failure returns false before the dialog is ever shown. `out` may be null and is
// written only on acceptance.
bool D010_期間指定::Ask(QWidget* parent, int nType, Period* out) {
  D010_期間指定 dialog(nType, parent);
  if (!dialog.Form_Load()) return false;
  if (dialog.exec() != QDialog::Accepted) return false;
  if (out) *out = dialog.Result();
  return true;
}

// Wraps Ask for callers that want separate strings; on false, all three outputs are left
// unchanged.
bool D010_期間指定::Display(int nType, std::string& sStartDate, std::string& sEndDate, Tou& tou,
                            QWidget* parent) {
  Period p;
  if (!Ask(parent, nType, &p)) return false;
  sStartDate = p.from;
  sEndDate = p.to;
  tou = p.tou;
  return true;
}

}  // namespace korva
