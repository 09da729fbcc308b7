/*
 * Settles the version in two steps: a text other than 1.1 or 1.0 is first replaced by 1.1, then
 * the context's mode keeps or overrides the result. A result of 1.0 comes back with hand_over set.
 * The hand-over itself runs a nested parse on the same context and tokens, then ends the outer
 * parse.
 */
#include "grammar/version_choice.hpp"

#include "context/diagnostics.hpp"
#include "grammar/context_reports.hpp"

namespace tessary {

version_choice choose_version(icm_host& h, Name file_version, const location& at) {
  parse_context& ctx = h.ctx;
  Name v11 = h.intern("1.1");
  Name v10 = h.intern("1.0");
  Name v = file_version;

  // Names are compared as pointers, so file_version must be interned where v11 and v10 are.
  if (v != v11 && v != v10) {
    icm_report(ctx, Severity::Error, &at, "Unrecognized version '[ICM Ver] %s'.", v);
    v = v11;
    icm_report(ctx, Severity::Warning, &at, "Attempting to continue as if '[ICM Ver] %s' was read.",
               v11);
  }

  // A file saying 2.0 arrives here as 1.1, so the default rules add no further message.
  switch (ctx.version_rules()) {
    case version_mode::default_rules:
      if (v != v11) {
        icm_report(
            ctx, Severity::Info, &at,
            "'[ICM Ver] %s' disregarded; the parser default is to always parse using ICM v'%s' rules.",
            v, v11);
        v = v11;
      }
      break;
    case version_mode::honour_file:
      break;
    case version_mode::honour_file_announced:
      if (v != v11)
        icm_report(
            ctx, Severity::Info, &at,
            "This is an '[ICM Ver] %s' file; the parser has been requested to honor this keyword.",
            v);
      break;
    case version_mode::force:
      icm_report(
          ctx, Severity::Info, &at,
          "'[ICM Ver] %s' disregarded; the parser has been compelled to parse using ICM v'%s' rules.",
          v, ctx.forced_version());
      v = ctx.forced_version();
      break;
  }

  if (v == v11) return {v11, false};
  if (v == v10) return {v10, true};
  // Only a forced version gets here, since the other modes leave v at one of the two names.
  return {report_unsupported_version(ctx, at, v, v11, "Attempting to continue as '[ICM Ver] %s'."),
          false};
}

Name report_unsupported_version(parse_context& ctx, const location& at, Name version, Name assumed,
                                const char* continuing) {
  icm_report(ctx, Severity::Error, &at, "Unsupported version '[ICM Ver] %s'.", version);
  icm_report(ctx, Severity::Warning, &at, continuing, assumed);
  return assumed;
}

void hand_over_to_icm10(icm_host& h, rule_context& r, Name version) {
  r.result() = semantic_value();
  // Must precede the nested parse, which pulls its first token from this scanner.
  h.scanner().scan_restart_for_version(version);
  icm_host icm10(h.ctx, h.tokens);
  icm10.rules = icm_rules::v1_0;
  icm10.plain_tables = h.plain_tables;
  context_reports reports{h.ctx};
  const grammar<icm_host>& g = h.plain_tables ? icm10_plain_grammar() : icm10_grammar();
  // Any outcome but acceptance, stack overflow included, aborts the outer parse.
  if (g.parse(h.tokens, reports, icm10) == parse_outcome::accepted)
    r.accept();
  else
    r.abort();
}

}  // namespace tessary
