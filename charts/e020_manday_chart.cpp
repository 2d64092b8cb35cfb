/*
 * Hosts the man-day chart dialog. Load fills the building combo and the trade check list from the
 * masters, sets the period from the log's span, picks a unit and draws once. Draw turns the
 * controls into a charts::Request, reads the figures, swaps a freshly built chart into the view
 * and wires its hover signals to Hover. figures_ keeps the last successfully drawn figures, which
 * Hover and Export read, so an export shows what was drawn rather than what the controls now say.
 * Mistakes the user can fix appear in red in the info label with focus on the control concerned;
 * read failures go to an error box.
 */
#include "charts/e020_manday_chart.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QToolTip>

#include <cmath>
#include <filesystem>

#include "app/screen_texts.h"
#include "app/widgets/date_box.h"
#include "app/widgets/dialog_habits.h"
#include "charts/manday_chart.h"
#include "common/messages.h"
#include "common/screen_router.h"
#include "common/services.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/app_sql_search.h"
#include "ui_e020_manday_chart.h"

namespace korva {

namespace {

// Each trade item carries its (工種CD, 職種CD) pair as a QPoint under this role; CurrentRequest and
// TickTrades read it back.
constexpr int kTradeRole = Qt::UserRole;

// Empty when the box's text is not a valid day, which Draw uses to refuse a missing or partial
// date before any read.
std::optional<engine::Date> DayOf(const widgets::DateBox* box) {
  return engine::Date::Parse(box->DateText().toStdString());
}

}  // namespace

E020_人工グラフ::E020_人工グラフ(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::E020_人工グラフ>()) {
  ui_->setupUi(this);
  ui_->imFrom->SetFormat(QStringLiteral("yyyy/mm/dd"));
  ui_->imTo->SetFormat(QStringLiteral("yyyy/mm/dd"));
  ui_->chartView->setRenderHint(QPainter::Antialiasing);
  // The trade list is usable only while "by trade" is chosen; the toggled signal keeps the two in
  // step.
  ui_->lstSyokushu->setEnabled(false);
  connect(ui_->optSyokushu, &QRadioButton::toggled, this,
          [this](bool on) { ui_->lstSyokushu->setEnabled(on); });
  // The results are dropped because Draw and Export report their own failures on screen.
  connect(ui_->cmdDisp, &QPushButton::clicked, this, [this] { (void)Draw(); });
  connect(ui_->cmdPng, &QPushButton::clicked, this, [this] { (void)Export(false); });
  connect(ui_->cmdPdf, &QPushButton::clicked, this, [this] { (void)Export(true); });
  connect(ui_->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  widgets::SetDialogHabits(*this, ui_->cmdDisp, ui_->cmdClose, {ui_->imFrom});
  // A chart is worth the whole screen.
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
}

E020_人工グラフ::~E020_人工グラフ() = default;

widgets::DateBox* E020_人工グラフ::imFrom() const {
  return ui_->imFrom;
}
widgets::DateBox* E020_人工グラフ::imTo() const {
  return ui_->imTo;
}
QComboBox* E020_人工グラフ::cmbTou() const {
  return ui_->cmbTou;
}
QRadioButton* E020_人工グラフ::optDay() const {
  return ui_->optDay;
}
QRadioButton* E020_人工グラフ::optWeek() const {
  return ui_->optWeek;
}
QRadioButton* E020_人工グラフ::optMonth() const {
  return ui_->optMonth;
}
QRadioButton* E020_人工グラフ::optKousyu() const {
  return ui_->optKousyu;
}
QRadioButton* E020_人工グラフ::optSyokushu() const {
  return ui_->optSyokushu;
}
QListWidget* E020_人工グラフ::lstSyokushu() const {
  return ui_->lstSyokushu;
}
QLabel* E020_人工グラフ::lblInfo() const {
  return ui_->lblInfo;
}
QChartView* E020_人工グラフ::chartView() const {
  return ui_->chartView;
}
QPushButton* E020_人工グラフ::cmdDisp() const {
  return ui_->cmdDisp;
}
QPushButton* E020_人工グラフ::cmdPng() const {
  return ui_->cmdPng;
}
QPushButton* E020_人工グラフ::cmdPdf() const {
  return ui_->cmdPdf;
}
QPushButton* E020_人工グラフ::cmdClose() const {
  return ui_->cmdClose;
}

void E020_人工グラフ::Register() {
  // The router opens the screen with Display's default arguments.
  RegisterScreen(ScreenId::人工グラフ, [] { (void)Display(); });
}

int E020_人工グラフ::Display(QWidget* parent, int 棟区分, const std::string& day) {
  E020_人工グラフ screen(parent);
  // The dialog is shown only when Load succeeds; the result is always 0.
  if (screen.Load(棟区分, day)) screen.exec();
  return 0;
}

// ---- Opening ----

bool E020_人工グラフ::Load(int 棟区分, const std::string& day) {
  AppSql::SyokiSettei settings;
  if (!AppSql::SelSyokiSettei(settings)) {
    screen::ShowError(msg::TableReadFailed("初期設定"));
    return false;
  }
  site_ = TrimUnicodeSpaces(settings.工事名称);
  // 棟別指示 of 1 means per-building data; otherwise the combo is hidden and holds only the
  // all-buildings entry.
  const bool perBuilding = settings.棟別指示 == 1;
  ui_->cmbTou->clear();
  // touCodes_ runs parallel to the combo's entries: entry 0 is code 0, every building.
  touCodes_.assign(1, 0);
  ui_->cmbTou->addItem(QStringLiteral("すべての棟／工区"));
  if (perBuilding) {
    engine::Recordset rs;
    if (!AppSql::SelTou(rs)) {
      screen::ShowError(msg::TableReadFailed("棟名"));
      return false;
    }
    for (; !rs.Eof(); rs.MoveNext()) {
      ui_->cmbTou->addItem(QString::fromStdString(TrimUnicodeSpaces(rs.Text("棟名"))));
      touCodes_.push_back(static_cast<int>(rs.Long("棟区分")));
    }
  }
  ui_->lblTou->setVisible(perBuilding);
  ui_->cmbTou->setVisible(perBuilding);
  ui_->cmbTou->setCurrentIndex(0);
  // Preselects the building whose code matches 棟区分; with no match the all-buildings entry stays
  // chosen.
  for (size_t i = 1; i < touCodes_.size(); ++i)
    if (touCodes_[i] == 棟区分) ui_->cmbTou->setCurrentIndex(static_cast<int>(i));

  engine::Recordset trades;
  if (!AppSql::SelSyokushu(trades, 0, 0)) {
    screen::ShowError(msg::MasterReadFailed("職種"));
    return false;
  }
  ui_->lstSyokushu->clear();
  for (; !trades.Eof(); trades.MoveNext()) {
    auto* item = new QListWidgetItem(
        QString::fromStdString(TrimUnicodeSpaces(trades.Text("職種名"))), ui_->lstSyokushu);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(kTradeRole, QPoint(static_cast<int>(trades.Long("工種CD")),
                                     static_cast<int>(trades.Long("職種CD"))));
  }

  std::string first, last;
  // The span is that of the building now chosen in the combo, so the dates fit its log.
  if (!AppSql::SelNisshiSpan(touCodes_[ui_->cmbTou->currentIndex()], first, last)) {
    screen::ShowError(msg::TableReadFailed("作業日誌"));
    return false;
  }
  // A non-empty `day` replaces the log's last day as the end of the period.
  const std::string to = day.empty() ? last : day;
  (void)ui_->imFrom->SetDateText(QString::fromStdString(first));
  (void)ui_->imTo->SetDateText(QString::fromStdString(to));
  // With no log rows the dialog still opens, with the notice in the info label and nothing drawn.
  if (first.empty()) {
    Refuse(msg::kNoLogData, nullptr);
    return true;
  }
  // The unit is set before the first draw so a long span does not hit the period limit.
  SetUnitFor(first, to);
  (void)Draw();
  return true;
}

// Days for a short period, weeks up to two years, months beyond.
void E020_人工グラフ::SetUnitFor(const std::string& from, const std::string& to) {
  const auto f = engine::Date::Parse(from), t = engine::Date::Parse(to);
  // Example: 2024/01/01 to 2024/03/02 is 62 days, so days; 731 days gives months; dates that do
  // not parse give 0, so days.
  const int64_t days = f && t ? t->ToDayNumber() - f->ToDayNumber() + 1 : 0;
  (days <= 62 ? ui_->optDay : days <= 730 ? ui_->optWeek : ui_->optMonth)->setChecked(true);
}

// ---- Drawing ----

charts::Request E020_人工グラフ::CurrentRequest() const {
  charts::Request rq;
  const int i = ui_->cmbTou->currentIndex();
  // Guards index -1, which the combo reports when it has no entries.
  rq.棟区分 = i >= 0 && i < static_cast<int>(touCodes_.size()) ? touCodes_[i] : 0;
  rq.from = ui_->imFrom->DateText().toStdString();
  rq.to = ui_->imTo->DateText().toStdString();
  rq.unit = ui_->optWeek->isChecked()    ? charts::Unit::Week
            : ui_->optMonth->isChecked() ? charts::Unit::Month
                                         : charts::Unit::Day;
  rq.by = ui_->optSyokushu->isChecked() ? charts::By::Trade : charts::By::WorkType;
  // Only ticked items go into the request, in list order.
  for (int r = 0; r < ui_->lstSyokushu->count(); ++r) {
    const QListWidgetItem* item = ui_->lstSyokushu->item(r);
    if (item->checkState() != Qt::Checked) continue;
    const QPoint code = item->data(kTradeRole).toPoint();
    rq.trades.emplace_back(code.x(), code.y());
  }
  return rq;
}

void E020_人工グラフ::Refuse(const std::string& text, QWidget* field) {
  // Red marks a refusal; Draw and Hover clear the style before writing normal text.
  ui_->lblInfo->setStyleSheet(QStringLiteral("color: #b00000;"));
  ui_->lblInfo->setText(QString::fromStdString(text));
  if (field) {
    field->setToolTip(QString::fromStdString(text));
    field->setFocus();
  }
}

// Ticks exactly the given trades and unticks every other item.
void E020_人工グラフ::TickTrades(const std::vector<std::pair<int, int>>& trades) {
  for (int r = 0; r < ui_->lstSyokushu->count(); ++r) {
    QListWidgetItem* item = ui_->lstSyokushu->item(r);
    const QPoint code = item->data(kTradeRole).toPoint();
    const bool on =
        std::find(trades.begin(), trades.end(), std::pair{code.x(), code.y()}) != trades.end();
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

bool E020_人工グラフ::Draw() {
  ui_->imFrom->setToolTip({});
  ui_->imTo->setToolTip({});
  if (!DayOf(ui_->imFrom)) {
    Refuse("開始日を入力してください.", ui_->imFrom);
    return false;
  }
  if (!DayOf(ui_->imTo)) {
    Refuse("終了日を入力してください.", ui_->imTo);
    return false;
  }
  const charts::Request rq = CurrentRequest();
  charts::Figures figures;
  const charts::Fault fault = charts::ReadFigures(rq, figures);
  switch (fault) {
    case charts::Fault::None:
      break;
    case charts::Fault::Period:
      // A period fault puts focus on the start day; too many periods points the user at the month
      // option.
      Refuse(charts::FaultText(fault), ui_->imFrom);
      return false;
    case charts::Fault::TooMany:
      Refuse(charts::FaultText(fault), ui_->optMonth);
      return false;
    default:
      screen::ShowError(charts::FaultText(fault));
      return false;
  }
  // figures_ and drawn_ change only after a successful read, so a failed draw leaves the old chart
  // and the figures behind it for hover and export.
  figures_ = std::move(figures);
  drawn_ = rq;
  // Series with a 職種CD of 0, such as "その他", are skipped, so only real trades get ticked.
  if (rq.by == charts::By::Trade && rq.trades.empty()) {
    // The busiest trades stand on their own until the user ticks others.
    std::vector<std::pair<int, int>> shown;
    for (const auto& s : figures_.series)
      if (s.職種CD != 0) shown.emplace_back(s.工種CD, s.職種CD);
    TickTrades(shown);
  }

  const int i = ui_->cmbTou->currentIndex();
  const std::string 棟名 = i > 0 ? ui_->cmbTou->currentText().toStdString() : std::string();
  QChart* chart = charts::MakeChart(figures_, charts::ChartTitle(site_, 棟名, figures_));
  const auto bars = chart->series();
  for (QAbstractSeries* series : bars) {
    if (auto* stacked = qobject_cast<QStackedBarSeries*>(series)) {
      const auto sets = stacked->barSets();
      for (int s = 0; s < sets.size(); ++s)
        connect(sets[s], &QBarSet::hovered, this,
                [this, s](bool on, int period) { Hover(s, period, on); });
    } else if (auto* line = qobject_cast<QLineSeries*>(series)) {
      connect(line, &QLineSeries::hovered, this, [this](const QPointF& at, bool on) {
        // The hovered x is rounded to the nearest period index, so a point between two periods
        // goes to the closer one.
        Hover(-1, static_cast<int>(std::lround(at.x())), on);
      });
    }
  }
  // setChart releases the previous chart without deleting it, so it is deleted here after the
  // swap.
  QChart* old = ui_->chartView->chart();
  ui_->chartView->setChart(chart);
  delete old;
  ui_->lblInfo->setStyleSheet({});
  // The period's man-days are the last cumulative value less the opening: opening 100 and a last
  // cumulative of 350 show 250 and 350.
  ui_->lblInfo->setText(
      figures_.Empty()
          ? QStringLiteral("この期間の作業日誌はありません.")
          : QString::fromStdString("期間の人工 " +
                                   charts::ManDays(figures_.cumulative.back() - figures_.opening) +
                                   "・累計 " + charts::ManDays(figures_.cumulative.back())));
  return true;
}

void E020_人工グラフ::Hover(int series, int period, bool on) {
  // Leaving a bar or the line only hides the tooltip and leaves the info label as it was.
  if (!on) {
    QToolTip::hideText();
    return;
  }
  const std::string text = series < 0 ? charts::CumulativeText(figures_, period)
                                      : charts::BarText(figures_, series, period);
  // Positions with no text change nothing.
  if (text.empty()) return;
  ui_->lblInfo->setStyleSheet({});
  ui_->lblInfo->setText(QString::fromStdString(text));
  QToolTip::showText(QCursor::pos(), QString::fromStdString(text), ui_->chartView);
}

// ---- Export ----

bool E020_人工グラフ::Export(bool pdf) {
  // Export draws figures_, so a chart must have been drawn first.
  if (figures_.Empty()) {
    Refuse("出力するグラフがありません. 「表示」で描いてください.", ui_->cmdDisp);
    return false;
  }
  FileDialogRequest request;
  request.save = true;
  request.title = pdf ? "PDF出力" : "PNG出力";
  request.filter = pdf ? "PDF ファイル (*.pdf)|*.pdf" : "PNG 画像 (*.png)|*.png";
  // The dialog starts in the folder of the data database.
  request.initialDir = std::filesystem::path(DataDbPath).parent_path().string();
  request.initialName = std::string("人工グラフ") + (pdf ? ".pdf" : ".png");
  const auto chosen = Svc().FileDialog(request);
  if (!chosen || chosen->empty()) return false;
  std::string path = *chosen;
  const std::string ext = pdf ? ".pdf" : ".png";
  // The extension is compared without case: "chart.PNG" is kept and "chart" becomes "chart.png".
  if (QString::fromStdString(path).endsWith(QString::fromStdString(ext), Qt::CaseInsensitive) ==
      false)
    path += ext;
  const int i = ui_->cmbTou->currentIndex();
  const std::string 棟名 = i > 0 ? ui_->cmbTou->currentText().toStdString() : std::string();
  if (!charts::SaveChart(figures_, charts::ChartTitle(site_, 棟名, figures_), path)) {
    screen::ShowError("ファイルの書込に失敗しました.\n" + path);
    return false;
  }
  (void)Svc().ShellOpen(path);
  return true;
}

}  // namespace korva
