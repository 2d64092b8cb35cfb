// F015_接続先: the site the program works on. Chooses a site's data file
// (its master beside it), switches both files at once, creates the folder
// and files of a new site, and backs up and restores the site named in its
// path box from that site's verified backups. The box also takes the
// connection text of a site on a server (postgresql://…?site=NAME), whose
// master is on the same server; 接続テスト tries the named site.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class F015_接続先;
}

namespace korva {

class F015_接続先 : public QDialog {
 public:
  explicit F015_接続先(QWidget* parent = nullptr);
  ~F015_接続先() override;

  // Shows the screen modally.
  static void Display(QWidget* parent = nullptr);
  static void Register();

  // The screen's actions, as its buttons run them.
  void cmdDataDB_Click();
  void cmdTest_Click();
  void cmdNew_Click();
  void cmdBackup_Click();
  void cmdRestore_Click();
  // The closing steps: switches to the chosen pair (site::SwitchSite) when
  // the path changed (or opens it when no site is open). True when the
  // program now works on the chosen pair (or nothing changed on an open
  // site).
  bool SwitchSite();
  // The controls are found by their names: txtDataDB, cmdDataDB, txtMasterDB
  // (hidden), cmdTest, cmdNew, cmdBackup, cmdRestore, lstBackup, cmdClose.

 protected:
  void done(int result) override;

 private:
  void Form_Load();
  void SetDataPath(const QString& path);
  // Lists the backups of the site named in the data path box.
  void FillBackups();

  std::unique_ptr<Ui::F015_接続先> ui_;
  bool changed_ = false;
  bool closing_ = false;
  std::string listedSite_;  // the site folder whose backups are listed
};

}  // namespace korva
