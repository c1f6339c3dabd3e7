// Whether the build has threads to start: WebAssembly built without them has
// none, and the decode then runs on the calling thread alone.
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool THREADS_BUILT = false;
#else
constexpr bool THREADS_BUILT = true;
#endif
