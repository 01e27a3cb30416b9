// How long a test waits for an event before it fails: far above what a busy machine takes, far
// below ctest's own time-out, so that a lost event fails its test instead of hanging the run.
#pragma once

inline constexpr int kEventPatienceMs = 20000;
