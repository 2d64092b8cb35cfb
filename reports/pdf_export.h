// PDF of a finished workbook, made by LibreOffice run headless: the visible
// sheets in their own page setup, one PDF page per printed page.
#pragma once

#include <string>

namespace korva::reports {

// The office program that converts (soffice or libreoffice on the PATH);
// empty when none is installed.
std::string OfficeProgram();

// Converts `workbook` into `pdf` (replaced when it exists). False with the
// failure recorded (korva::Err) when the office is missing, fails, or gives
// no file within the time allowed.
[[nodiscard]] bool ConvertToPdf(const std::string& workbook, const std::string& pdf);

}  // namespace korva::reports
