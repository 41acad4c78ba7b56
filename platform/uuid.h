// Random (version 4) UUIDs in their 36-character text form, from OpenSSL's random generator.
#pragma once

#include <optional>
#include <string>

namespace flnx {

// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower-case hexadecimal; nullopt when the random
// generator cannot deliver.
std::optional<std::string> NewUuidText();

// Test seams: every following NewUuidText() returns this text (nullopt restores random UUIDs),
// or fails as a broken generator would.
void SetUuidForTests(std::optional<std::string> fixed);
void SetUuidFailureForTests(bool fail);

}  // namespace flnx
