// COMMON_SANITIZED: this translation unit is built with AddressSanitizer or
// ThreadSanitizer, which watch the C library's allocations and map terabytes
// of shadow memory.
#ifndef COMMON_SANITIZED_H
#define COMMON_SANITIZED_H

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define COMMON_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define COMMON_SANITIZED 1
#endif
#endif

#endif
