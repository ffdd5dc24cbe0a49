#pragma once
// LUMORA_ADDRESS_SANITIZER is 1 in a build under AddressSanitizer, whichever compiler made it: gcc says so
// by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef LUMORA_ADDRESS_SANITIZER
#define LUMORA_ADDRESS_SANITIZER 0
#endif
