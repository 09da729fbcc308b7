/*
 * Finds sections, pin maps and node maps by name in one shared walk, marking the record found as
 * used.
 */
#include "context/records.hpp"

namespace tessary {

namespace {

template <class Record>
Record* find_named(name_table& names, const std::vector<Record*>& records, const char* name) {
  if (!name) return nullptr;
  // Compared by pointer below, so `names` must be the table that interned the records' names.
  Name interned = names.intern_name(name);
  for (Record* r : records) {
    if (r->name == interned) {
      // Of records sharing a name, only the first in the list is marked.
      r->used = 1;
      return r;
    }
  }
  return nullptr;
}

}  // namespace

icm_section* find_section(name_table& names, const icm_file* file, const char* name) {
  return file ? find_named(names, file->sections, name) : nullptr;
}

icm_pin_map* find_pin_map(name_table& names, const icm_family* family, const char* name) {
  return family ? find_named(names, family->pin_maps, name) : nullptr;
}

icm_node_map* find_node_map(name_table& names, const icm_family* family, const char* name) {
  return family ? find_named(names, family->node_maps, name) : nullptr;
}

}  // namespace tessary
