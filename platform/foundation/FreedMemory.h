#pragma once

namespace corvanta {

// Gives the system back the pages that memory freed by any thread left unused. The allocator keeps
// what each thread freed for that thread's later use; after a one-off job of hundreds of megabytes
// (a large history, a long journal) the next job, on another thread, would take fresh pages beside
// them. Costs a walk over the free memory: for after such jobs, off the main thread.
void returnFreedMemory();

}  // namespace corvanta
