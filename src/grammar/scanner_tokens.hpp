// The scanner as the parser engine's token source.
#pragma once

#include "context/location.hpp"
#include "context/semantic_value.hpp"
#include "scanner/scanner.hpp"

namespace tessary {

class scanner_tokens {
 public:
  explicit scanner_tokens(Scanner& scanner) : scanner_(scanner) {}

  int next_token() { return scanner_.scan_next_token(); }
  const semantic_value& token_value() const { return scanner_.token_value(); }
  const location& token_location() const { return scanner_.token_location(); }

  Scanner& scanner() { return scanner_; }

 private:
  Scanner& scanner_;
};

}  // namespace tessary
