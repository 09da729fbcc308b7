// The checks' shortcuts (an enumerated value matched by its interned text,
// a node map's few nodes found by a walk along the path) against their
// general ways, on whole parses: the files of the cases and examples and
// mutations of them that put in enumerated words in every letter case and
// node maps, N_sections and their nodes.  Every report of every severity,
// in order, with its span, and the parse's result must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "context/parse_context.hpp"
#include "grammar/icm_parse.hpp"

namespace tessary {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything a parse reported, at the highest verbosity, and its result.
std::string parsed(const std::string& model, bool shortcuts, bool forced_old) {
  std::string out;
  driver_sink sink(3, false, [&](const diagnostic& d) {
    out += std::to_string(static_cast<int>(d.severity)) + " " + std::to_string(d.loc.first_line) +
           ":" + std::to_string(d.loc.first_column) + "-" + std::to_string(d.loc.last_line) +
           ":" + std::to_string(d.loc.last_column) + " " + std::string(d.text) + "\n";
  });
  parse_context ctx;
  scan_options chosen;
  chosen.check_shortcuts = shortcuts;
  memory_input input(model);
  icm_file* tree = nullptr;
  const version_request version = forced_old
                                      ? version_request{version_mode::force, "1.0"}
                                      : version_request{};
  try {
    const int status = icm_parse(ctx, &tree, &input, version, "", "checks.icm", &sink, chosen);
    out += "status " + std::to_string(status) + (tree ? " tree" : " none");
  } catch (...) {
    out += "stopped";
  }
  out += " errors " + std::to_string(ctx.error_count);
  return out;
}

void expect_agreement(const std::string& model, const std::string& what) {
  for (bool forced_old : {false, true})
    EXPECT_EQ(parsed(model, true, forced_old), parsed(model, false, forced_old))
        << what << (forced_old ? " as 1.0" : "");
}

// The model files under the folders `dirs` of the source tree, and under
// their folders.
std::vector<std::filesystem::path> model_files(std::initializer_list<const char*> dirs) {
  std::vector<std::filesystem::path> paths;
  const std::filesystem::path root(TESSARY_SOURCE_DIR);
  for (const char* dir : dirs)
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / dir))
      if (e.is_regular_file() && e.path().extension() == ".icm") paths.push_back(e.path());
  return paths;
}

TEST(CheckShortcuts, CaseFilesAndExamplesAgree) {
  const std::vector<std::filesystem::path> paths = model_files({"tests/cases", "examples"});
  EXPECT_GT(paths.size(), 50u);
  for (const std::filesystem::path& path : paths) expect_agreement(read_file(path), path.string());
}

TEST(CheckShortcuts, MutatedFilesAgree) {
  // Words of the enumerated lists as written, wrongly cased, cut short or
  // lengthened, and node maps and N_sections with nodes named alike, put
  // in at random places of the examples and the checks' cases.
  const std::vector<std::string> pieces = {
      " Mated",        " mATED",          " Unmated_side_a", " Mate",     "\nYes\n",
      " yes",          " SPECIFIC",       " Lumped",         " lumped",   " Distributed ",
      " Row_ordered",  " unordered",      " Column_Ordered", " MLM",      " mlm ",
      " S-parameter",  " SLM_GENERAL",    "\nModel_nodemap ", "\nN_section ( n1 n2 n1 ) Mult=1 ",
      " ( a b c )",    "\n[Node Map] ",  " n1",             " n2 ",      "\n",
  };
  std::vector<std::string> bases;
  for (const std::filesystem::path& path : model_files({"examples", "tests/cases/checks"}))
    bases.push_back(read_file(path));
  ASSERT_GE(bases.size(), 10u);
  std::mt19937 random(2121);
  for (int round = 0; round < 600; ++round) {
    std::string model = bases[static_cast<std::size_t>(round) % bases.size()];
    // Each edit goes to the start of a word: the next blank or line start
    // after a random place; the piece goes in before the word or takes its
    // place.
    for (int edits = 1 + static_cast<int>(random() % 4); edits > 0 && !model.empty(); --edits) {
      std::size_t word = model.find_first_of(" \t\n", random() % model.size());
      word = word == std::string::npos ? model.size() : word + 1;
      const std::string& piece = pieces[random() % pieces.size()];
      if (random() % 2) {
        model.insert(word, piece);
      } else {
        const std::size_t end = std::min(model.find_first_of(" \t\n", word), model.size());
        model.replace(word, end - word, piece);
      }
    }
    const bool forced_old = random() % 4 == 0;
    ASSERT_EQ(parsed(model, true, forced_old), parsed(model, false, forced_old))
        << "round " << round << "\n"
        << model;
  }
}

}  // namespace
}  // namespace tessary
