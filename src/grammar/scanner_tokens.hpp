// The scanner as the parser engine's token source.
#pragma once

#include "lalr/engine.hpp"
#include "scanner/scanner.hpp"

namespace tessary {

class scanner_tokens final : public token_source {
 public:
  explicit scanner_tokens(Scanner& scanner) : scanner_(scanner) {}

  int next_token() override { return scanner_.scan_next_token(); }
  const semantic_value& token_value() const override { return scanner_.token_value(); }
  const location& token_location() const override { return scanner_.token_location(); }

  Scanner& scanner() { return scanner_; }

 private:
  Scanner& scanner_;
};

}  // namespace tessary
