#pragma once

namespace vamsu {

// Sets the C library's heaps for a process that builds years of study rows
// on every core and later lets go of them all at once, which is what
// reading a long study, and reading it again after another device changed
// it, does. Called once, first thing in main.
//
// - A heap grows in large steps and keeps that much free room at its top.
//   By default it grows and shrinks a few hundred kilobytes at a time, and
//   every step takes the process's memory map for writing, which stalls the
//   page faults of all other threads; what was handed back is faulted in
//   again, page by page, at the next read.
// - Small blocks that are let go of merge with their free neighbours at
//   once. Kept apart on the side (the default for blocks up to 128 bytes,
//   which is nearly every part of a row), a study's hundreds of thousands
//   of them came back to the next read one by one, in the reverse order of
//   their freeing and spread over all the memory the study had held; merged,
//   they form long runs that the next read fills front to back. The thread's
//   own cache of recently freed blocks stays as it is.
//
// The price is memory: a heap keeps up to the room below free after a long
// study was let go of, rather than handing it back to the system.
void tuneHeaps();

}  // namespace vamsu
