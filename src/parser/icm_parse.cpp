#include "parser/icm_parse.hpp"

namespace tessary {

int icm_parse(parse_context& ctx, icm_file** result, input_stream* input, const char* forced_version,
              const char* model_directory, const char* input_file_name, message_sink* sink) {
  ctx.begin_parse(input, forced_version, model_directory, input_file_name, sink);
  // The scanner and the grammar are not wired in yet: nothing is read, and no
  // tree is produced.
  if (ctx.error_count > 0) ctx.set_result(nullptr);
  if (result) *result = ctx.error_count == 0 ? ctx.result : nullptr;
  return ctx.error_count;
}

}  // namespace tessary
