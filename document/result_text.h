// A result value of a document: a UTF-8 text that may be absent (never set), with the
// Windows-1252 and UTF-16 forms that the exports hand out made on first request and kept with the
// value, so repeated requests return the same pointer until the value is replaced.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace flnx::timbrado {

class ResultText {
 public:
  ResultText() = default;
  ResultText(std::string_view utf8) : value_(std::string(utf8)) {}  // NOLINT: implicit by design
  ResultText(const char* utf8) : ResultText(std::string_view(utf8)) {}  // NOLINT
  ResultText(std::nullopt_t) {}  // NOLINT
  ResultText(const ResultText& other) : value_(other.value_) {}
  ResultText& operator=(const ResultText& other);
  ResultText& operator=(std::string_view utf8);
  ResultText& operator=(const char* utf8) { return *this = std::string_view(utf8); }
  ResultText& operator=(std::nullopt_t);

  bool HasValue() const { return value_.has_value(); }
  // The text, or "" when absent: every consumer treats an absent value as empty.
  const std::string& Text() const;
  const std::optional<std::string>& Value() const { return value_; }

  // Null when absent; otherwise valid until the value is replaced or destroyed.
  const char* AnsiCStr() const;
  const char16_t* WideCStr() const;

 private:
  void Forget();

  std::optional<std::string> value_;
  mutable std::unique_ptr<std::string> ansi_;
  mutable std::unique_ptr<std::u16string> wide_;
};

bool operator==(const ResultText& a, std::string_view b);

}  // namespace flnx::timbrado
