/*
 * Implements ResultText so that every assignment drops the cached Windows-1252 and UTF-16 forms,
 * which are rebuilt lazily on the next request. A pointer from AnsiCStr or WideCStr therefore
 * lives only until the next assignment.
 */
#include "document/result_text.h"

#include "platform/text.h"

namespace flnx::timbrado {

void ResultText::Forget() {
  ansi_.reset();
  wide_.reset();
}

// The self-check keeps the caches, so pointers a caller holds survive `x = x`.
ResultText& ResultText::operator=(const ResultText& other) {
  if (this != &other) {
    value_ = other.value_;
    Forget();
  }
  return *this;
}

ResultText& ResultText::operator=(std::string_view utf8) {
  value_ = std::string(utf8);
  Forget();
  return *this;
}

ResultText& ResultText::operator=(std::nullopt_t) {
  value_.reset();
  Forget();
  return *this;
}

const std::string& ResultText::Text() const {
  static const std::string kEmpty;
  return value_ ? *value_ : kEmpty;
}

const char* ResultText::AnsiCStr() const {
  if (!value_) return nullptr;
  if (!ansi_) ansi_ = std::make_unique<std::string>(Utf8ToAnsi(*value_));
  return ansi_->c_str();
}

const char16_t* ResultText::WideCStr() const {
  if (!value_) return nullptr;
  if (!wide_) wide_ = std::make_unique<std::u16string>(Utf8ToUtf16(*value_));
  return wide_->c_str();
}

// An absent value equals nothing, not even "".
bool operator==(const ResultText& a, std::string_view b) { return a.HasValue() && a.Text() == b; }

}  // namespace flnx::timbrado
