// Where the report templates are: the program folder (the folder of the
// running executable, SYSTEM in the product folder).
#pragma once

#include <string>

namespace korva::xlsx {

inline constexpr const char* kWorkbookExt = ".xlsx";

std::string ProgramFolder();
// "Afrm" -> "<program folder>/Afrm.xlsx".
std::string TemplatePath(const std::string& baseName, const std::string& ext = kWorkbookExt);

}  // namespace korva::xlsx
