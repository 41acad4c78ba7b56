// The error the platform layer raises where the original platform raised a COM error: an HRESULT,
// the failing call's own description, and the system's message text for the code.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace flnx {

using HResult = std::int32_t;

constexpr HResult kS_OK = 0;
constexpr HResult kS_FALSE = 1;
constexpr HResult kE_FAIL = HResult(0x80004005u);
constexpr HResult kE_NOTIMPL = HResult(0x80004001u);
constexpr HResult kE_POINTER = HResult(0x80004003u);
constexpr HResult kE_ABORT = HResult(0x80004004u);
constexpr HResult kE_UNEXPECTED = HResult(0x8000FFFFu);
constexpr HResult kE_OUTOFMEMORY = HResult(0x8007000Eu);
constexpr HResult kE_INVALIDARG = HResult(0x80070057u);
constexpr HResult kE_ACCESSDENIED = HResult(0x80070005u);
constexpr HResult kHResultFileNotFound = HResult(0x80070002u);
constexpr HResult kHResultPathNotFound = HResult(0x80070003u);
constexpr HResult kHResultResourceTypeNotFound = HResult(0x80070715u);
constexpr HResult kHResultResourceNameNotFound = HResult(0x80070716u);

constexpr bool Failed(HResult hr) { return hr < 0; }
// HRESULT_FROM_WIN32
constexpr HResult HResultFromWin32(std::uint32_t code) {
  return code == 0 ? 0 : HResult((code & 0xFFFFu) | 0x80070000u);
}

// The system's message for a code, or "Unknown error 0x%X" for a code the table lacks
// (without the trailing line break, as the COM error wrapper gives it).
std::string SystemMessage(HResult hr);

class ComError : public std::exception {
 public:
  explicit ComError(HResult hr, std::string description = {});
  HResult Code() const noexcept { return hr_; }
  const std::string& Description() const noexcept { return description_; }
  std::string ErrorMessage() const { return SystemMessage(hr_); }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  HResult hr_;
  std::string description_;
  std::string what_;
};

}  // namespace flnx
