#pragma once

namespace vamsu {

// Sets the C library's heaps for a process that builds years of study rows
// on every core and later lets go of them all at once, which is what
// reading a long study, and reading it again after another device changed
// it, does. Called once, first thing in main.
//
// - Small blocks that are let go of merge with their free neighbours at
//   once. Kept apart on the side (the default for blocks up to 128 bytes,
//   which is nearly every part of a row), a study's hundreds of thousands
//   of them came back to the next read one by one, in the reverse order of
//   their freeing and spread over all the memory the study had held; merged,
//   they form long runs that the next read fills front to back.
// - While the app starts, a heap grows in large steps and hands nothing
//   back as blocks are let go of. The start's read fills the heap of every
//   pool thread at once, and with small steps a thread's heap is made ready
//   page by page: one call into the system for every 4 KB (5,700 of them at
//   the start on the ten-year study, 255 in large steps), each taking the
//   process's memory map for writing, which stalls the page faults of all
//   other threads. In large steps each thread's heap is made ready whole at
//   its first block, and stays so when it later hands memory back.
// - From the first give-back on (`giveBackFreeMemory`, once the start's
//   work has run out), a heap keeps little free room at its top and hands
//   the rest back as blocks are let go of. The C library's trim leaves the
//   top of a thread's heap alone, so with the start's settings each thread
//   kept all it had ever held: every read of another device's change left
//   more behind, on whichever threads had happened to build its rows (ten
//   reads of the ten-year study in the cloud folder: 46 MB more than before
//   the first, 6 MB now). A heap hands memory back only once its top holds
//   2 MB free, not every 128 KB as by default, which held a heap's lock that
//   the UI thread wanted time and again while a pool thread let go of a
//   study. The price: a read again touches new pages where it found them
//   ready before (the ten-year study's, 49 ms against 32).
//
// No heap asks for large pages. A large page that is partly in use stays
// whole, and the kernel gathers the free pages around used ones back into
// large pages, so that a heap held what it let go of in 2 MB pieces (50 to
// 70 MB of them after ten reads again); with the heaps handing memory back,
// the advice made neither the start nor a read again measurably faster.
// Buffers that are let go of whole ask for them (`LargePages.h`).
//
// The one switch: with TIRLU_HEAP_TUNING set to "0" this changes nothing,
// so a measure or a test can run the process with the C library's own
// settings. Under a sanitizer, whose heaps are its own, neither call does
// anything.
void tuneHeaps();
bool heapsTuned();

// Hands the free memory of every heap back to the system, for the pool once
// a long study's read, its lists and its trees have let go of what they
// made on the way: it would otherwise stay with the process for as long as
// it runs (the ten-year study's start held 100 MB more than an empty
// folder's, 60 MB with it). The first call ends the start's settings.
void giveBackFreeMemory();

}  // namespace vamsu
