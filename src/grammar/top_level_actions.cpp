// Actions of the top level and of the blocks: the [End] of the file, the
// order of its parts, and the closing of the blocks whose end keyword can be
// missing.
#include "grammar/action_support.hpp"

namespace tessary {

// ---- Top level -------------------------------------------------------------

void end_found(icm_host& h, rule_context& r) {
  // Reports only. Checking the file and accepting the parse are left to `deliver_file`.
  icm_report(h.ctx, Severity::Info, &r.loc(1), "%s found, finishing IBIS ICM Model compilation.",
             text_at(r, 1));
}

namespace {

void nothing_to_parse(icm_host& h, rule_context& r) {
  // With no part there is no record whose location could be used, so the error takes the location
  // of the current token. This path aborts without setting a result.
  icm_report(h.ctx, Severity::Error, &h.tokens.token_location(),
             "Nothing to parse.  Missing required [Begin Header] Keyword?");
  r.abort();
}

// The common end of both finish actions. The file gets its location and its checks before it
// becomes the result, and `accept` comes last.
void deliver_file(icm_host& h, rule_context& r, icm_file* file) {
  set_loc(h, file->loc, r.loc(1));
  check_file(h.ctx, file, h.rules);
  h.ctx.set_result(file);
  r.accept();
}

}  // namespace

// An [End] with no part before it has no file to finish: as for an input
// without any part.
void finish_file(icm_host& h, rule_context& r) {
  icm_file* file = record_at<icm_file>(r, 1);
  if (!file) return nothing_to_parse(h, r);
  deliver_file(h, r, file);
}

void finish_file_without_end(icm_host& h, rule_context& r) {
  icm_file* file = record_at<icm_file>(r, 1);
  if (!file) return nothing_to_parse(h, r);
  // The error is placed on the line after the body, not on the body itself. The file is still
  // checked and delivered as if [End] were there.
  location after = line_after(r.loc(1));
  icm_report(h.ctx, Severity::Error, &after, "Missing required [End] Keyword.  [End] assumed.");
  deliver_file(h, r, file);
}

// The null record stands for "no part yet". `attach_top_part` makes the file when it meets this
// null, and the finish actions take it as nothing to parse.
void empty_body(icm_host&, rule_context& r) {
  r.result().set_record<icm_file>(nullptr);
}

// $1 is the file so far and $2 the new part. A part out of order is reported but still attached; a
// second header or family is reported and dropped unchecked, so the first one stays.
void attach_top_part(icm_host& h, rule_context& r, top_part part) {
  icm_file* file = record_at<icm_file>(r, 1);
  if (!file) {
    file = make<icm_file>(h);
    r.result().set_record(file);
    h.ctx.built = file;
  }
  // Must be read before the switch, which sets one of these flags in each case.
  bool first_part = !file->has_header && !file->has_family && !file->has_section;
  const location& at = r.loc(2);
  switch (part) {
    case top_part::header: {
      auto* header = record_at<icm_header>(r, 2);
      // Order and redundancy are tested separately: header, family, header gives both errors for
      // the last header, while header, header gives only the second.
      if (file->has_family || file->has_section)
        icm_report(h.ctx, Severity::Error, &at,
                   "[Begin Header] must be the first keyword in the file.");
      if (file->header) {
        icm_report(h.ctx, Severity::Error, &at, "Redundant [Begin Header] or [End Header].");
      } else {
        check_header(h.ctx, header, h.rules);
        file->header = header;
      }
      file->has_header = 1;
      break;
    }
    case top_part::family: {
      auto* family = record_at<icm_family>(r, 2);
      if (!file->has_header || file->has_section)
        icm_report(h.ctx, Severity::Error, &at, "[Begin ICM Family] must follow [End Header].");
      if (file->family) {
        icm_report(h.ctx, Severity::Error, &at,
                   "Redundant [Begin ICM Family] or [End ICM Family].");
      } else {
        check_family(h.ctx, family, h.rules);
        file->family = family;
      }
      file->has_family = 1;
      break;
    }
    case top_part::section: {
      auto* section = record_at<icm_section>(r, 2);
      // The flags stay set, so a section after a section passes. Without a header they never do:
      // family, section, section reports this error for both sections.
      if (!file->has_header || !file->has_family)
        icm_report(
            h.ctx, Severity::Error, &at,
            "[Begin ICM Section] must follow either [End ICM Family] or a previous [End ICM Section].");
      check_section(h.ctx, section, h.rules);
      file->sections.push_back(section);
      file->has_section = 1;
      break;
    }
  }
  // The first part replaces the rule's span with its own, so the location of the empty body before
  // it doesn't count towards the file's.
  if (first_part) r.span() = at;
}

// ---- Blocks -----------------------------------------------------------------

namespace {

void report_missing_end(icm_host& h, const location& at, block b) {
  switch (b) {
    case block::header:
      icm_report(h.ctx, Severity::Error, &at,
                 "Missing required [End Header] keyword.  [End Header] assumed.");
      break;
    case block::family:
      icm_report(h.ctx, Severity::Error, &at,
                 "Missing required [End ICM Family] keyword.  [End ICM Family] assumed.");
      break;
    case block::model:
      icm_report(h.ctx, Severity::Error, &at,
                 "Missing required [End ICM Model] keyword.  [End ICM Model] assumed.");
      break;
    case block::section:
      icm_report(h.ctx, Severity::Error, &at,
                 "Missing required [End ICM Section].  [End ICM Section] assumed.");
      break;
  }
}

}  // namespace

// The block record ($1) takes the rule's span as its location.
void close_block(icm_host& h, rule_context& r, block b, bool end_missing) {
  // Done whether [End Header] was read or is assumed.
  if (b == block::header) h.scanner().scan_mark_version_seen();
  if (end_missing) report_missing_end(h, line_after(r.loc(1)), b);
  // Each case uses the record without a null test, so $1 must hold a record of the kind `b` names.
  switch (b) {
    case block::header:
      set_loc(h, record_at<icm_header>(r, 1)->loc, r.span());
      break;
    case block::family:
      set_loc(h, record_at<icm_family>(r, 1)->loc, r.span());
      // Models are defined only inside the family: their lookup by name
      // gives its room back (it would start afresh if asked again).
      h.family_model_names.release();
      break;
    case block::model:
      set_loc(h, record_at<icm_model>(r, 1)->loc, r.span());
      break;
    case block::section:
      set_loc(h, record_at<icm_section>(r, 1)->loc, r.span());
      break;
  }
}

}  // namespace tessary
