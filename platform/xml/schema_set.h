// Schema collections and validation (what XMLSchemaCache60 and validate gave the system), over
// libxml2's XSD validator, for the SAT schemas embedded in the library.
//
// A SchemaSet is the caller's own small object: the list of namespaces it was given and the
// embedded schema that serves each. The compiled form of a set is built once per process for
// each distinct list and shared, read-only, by every SchemaSet with the same list, on any
// thread; so is the check that a single embedded schema parses and compiles. Imports and
// includes resolve only inside the embedded files, never on disk or the network.
//
// A ValidationReport holds Node handles into the validated Document: it is valid while that
// Document lives and unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xml/document.h"

namespace flnx::xml {

struct ValidationError {
  Node node;         // the element the error is about; null for an error of the whole document
  int line = 0;      // where that element's start tag closes in the parsed text; 0 if unknown
  int column = 0;
  std::string reason;
};

class ValidationReport {
 public:
  bool Valid() const { return errors_.empty(); }
  const std::vector<ValidationError>& Errors() const { return errors_; }
  // The first error in validation order, as validating the whole document reports it.
  const ValidationError* First() const { return errors_.empty() ? nullptr : &errors_.front(); }
  // What validating `node` alone in its context reports: the first error about the node or one
  // of its descendants, or nullptr when that subtree is valid.
  const ValidationError* FirstWithin(Node node) const;

  void Add(ValidationError error) { errors_.push_back(std::move(error)); }

 private:
  std::vector<ValidationError> errors_;
};

// Whether the embedded resource parses as XML (checked once per process); false for unknown ids.
bool EmbeddedResourceParses(std::uint16_t resourceId);

class SchemaSet {
 public:
  // The collection's add: the embedded schema `resourceId` serves `namespaceUri` (replacing an
  // earlier schema of that namespace). Raises ComError when the id names no embedded schema,
  // when the schema's target namespace differs from `namespaceUri`, or when it does not compile;
  // the description says which.
  void AddResource(std::uint16_t resourceId, std::string_view namespaceUri);

  std::size_t Length() const { return entries_.size(); }
  const std::string& NamespaceUri(std::size_t index) const { return entries_.at(index).first; }

  // Validates the whole document against the set. The first call for a given list of
  // namespaces compiles the set; a set that cannot be compiled reports that as one error.
  ValidationReport Validate(const Document& document) const;

 private:
  std::vector<std::pair<std::string, std::uint16_t>> entries_;
};

}  // namespace flnx::xml
