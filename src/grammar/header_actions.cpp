// Actions of the value rules, the recovery lines, the top level and the
// header.
#include <cmath>
#include <cstring>

#include "grammar/action_support.hpp"
#include "grammar/value_conversions.hpp"
#include "grammar/version_choice.hpp"

namespace tessary {

// ---- Values ---------------------------------------------------------------

// The hint's span is the point just after the token scanned last.
void announce_value(icm_host& h, rule_context& r, value_hint hint) {
  h.scanner().scan_set_hint(static_cast<int>(hint));
  const location& last = h.tokens.token_location();
  r.span() = {last.last_line, last.last_column + 1, last.last_line, last.last_column + 1};
}

void take_value_token(icm_host&, rule_context& r) {
  r.result() = r.value(2);
  r.span() = r.loc(2);
}

void take_sgr_ratio(icm_host& h, rule_context& r) {
  take_value_token(h, r);
  Name ratio = text_at(r, 2);
  std::string_view t = ratio ? ratio : "";
  auto colon = t.find(':');
  int32_t sigs = read_saturating_decimal(t);
  int32_t gnds = colon == std::string_view::npos ? 0 : read_saturating_decimal(t.substr(colon + 1));
  if (sigs <= 0 || gnds <= 0)
    icm_report(h.ctx, Severity::Error, &r.loc(2),
               "An SGR ratio must be composed of two positive, non-zero integers.");
  int64_t a = std::abs(static_cast<int64_t>(sigs));
  int64_t b = std::abs(static_cast<int64_t>(gnds));
  int64_t g = ratio_common_divisor(a, b);
  if (g > 1)
    icm_report(h.ctx, Severity::Warning, &r.loc(2),
               "SGR '%s' has a common divisor of '%d'.  Use '%u:%u'.", ratio,
               static_cast<int32_t>(g), static_cast<unsigned>(a / g), static_cast<unsigned>(b / g));
}

void take_text_string(icm_host& h, rule_context& r) {
  take_value_token(h, r);
  if (is_empty_text(text_at(r, 2)))
    icm_report(h.ctx, Severity::Error, &r.loc(2),
               "Empty text string.  Non-blank content is expected.");
}

void take_text_block(icm_host& h, rule_context& r) {
  take_value_token(h, r);
  if (is_empty_text(text_at(r, 2)))
    icm_report(h.ctx, Severity::Error, &r.loc(2),
               "Empty text block.  Non-blank content is expected.");
}

void take_real_number(icm_host& h, rule_context& r) {
  Name t = text_at(r, 2);
  real_conversion c = convert_real_text(t);
  if (!c.complete) icm_report(h.ctx, Severity::Error, &r.loc(2), "'%s' is not a real number.", t);
  r.result().set_real(c.value);
  r.span() = r.loc(2);
  // Once per number: counted inline when only counted.
  if (!icm_counted_only(h.ctx, Severity::Debug))
    icm_report(h.ctx, Severity::Debug, &r.loc(2), "Real conversion result: '%#.5g'.", c.value);
}

void take_integer(icm_host& h, rule_context& r) {
  Name t = text_at(r, 2);
  real_conversion c = convert_real_text(t);
  int32_t value = clamp_to_int32(c.value);
  if (!c.complete)
    icm_report(h.ctx, Severity::Error, &r.loc(2), "'%s' is not an integer number.", t);
  else if (std::floor(c.value) != std::ceil(c.value))
    icm_report(h.ctx, Severity::Error, &r.loc(2), "'%s' is a non-integer value.  Converted to '%d'",
               t, value);
  else if (!is_decimal_integer_text(t))
    icm_report(h.ctx, Severity::Warning, &r.loc(2),
               "'%s' is an integer value expressed in non-integer format", t);
  r.result().set_integer(value);
  r.span() = r.loc(2);
  if (!icm_counted_only(h.ctx, Severity::Debug))
    icm_report(h.ctx, Severity::Debug, &r.loc(2), "Integer conversion result: '%d'", value);
}

// An unreadable value: the default it is replaced by is announced by a DEBUG
// line beginning with "Assuming" and explained by an INFO line, both at the
// hint's location.  The recovery state is left as it is.
void report_assumed_value(icm_host& h, rule_context& r, const char* assuming,
                          const char* explanation) {
  icm_report(h.ctx, Severity::Debug, &r.loc(1), "%s", assuming);
  icm_report(h.ctx, Severity::Info, &r.loc(1), "%s", explanation);
}

void assume_node_name(icm_host& h, rule_context& r) {
  r.result().set_text(h.intern(""));
  report_assumed_value(h, r, "Assuming NODE_NAME is ''.",
                       "Node names consist of alpha, numeric, and '_' characters only.");
}

void assume_word(icm_host& h, rule_context& r) {
  r.result().set_text(h.intern(""));
  report_assumed_value(
      h, r, "Assuming WORD is ''.",
      "Words are white space delineated sequences of any dark printing characters.");
}

void assume_sgr_ratio(icm_host& h, rule_context& r) {
  r.result().set_text(h.intern("1:1"));
  report_assumed_value(
      h, r, "Assuming SGR is '1:1'.",
      "An SGR ratio is 'SIGs:GNDs', without white space. SIGs and GNDs are positive "
      "integers.");
}

void assume_text_string(icm_host& h, rule_context& r) {
  r.result().set_text(h.intern(""));
  report_assumed_value(
      h, r, "Assuming TEXT_STRING is ''.",
      "A text string is basically the remainder of an input line.  It cannot be empty.");
}

void assume_optional_text_string(icm_host& h, rule_context& r) {
  r.result().set_text(h.intern(""));
  report_assumed_value(
      h, r, "Assuming optional TEXT_STRING is ''.",
      "An optional text string is basically the remainder of an input line.  It may be "
      "empty.");
}

void assume_text_block(icm_host& h, rule_context& r) {
  r.result().set_text(h.intern(""));
  report_assumed_value(h, r, "Assuming TEXT_BLOCK is ''.",
                       "A text block is everything until the next keyword.  It cannot be empty.");
}

void assume_filename(icm_host& h, rule_context& r) {
  r.result().set_text(h.intern(""));
  report_assumed_value(
      h, r, "Assuming FILENAME is ''.",
      "A file name a sequence of lower case alpha, digits and '-', and an optional 3 "
      "character extension.");
}

void assume_real_number(icm_host& h, rule_context& r) {
  r.result().set_real(0.0);
  report_assumed_value(
      h, r, "Assuming Real NUMBER is '0.0'.",
      "A real number is an integer, a real, or either followed by an exponent or standard "
      "unit.");
}

void assume_integer(icm_host& h, rule_context& r) {
  r.result().set_integer(0);
  report_assumed_value(
      h, r, "Assuming Integer NUMBER is '0'.",
      "An integer is a whole number.  If a decimal point is present, the fractional part "
      "must be zero.");
}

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
  if (then == after_resume::end_recovery_no_value) r.result() = semantic_value();
  if (then != after_resume::keep_recovery) r.end_error_recovery();
}

void resume_at_next_keyword(icm_host& h, rule_context& r) {
  h.scanner().scan_skip_to_keyword();
  r.discard_lookahead();
  icm_report(h.ctx, Severity::Info, &r.loc(2), "Resuming parse at next keyword.");
  r.end_error_recovery();
}

void resume_header_line(icm_host& h, rule_context& r) {
  h.scanner().scan_mark_version_seen();
  resume_parse(h, r, 3, resume_text::here, after_resume::end_recovery);
}

// ---- Top level -------------------------------------------------------------

void end_found(icm_host& h, rule_context& r) {
  icm_report(h.ctx, Severity::Info, &r.loc(1), "%s found, finishing IBIS ICM Model compilation.",
             text_at(r, 1));
}

namespace {

void nothing_to_parse(icm_host& h, rule_context& r) {
  icm_report(h.ctx, Severity::Error, &h.tokens.token_location(),
             "Nothing to parse.  Missing required [Begin Header] Keyword?");
  r.abort();
}

void deliver_file(icm_host& h, rule_context& r, icm_file* file) {
  file->loc = r.loc(1);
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
  location after = line_after(r.loc(1));
  icm_report(h.ctx, Severity::Error, &after, "Missing required [End] Keyword.  [End] assumed.");
  deliver_file(h, r, file);
}

void empty_body(icm_host&, rule_context& r) {
  r.result().set_record<icm_file>(nullptr);
}

void attach_top_part(icm_host& h, rule_context& r, top_part part) {
  icm_file* file = record_at<icm_file>(r, 1);
  if (!file) {
    file = make<icm_file>(h);
    r.result().set_record(file);
  }
  bool first_part = !file->has_header && !file->has_family && !file->has_section;
  const location& at = r.loc(2);
  switch (part) {
    case top_part::header: {
      auto* header = record_at<icm_header>(r, 2);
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
      if (!file->has_header || !file->has_family)
        icm_report(h.ctx, Severity::Error, &at,
                   "[Begin ICM Section] must follow either [End ICM Family] or a previous [End ICM "
                   "Section].");
      check_section(h.ctx, section, h.rules);
      file->sections.push_back(section);
      file->has_section = 1;
      break;
    }
  }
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
  if (b == block::header) h.scanner().scan_mark_version_seen();
  if (end_missing) report_missing_end(h, line_after(r.loc(1)), b);
  switch (b) {
    case block::header:
      record_at<icm_header>(r, 1)->loc = r.span();
      break;
    case block::family:
      record_at<icm_family>(r, 1)->loc = r.span();
      break;
    case block::model:
      record_at<icm_model>(r, 1)->loc = r.span();
      break;
    case block::section:
      record_at<icm_section>(r, 1)->loc = r.span();
      break;
  }
}

// ---- Header -------------------------------------------------------------------

void begin_header(icm_host& h, rule_context& r) {
  icm_report(h.ctx, Severity::Info, &r.loc(1), "%s found, beginning IBIS ICM Model compilation.",
             text_at(r, 1));
  r.result().set_record(make<icm_header>(h));
}

namespace {

bool has_other_header_field(const icm_header& hd) {
  return hd.file_name || hd.file_rev || hd.date || hd.source || hd.notes || hd.disclaimer ||
         hd.copyright || hd.support || hd.redistribution || hd.redistribution_text;
}

// ICM 1.0 has no version decision: the re-inserted header says 1.0, and a
// later header that says otherwise is read as 1.0 too.
Name icm10_version(icm_host& h, Name version, const location& at) {
  Name v10 = h.intern("1.0");
  if (version == v10) return v10;
  icm_report(h.ctx, Severity::Error, &at, "Unsupported version '[ICM Ver] %s'.", version);
  icm_report(h.ctx, Severity::Warning, &at, "Attempting to continue as '[ICM ver] %s'.", v10);
  return v10;
}

}  // namespace

void store_icm_version(icm_host& h, rule_context& r, icm_rules rules) {
  auto* header = record_at<icm_header>(r, 1);
  if (header->icm_ver) {
    report_duplicate_keyword(h, r.loc(2), text_at(r, 2));
    h.scanner().scan_mark_version_seen();
    return;
  }
  if (has_other_header_field(*header))
    icm_report(h.ctx, Severity::Error, &r.loc(2),
               "The [ICM Ver] keyword must be the first keyword following [Begin Header].");
  Name version = text_at(r, 3);
  if (rules == icm_rules::v1_0) {
    version = icm10_version(h, version, r.loc(3));
  } else {
    version_choice choice = choose_version(h, version, r.loc(3));
    if (choice.hand_over) return hand_over_to_icm10(h, r, choice.version);
    version = choice.version;
  }
  header->icm_ver = version;
  h.scanner().scan_mark_version_seen();
}

void store_header_keyword(icm_host& h, rule_context& r, Name icm_header::*field,
                          header_extra extra) {
  auto* header = record_at<icm_header>(r, 1);
  Name keyword = text_at(r, 2);
  Name value = text_at(r, 3);
  if (header->*field) {
    report_duplicate_keyword(h, r.loc(2), keyword);
  } else {
    if (extra == header_extra::date && value && std::strlen(value) > 40)
      icm_report(h.ctx, Severity::Error, &r.loc(3),
                 "The %s keyword argument is limited to 40 characters.", keyword);
    if (extra == header_extra::redistribution && !value) {
      icm_report(h.ctx, Severity::Warning, &r.loc(3), "Assuming '[Redistribution] No'.");
      value = h.intern("No");
    }
    header->*field = value;
    Name input = h.ctx.input_file_name();
    if (extra == header_extra::file_name && input && value != input)
      icm_report(h.ctx, Severity::Warning, &r.loc(3),
                 "[File Name] '%s' is not the same as the input file '%s'.", value, input);
  }
  h.scanner().scan_mark_version_seen();
}

void redistribution_word(icm_host& h, rule_context& r) {
  Name word = text_at(r, 1);
  Name match = match_enumerated_value(h.ctx, "Yes No Specific", r.loc(1), word);
  if (!match)
    icm_report(h.ctx, Severity::Error, &r.loc(1), "'%s' is not one of 'Yes', 'No', or 'Specific'.",
               word);
  r.result().set_text(match);
}

}  // namespace tessary
