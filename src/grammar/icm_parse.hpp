// The one entry into checking an ICM input.
//
// `icm_parse` sets up the parse context (input, version rules, model
// directory, input file name, sink), resets the scanner, runs the parser with
// the ICM 1.1 grammar (which may hand over to the ICM 1.0 grammar at
// [ICM Ver]) and hands out the record tree only when no ERROR was reported.
#pragma once

#include "context/parse_context.hpp"
#include "scanner/scanner.hpp"

namespace tessary {

// Returns the number of ERROR reports; *result receives the tree when that
// is 0 and null otherwise.  A null directory keeps the context's previous
// one; a null file name means standard input.  `shortcuts` are the scanner's
// (see scan_options); the grammar takes a matrix row's numbers at once only
// through them.
int icm_parse(parse_context& ctx, icm_file** result, input_stream* input, version_request version,
              const char* model_directory, const char* input_file_name, message_sink* sink,
              scan_options shortcuts = {});

}  // namespace tessary
