// tessary_report --report=PAGE.html FILE
// tessary_report --report=DIR FILE...
//
// Checks each file as `tessary` does (with -f, the file's [ICM Ver] is
// honoured) and writes its HTML report; with a directory, one page per file
// and an index.html.  Prints nothing on success.  Exits with the largest
// exit status of the checks, or 4 when a page cannot be written or the
// command line is wrong.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_files.hpp"

int main(int argc, char** argv) {
  std::string target;
  std::vector<std::string> inputs;
  tessary::check_options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--report=")) {
      target = argument.substr(9);
    } else if (argument == "-f") {
      options.version = tessary::version_mode::honour_file;
    } else {
      inputs.emplace_back(argument);
    }
  }
  if (target.empty() || inputs.empty()) {
    std::cerr << "usage: tessary_report [-f] --report=PAGE.html FILE | --report=DIR FILE...\n";
    return 4;
  }
  const auto outcome = tessary::report::write_reports(target, inputs, options, std::cerr);
  return outcome.written ? outcome.worst_status : 4;
}
