// The language server on the process's standard input and output: what
// `tessary --lsp` and the `tessary-lsp` program run.
#pragma once

namespace tessary::lsp {

// Serves the client on standard input and output until it says `exit` or
// closes the input; returns the process's exit status.
int serve_standard_streams();

}  // namespace tessary::lsp
