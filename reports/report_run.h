// What every report that fills a working copy of a template shares: where
// the template and the working file are, the run itself (copy, open, fill,
// save, open for the user), the dated heading and the read-failure message.
// Messages go through the common error box; the user is reached only
// through the service interface.
#pragma once

#include <functional>
#include <string>

#include "reports/xlsx/xlsx.h"

namespace korva::reports {

// How a run ends: finished, failed (its message was shown) or stopped
// because a question was answered No.
enum class RunResult { Done, Failed, Declined };

// Choices of the caller. The screens use the defaults; korva-cli sets the
// output file, the template folder of the product folder it was given and
// whether anything is opened.
struct ReportOptions {
  // The finished workbook goes here instead of the working file beside the
  // data database; an existing file is replaced only after a Yes.
  std::string outPath;
  // Folder of the templates; empty: the program folder.
  std::string templateFolder;
  // Also convert the finished workbook to PDF (visible sheets, their page
  // setup); the PDF is then what is opened.
  bool pdf = false;
  // Where the PDF goes; empty: beside the workbook with the extension ".pdf".
  std::string pdfPath;
  // Open the result for the user through the service interface.
  bool open = true;
  // The work log's day; empty: the day of the management row.
  std::string day;
};

// The messages of one report's run.
struct RunShape {
  std::string baseName;      // working file "作業日報"
  std::string templateName;  // "Afrm"
  // A whole path that takes the template's place (a workbook the site keeps).
  std::string sourcePath = {};
  std::string openFailed = "EXCELリンクに失敗しました.";
  std::string closeFailed = "EXCELリンクに失敗しました.";
  std::string shellFailed;
};

// Fills the open working workbook; false after it has shown its message.
using FillStep = std::function<bool(xlsx::Application&, xlsx::Workbook&)>;

// The folder of the open data database: the working files lie there.
std::string WorkingFolder();
// "<working folder>/<base name><ext>".
std::string WorkingFilePath(const std::string& baseName);
// The template file of the run: in the options' template folder, else in the
// product folder's SYSTEM folder.
std::string TemplateFile(const std::string& name, const ReportOptions& options);
// The finished workbook's path for the options.
std::string OutputPath(const RunShape& shape, const ReportOptions& options);
// The PDF's path for the options and the finished workbook.
std::string PdfPath(const std::string& workbook, const ReportOptions& options);

// Runs a report: working file cleared and copied from the template, opened,
// filled, saved, optionally converted to PDF, opened for the user.
RunResult RunReport(const RunShape& shape, const ReportOptions& options, const FillStep& fill);

// The choice where a screen prints: with an office program at hand, asks
// whether the report is to be opened as a PDF. False when cancelled.
[[nodiscard]] bool AskPdf(ReportOptions& options);

// The dated heading of a day: "2025年 3月 1日（土）".
std::string DatedHeading(const std::string& day);
// The read failure of a table through the common error box:
// "<table>テーブルの読込に失敗しました.".
void ReadFailed(const std::string& table);
// A failed write into the workbook (block, sheet, rows) through the common
// error box.
void WriteFailed();

}  // namespace korva::reports
