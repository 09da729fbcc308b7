// The value cell of the parser's value stack and of the scanner's token value.
//
// One 8-byte cell holds a text, a 32-bit integer, a double or a reference to
// a record, as each grammar symbol defines its value.  The cell does not know
// which; like the parser it serves, it only stores bits, so an empty rule that
// starts from the cell above the stack top sees whatever was stored there.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "support/name_table.hpp"

namespace tessary {

class semantic_value {
 public:
  semantic_value() = default;

  Name text() const { return load<Name>(); }
  int32_t integer() const { return load<int32_t>(); }
  double real() const { return load<double>(); }
  template <class Record>
  Record* record() const {
    return load<Record*>();
  }

  void set_text(Name t) { store(t); }
  void set_integer(int32_t i) { store(i); }
  void set_real(double d) { store(d); }
  template <class Record>
  void set_record(Record* r) {
    store(r);
  }

  friend bool operator==(const semantic_value& a, const semantic_value& b) {
    return a.bits_ == b.bits_;
  }

 private:
  template <class T>
  T load() const {
    static_assert(sizeof(T) <= sizeof(bits_) && std::is_trivially_copyable_v<T>);
    T out;
    std::memcpy(&out, &bits_, sizeof(T));
    return out;
  }
  template <class T>
  void store(T v) {
    static_assert(sizeof(T) <= sizeof(bits_) && std::is_trivially_copyable_v<T>);
    bits_ = 0;
    std::memcpy(&bits_, &v, sizeof(T));
  }

  uint64_t bits_ = 0;
};

}  // namespace tessary
