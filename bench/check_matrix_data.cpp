// tessary_check_matrix_data: reads a file of the benchmark's matrix workload
// and judges its data with the matrix checks of the data layer.
//
//   tessary_check_matrix_data <file>
//
// Every Full_matrix keyword at every frequency must be positive definite,
// the capacitance matrix must be in Maxwell form, and over frequency the
// diagonals of R and G must not fall nor that of L rise.  Prints one line
// per matrix keyword and exits with 1 on the first fault, so that the
// generator cannot drift back to data no passive line can have.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "deep/matrix_checks.hpp"

namespace {

using tessary::deep::definiteness;
using tessary::deep::trend;

struct keyword_data {
  std::vector<Eigen::MatrixXd> matrices;  // one per frequency, in file order
};

// The generator's form only: "[Row] r" lines followed by the upper triangle.
std::map<std::string, keyword_data> read_matrices(std::istream& in, int pins) {
  std::map<std::string, keyword_data> data;
  keyword_data* current = nullptr;
  int row = -1;
  int column = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(" Matrix] Full_matrix") != std::string::npos) {
      current = &data[line.substr(0, line.find(']') + 1)];
      continue;
    }
    if (!current) continue;
    if (line.rfind("[Frequency]", 0) == 0) {
      current->matrices.emplace_back(Eigen::MatrixXd::Zero(pins, pins));
      continue;
    }
    if (line.rfind("[Row]", 0) == 0) {
      row = std::atoi(line.c_str() + 5) - 1;
      column = row;
      continue;
    }
    if (line.empty() || line[0] == '[') {
      current = line.rfind("[End ICM Section]", 0) == 0 ? nullptr : current;
      continue;
    }
    std::istringstream values(line);
    double v;
    Eigen::MatrixXd& m = current->matrices.back();
    while (values >> v) {
      m(row, column) = v;
      m(column, row) = v;
      ++column;
    }
  }
  return data;
}

bool fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  return false;
}

bool judge(const std::string& keyword, const keyword_data& d) {
  if (d.matrices.empty()) return fail(keyword + ": no matrices");
  for (std::size_t f = 0; f < d.matrices.size(); ++f) {
    const auto e = tessary::deep::check_eigenvalues(d.matrices[f]);
    if (e.status != definiteness::positive)
      return fail(keyword + ": not positive definite at frequency " + std::to_string(f) +
                  ", smallest eigenvalue " + std::to_string(e.smallest_eigenvalue));
    if (keyword == "[Capacitance Matrix]") {
      const auto m = tessary::deep::check_maxwell_form(d.matrices[f]);
      if (m.fault != tessary::deep::maxwell_fault::none)
        return fail(keyword + ": not in Maxwell form at frequency " + std::to_string(f) +
                    ", row " + std::to_string(m.row));
    }
  }
  const bool inductance = keyword == "[Inductance Matrix]";
  const auto t = tessary::deep::check_trend(d.matrices,
                                            inductance ? trend::not_rising : trend::not_falling);
  if (t.found)
    return fail(keyword + ": diagonal " + std::to_string(t.entry) + " moves the wrong way at step " +
                std::to_string(t.step));
  std::printf("%s: %zu frequencies, positive definite%s, trend as expected\n", keyword.c_str(),
              d.matrices.size(), keyword == "[Capacitance Matrix]" ? ", Maxwell form" : "");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <matrix workload file>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::perror(argv[1]);
    return 2;
  }
  const auto data = read_matrices(in, 40);
  bool ok = data.size() == 4;
  if (!ok) std::fprintf(stderr, "expected 4 matrix keywords, found %zu\n", data.size());
  for (const auto& [keyword, d] : data) ok = judge(keyword, d) && ok;
  return ok ? 0 : 1;
}
