// The one lookup by name over a list of records that carry a `name`, for
// the grammar actions (lists still growing) and the checks (lists complete).
//
// The position of the first record of each name in a list of named records
// that grows only at its end and whose entries keep their names.  The index
// catches up with the entries appended since the last question, and starts
// afresh when asked about another list, so a lookup costs constant time
// instead of a walk over the list.
#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "support/name_table.hpp"

namespace tessary {

class first_of_name {
 public:
  template <class Record>
  std::optional<std::size_t> find(const std::vector<Record*>& list, Name name) {
    if (&list != list_ || list.size() < indexed_) {
      list_ = &list;
      by_name_.clear();
      indexed_ = 0;
    }
    for (; indexed_ < list.size(); ++indexed_) by_name_.emplace(list[indexed_]->name, indexed_);
    auto found = by_name_.find(name);
    if (found == by_name_.end()) return std::nullopt;
    return found->second;
  }

 private:
  const void* list_ = nullptr;
  std::size_t indexed_ = 0;
  std::unordered_map<Name, std::size_t> by_name_;
};

}  // namespace tessary
