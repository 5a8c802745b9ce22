#pragma once

// The slot of a virtual operation in its class's virtual table, for the tests that hold the
// slot order the libraries rely on. Under the Itanium C++ ABI a pointer to a virtual member
// function holds 1 + the byte offset of its slot in the virtual table; slots 0 and 1 are the
// two destructor entries.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace slot_test {

template <typename Sig, typename C>
long SlotOf(Sig C::*member) {
  struct Raw {
    std::ptrdiff_t ptr;
    std::ptrdiff_t adj;
  } raw;
  static_assert(sizeof(member) == sizeof(raw));
  std::memcpy(&raw, &member, sizeof raw);
  if ((raw.ptr & 1) == 0) return -1;  // not a virtual member
  return static_cast<long>((raw.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

struct SlotCase {
  std::string name;
  long slot;
};

template <typename C, typename Sig>
using MemberOf = Sig C::*;

// The operations of cases sit in consecutive slots from first on.
inline void ExpectConsecutiveFrom(long first, std::vector<SlotCase> const& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i) + ": " + cases[i].name);
    EXPECT_EQ(cases[i].slot, first + static_cast<long>(i));
  }
}

}  // namespace slot_test

// One operation by name and signature; the signature picks the overload.
#define VORN_SLOT(Class, Name, ...)                                                \
  slot_test::SlotCase {                                                            \
    #Name, slot_test::SlotOf(static_cast<slot_test::MemberOf<Class, __VA_ARGS__>>( \
               &Class::Name))                                                      \
  }
