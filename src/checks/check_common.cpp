#include "checks/check_common.hpp"

#include <cstddef>
#include <functional>
#include <unordered_set>

namespace tessary {

name_lookups::name_lookups(parse_context& ctx, const icm_file* file, const icm_family* family)
    : ctx_(ctx) {
  if (file) sections_.records = &file->sections;
  if (family) {
    pin_maps_.records = &family->pin_maps;
    node_maps_.records = &family->node_maps;
  }
}

template <class Record>
Record* name_lookups::find(index<Record>& idx, Name name) {
  if (!idx.records || !name) return nullptr;
  // The records' names are interned, and so is nearly every name asked
  // about: a record found by the name as given is the one its interned text
  // finds.  Only a miss interns the text and, for a text from elsewhere,
  // asks again.
  auto position = idx.positions.find(*idx.records, name);
  if (!position) {
    const Name interned = ctx_.intern(name);
    if (interned != name) position = idx.positions.find(*idx.records, interned);
  }
  if (!position) return nullptr;
  Record* found = (*idx.records)[*position];
  found->used = 1;
  return found;
}

icm_section* name_lookups::section(Name name) {
  return find(sections_, name);
}
icm_pin_map* name_lookups::pin_map(Name name) {
  return find(pin_maps_, name);
}
icm_node_map* name_lookups::node_map(Name name) {
  return find(node_maps_, name);
}

std::vector<bool> has_later_twin(const std::vector<std::pair<Name, Name>>& keys) {
  struct key_hash {
    std::size_t operator()(const std::pair<Name, Name>& k) const {
      std::size_t h = std::hash<const void*>{}(k.first);
      return h ^ (std::hash<const void*>{}(k.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
  };
  // A model names a few maps: those are compared pairwise, without a set.
  if (keys.size() <= later_twin_few)
    return later_twins_pairwise(keys.size(), [&](std::size_t i) { return keys[i]; });
  std::vector<bool> twin(keys.size(), false);
  std::unordered_set<std::pair<Name, Name>, key_hash> later;
  later.reserve(keys.size());
  for (std::size_t i = keys.size(); i-- > 0;) twin[i] = !later.insert(keys[i]).second;
  return twin;
}

void check_length_kind(parse_context& ctx, const check_words& w, const location& at,
                       const icm_model* model, const icm_section* section, length_kind length) {
  if (length == length_kind::mult && section->derivation_method == w.distributed)
    icm_report(ctx, Severity::Error, &at,
               "Model '%s' incorrectly uses 'Mult=' with Distributed RLGC section '%s'.",
               model->name, section->name);
  if (length == length_kind::len && section->derivation_method == w.lumped)
    icm_report(ctx, Severity::Error, &at,
               "Model '%s' incorrectly uses 'Len=' with Lumped RLGC section '%s'.", model->name,
               section->name);
}

}  // namespace tessary
