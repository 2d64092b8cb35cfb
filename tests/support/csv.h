// Reading back what LibreOffice wrote as CSV in the workbook tests.
#pragma once

#include <string>
#include <vector>

namespace korva::test {

// Records of a CSV text; quoted fields may hold commas and line breaks.
inline std::vector<std::vector<std::string>> CsvRecords(const std::string& csv) {
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (char c : csv) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      records.back().emplace_back();
    } else if (c == '\n' && !quoted) {
      records.emplace_back(1);
    } else {
      records.back().back() += c;
    }
  }
  return records;
}

}  // namespace korva::test
