/*
 * Runs a report over a working copy of a template. ClearTarget makes room, and the template is
 * copied, opened through the xlsx application, handed to the caller's fill step under one read
 * snapshot, then saved and closed. After that the workbook may be converted to PDF and opened for
 * the user. Every failure before the save shows its message and deletes the working file; a failed
 * PDF keeps the saved workbook and shows its path.
 */
#include "reports/report_run.h"

#include <filesystem>

#include "common/app_common.h"
#include "common/app_paths.h"
#include "common/hourglass.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "data/app_state.h"
#include "data/engine/errinfo.h"
#include "data/read_snapshot.h"
#include "reports/pdf_export.h"
#include "reports/report_parts.h"

namespace korva::reports {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTempNotDeleted = "TEMPファイルの削除に失敗しました.";

// A lock file that a spreadsheet program keeps beside a workbook it has open.
bool HeldOpen(const fs::path& path) {
  std::error_code ec;
  const std::string name = path.filename().string();
  return fs::exists(path.parent_path() / (".~lock." + name + "#"), ec) ||
         fs::exists(path.parent_path() / ("~$" + name), ec);
}

void Show(const std::string& text, const std::string& detail) {
  // Records the detail under code 1004 before the box shows the message.
  SetErr(1004, detail, "Report");
  DispError(text);
}

// Clears the way for the working file: an old one is deleted, an existing
// output file named by the caller only after a Yes.
RunResult ClearTarget(const fs::path& target, const ReportOptions& options) {
  std::error_code ec;
  // A symlink counts as present even when its target is gone, so it is cleared like a file.
  if (!fs::exists(target, ec) && !fs::is_symlink(target, ec)) return RunResult::Done;
  // Only an output file the caller named is asked about; the default working file is replaced
  // without a question.
  if (!options.outPath.empty()) {
    const MsgAnswer a = Svc().MsgBox("'" + target.string() + "' は既にあります.\r上書きしますか?",
                                     MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No);
    if (a != MsgAnswer::Yes) return RunResult::Declined;
  }
  if (HeldOpen(target)) {
    Show(kTempNotDeleted, "'" + target.string() + "' は他のプログラムで開かれています.");
    return RunResult::Failed;
  }
  // A directory in the way is a failure and is never deleted.
  if (fs::is_directory(target, ec) || !fs::remove(target, ec) || ec) {
    Show(kTempNotDeleted, "'" + target.string() + "' を削除できません.");
    return RunResult::Failed;
  }
  return RunResult::Done;
}

}  // namespace

std::string WorkingFolder() {
  std::error_code ec;
  // A relative DataDbPath is resolved against the current directory; if that fails, the path is
  // used as given.
  const fs::path db = fs::absolute(DataDbPath, ec);
  return (ec ? fs::path(DataDbPath) : db).parent_path().string();
}

std::string WorkingFilePath(const std::string& baseName) {
  return (fs::path(WorkingFolder()) / (baseName + XlsExt)).string();
}

std::string TemplateFile(const std::string& name, const ReportOptions& options) {
  if (options.templateFolder.empty())
    return xlsx::TemplatePath(SystemFolder(ProductFolder()), name, XlsExt);
  return PathNoCase(options.templateFolder, name + XlsExt);
}

std::string OutputPath(const RunShape& shape, const ReportOptions& options) {
  return options.outPath.empty() ? WorkingFilePath(shape.baseName) : options.outPath;
}

std::string PdfPath(const std::string& workbook, const ReportOptions& options) {
  if (!options.pdfPath.empty()) return options.pdfPath;
  // For example, report.xlsx gives report.pdf in the same folder.
  return fs::path(workbook).replace_extension(".pdf").string();
}

RunResult RunReport(const RunShape& shape, const ReportOptions& options, const FillStep& fill) {
  xlsx::Application app;
  // The Application comes first, so its destructor quits and closes any open book on every return
  // path.
  const fs::path target = OutputPath(shape, options);
  if (const RunResult r = ClearTarget(target, options); r != RunResult::Done) return r;

  // The working file is a fresh copy of the template or nothing: a failed
  // copy never leaves an old report to be filled in part.
  const std::string form =
      shape.sourcePath.empty() ? TemplateFile(shape.templateName, options) : shape.sourcePath;
  std::error_code ec;
  // Checked first, so a missing template gets its own message instead of a copy error.
  if (!fs::is_regular_file(form, ec)) {
    Show(msg::kExcelLinkFailed, "テンプレート '" + form + "' がありません.");
    return RunResult::Failed;
  }
  // copy_file refuses an existing target, which ClearTarget has removed; anything partly written
  // is deleted.
  if (!fs::copy_file(form, target, ec) || ec) {
    fs::remove(target, ec);
    Show(msg::kExcelLinkFailed, "'" + form + "' を '" + target.string() + "' へコピーできません.");
    return RunResult::Failed;
  }
  // Used on every failure after the copy, so no partly filled report is left behind.
  auto discard = [&] {
    std::error_code ignored;
    fs::remove(target, ignored);
  };

  xlsx::Workbook* wb = app.Workbooks().Open(target.string(), false);
  if (wb == nullptr) {
    DispError(shape.openFailed);
    discard();
    return RunResult::Failed;
  }
  {
    Hourglass busy;
    // Alerts are off, so Close never stops to ask.
    app.SetDisplayAlerts(false);
    // Clears the error record, so whatever fill or Close records belongs to this run.
    ClearErr();
    bool filled;
    {
      ReadSnapshot snapshot;  // every figure of the report from one moment
      // On false, fill has already shown its message, so only cleanup follows.
      filled = fill(app, *wb);
    }
    if (!filled) {
      // Marked saved and closed without saving, so nothing is written before the working file is
      // deleted.
      wb->SetSaved(true);
      (void)wb->Close(false);
      app.Quit();
      discard();
      return RunResult::Failed;
    }
    wb->SetSaved(false);
    // Close(true) writes the filled book to the target path.
    if (!wb->Close(true)) {
      app.Quit();
      DispError(shape.closeFailed);
      discard();
      return RunResult::Failed;
    }
    app.Quit();
  }

  std::string result = target.string();
  if (options.pdf) {
    const std::string pdf = PdfPath(result, options);
    Hourglass busy;
    if (!ConvertToPdf(result, pdf)) {
      // The workbook is already saved, so it is kept and its path shown.
      DispError("PDFの作成に失敗しました.\rブックは '" + result + "' に保存されています.");
      return RunResult::Failed;
    }
    result = pdf;
  }
  // Opens the PDF when one was made, else the workbook.
  if (options.open && !Svc().ShellOpen(result)) {
    SetErr(1004, "'" + result + "' を開けません.", "Shell");
    DispError(shape.shellFailed);
    return RunResult::Failed;
  }
  return RunResult::Done;
}

bool AskPdf(ReportOptions& options) {
  // Without an office program nothing is asked and the options stay as they are.
  if (OfficeProgram().empty()) return true;
  // The default is No, which opens the workbook as it is; Cancel, or closing the box, gives false.
  switch (Svc().MsgBox("帳票をPDFに変換して開きますか?\r「いいえ」はブックのまま開きます.",
                       MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::No)) {
    case MsgAnswer::Yes:
      options.pdf = true;
      return true;
    case MsgAnswer::No:
      options.pdf = false;
      return true;
    default:
      return false;
  }
}

std::string DatedHeading(const std::string& day) {
  return DayLabel(day);
}

void ReadFailed(const std::string& table) {
  DispError(table + msg::kTableReadFailed);
}

void WriteFailed() {
  DispError(msg::kExcelLinkFailed);
}

}  // namespace korva::reports
