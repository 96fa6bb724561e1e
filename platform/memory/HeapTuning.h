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
// The price is memory: after a long study was let go of, its memory stays
// with the process for the next read rather than going back to the system.
//
// The one switch: with TIRLU_HEAP_TUNING set to "0" neither this nor
// `adviseThreadHeap` changes anything, so a measure or a test can run the
// process with the C library's own settings.
void tuneHeaps();
bool heapsTuned();

// Hands the free memory of every heap back to the system, for a thread
// that has just let go of a long study's read: what the read made and let
// go of would otherwise stay with the process for as long as it runs.
void giveBackFreeMemory();

// Asks for large pages on the heap the C library gave the calling thread,
// once per thread; a thread on the main heap is left as `tuneHeaps` set it.
// Helper threads that build years of rows call it before their first slice:
// each of them fills tens of megabytes of its own heap.
void adviseThreadHeap();

}  // namespace vamsu
