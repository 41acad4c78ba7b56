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
    {kS_OK, "The operation completed successfully.\r\n"},
    {kS_FALSE, "Incorrect function.\r\n"},
    {kE_FAIL, "Unspecified error\r\n"},
    {kE_NOTIMPL, "Not implemented\r\n"},
    {kE_POINTER, "Invalid pointer\r\n"},
    {kE_ABORT, "Operation aborted\r\n"},
    {kE_UNEXPECTED, "Catastrophic failure\r\n"},
    {kE_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.\r\n"},
    {kE_INVALIDARG, "The parameter is incorrect.\r\n"},
    {kE_ACCESSDENIED, "Access is denied.\r\n"},
    {kHResultFileNotFound, "The system cannot find the file specified.\r\n"},
    {kHResultPathNotFound, "The system cannot find the path specified.\r\n"},
    {kHResultResourceTypeNotFound, "The specified resource type cannot be found in the image file.\r\n"},
    {kHResultResourceNameNotFound, "The specified resource name cannot be found in the image file.\r\n"},
};

}  // namespace

std::string SystemMessage(HResult hr) {
  for (const auto& row : kMessages)
    if (row.code == hr) return row.text;
  char buf[40];
  std::snprintf(buf, sizeof buf, "Unknown error 0x%08X", static_cast<unsigned>(hr));
  return buf;
}

ComError::ComError(HResult hr, std::string description)
    : hr_(hr), description_(std::move(description)) {
  what_ = description_.empty() ? SystemMessage(hr_) : description_;
}

}  // namespace flnx
