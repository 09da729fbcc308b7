// Writes the HTML report of one file with the installed library:
//   report_consumer FILE PAGE
// as `tessary -v --report=PAGE FILE` writes it.
#include <fstream>
#include <iostream>

#include <tessary/model.hpp>
#include <tessary/report.hpp>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: report_consumer FILE PAGE\n";
    return 2;
  }
  tessary::check_options options;
  options.verbosity = 2;
  const tessary::load_result result = tessary::load_path(argv[1], options);
  tessary::html_report_options page;
  page.file_label = argv[1];
  page.source_path = argv[1];
  std::ofstream out(argv[2], std::ios::binary);
  tessary::write_html_report(out, result, page);
  return out ? 0 : 1;
}
