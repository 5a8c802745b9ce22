#pragma once

// Whether this build runs under AddressSanitizer: the pools of the model and the codecs then
// take every piece from the heap, so that memory used after its release is found.
#if defined(__SANITIZE_ADDRESS__)
#define VORN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef VORN_ADDRESS_SANITIZER
#define VORN_ADDRESS_SANITIZER 0
#endif

inline constexpr bool kVORNAddressSanitizer = VORN_ADDRESS_SANITIZER != 0;
