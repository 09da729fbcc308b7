// The dispatch table as the build derived it from the rules, read in place.  The program
// that derives it links its own built_rule_dispatch instead, which derives
// the table there and then.
#include "scanner/rule_dispatch.hpp"

namespace tessary {

namespace {
#include "rule_dispatch_data.inc"
}  // namespace

dispatch_view built_rule_dispatch() {
  return {dispatch_data::rules,         dispatch_data::by_first, dispatch_data::one_character,
          dispatch_data::skips_blanks,  dispatch_data::narrowed, dispatch_data::by_second};
}

}  // namespace tessary
