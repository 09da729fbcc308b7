/*
 * Runs one parse from start to end: the context is prepared, then a scanner, its tokens and the
 * host live just for the grammar run, and the error count kept in the context decides whether the
 * record tree is handed out.
 */
#include "grammar/icm_parse.hpp"

#include "grammar/context_reports.hpp"
#include "grammar/icm_grammar.hpp"
#include "grammar/scanner_tokens.hpp"
#include "scanner/scanner.hpp"

namespace tessary {

int icm_parse(parse_context& ctx, icm_file** result, input_stream* input, version_request version,
              const char* model_directory, const char* input_file_name, message_sink* sink,
              scan_options shortcuts) {
  ctx.begin_parse(input, version, model_directory, input_file_name, sink);
  // Must precede the host, whose name lookups choose their storage from this flag when they are
  // constructed.
  ctx.check_shortcuts = shortcuts.check_shortcuts;
  {
    Scanner scanner(ctx, shortcuts);
    scanner.scan_reset();
    scanner_tokens tokens(scanner);
    icm_host host(ctx, tokens);
    host.plain_tables = !shortcuts.pass_through;
    host.named_values = shortcuts.pass_through;
    // The outcome is not needed: every failure that matters has been
    // reported, and the error count decides.
    context_reports reports{ctx};
    (host.plain_tables ? icm11_plain_grammar() : icm11_grammar()).parse(tokens, reports, host);
    scanner.scan_release_input();
  }
  if (ctx.error_count > 0) ctx.set_result(nullptr);
  if (result) *result = ctx.result;
  return ctx.error_count;
}

}  // namespace tessary
