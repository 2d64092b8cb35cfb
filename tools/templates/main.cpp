// korva-templates FOLDER: writes the report templates and the sample site
// workbooks into FOLDER (the program folder SYSTEM of the product folder).
#include <cstdio>
#include <filesystem>

#include "tools/templates/form_style.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korva-templates FOLDER\n");
    return 2;
  }
  namespace t = korva::templates;
  const std::filesystem::path dir(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const struct {
    const char* name;
    bool (*make)(const std::string&);
  } forms[] = {{"Afrm.xlsx", t::MakeAfrm},
               {"Bfrm.xlsx", t::MakeBfrm},
               {"Dfrm.xlsx", t::MakeDfrm},
               {"Efrm.xlsx", t::MakeEfrm},
               {"出面報告書.xlsx", t::MakeAttendance},
               {"工事報告書.xlsx", t::MakeConstructionReport},
               {"工事完了報告会.xlsx", t::MakeCompletionReport}};
  int failed = 0;
  for (const auto& form : forms) {
    if (!form.make((dir / form.name).string())) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
