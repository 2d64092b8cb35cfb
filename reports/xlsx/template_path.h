// Where the report templates are: the SYSTEM folder of the product folder
// (see common/app_paths.h), wherever the running program itself lives.
#pragma once

#include <string>

namespace korva::xlsx {

inline constexpr const char* kWorkbookExt = ".xlsx";

// "Afrm" -> "<product folder>/SYSTEM/Afrm.xlsx".
std::string TemplatePath(const std::string& baseName, const std::string& ext = kWorkbookExt);

}  // namespace korva::xlsx
