// Helpers of the XML tests: outside oracles (xmllint, xsltproc) and the SAT's sample files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace flnx::test {

// The canonical form (C14N) of an XML text, as xmllint --c14n writes it; "ERROR: ..." when
// xmllint cannot read the text.
std::string Canonical(std::string_view xml);

// The SAT's sample documents of one folder ("cfdi40" or "ret20"), sorted by name.
std::vector<std::string> SamplePaths(std::string_view folder);

std::string FileName(const std::string& path);

}  // namespace flnx::test
