/*
 * The connection dialog is driven by its path box, which names a site's data file or a server
 * site's connection text. Each edit marks the screen changed, sets the hidden master path beside
 * it and refreshes the backup list. The buttons browse for a file, test the connection, create a
 * new site folder from the MST files, and back up or restore the named site, whether it is open or
 * not. Every way of closing goes through done(), which calls SwitchSite once. listedSite_ holds
 * the folder whose backups are shown, so the list is rebuilt only when that folder changes or a
 * caller clears it.
 */
#include "settings/f015_connection.h"

#include <QHeaderView>
#include <QTreeWidgetItem>
#include <filesystem>

#include "common/app_paths.h"
#include "common/hourglass.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/screen_router.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/engine/errinfo.h"
#include "data/engine/file_backup.h"
#include "data/server_site_create.h"
#include "data/site_backup.h"
#include "data/site_switch.h"
#include "data/start_up.h"
#include "ui_f015_connection.h"

namespace korva {

namespace fs = std::filesystem;

using site::CheckPaths;
using site::MasterBeside;
using site::NamesOpenSite;
using site::OpenSiteText;
using site::Quoted;
using site::SameFile;

namespace {

constexpr const char* kDataFile = "Nippou.accdb";
constexpr const char* kMasterFile = "Master.accdb";

// Trims before converting, so spaces around the box's text never reach a path, a comparison or an
// emptiness check.
std::string Text(const QString& s) {
  return s.trimmed().toStdString();
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A site name that makes one folder directly in 作業所: trimmed, not empty,
// not "." or "..", no separator, no character a folder name on the office's
// machines cannot hold, no control character.
bool CheckSiteName(const std::string& name, std::string& why) {
  if (name.empty()) {
    why = "作業所の名前を入力してください.";
    return false;
  }
  if (name == "." || name == "..") {
    why = "作業所の名前に「" + name + "」は使えません.";
    return false;
  }
  // Bytes are read as unsigned, so every byte of a multi-byte UTF-8 character (0x80 and up)
  // passes; only ASCII control bytes, DEL and the listed marks fail: "本町" passes, "A/B" stops at
  // '/'.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f ||
        std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
      why = "作業所の名前に次の文字は使えません.\r/ \\ : * ? \" < > | と制御文字";
      return false;
    }
  }
  return true;
}

// From 1 MiB up the size shows as megabytes with one decimal (1,572,864 bytes gives "1.5 MB").
// Below that it shows as kilobytes rounded up, so 1 byte shows "1 KB" and 0 shows "0 KB".
QString SizeText(int64_t bytes) {
  if (bytes >= 1024 * 1024)
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) + " MB";
  return QString::number((bytes + 1023) / 1024) + " KB";
}

// Turns a backup's stored reason code into its label; a code not listed here is shown as it is
// stored.
QString ReasonText(const std::string& reason) {
  if (reason == "daily") return QStringLiteral("毎日");
  if (reason == "switch") return QStringLiteral("接続先の変更前");
  if (reason == "restore") return QStringLiteral("復元前");
  if (reason == "upgrade") return QStringLiteral("職種の更新前");
  if (reason == "manual") return QStringLiteral("手動");
  return Q(reason);
}

}  // namespace

F015_接続先::F015_接続先(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::F015_接続先>()) {
  ui_->setupUi(this);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // The master path is only ever derived from the data path, so its box and button are never
  // shown.
  ui_->txtMasterDB->hide();
  ui_->lblMasterDB->hide();
  ui_->cmdMasterDB->hide();
  // Every column sizes to its contents except column 2, the date range, which takes the spare
  // width.
  ui_->lstBackup->header()->setStretchLastSection(false);
  ui_->lstBackup->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  ui_->lstBackup->header()->setSectionResizeMode(2, QHeaderView::Stretch);
  // The handler also runs for text set by code (Form_Load, SetDataPath), not only for typing, so
  // each of those also marks the screen changed.
  QObject::connect(ui_->txtDataDB, &QLineEdit::textChanged, this, [this](const QString& text) {
    changed_ = true;
    // The master always follows the data file's folder.
    ui_->txtMasterDB->setText(Q(MasterBeside(Text(text))));
    ui_->txtDataDB->setToolTip(text);
    // The backups shown are those of the site named in the box.
    FillBackups();
  });
  QObject::connect(ui_->cmdDataDB, &QPushButton::clicked, this, [this] { cmdDataDB_Click(); });
  QObject::connect(ui_->cmdTest, &QPushButton::clicked, this, [this] { cmdTest_Click(); });
  QObject::connect(ui_->cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
  QObject::connect(ui_->cmdBackup, &QPushButton::clicked, this, [this] { cmdBackup_Click(); });
  QObject::connect(ui_->cmdRestore, &QPushButton::clicked, this, [this] { cmdRestore_Click(); });
  QObject::connect(ui_->cmdClose, &QPushButton::clicked, this, [this] { reject(); });
  // Form_Load runs after the connections are made, so the text it sets already passes through the
  // textChanged handler.
  Form_Load();
}

F015_接続先::~F015_接続先() = default;

void F015_接続先::Register() {
  RegisterScreen(ScreenId::接続先, [] { Display(); });
}

void F015_接続先::Display(QWidget* parent) {
  F015_接続先 screen(parent);
  screen.exec();
}

void F015_接続先::Form_Load() {
  if (!DataDb.IsOpen()) {
    // No site opened (a failed start): the paths the program was to open,
    // so the clerk can restore that site or choose another.
    ui_->txtDataDB->setText(Q(DataDbPath).trimmed());
  } else {
    AppSql::SyokiSettei settei;
    if (!AppSql::SelSyokiSettei(settei)) {
      ShowMsg(msg::TableReadFailed("初期設定"), MsgIcon::Error);
    } else {
      ui_->txtDataDB->setText(Q(settei.日報ＤＢ名).trimmed());
      ui_->txtMasterDB->setText(Q(settei.マスタＤＢ名).trimmed());
      // A row never written names no site: the open one is the site here.
      if (ui_->txtDataDB->text().isEmpty()) ui_->txtDataDB->setText(Q(DataDbPath));
    }
  }
  // Cleared after the box is filled, because the setText calls above set it through the handler;
  // left set, closing an unchanged screen would switch sites.
  changed_ = false;
  // Where the box stayed empty, no textChanged fired, so the label and list are filled here;
  // otherwise the early return in FillBackups usually skips the work.
  FillBackups();
}

void F015_接続先::SetDataPath(const QString& path) {
  ui_->txtDataDB->setText(path);
}

void F015_接続先::FillBackups() {
  const std::string data = Text(ui_->txtDataDB->text());
  const bool server = IsServerSiteText(data);
  // A server site's copies are the server's own, not files of a site folder.
  ui_->cmdBackup->setEnabled(!server);
  ui_->cmdRestore->setEnabled(!server);
  // An empty box and a server text both give an empty folder, so neither lists files.
  const std::string site = data.empty() || server ? std::string() : SiteFolderOf(data);
  // The list is kept only when the same folder is listed and has at least one row. An empty list
  // is always rebuilt, and callers force a rebuild by clearing listedSite_.
  if (site == listedSite_ && ui_->lstBackup->topLevelItemCount() > 0) return;
  listedSite_ = site;
  ui_->lstBackup->clear();
  if (server) {
    ui_->lblBackup->setText(
        Q(Quoted(data) + "はサーバーの作業所です（バックアップはサーバーで行います）"));
    ui_->lblBackup->setToolTip(Q(data));
    return;
  }
  if (site.empty()) {
    ui_->lblBackup->setText(QStringLiteral("作業所のバックアップ（接続先が指定されていません）"));
    ui_->lblBackup->setToolTip({});
    return;
  }
  ui_->lblBackup->setText(Q(Quoted(data) + "のバックアップ（検査済み）"));
  ui_->lblBackup->setToolTip(Q(site));
  for (const BackupInfo& b : ListBackups(site)) {
    QString range = b.firstDay.empty() ? QStringLiteral("（記録なし）")
                                       : Q(b.firstDay) + QStringLiteral(" ～ ") + Q(b.lastDay);
    auto* item = new QTreeWidgetItem(
        ui_->lstBackup,
        {Q(b.created), SizeText(b.dataSize + b.masterSize), range, ReasonText(b.reason)});
    // Each row keeps its backup folder in UserRole of column 0; cmdRestore_Click reads the folder
    // back from there.
    item->setData(0, Qt::UserRole, Q(b.folder));
    item->setToolTip(0, Q(b.folder));
  }
  // The first row is made current, so 復元 has a choice without a click.
  if (ui_->lstBackup->topLevelItemCount() > 0)
    ui_->lstBackup->setCurrentItem(ui_->lstBackup->topLevelItem(0));
}

void F015_接続先::cmdDataDB_Click() {
  FileDialogRequest req;
  std::string current = Text(ui_->txtDataDB->text());
  // The browse starts in the product's 作業所 folder when the box is empty, else in the folder of the
  // path typed.
  req.initialDir = current.empty() ? PathNoCase(ProductFolder(), "作業所")
                                   : fs::path(current).parent_path().string();
  req.title = "Korvaplanの接続先の選択";
  req.filter = "作業所のﾌｫﾙﾀﾞｰ|Nippou.accdb";
  std::optional<std::string> chosen = Svc().FileDialog(req);
  // Cancelling, or an empty choice, leaves the box as it was.
  if (!chosen || chosen->empty()) return;
  // Set through SetDataPath, so the handler marks the change and relists the backups.
  SetDataPath(Q(*chosen));
}

void F015_接続先::cmdTest_Click() {
  const std::string data = Text(ui_->txtDataDB->text());
  if (data.empty()) {
    ShowMsg("データファイルを指定してください.", MsgIcon::Information);
    return;
  }
  std::string message;
  Hourglass busy;
  bool ok;
  // A server text is tested by TestServerSite. A file path is tested by opening it with a local
  // Database, whose error description becomes the message.
  if (IsServerSiteText(data)) {
    ok = TestServerSite(data, message);
  } else {
    engine::Database db;
    ok = db.Open(data, true);
    if (!ok) message = Err().description;
  }
  // The busy pointer is released before the message box is shown.
  busy.Done();
  if (ok)
    ShowMsg(Quoted(data) + "に接続できました.", MsgIcon::Information);
  else
    ShowMsg("接続できませんでした.\r" + message, MsgIcon::Error);
}

void F015_接続先::cmdNew_Click() {
  if (Svc().MsgBox("新しい作業所用の環境を作成します。\rよろしいですか？", MsgIcon::Question,
                   MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
    return;
  std::optional<std::string> input =
      Svc().InputBox("新しい作業所の名前を入力してください", "新しい作業所", "新しい作業所");
  if (!input) return;
  const std::string name = Text(Q(*input));
  std::string why;
  const std::string product = ProductFolder();
  const fs::path sites = PathNoCase(product, "作業所");
  const fs::path site = sites / name;
  // The name is checked before CheckPaths sees the two file paths built from it; either failure
  // shows its reason, and nothing has been created yet.
  if (!CheckSiteName(name, why) ||
      !CheckPaths((site / kDataFile).string(), (site / kMasterFile).string(), why)) {
    ShowMsg(why, MsgIcon::Error);
    return;
  }
  std::error_code ec;
  fs::create_directories(sites, ec);
  // A folder that exists (another site, or one left by hand) is never used.
  if (ec || !fs::create_directory(site, ec) || ec) {
    ShowMsg(ec ? "フォルダを作成できません: " + site.string() + "\r" + ec.message()
               : "作業所のフォルダは既にあります: " + site.string(),
            MsgIcon::Error);
    return;
  }
  const fs::path mst = PathNoCase(product, "MST");
  // The data file always comes from the MST template. The master comes either from the open master
  // or from the MST template, as the next question decides.
  bool ok = engine::CopyFileSafely((mst / kDataFile).string(), (site / kDataFile).string());
  if (ok) {
    if (Svc().MsgBox("現在のﾏｽﾀｰを利用しますか？", MsgIcon::Question, MsgButtons::YesNo,
                     MsgAnswer::No) == MsgAnswer::Yes) {
      // The open site's master, whatever the box names; copied page by page
      // while it stays open, so the current site stays in use.
      if (!MasterDb.IsOpen()) {
        SetErr(0, "開いている作業所がないため、現在のﾏｽﾀｰは利用できません.", "F015_接続先");
        ok = false;
      } else {
        ok = engine::BackupDatabase(MasterDb, (site / kMasterFile).string());
      }
    } else {
      ok = engine::CopyFileSafely((mst / kMasterFile).string(), (site / kMasterFile).string());
    }
  }
  if (!ok) {
    // The failure's text is read before the folder is removed.
    const std::string description = Err().description;
    // Nothing half-made is left: the folder was made by this action.
    fs::remove_all(site, ec);
    ShowMsg(description, MsgIcon::Error);
    return;
  }
  // The new site is only created, not switched to; the message says how to switch.
  ShowMsg(Quoted((site / kDataFile).string()) + "を作成しました.\r" + OpenSiteText() +
              "\r切り替えるときは「参照」で新しい作業所の" + kDataFile + "を選んでください.",
          MsgIcon::Information);
}

void F015_接続先::cmdBackup_Click() {
  const std::string data = Text(ui_->txtDataDB->text());
  if (data.empty()) {
    ShowMsg("データファイルを指定してください.", MsgIcon::Information);
    return;
  }
  Hourglass busy;
  // The site named in the box, open or not.
  const bool ok = NamesOpenSite(data) ? BackupCurrentSite("manual")
                                      : BackupSiteFiles(data, MasterBeside(data), "manual");
  busy.Done();
  if (!ok) {
    ShowMsg(Quoted(data) + "のバックアップに失敗しました.\r" + Err().description, MsgIcon::Error);
    return;
  }
  // Cleared so FillBackups rebuilds the list and the new backup appears.
  listedSite_.clear();
  FillBackups();
}

void F015_接続先::cmdRestore_Click() {
  const std::string data = Text(ui_->txtDataDB->text());
  QTreeWidgetItem* item = ui_->lstBackup->currentItem();
  if (data.empty() || item == nullptr) {
    ShowMsg("復元するバックアップを選択してください.", MsgIcon::Information);
    return;
  }
  // The folder comes from the row's UserRole, not from its visible text.
  const std::string folder = item->data(0, Qt::UserRole).toString().toStdString();
  // The backup chosen must be one of the named site's: never another's.
  if (!SameFile(fs::path(folder).parent_path().string(), BackupFolderOf(SiteFolderOf(data)))) {
    // The list is rebuilt for the site now named, so that the user can pick again from the right
    // backups.
    listedSite_.clear();
    FillBackups();
    ShowMsg("選択したバックアップは" + Quoted(data) + "のものではありません.\r選び直してください.",
            MsgIcon::Error);
    return;
  }
  const std::string site = Quoted(data);
  const std::string created = item->text(0).toStdString();
  if (Svc().MsgBox(site + "を " + created + " のバックアップから復元します。\r" +
                       SiteFolderOf(data) +
                       "\r現在のデータはバックアップしてから置き換えます。\rよろしいですか？",
                   MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
    return;
  // A site that is open is restored through RestoreBackup; any other is restored file by file,
  // with its master beside the data file.
  const bool open = NamesOpenSite(data);
  RestoreResult r;
  Hourglass busy;
  const bool ok =
      open ? RestoreBackup(folder, &r) : RestoreSiteFiles(data, MasterBeside(data), folder, &r);
  // The error text is read right after the restore, before anything else runs.
  const std::string description = Err().description;
  busy.Done();
  std::string text;
  // exchanged means the files were replaced. pending means the replacement finishes at the next
  // open. Anything else means the site's files were not touched.
  if (r.exchanged) {
    text = site + "を " + created + " のバックアップから復元しました";
    if (open && !r.reopened) {
      text += "が、開けませんでした.\r" + description + "\r接続先を選び直してください.";
    } else {
      text += ".";
      if (!r.setAside.empty()) {
        text += "\r元のファイルは壊れていたため（" + r.damage + "）、次の名前で残しました.";
        for (const std::string& copy : r.setAside)
          text += "\r" + copy;
      }
      if (!open)
        text += DataDb.IsOpen() ? "\r" + OpenSiteText() : "\r「閉じる」でこの作業所を開きます.";
    }
  } else if (r.pending) {
    text = site + "の復元を完了できませんでした.\r" + description +
           "\r次にこの作業所を開くときに完了します.";
  } else {
    text = "復元に失敗しました.\r" + description + "\r" + site + "のファイルは変更していません.";
  }
  if (ok && open) (void)WriteStartSettings();  // the restored row names this site's files
  ShowMsg(text, ok ? MsgIcon::Information : MsgIcon::Error);
  // Rebuilt so the list shows the site's backup folders as they stand after the restore.
  listedSite_.clear();
  FillBackups();
}

bool F015_接続先::SwitchSite() {
  const bool wasOpen = DataDb.IsOpen() && MasterDb.IsOpen();
  // With no site opened (a failed start) the named site is opened even when
  // the box was not changed.
  if (!changed_ && (wasOpen || Text(ui_->txtDataDB->text()).empty())) return wasOpen;
  return site::SwitchSite(Text(ui_->txtDataDB->text()));
}

void F015_接続先::done(int result) {
  // Every way out (閉じる, the close box, Escape) runs the closing steps once.
  if (!closing_) {
    // Set before the switch, so a later call to done does not switch again.
    closing_ = true;
    (void)SwitchSite();
  }
  // The dialog closes whatever the switch returned.
  QDialog::done(result);
}

}  // namespace korva
