#pragma once

namespace vamsu {

// Sets the C library's heaps for a process that builds years of study rows
// on every core and later lets go of them all at once, which is what
// reading a long study, and reading it again after another device changed
// it, does. Called once, first thing in main.
//
// - A heap grows in large steps and keeps that much free room at its top.
//   By default it grows a few hundred kilobytes at a time, and every step
//   takes the process's memory map for writing, which stalls the page
//   faults of all other threads.
// - Small blocks that are let go of merge with their free neighbours at
//   once. Kept apart on the side (the default for blocks up to 128 bytes,
//   which is nearly every part of a row), a study's hundreds of thousands
//   of them came back to the next read one by one, in the reverse order of
//   their freeing and spread over all the memory the study had held; merged,
//   they form long runs that the next read fills front to back.
// - A heap hands free memory back to the system only beyond a large
//   threshold. With blocks merged at once, a small block freed on the UI
//   thread takes its heap's lock, and a pool thread letting go of a long
//   study would hand memory back time and again while it holds that lock:
//   with the default threshold the UI thread now and then stalled for 15
//   to 26 ms.
//
// - The room the main heap grows into next asks for large pages before it
//   is first touched. On a virtual machine the first touch of each 4 KB
//   page is dear (about 10 µs here), and the UI thread builds its windows
//   and a study's lists in that room.
//
// Each still pays, with the study's rows in one block each and the free
// memory handed back when the pool runs dry (medians of interleaved runs
// of the ten-year study, `study_bench` and `startup_bench`): without any
// of it the study opened in a new process in 74 ms instead of 50, was read
// again after another device's change in 53 ms instead of 48, and its first
// screen took 3.2 times an empty folder's instead of 2.9; without the large
// steps alone it opened in 100 ms, without merging small blocks in 128 ms,
// without the high threshold in 107 ms, without large pages for the main
// heap in 74 ms and for the threads' heaps in 58 ms (with 4,000 new pages
// instead of 2,700).
//
// The price was memory: a long study let go of stayed with the process for
// the next read. The pool now hands it back when it runs out of work
// (`giveBackFreeMemory`); only the large steps still keep some 13 MB at the
// top of the threads' heaps, which the C library's trim leaves there.
//
// The one switch: with TIRLU_HEAP_TUNING set to "0" neither this nor
// `adviseThreadHeap` changes anything, so a measure or a test can run the
// process with the C library's own settings.
void tuneHeaps();
bool heapsTuned();

// Hands the free memory of every heap back to the system, for the pool once
// a long study's read, its lists and its trees have let go of what they
// made on the way: it would otherwise stay with the process for as long as
// it runs (the ten-year study's start held 100 MB more than an empty
// folder's, 60 MB with it).
void giveBackFreeMemory();

// Asks for large pages on the heap the C library gave the calling thread,
// once per thread; a thread on the main heap is left as `tuneHeaps` set it.
// Helper threads that build years of rows call it before their first slice:
// each of them fills tens of megabytes of its own heap.
void adviseThreadHeap();

}  // namespace vamsu
