#include "reports/xlsx/template_path.h"

#include <filesystem>

namespace korva::xlsx {

std::string ProgramFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
}

std::string TemplatePath(const std::string& baseName, const std::string& ext) {
  return (std::filesystem::path(ProgramFolder()) / (baseName + ext)).string();
}

}  // namespace korva::xlsx
