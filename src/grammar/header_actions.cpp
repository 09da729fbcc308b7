// Actions of the header block: its keywords, [ICM Ver] and the version
// decision it starts, and [Redistribution].
#include <cstring>

#include "grammar/action_support.hpp"
#include "grammar/version_choice.hpp"

namespace tessary {

// ---- Header -------------------------------------------------------------------

void begin_header(icm_host& h, rule_context& r) {
  icm_report(h.ctx, Severity::Info, &r.loc(1), "%s found, beginning IBIS ICM Model compilation.",
             text_at(r, 1));
  // The empty record becomes $1 of the header rules that follow, which fill its fields.
  r.result().set_record(make<icm_header>(h));
}

namespace {

// Tells whether any keyword but [ICM Ver] has stored a value. A new header field must be added
// here too, or the order check in store_icm_version will overlook it.
bool has_other_header_field(const icm_header& hd) {
  return hd.file_name || hd.file_rev || hd.date || hd.source || hd.notes || hd.disclaimer ||
         hd.copyright || hd.support || hd.redistribution || hd.redistribution_text;
}

// ICM 1.0 has no version decision: the re-inserted header says 1.0, and a
// later header that says otherwise is read as 1.0 too.
Name icm10_version(icm_host& h, Name version, const location& at) {
  Name v10 = h.intern("1.0");
  // Interned names with equal text share one address, so comparing pointers is enough.
  if (version == v10) return v10;
  return report_unsupported_version(h.ctx, at, version, v10,
                                    "Attempting to continue as '[ICM ver] %s'.");
}

}  // namespace

void store_icm_version(icm_host& h, rule_context& r, icm_rules rules) {
  auto* header = record_at<icm_header>(r, 1);
  if (header->icm_ver) {
    report_duplicate_keyword(h, r.loc(2), text_at(r, 2));
    // The scanner is told even for a duplicate, as on every path here except the hand-over.
    h.scanner().scan_mark_version_seen();
    return;
  }
  // A late version is only reported and still takes effect.
  if (has_other_header_field(*header))
    icm_report(h.ctx, Severity::Error, &r.loc(2),
               "The [ICM Ver] keyword must be the first keyword following [Begin Header].");
  Name version = text_at(r, 3);
  if (rules == icm_rules::v1_0) {
    version = icm10_version(h, version, r.loc(3));
  } else {
    version_choice choice = choose_version(h, version, r.loc(3));
    // Leaves before the version is stored or the scanner is told, because the ICM 1.0 grammar
    // reads the header again and does both itself.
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
    // Exactly 40 characters pass and 41 are reported; the long value is stored all the same.
    if (extra == header_extra::date && value && std::strlen(value) > 40)
      icm_report(h.ctx, Severity::Error, &r.loc(3),
                 "The %s keyword argument is limited to 40 characters.", keyword);
    // Replaced before it is stored, so the field is set and a second [Redistribution] counts as a
    // duplicate.
    if (extra == header_extra::redistribution && !value) {
      icm_report(h.ctx, Severity::Warning, &r.loc(3), "Assuming '[Redistribution] No'.");
      value = h.intern("No");
    }
    header->*field = value;
    Name input = h.ctx.input_file_name();
    // This compares addresses, so the input file name must be interned like the value.
    if (extra == header_extra::file_name && input && value != input)
      icm_report(h.ctx, Severity::Warning, &r.loc(3),
                 "[File Name] '%s' is not the same as the input file '%s'.", value, input);
  }
  // Any header keyword settles this for the scanner, whether its value was stored or dropped as a
  // duplicate.
  h.scanner().scan_mark_version_seen();
}

// The list and the message repeat the same words and must be changed together.
void redistribution_word(icm_host& h, rule_context& r) {
  enumerated_word(h, r, 1, "Yes No Specific", "'%s' is not one of 'Yes', 'No', or 'Specific'.");
}

}  // namespace tessary
