// The `tessary-lsp` program: the language server for ICM files on standard
// input and output.
#include "lsp/standard_streams.hpp"

int main() { return tessary::lsp::serve_standard_streams(); }
