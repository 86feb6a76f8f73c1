// The short sleep that paces long enumerations.
#ifndef BBKCONV_PLATFORM_PAUSE_H_
#define BBKCONV_PLATFORM_PAUSE_H_

#include <chrono>
#include <thread>

namespace bbkconv {

inline void PauseOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_PAUSE_H_
