#pragma once
// Whether this test program is built for ThreadSanitizer (clang's -fsanitize=thread or gcc's).
// Its runtime brings its own operator new, and it cannot see the hand-overs of Qt's own painting
// threads (which Qt uses for large pictures), so a few tests stand aside there and say so.

#if defined(__SANITIZE_THREAD__)
#define ORVIX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVIX_THREAD_SANITIZER 1
#endif
#endif
#ifndef ORVIX_THREAD_SANITIZER
#define ORVIX_THREAD_SANITIZER 0
#endif
