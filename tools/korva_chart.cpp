// korva-chart: the chart command of korva-cli; `korva-cli chart …` runs it
// with the same arguments. A program of its own because the chart is drawn
// with Qt Charts, which korva-cli's other commands do without.
#include <string>
#include <vector>

#include "tools/cli_chart.h"

int main(int argc, char** argv) {
  return korva::cli::Chart(std::vector<std::string>(argv + 1, argv + argc));
}
