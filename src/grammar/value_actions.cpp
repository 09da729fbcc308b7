// Actions of the value rules: the hints that select the scanner's mode, the
// value tokens and their conversions, and the defaults assumed for a value
// that cannot be read.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "grammar/action_support.hpp"
#include "grammar/rule_steps.hpp"
#include "grammar/value_conversions.hpp"
#include "support/dynstr.hpp"

namespace tessary {

// ---- Values ---------------------------------------------------------------

void announce_value(icm_host& h, rule_context& r, value_hint hint) {
  h.announce(static_cast<int>(hint), r.span());
}

bool icm_host::listed_exactly(const char* values, Name word) {
  const value_names* list = nullptr;
  for (std::size_t i = 0; i < listed_count && !list; ++i)
    if (listed_values[i].values == values) list = &listed_values[i];
  if (!list) {
    if (listed_count == listed_values.size()) return false;
    value_names& made = listed_values[listed_count++];
    made.values = values;
    // The values are words between blanks and TABs; a list of more than
    // are kept has none taken at once.
    std::array<std::string_view, std::tuple_size_v<decltype(made.names)>> parts;
    std::size_t count = 0;
    for (const char* p = values ? values : "";;) {
      while (*p == ' ' || *p == '\t') ++p;
      if (!*p) break;
      const char* first = p;
      while (*p && *p != ' ' && *p != '\t') ++p;
      if (count == parts.size()) return false;
      parts[count++] = std::string_view(first, static_cast<std::size_t>(p - first));
    }
    for (std::size_t i = 0; i < count; ++i) {
      bool cased_twin = false;
      for (std::size_t j = 0; j < i && !cased_twin; ++j)
        cased_twin = parts[j].size() == parts[i].size() &&
                     dynstr_ncase_compare(parts[j].data(), parts[i].data(), parts[i].size()) == 0;
      if (!cased_twin) made.names[made.count++] = intern(parts[i]);
    }
    list = &made;
  }
  for (std::size_t i = 0; i < list->count; ++i)
    if (list->names[i] == word) return true;
  return false;
}

namespace {

using action_type = grammar<icm_host>::action_type;

template <value_hint... hints>
bool announces(action_type a, int& hint) {
  return ((a == &with<announce_value, hints> ? (hint = static_cast<int>(hints), true) : false) ||
          ...);
}

// The step of one rule with `length` symbols on its right side.
engine_step step_of(action_type a, std::size_t length) {
  using kind = engine_step::kind;
  if (!a) return {kind::keep_first};
  int hint = 0;
  if (announces<value_hint::text_string, value_hint::text_block, value_hint::filename,
                value_hint::word, value_hint::node_name, value_hint::number,
                value_hint::sgr_ratio>(a, hint)) {
    if (length != 0) throw std::logic_error("a value hint with a right side");
    return {kind::announce, static_cast<uint8_t>(hint)};
  }
  // The actions that take $2: the value token of a value rule; the node
  // names between the parentheses; the argument of [End ICM Section].
  if (a == &take_value_token || a == &node_list || a == &end_section_argument) {
    if (length < 2) throw std::logic_error("a rule without a second symbol takes it");
    return {a == &take_value_token ? kind::take_symbol : kind::take_value, 2};
  }
  if (a == &no_image || a == &no_node_names) return {kind::clear_value};
  return {kind::run_action};
}

}  // namespace

std::vector<engine_step> icm_rule_steps(std::span<const action_type> actions,
                                        std::span<const uint8_t> lengths) {
  if (actions.size() != lengths.size()) throw std::logic_error("lengths of another rule list");
  std::vector<engine_step> steps;
  steps.reserve(actions.size());
  for (std::size_t r = 0; r < actions.size(); ++r) steps.push_back(step_of(actions[r], lengths[r]));
  return steps;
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

namespace {

double reported_real(icm_host& h, const real_conversion& c, Name text, const location& where) {
  if (!c.complete) icm_report(h.ctx, Severity::Error, &where, "'%s' is not a real number.", text);
  // Once per number: counted inline when only counted.
  if (!icm_counted_only(h.ctx, Severity::Debug))
    icm_report(h.ctx, Severity::Debug, &where, "Real conversion result: '%#.5g'.", c.value);
  return c.value;
}

// A short form converts by short_decimal_value both here and in
// convert_real_text, from the same digits and power of ten.
real_conversion converted_number(const number_digits& digits, Name text) {
  real_conversion c;
  if (!digits.short_form ||
      !short_decimal_value(digits.digits, digits.scale, digits.negative, c.value))
    return convert_real_text(text);
  c.converted = c.complete = true;
  return c;
}

// The conversion of a NUMBER's text, from the digits the scanner read when
// it still holds them.
real_conversion converted_number(icm_host& h, Name text) {
  const number_digits* digits = h.scanner().digits_of(text);
  return digits ? converted_number(*digits, text) : convert_real_text(text);
}

}  // namespace

double reported_row_number(icm_host& h, const number_run& run, std::size_t i, std::string& text) {
  text.assign(run.text_of(i));
  const location where = run.where(i);
  return reported_real(h, converted_number(run.numbers[i].digits, text.c_str()), text.c_str(),
                       where);
}

void take_real_number(icm_host& h, rule_context& r) {
  Name text = text_at(r, 2);
  r.result().set_real(reported_real(h, converted_number(h, text), text, r.loc(2)));
  r.span() = r.loc(2);
}

void take_integer(icm_host& h, rule_context& r) {
  Name t = text_at(r, 2);
  // Whole digits within the 32-bit range are their own value, as their
  // conversion and truncation give it, without a fraction (a shortcut of
  // the checks).
  real_conversion c;
  int32_t value = 0;
  const number_digits* digits = h.scanner().digits_of(t);
  if (digits && h.ctx.check_shortcuts && digits->short_form && digits->scale == 0 &&
      digits->digits <= INT32_MAX) {
    value = static_cast<int32_t>(digits->digits);
    if (digits->negative) value = -value;
    c.value = value;
    c.converted = c.complete = true;
  } else {
    c = digits ? converted_number(*digits, t) : convert_real_text(t);
    value = clamp_to_int32(c.value);
  }
  if (!c.complete)
    icm_report(h.ctx, Severity::Error, &r.loc(2), "'%s' is not an integer number.", t);
  else if (has_fraction(c.value))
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

namespace {

// What a value rule assumes for each kind of value, in the order of
// `assumed_value`: the result (a text, else the number 0 of its kind) and
// the two messages.
struct assumption {
  enum class result { text, real, integer } kind;
  const char* text;  // the assumed text, for kind text
  const char* assuming;
  const char* explanation;
};

constexpr assumption assumptions[] = {
    {assumption::result::text, "", "Assuming NODE_NAME is ''.",
     "Node names consist of alpha, numeric, and '_' characters only."},
    {assumption::result::text, "", "Assuming WORD is ''.",
     "Words are white space delineated sequences of any dark printing characters."},
    {assumption::result::text, "1:1", "Assuming SGR is '1:1'.",
     "An SGR ratio is 'SIGs:GNDs', without white space. SIGs and GNDs are positive integers."},
    {assumption::result::text, "", "Assuming TEXT_STRING is ''.",
     "A text string is basically the remainder of an input line.  It cannot be empty."},
    {assumption::result::text, "", "Assuming optional TEXT_STRING is ''.",
     "An optional text string is basically the remainder of an input line.  It may be empty."},
    {assumption::result::text, "", "Assuming TEXT_BLOCK is ''.",
     "A text block is everything until the next keyword.  It cannot be empty."},
    {assumption::result::text, "", "Assuming FILENAME is ''.",
     "A file name a sequence of lower case alpha, digits and '-', and an optional 3 character extension."},
    {assumption::result::real, nullptr, "Assuming Real NUMBER is '0.0'.",
     "A real number is an integer, a real, or either followed by an exponent or standard unit."},
    {assumption::result::integer, nullptr, "Assuming Integer NUMBER is '0'.",
     "An integer is a whole number.  If a decimal point is present, the fractional part must be zero."},
};
static_assert(std::size(assumptions) == static_cast<std::size_t>(assumed_value::integer) + 1);

}  // namespace

// An unreadable value: the default it is replaced by is announced by a DEBUG
// line beginning with "Assuming" and explained by an INFO line, both at the
// hint's location.  The recovery state is left as it is.
void assume_value(icm_host& h, rule_context& r, assumed_value value) {
  const assumption& a = assumptions[static_cast<std::size_t>(value)];
  switch (a.kind) {
    case assumption::result::text:
      r.result().set_text(h.intern(a.text));
      break;
    case assumption::result::real:
      r.result().set_real(0.0);
      break;
    case assumption::result::integer:
      r.result().set_integer(0);
      break;
  }
  icm_report(h.ctx, Severity::Debug, &r.loc(1), "%s", a.assuming);
  icm_report(h.ctx, Severity::Info, &r.loc(1), "%s", a.explanation);
}

}  // namespace tessary
