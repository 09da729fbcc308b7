// The scanner as the parser engine's token source.
#pragma once

#include "context/location.hpp"
#include "context/semantic_value.hpp"
#include "scanner/scanner.hpp"

namespace tessary {

class scanner_tokens {
 public:
  explicit scanner_tokens(Scanner& scanner)
      : scanner_(scanner), value_(&scanner.token_value()), location_(&scanner.token_location()) {}

  int next_token() { return scanner_.scan_next_token(); }
  const semantic_value& token_value() const { return *value_; }
  const location& token_location() const { return *location_; }

  Scanner& scanner() { return scanner_; }

 private:
  Scanner& scanner_;
  // Where the scanner keeps the current token's value and location, which
  // stays put for its life.
  const semantic_value* value_;
  const location* location_;
};

}  // namespace tessary
