/*
 * Ties the scanner's keyword and subparameter tables to the paragraphs an editor shows for them. A
 * keyword is handled by its position in the scanner's table: `keyword_at_line_start` turns a line
 * into that index, and the small accessors turn the index into text, token or paragraph. The token
 * in turn selects rows in `subparameters_under`, whose result `find_subparameter` searches by
 * name. The tables are only read, so no call depends on an earlier one except for the index, token
 * or list it passes on.
 */
#include "lsp/vocabulary_help.hpp"

#include <array>
#include <cctype>
#include <cstddef>
#include <string>

#include "scanner/vocabulary.hpp"

namespace tessary::lsp {

namespace {

// Dividing the sizes gives the element count only while `keywords` is a true array whose
// definition is visible here. The count sizes the description array below and bounds the search in
// `keyword_at_line_start`. A keyword added to the scanner's table needs its paragraph at the same
// position: one paragraph too many does not compile, but one too few leaves the last entry empty,
// and a misplaced one shifts the texts without an error.
constexpr std::size_t keyword_total = sizeof(keywords) / sizeof(keywords[0]);

// In the order of the scanner's keyword table.
constexpr std::array<std::string_view, keyword_total> keyword_descriptions = {
    // [Begin Header]
    "Opens the header, which says which file this is and who stands behind it: the rules it "
    "follows ([ICM Ver]), its name and revision, its date and source, and the legal notes. "
    "The header ends at [End Header].",
    // [ICM Ver]
    "The version of the ICM rules the file is written to, such as 1.1 or 1.0. It comes first "
    "in the header, because it decides how the rest of the file is read; a 1.0 file has no "
    "Side lines and no matrices per frequency.",
    // [File Name]
    "The file's own name, in lower case, with its .icm extension. It must be the name the file "
    "has on disk, so that a tool finding the file by name finds this one.",
    // [File Rev]
    "The revision of the file, chosen by its author. Raise it whenever the model data or the "
    "text changes, so that users can tell one release from the next.",
    // [Date]
    "When the file was made or last revised, as free text.",
    // [Source]
    "Where the model data came from: a field solver, a measurement set-up, a simulation, and "
    "the conditions they were run under.",
    // [Notes]
    "Remarks for whoever uses the model: assumptions, limits of validity, how the model was "
    "meant to be used.",
    // [Disclaimer]
    "The legal disclaimer that goes with the model data.",
    // [Copyright]
    "The copyright notice of the file.",
    // [Support]
    "Whom to contact for help with the model: a name, a mail address, a web page.",
    // [Redistribution]
    "Whether the file may be passed on: Yes, No, or Specific, in which case [Redistribution "
    "Text] says on what terms.",
    // [Redistribution Text]
    "The terms on which the file may be passed on, when [Redistribution] is Specific.",
    // [End Header]
    "Closes the header opened by [Begin Header].",
    // [Begin ICM Family]
    "Opens the family, named on this line: the models of one connector or interconnect "
    "product, listed in [ICM Model List], together with the pin maps and node maps they use. "
    "The family ends at [End ICM Family].",
    // [Manufacturer]
    "The maker of the interconnect the family models.",
    // [ICM Family Description]
    "A description of the product the family models: its type, pitch, stack height, and "
    "whatever sets it apart.",
    // [ICM Model List]
    "The table of the family's models, one line each: the model's name, its mating (Mated, "
    "Unmated_side_A or Unmated_side_B), its slew time, and optionally an image file showing "
    "it. Every model listed needs a [Begin ICM Model] block of the same name.",
    // [Begin ICM Model]
    "Opens the model named on this line, which must be on the model list. The model gives its "
    "type (ICM_model_type) and the path a signal takes through it, from pin map through "
    "sections to pin map. It ends at [End ICM Model].",
    // [ICM Model Description]
    "A description of the model: what it covers from where to where, and what it leaves out.",
    // [Tree Path Description]
    "The model's path as a chain: a Model_pinmap at each end and between them the Sections "
    "the signal passes, each with its length (Len=) or multiplier (Mult=). A Fork ... Endfork "
    "pair branches off a stub, such as a via.",
    // [Nodal Path Description]
    "The model's path as a list of node maps and sections, each N_section naming in "
    "parentheses the nodes it joins. Where a tree path follows pins, a nodal path follows "
    "named nodes, so sections of different sizes can be joined.",
    // [ICM Swath Parameters]
    "For a model that describes a swath (a small group of pins repeated across the "
    "connector): how many rows or columns of pins the swath leaves at each edge (Left_edge, "
    "Right_edge, Top_edge, Bottom_edge).",
    // [ICM Swath Pin Numbers]
    "Places the connector's pins on the swath: one line per pin with its name, its row and its "
    "column.",
    // [End ICM Model]
    "Closes the model opened by [Begin ICM Model].",
    // [ICM Pin Map]
    "A named map of the pins at one end of a model's path: their order (Pin_order), the size "
    "of the pin field (Num_of_rows, Num_of_columns) and, after Pin_list, one line per pin. A "
    "tree path names it with Model_pinmap.",
    // [ICM Node Map]
    "A named map from pins to the node names a nodal path uses: one line per pin with its "
    "node name. A nodal path names it with Model_nodemap.",
    // [End ICM Family]
    "Closes the family opened by [Begin ICM Family].",
    // [Begin ICM Section]
    "Opens the section named on this line: one stretch of the interconnect, described by its "
    "resistance, inductance, capacitance and conductance matrices or by S-parameter data. "
    "Paths name it with Section or N_section. It ends at [End ICM Section].",
    // [Derivation Method]
    "How the section's matrices are meant: Lumped, values for the whole section, or "
    "Distributed, values per metre that the path scales by the length it gives (Len=).",
    // [Resistance Matrix]
    "The section's resistance matrix (R, in ohms, per metre when distributed), written as a "
    "Banded_matrix, Diagonal_matrix, Full_matrix or Sparse_matrix. Only the upper triangle is "
    "given; the matrix is symmetric.",
    // [Inductance Matrix]
    "The section's inductance matrix (L, in henries, per metre when distributed): self "
    "inductance on the diagonal, mutual inductance off it. Written in one of the four matrix "
    "forms, upper triangle only.",
    // [Conductance Matrix]
    "The section's conductance matrix (G, in siemens, per metre when distributed), the loss "
    "through the dielectric. Written in one of the four matrix forms, upper triangle only.",
    // [Capacitance Matrix]
    "The section's capacitance matrix (C, in farads, per metre when distributed): the "
    "Maxwell form, positive on the diagonal, negative or zero off it. Written in one of the "
    "four matrix forms, upper triangle only.",
    // [Bandwidth]
    "For a Banded_matrix: how many entries right of the diagonal each row gives; entries "
    "farther away are zero.",
    // [Frequency]
    "The frequency at which the matrix that follows holds. A section may give each matrix at "
    "several frequencies, in increasing order, so that frequency-dependent loss can be "
    "modelled.",
    // [Row]
    "Starts the given row of a matrix: its values from the diagonal rightwards (a Banded_matrix "
    "stops at the bandwidth; a Sparse_matrix gives column and value pairs).",
    // [ICM S-parameter]
    "The section's data is in a Touchstone file (File_name) rather than in matrices; "
    "Port_assignment says which node each of the file's ports is.",
    // [End ICM Section]
    "Closes the section opened by [Begin ICM Section], optionally repeating its name.",
    // [End]
    "The end of the model file; nothing after it is read.",
    // [Comment Char]
    "Changes the comment character, '|' at the start, to another one, written as the "
    "character followed by _char (such as #_char). Text from the comment character to the end "
    "of the line is ignored.",
};

// One paragraph, found by name and context together. The name alone is not enough: Side, Mult and
// Len each have one text for tree paths and another for nodal paths.
struct subparameter_help {
  // Compared letter for letter in `describe_subparameter`, so it must be spelled exactly as in the
  // scanner's table, case included.
  std::string_view name;
  // The scanner token of the keyword it stands under. The matrix forms are entered under
  // RESISTANCE_MATRIX alone, and the other three matrix keywords are mapped to it at lookup.
  int context;
  // Refers to a string literal, so copies of this view stay valid for the whole run.
  std::string_view description;
};

// Each subparameter once per keyword it is allowed under.
constexpr subparameter_help subparameter_descriptions[] = {
    {"ICM_model_type", BEGIN_ICM_MODEL,
     "The kind of model: SLM_general, SLM_quiescent, SLM_even_mode or SLM_odd_mode for a "
     "single-line model of one signal with its return, MLM for a multi-line model with the "
     "coupling between lines, or S-parameter for a model whose sections are Touchstone files. "
     "SLM_general is assumed when it is missing."},
    {"SGR", BEGIN_ICM_MODEL,
     "The signal-to-ground ratio a single-line model assumes, written SIGs:GNDs without blanks "
     "(such as 1:1 or 2:1): how many signal pins share each ground pin."},
    {"Ref_impedance", BEGIN_ICM_MODEL,
     "The reference impedance, in ohms, at which the model's data holds, written "
     "Ref_impedance=50."},
    {"Model_pinmap", TREE_PATH_DESCRIPTION,
     "Names the [ICM Pin Map] at this point of the path; a tree path begins and ends with one. "
     "A Side line after it tells two uses of the same pin map apart."},
    {"Side", TREE_PATH_DESCRIPTION,
     "On the line after a Model_pinmap: a word telling which side of the model this use of "
     "the pin map is, so that one pin map may appear at both ends of a path."},
    {"Fork", TREE_PATH_DESCRIPTION,
     "Starts a branch of the path, such as a via stub, that leaves the main path here; the "
     "Sections up to the matching Endfork belong to the branch."},
    {"Endfork", TREE_PATH_DESCRIPTION,
     "Ends the branch opened by the last Fork; the path goes on from where the branch left "
     "it."},
    {"Section", TREE_PATH_DESCRIPTION,
     "Names an [ICM Section] the path passes, with its extent: Len=<metres> for a distributed "
     "section, Mult=<count> for a lumped one (how many times it is repeated)."},
    {"Model_nodemap", NODAL_PATH_DESCRIPTION,
     "Names the [ICM Node Map] at this point of the nodal path; a Side line after it tells two "
     "uses of the same node map apart."},
    {"Side", NODAL_PATH_DESCRIPTION,
     "On the line after a Model_nodemap: a word telling which side of the model this use of "
     "the node map is."},
    {"N_section", NODAL_PATH_DESCRIPTION,
     "Names an [ICM Section] of the nodal path: in parentheses the nodes it joins, one per row "
     "of its matrices, then Len= or Mult= and the section's name."},
    {"Left_edge", ICM_SWATH_PARAMETERS,
     "How many columns of pins at the left edge of the connector the swath does not cover."},
    {"Right_edge", ICM_SWATH_PARAMETERS,
     "How many columns of pins at the right edge of the connector the swath does not cover."},
    {"Top_edge", ICM_SWATH_PARAMETERS,
     "How many rows of pins at the top edge of the connector the swath does not cover."},
    {"Bottom_edge", ICM_SWATH_PARAMETERS,
     "How many rows of pins at the bottom edge of the connector the swath does not cover."},
    {"Pin_order", ICM_PIN_MAP,
     "The order of the pins in the Pin_list: Row_ordered (row after row), Column_ordered "
     "(column after column) or Unordered."},
    {"Num_of_rows", ICM_PIN_MAP, "The number of rows of the pin field, written Num_of_rows=2."},
    {"Num_of_columns", ICM_PIN_MAP,
     "The number of columns of the pin field, written Num_of_columns=8."},
    {"Pin_list", ICM_PIN_MAP,
     "Starts the list of pins: one line per pin, with the pin's name and what it connects to."},
    {"Mult", TREE_PATH_DESCRIPTION,
     "The number of times a lumped section is repeated at this point of the path, written "
     "Mult=1."},
    {"Len", TREE_PATH_DESCRIPTION,
     "The length, in metres, of a distributed section at this point of the path; the "
     "section's per-metre matrices are scaled by it."},
    {"Mult", NODAL_PATH_DESCRIPTION,
     "The number of times a lumped section is repeated at this point of the nodal path."},
    {"Len", NODAL_PATH_DESCRIPTION,
     "The length, in metres, of a distributed section at this point of the nodal path."},
    {"Banded_matrix", RESISTANCE_MATRIX,
     "A matrix given band by band: [Bandwidth] says how far right of the diagonal each row "
     "goes, and each [Row] gives that many values from the diagonal."},
    {"Diagonal_matrix", RESISTANCE_MATRIX,
     "A matrix with values on its diagonal only: one value per line, first row first."},
    {"Full_matrix", RESISTANCE_MATRIX,
     "A matrix given whole: each [Row] gives its values from the diagonal to the last column."},
    {"Sparse_matrix", RESISTANCE_MATRIX,
     "A matrix given by its non-zero entries: each [Row] lists column and value pairs."},
    {"File_name", ICM_S_PARAMETER,
     "The Touchstone file that holds the section's S-parameter data, looked up beside the "
     "model file."},
    {"Port_assignment", ICM_S_PARAMETER,
     "Starts the list that ties each port of the Touchstone file to a node: one line per port "
     "with its number and node name."},
};

// Equality without regard to case, byte by byte. Blanks and underscores count as ordinary
// characters here, so a caller that wants them treated alike has to normalize them first, as
// `keyword_at_line_start` does.
bool same_letters(std::string_view a, std::string_view b) {
  // The equal lengths are what allow the loop to index `b` with positions taken from `a`; without
  // this test a shorter `b` would be read past its end.
  if (a.size() != b.size()) return false;
  // The casts matter because std::tolower is defined only for values of unsigned char and EOF. A
  // byte of a UTF-8 sequence can be negative as a plain char.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Tells whether a context is one of the four matrix keywords, whose subparameters share one set of
// descriptions.
bool is_matrix_keyword(int token) {
  return token == RESISTANCE_MATRIX || token == INDUCTANCE_MATRIX ||
         token == CONDUCTANCE_MATRIX || token == CAPACITANCE_MATRIX;
}

// A linear search for the paragraph of `name` under `context`. For example, Full_matrix under
// CAPACITANCE_MATRIX is looked up as Full_matrix under RESISTANCE_MATRIX and gets the shared text.
// The name must come from the scanner's table and not from user input, because the comparison is
// exact.
std::string_view describe_subparameter(std::string_view name, int context) {
  // The four matrix keywords share the words for the matrix forms.
  const int looked_up = is_matrix_keyword(context) ? RESISTANCE_MATRIX : context;
  for (const auto& help : subparameter_descriptions)
    if (help.context == looked_up && help.name == name) return help.description;
  // A subparameter the scanner allows but the table above lacks gets an empty description;
  // `subparameters_under` still lists it.
  return {};
}

}  // namespace

// Valid indices for the three functions below run from 0 to one less than this count.
int keyword_count() { return static_cast<int>(keyword_total); }
// The index is not checked. A result of `keyword_at_line_start` must be tested for -1 before it is
// passed here or to the next two functions.
std::string_view keyword_text(int index) { return keywords[index].canonical; }
int keyword_token(int index) { return keywords[index].token; }
// Works only because the descriptions stand in the order of the scanner's table, so that one index
// serves both arrays.
std::string_view keyword_description(int index) {
  return keyword_descriptions[static_cast<std::size_t>(index)];
}

// Reduces the text between the brackets to words with one blank between them, then compares it
// with each canonical keyword without regard to case. For example, "[ end_ICM  Section ]" becomes
// "end ICM Section" and finds "[End ICM Section]". Whatever follows the closing bracket is
// ignored.
int keyword_at_line_start(std::string_view line) {
  // The bracket must be the very first character: a line with a blank before it yields -1. The
  // empty test has to come first, since `line[0]` needs at least one character.
  if (line.empty() || line[0] != '[') return -1;
  const std::size_t close = line.find(']');
  // A keyword still being typed, such as "[End ICM", has no closing bracket and does not match.
  if (close == std::string_view::npos) return -1;
  // The words between the brackets, one blank between two.
  std::string words;
  // Set while a separator has been seen after a word but not yet written out.
  bool gap = false;
  // Starts at 1 and stops before `close`, so neither bracket gets into `words`.
  for (std::size_t i = 1; i < close; ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '_') {
      // Blanks before the first word leave this false, so `words` never starts with a blank. A run
      // of separators just sets it again, so "ICM  _Pin" still gives a single blank.
      gap = !words.empty();
      continue;
    }
    // The blank is written only once another word begins. Separators just before the closing
    // bracket therefore leave nothing behind, and "[Date ]" still matches "[Date]".
    if (gap) words += ' ';
    gap = false;
    words += c;
  }
  // Tries the keywords in table order and returns the first match. The position found is the index
  // the accessors above expect.
  for (std::size_t k = 0; k < keyword_total; ++k) {
    std::string_view canonical = keywords[k].canonical;
    // The canonical text carries its brackets, which are cut off here: "[Date]" has 6 characters,
    // and substr(1, 4) leaves "Date". This relies on each table entry having both brackets and
    // single blanks between its words, the form `words` has been brought to.
    if (same_letters(canonical.substr(1, canonical.size() - 2), words)) return static_cast<int>(k);
  }
  return -1;
}

// Filters the scanner's table by context and keeps its order. A token with no rows there gives an
// empty list. The token is compared as it is, so each matrix keyword depends on its own rows in
// the scanner's table; only the descriptions are shared.
std::vector<allowed_subparameter> subparameters_under(int keyword_token) {
  std::vector<allowed_subparameter> allowed;
  for (const auto& entry : subparameters) {
    if (entry.context != keyword_token) continue;
    const std::string_view name = entry.name;
    // Keeps the first row when the scanner's table repeats a name under one keyword, so the form
    // in that row decides `takes_equals`. The test ignores case, so names that differ only in case
    // also count as one.
    if (find_subparameter(allowed, name)) continue;
    // Each form other than `none` counts as taking an equals sign; the differences between those
    // forms are not passed on.
    allowed.push_back({name, entry.form != equals_form::none,
                       describe_subparameter(name, keyword_token)});
  }
  return allowed;
}

// Searches a list made by `subparameters_under` and ignores case, so a name can be passed as the
// user typed it. The pointer returned refers into `allowed`: it is valid only while that vector
// exists and is not changed, so the list must be kept in a variable for as long as the result is
// used.
const allowed_subparameter* find_subparameter(const std::vector<allowed_subparameter>& allowed,
                                              std::string_view name) {
  for (const auto& entry : allowed)
    if (same_letters(entry.name, name)) return &entry;
  // Null means that the name is not allowed under the keyword the list was made for.
  return nullptr;
}

}  // namespace tessary::lsp
