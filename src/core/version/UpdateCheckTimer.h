#pragma once

class QTimer;
struct AppState;

// When the version check runs on its own: a minute after the program starts,
// then every two hours, while the internet and the update check are both on.
namespace UpdateCheckTimer {
constexpr int kFirstMs = 60000;
constexpr int kRepeatMs = 7200000;

// A new timer: stopped, its first check a minute after it starts.
void setUp(QTimer& timer);
// Runs the timer while the settings allow the check and stops it otherwise.
// A timer that already runs keeps its count: switching it on again is no restart.
void follow(QTimer& timer, const AppState& state);
// After a check: the next one two hours from now.
void startRepeating(QTimer& timer);
} // namespace UpdateCheckTimer
