// Compiled XSLT stylesheets of the embedded resources (what transformNode gave the system), over
// libxslt. A stylesheet is compiled the first time its resource is asked for and then shared,
// read-only, by every caller on any thread until the process ends; callers hold it through a
// shared_ptr that counts no references (the cache alone owns it). Its xsl:include and xsl:import resolve only inside the embedded files; a
// transformation may read and write nothing at all (no document(), no output files).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/xml/document.h"

namespace flnx::xml {

class Stylesheet {
 public:
  // The compiled stylesheet of an embedded resource, or nullptr when the id names no embedded
  // stylesheet or it does not compile (`error`, when given, then says why).
  static std::shared_ptr<const Stylesheet> FromResource(std::uint16_t resourceId, std::string* error = nullptr);

  // What the compiler reported without failing, such as the notice that the SAT's
  // version="2.0" stylesheets run as XSLT 1.0.
  const std::vector<std::string>& CompileMessages() const { return messages_; }

  // Applies the stylesheet to the document and returns its text output (the cadena, for the
  // SAT's stylesheets, whose output method is text). nullopt when the transformation fails;
  // `error`, when given, then holds libxslt's messages.
  std::optional<std::string> TransformToText(const Document& source, std::string* error = nullptr) const;

  ~Stylesheet();
  Stylesheet(const Stylesheet&) = delete;
  Stylesheet& operator=(const Stylesheet&) = delete;

  struct Compiled;

 private:
  Stylesheet() = default;
  static const std::pair<std::shared_ptr<const Stylesheet>, std::string>& Cached(std::uint16_t resourceId);
  Compiled* compiled_ = nullptr;
  std::vector<std::string> messages_;
};

}  // namespace flnx::xml
