#pragma once

// Test seam of the file writers: every checked file system step asks here
// first, so a test can make a step fail with an error of its choice (a full
// disk, an I/O error, a system without some call) without such a system.
// Off unless a test arms it.
namespace FileFaults {

// From now on, the `nth` step (1-based) fails with `error` (an errno value).
void failStep(int nth, int error);
// Every step named `step` fails with `error` until clear(); it does not count
// as a step for failStep().
void failAlways(const char* step, int error);
// Back to normal; the step count restarts.
void clear();
// Steps seen since the last failStep()/clear().
int stepsSeen();

// Called by the writers before each step: 0, or the errno to fail with.
// `step` names it: "create", "open", "write", "sync", "close", "rename",
// "exchange", "mkdir", "sync-folder".
int injected(const char* step);

} // namespace FileFaults
