// The dispatch table as the build derived it from the rules.  The program
// that derives it links its own built_rule_dispatch instead, which derives
// the table there and then.
#include <algorithm>
#include <iterator>

#include "scanner/rule_dispatch.hpp"

namespace tessary {

namespace {
#include "rule_dispatch_data.inc"
}  // namespace

rule_dispatch built_rule_dispatch() {
  rule_dispatch d;
  d.rules.assign(std::begin(dispatch_data::rules), std::end(dispatch_data::rules));
  std::copy(std::begin(dispatch_data::by_first), std::end(dispatch_data::by_first),
            d.by_first.begin());
  std::copy(std::begin(dispatch_data::one_character), std::end(dispatch_data::one_character),
            d.one_character.begin());
  std::copy(std::begin(dispatch_data::skips_blanks), std::end(dispatch_data::skips_blanks),
            d.skips_blanks.begin());
  std::copy(std::begin(dispatch_data::narrowed), std::end(dispatch_data::narrowed),
            d.narrowed.begin());
  d.by_second.assign(std::begin(dispatch_data::by_second), std::end(dispatch_data::by_second));
  return d;
}

}  // namespace tessary
