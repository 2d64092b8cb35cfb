// A blank site (both databases) opened through OpenDB, with the messages
// the data store shows recorded.
#pragma once

#include <gtest/gtest.h>

#include "app/services.h"
#include "data/app_sql.h"
#include "data/schema.h"
#include "support/temp_dir.h"

namespace korva::test {

class RecordingServices : public Services {
 public:
  struct Shown {
    std::string text;
    MsgIcon icon;
  };
  std::vector<Shown> shown;

  MsgAnswer MsgBox(const std::string& text, MsgIcon icon, MsgButtons, MsgAnswer def,
                   const std::string&) override {
    shown.push_back({text, icon});
    return def;
  }
  std::optional<std::string> InputBox(const std::string&, const std::string&,
                                      const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> FileDialog(const FileDialogRequest&) override { return std::nullopt; }
  bool ShellOpen(const std::string&) override { return false; }
  void SetClipboardText(const std::string&) override {}
  std::string ClipboardText() override { return {}; }
  void SetClipboardImage(const std::vector<uint8_t>&) override {}
  std::vector<uint8_t> ClipboardImage() override { return {}; }
  void SetBusy(bool) override {}
};

class SiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSvc(&services);
    ASSERT_TRUE(CreateBlankDataDb(dir.File("Nippou.accdb")));
    ASSERT_TRUE(CreateBlankMasterDb(dir.File("Master.accdb"), LegacyMaster()));
    DataDbPath = dir.File("Nippou.accdb");
    MasterDbPath = dir.File("Master.accdb");
    ASSERT_TRUE(AppSql::OpenDB());
  }
  void TearDown() override {
    DataDb.Close();
    MasterDb.Close();
    SyoshikiJoken.clear();
    SetSvc(nullptr);
  }
  virtual bool LegacyMaster() const { return false; }

  TempDir dir;
  RecordingServices services;
};

}  // namespace korva::test
