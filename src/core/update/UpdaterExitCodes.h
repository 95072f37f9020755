#pragma once

// How the updater ends, as the program that starts it reads the exit code.
inline constexpr int kUpdaterExitOk = 0;
inline constexpr int kUpdaterExitJobRefused = 1;     // the job file was refused; nothing was sent
inline constexpr int kUpdaterExitTransferFailed = 2; // the device did not take the update, or it was cancelled
