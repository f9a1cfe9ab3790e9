// The sizes every module agrees on. A check's own state lives in its
// ScenarioCheck (scenario_check.h).
#ifndef SCENCHECK_RUN_STATE_H_
#define SCENCHECK_RUN_STATE_H_

#include <cstddef>

// A line and every formatted text live in buffers of this size.
inline constexpr std::size_t kLineSize = 1024;
inline constexpr std::size_t kTextSize = 1024;
// A line is read as fgets reads it into such a buffer, given a limit of one
// byte less (1023, the terminator included): at most 1022 bytes of the line.
inline constexpr std::size_t kReadLimit = kLineSize - 1;
inline constexpr std::size_t kLineMax = kReadLimit - 1;
// The report path: at most 259 bytes plus the terminator.
inline constexpr std::size_t kPathSize = 260;

#endif  // SCENCHECK_RUN_STATE_H_
