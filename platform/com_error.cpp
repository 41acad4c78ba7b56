/*
 * Turns an HRESULT into message text through a fixed table, and builds ComError's what() text from
 * it. SystemMessage is a linear search with a hexadecimal fallback; ComError prefers the caller's
 * description and only falls back to that message.
 */
#include "platform/com_error.h"

#include <cstdio>

namespace flnx {
namespace {

struct MessageRow {
  HResult code;
  const char* text;
};

// Texts as the system's message table gives them for the codes this library raises or reports.
constexpr MessageRow kMessages[] = {
    {kS_OK, "The operation completed successfully."},
    {kS_FALSE, "Incorrect function."},
    {kE_FAIL, "Unspecified error"},
    {kE_NOTIMPL, "Not implemented"},
    {kE_POINTER, "Invalid pointer"},
    {kE_ABORT, "Operation aborted"},
    {kE_UNEXPECTED, "Catastrophic failure"},
    {kE_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {kE_INVALIDARG, "The parameter is incorrect."},
    {kE_ACCESSDENIED, "Access is denied."},
    {kHResultFileNotFound, "The system cannot find the file specified."},
    {kHResultPathNotFound, "The system cannot find the path specified."},
    {kHResultResourceTypeNotFound, "The specified resource type cannot be found in the image file."},
    {kHResultResourceNameNotFound, "The specified resource name cannot be found in the image file."},
    // WinINet's texts for the network failures the HTTP client reports.
    {HResult(0x80072EE2u), "The operation timed out"},
    {HResult(0x80072EE5u), "The URL is invalid"},
    {HResult(0x80072EE6u), "The URL does not use a recognized protocol"},
    {HResult(0x80072EE7u), "The server name or address could not be resolved"},
    {HResult(0x80072EFDu), "A connection with the server could not be established"},
    {HResult(0x80072EFFu), "The connection with the server was reset"},
    {HResult(0x80072F0Du), "The certificate authority is invalid or incorrect"},
    {HResult(0x80072F78u), "The server returned an invalid or unrecognized response"},
    {HResult(0x80072F7Du), "An error occurred in the secure channel support"},
};

}  // namespace

std::string SystemMessage(HResult hr) {
  for (const auto& row : kMessages)
    if (row.code == hr) return row.text;
  // The cast to unsigned prints a negative code as eight hex digits, so HResult(0x80070020u) gives
  // "Unknown error 0x80070020"; 40 bytes hold the longest such text.
  char buf[40];
  std::snprintf(buf, sizeof buf, "Unknown error 0x%X", static_cast<unsigned>(hr));
  return buf;
}

ComError::ComError(HResult hr, std::string description)
    : hr_(hr), description_(std::move(description)) {
  // what_ is fixed here so what() can return a pointer that stays valid while the error lives:
  // ComError(kE_FAIL) gives "Unspecified error", and a non-empty description replaces that text.
  what_ = description_.empty() ? SystemMessage(hr_) : description_;
}

}  // namespace flnx
