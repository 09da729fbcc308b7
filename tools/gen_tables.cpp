// tessary_gen_tables: derives the tables that depend on the rules alone (the
// scanner's dispatch table, the parse loop's tables of both ICM grammars)
// and the map from the scanner's token codes to the grammars' symbols, and
// writes them as C++ data, which the build compiles into the core.
//
//   tessary_gen_tables <dispatch data file> <grammar data file>
#include <cstdio>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "grammar/icm_grammar.hpp"
#include "grammar/terminal_set.hpp"
#include "scanner/rule_dispatch.hpp"
#include "scanner/tokens.hpp"

namespace {

using tessary::engine_view;
using tessary::rule_dispatch;

// Both output files open with this line, ahead of the first struct.
constexpr const char* heading = "// Written by tessary_gen_tables from the rules; not to be edited.\n";

// `each(out, i)` writes entry i.
template <class Each>
void write_array(std::ofstream& out, const char* type, const char* name, std::size_t count,
                 Each each) {
  // The array is written as a static member, so the caller must already have opened a struct in
  // the output and must close it afterwards. The count must be above zero, because an array
  // declared with [] cannot take its size from empty braces.
  out << "  static constexpr " << type << " " << name << "[] = {";
  for (std::size_t i = 0; i < count; ++i) {
    // Twelve entries go on a line: entries 0, 12 and 24 each start a new one.
    out << (i % 12 == 0 ? "\n      " : " ");
    each(out, i);
    out << ",";
  }
  out << "\n  };\n";
}

template <class T>
void write_numbers(std::ofstream& out, const char* type, const char* name,
                   std::span<const T> values) {
  // The cast to long makes every element print as digits. A uint8_t sent to the stream directly
  // would come out as a character, so a rule length of 3 would be a control byte instead of "3".
  write_array(out, type, name, values.size(),
              [&](std::ofstream& o, std::size_t i) { o << static_cast<long>(values[i]); });
}

void write_range(std::ofstream& out, const rule_dispatch::range& r) {
  out << "{" << r.begin << ", " << r.end << "}";
}

bool write_dispatch(const char* path) {
  const rule_dispatch d = tessary::build_rule_dispatch();
  std::ofstream out(path);
  // The written text names rule_dispatch without its namespace, so the file has to be included
  // where the names of tessary are visible.
  out << heading << "struct dispatch_data {\n";
  write_array(out, "rule_dispatch::listed_rule", "rules", d.rules.size(),
              [&](std::ofstream& o, std::size_t i) {
                const auto& r = d.rules[i];
                // The values are positional, so their order must follow the member order of
                // listed_rule. The braces of int{} refuse a narrowing conversion, so a member type
                // that might not fit an int stops the build here.
                o << "{" << int{r.rule} << ", " << int{r.group} << ", " << int{r.member} << ", "
                  << int{r.run_after} << "}";
              });
  write_array(out, "rule_dispatch::range", "by_first", d.by_first.size(),
              [&](std::ofstream& o, std::size_t i) { write_range(o, d.by_first[i]); });
  write_array(out, "bool", "one_character", d.one_character.size(),
              [&](std::ofstream& o, std::size_t i) { o << (d.one_character[i] ? 1 : 0); });
  write_array(out, "bool", "skips_blanks", d.skips_blanks.size(),
              [&](std::ofstream& o, std::size_t i) { o << (d.skips_blanks[i] ? 1 : 0); });
  write_array(out, "int32_t", "narrowed", d.narrowed.size(),
              [&](std::ofstream& o, std::size_t i) { o << d.narrowed[i]; });
  write_array(out, "rule_dispatch::range", "by_second", d.by_second.size(),
              [&](std::ofstream& o, std::size_t i) { write_range(o, d.by_second[i]); });
  out << "};\n";
  // Closing flushes what is still buffered, so the state tested next covers late write errors as
  // well as a failed open.
  out.close();
  return static_cast<bool>(out);
}

// The symbol of every token code the scanner returns, as the grammars'
// translation gives it.
std::vector<int16_t> token_symbols() {
  // The position in the vector is the token code itself, from 0 up to and including END_OF_LINE,
  // which gives END_OF_LINE + 1 entries. A code added above END_OF_LINE would get no entry.
  std::vector<int16_t> symbols;
  for (int code = 0; code <= tessary::END_OF_LINE; ++code)
    symbols.push_back(static_cast<int16_t>(tessary::icm_translate_token(code)));
  return symbols;
}

void write_grammar(std::ofstream& out, const char* name,
                   const tessary::grammar<tessary::icm_host>& g) {
  const engine_view& t = g.run_tables();
  out << "struct " << name << " {\n";
  write_numbers(out, "int16_t", "actions", t.actions);
  write_numbers(out, "int16_t", "gotos", t.gotos);
  write_numbers(out, "int16_t", "reduce_at_once", t.reduce_at_once);
  write_numbers(out, "int16_t", "default_reduction", t.default_reduction);
  write_numbers(out, "uint8_t", "rule_length", t.rule_length);
  write_numbers(out, "int32_t", "rule_goto", t.rule_goto);
  // The vector is named because the span only points into it. Both grammar structs receive the
  // same translation.
  const std::vector<int16_t> translation = token_symbols();
  write_numbers(out, "int16_t", "translation", std::span<const int16_t>(translation));
  // The kind is written as its number inside a cast, since a scoped enumeration does not convert
  // from a plain integer. Kind 2 with argument 7 becomes "{engine_step::kind(2), 7}".
  auto step_text = [](const tessary::engine_step& s) {
    return "{engine_step::kind(" + std::to_string(int{static_cast<uint8_t>(s.what)}) + "), " +
           std::to_string(int{s.arg}) + "}";
  };
  const auto steps = g.steps();
  write_array(out, "engine_step", "steps", steps.size(),
              [&](std::ofstream& o, std::size_t i) { o << step_text(steps[i]); });
  const auto reductions = g.reductions();
  write_array(out, "rule_reduction", "reductions", reductions.size(),
              [&](std::ofstream& o, std::size_t i) {
                // The step is nested as a braced value of its own between first_offset and rule,
                // so this order must match the declaration of rule_reduction.
                const tessary::rule_reduction& r = reductions[i];
                o << "{" << r.goto_base << ", " << r.first_offset << ", " << step_text(r.step)
                  << ", " << r.rule << "}";
              });
  out << "  static constexpr int32_t terminal_count = " << t.terminal_count << ";\n"
      << "  static constexpr int32_t nonterminal_count = " << t.nonterminal_count << ";\n"
      << "  static constexpr int32_t accepting_state = " << t.accepting_state << ";\n};\n";
}

bool write_grammars(const char* path) {
  std::ofstream out(path);
  out << heading;
  // Derived here from the rules: this program links no built tables.
  write_grammar(out, "icm11_data", tessary::icm11_grammar());
  write_grammar(out, "icm10_data", tessary::icm10_grammar());
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <dispatch data file> <grammar data file>\n", argv[0]);
    return 2;
  }
  // The dispatch file comes first, and if it fails the grammar file is not attempted. Exit status
  // 1 means a failed write, 2 a wrong argument count.
  if (!write_dispatch(argv[1]) || !write_grammars(argv[2])) {
    std::perror("tessary_gen_tables");
    return 1;
  }
  return 0;
}
