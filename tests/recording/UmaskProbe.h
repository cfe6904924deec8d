#pragma once
// Counts the calls of umask() made inside this test program. Setting the umask is process-wide and racy, so
// a writer must never change it, not even for a moment to read it.
namespace umaskprobe {
void ResetCalls();
int Calls();
}  // namespace umaskprobe
