// E020_人工グラフ: the site's man-days over time — per day, week or month as
// stacked bars by work type or by the ticked trades, the cumulative man-days
// as a line — for a chosen period and building; a hover shows the figures,
// and the chart is written to PNG or PDF.
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "charts/chart_figures.h"

class QChartView;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace Ui {
class E020_人工グラフ;
}

namespace korva {

namespace widgets {
class DateBox;
}

class E020_人工グラフ : public QDialog {
 public:
  explicit E020_人工グラフ(QWidget* parent = nullptr);
  ~E020_人工グラフ() override;

  // Shows the screen modally; always 0. `棟区分` -1 starts on every
  // building; `day` (yyyy/mm/dd) ends the first chart, else the log's last
  // day does.
  static int Display(QWidget* parent = nullptr, int 棟区分 = -1, const std::string& day = {});
  static void Register();

  // Reads the site's settings, buildings and trades and draws the first
  // chart; false after the message when the screen cannot open.
  bool Load(int 棟区分 = -1, const std::string& day = {});
  // "表示": reads the figures of the chosen period and draws them; false
  // when nothing was drawn (the reason at the status line or in a box).
  bool Draw();
  // "PNG出力" / "PDF出力": asks for a file, writes the shown chart there and
  // opens it; false when nothing was written.
  bool Export(bool pdf);
  // The hover's text of a bar (series, period) or of the line (series -1).
  void Hover(int series, int period, bool on);

  const charts::Figures& Figures() const { return figures_; }
  charts::Request CurrentRequest() const;

  widgets::DateBox* imFrom() const;
  widgets::DateBox* imTo() const;
  QComboBox* cmbTou() const;
  QRadioButton* optDay() const;
  QRadioButton* optWeek() const;
  QRadioButton* optMonth() const;
  QRadioButton* optKousyu() const;
  QRadioButton* optSyokushu() const;
  QListWidget* lstSyokushu() const;
  QLabel* lblInfo() const;
  QChartView* chartView() const;
  QPushButton* cmdDisp() const;
  QPushButton* cmdPng() const;
  QPushButton* cmdPdf() const;
  QPushButton* cmdClose() const;

 private:
  void SetUnitFor(const std::string& from, const std::string& to);
  void Refuse(const std::string& text, QWidget* field);
  void TickTrades(const std::vector<std::pair<int, int>>& trades);

  std::unique_ptr<Ui::E020_人工グラフ> ui_;
  std::string site_;
  std::vector<int> touCodes_;  // 棟区分 of cmbTou's entries (entry 0: 0 = every building)
  charts::Figures figures_;
  charts::Request drawn_;
};

}  // namespace korva
