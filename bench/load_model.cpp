// The benchmark's loader: loads one file into the document model, as a
// program that wants the data would, so that loading can be timed against
// checking the same file with `tessary`.
//
//     tessary_load FILE
//
// Prints the number of sections, matrices and matrix entries kept, and exits
// with the check's status.
#include <cstdio>
#include <string>

#include "tessary/model.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessary_load FILE\n");
    return 2;
  }
  tessary::check_options options;
  tessary::load_result loaded = tessary::load_path(argv[1], options);
  std::size_t matrices = 0, entries = 0;
  for (const auto& s : loaded.document.sections)
    for (const auto* chain : {&s.resistance, &s.inductance, &s.capacitance, &s.conductance})
      for (const auto& m : *chain) {
        ++matrices;
        entries += m.entries.size();
      }
  std::printf("%zu sections, %zu matrices, %zu entries%s\n", loaded.document.sections.size(),
              matrices, entries, loaded.document.complete ? "" : " (incomplete)");
  if (!loaded.check.fatal_message.empty())
    std::fprintf(stderr, "%s\n", loaded.check.fatal_message.c_str());
  return loaded.check.exit_status;
}
