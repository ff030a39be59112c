// Whether the tests run in the sanitizer build (.ci/run's second pass).
#pragma once

namespace talvenor::test {

// AddressSanitizer reserves terabytes of address space for its shadow memory and keeps freed
// blocks in quarantine: a capped address space cannot start such a program, and its resident
// memory says nothing about ours. Tests that cap or weigh memory leave that out under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace talvenor::test
