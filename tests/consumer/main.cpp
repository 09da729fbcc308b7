// Checks model files through the installed library, the way a tool that
// imports ICM models would.
//
//   consumer <file>...
//   consumer --json <file>...
//
// For each file it prints what `tessary -v <file>` prints after its start
// line: the diagnostics, then the count line.  It also checks all files at
// once on one thread each and fails when any result differs from the one of
// the sequential run, and when the library it runs with is not the release
// its headers name.  With --json it writes the files' results with the
// library's json writer instead, as `tessary --format=json -v` does.
#include <tessary/output.hpp>
#include <tessary/tessary.hpp>

#include <iostream>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string render(const tessary::check_result& r) {
  std::string out;
  for (const auto& d : r.diagnostics) {
    out += tessary::severity_text(d.severity);
    out += " (Line " + std::to_string(d.line()) + "/Col " + std::to_string(d.column()) + ") ";
    out += d.text + "\n";
  }
  out += "Finished. ERRORS: " + std::to_string(r.errors) +
         " WARNINGS: " + std::to_string(r.warnings) +
         " INFORMATIONAL: " + std::to_string(r.infos) + "\n";
  out += "status " + std::to_string(r.exit_status) + "\n";
  return out;
}

tessary::check_result check(const std::string& path) {
  tessary::check_options options;
  options.verbosity = 2;
  return tessary::check_path(path, options);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::string(tessary::version()) != TESSARY_VERSION_STRING) {
    std::fprintf(stderr, "consumer: headers of %s, library of %s\n", TESSARY_VERSION_STRING,
                 tessary::version());
    return 1;
  }
  std::vector<std::string> files(argv + 1, argv + argc);
  if (!files.empty() && files[0] == "--json") {
    std::vector<tessary::checked_input> inputs;
    for (std::size_t i = 1; i < files.size(); ++i) {
      tessary::checked_input input;
      input.path = files[i];
      input.result = check(files[i]);
      inputs.push_back(std::move(input));
    }
    tessary::report_options options;
    options.verbosity = 2;
    return tessary::write_json(inputs, options, std::cout);
  }
  std::vector<std::string> sequential;
  for (const auto& f : files) sequential.push_back(render(check(f)));

  std::vector<std::string> parallel(files.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < files.size(); ++i)
    threads.emplace_back([&, i] { parallel[i] = render(check(files[i])); });
  for (auto& t : threads) t.join();

  int status = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::fputs(sequential[i].c_str(), stdout);
    if (parallel[i] != sequential[i]) {
      std::fprintf(stderr, "%s: the concurrent check differs from the sequential one\n",
                   files[i].c_str());
      status = 1;
    }
  }
  return status;
}
