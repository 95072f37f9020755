#pragma once

// Catalogue entries that more than one window shows.
namespace WindowText {
inline constexpr int kAskExitWithoutSaving = 1336;
} // namespace WindowText
