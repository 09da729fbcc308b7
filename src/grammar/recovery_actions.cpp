// Actions of the error recovery lines: where the parse resumes after a
// syntax error.
#include "grammar/action_support.hpp"

namespace tessary {

// ---- Recovery lines -------------------------------------------------------

void resume_parse(icm_host& h, rule_context& r, int at, resume_text text, after_resume then) {
  switch (text) {
    case resume_text::here:
      icm_report(h.ctx, Severity::Info, &r.loc(at), "Resuming parse here.");
      break;
    case resume_text::here_bare:
      icm_report(h.ctx, Severity::Info, &r.loc(at), "Resuming parse here");
      break;
    case resume_text::at_this_point:
      icm_report(h.ctx, Severity::Info, &r.loc(at), "Resuming parse at this point.");
      break;
  }
  // Only this mode empties the rule's result; the other two leave it as it stood on entry.
  if (then == after_resume::end_recovery_no_value) r.result() = semantic_value();
  // Both ending modes reach the call; keep_recovery leaves the parse still recovering, as
  // malformed_port_line asks.
  if (then != after_resume::keep_recovery) r.end_error_recovery();
}

void resume_at_next_keyword(icm_host& h, rule_context& r) {
  h.scanner().scan_skip_to_keyword();
  // A look-ahead held here was read before the skip, so it belongs to the text passed over and
  // must not be parsed next.
  r.discard_lookahead();
  icm_report(h.ctx, Severity::Info, &r.loc(2), "Resuming parse at next keyword.");
  r.end_error_recovery();
}

void resume_header_line(icm_host& h, rule_context& r) {
  // The scanner is marked before recovery ends and the parse goes on to further tokens.
  h.scanner().scan_mark_version_seen();
  resume_parse(h, r, 3, resume_text::here, after_resume::end_recovery);
}

}  // namespace tessary
