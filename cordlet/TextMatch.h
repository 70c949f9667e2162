#pragma once

#include <string>

namespace cordlet {

// Compares two UTF-8 texts without regard to letter case. Texts that are not
// valid UTF-8 must be equal byte for byte.
bool equalIgnoringCase(const std::string& a, const std::string& b);

} // namespace cordlet
