// The memory allocator: tuning for a process that makes one large run and ends, and giving memory
// back for one that stays open.
#pragma once

namespace corvane {

// Keeps freed memory in the process and takes new memory from the system in large steps, so a run
// with a million lines does not pay for a system call and fresh pages for every few lines. Only
// for a program that ends after its run (the memory is not given back); call once at program
// start. Does nothing where the C library offers no such tuning.
void TuneAllocatorForLargeRuns();

// Gives the memory this process holds without using it (free heap pages, the line store's spare
// slabs) back to the system; for a program that stays open after a large run.
void ReturnFreeMemory();

}  // namespace corvane
