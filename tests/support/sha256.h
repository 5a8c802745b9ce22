#pragma once

// The SHA-256 digest of bytes, for tests that pin a golden output by its hash.

#include <string>

namespace test_support {

// FIPS 180-4; 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string const& bytes);

}  // namespace test_support
