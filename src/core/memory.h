#pragma once
// How the programs keep memory they free.

namespace pomini {

// Memory freed after a big answer (the rows of a list of thousands of
// workers, an answer's text) is kept for the next one rather than handed back
// to the system at once and faulted in again, page by page, a moment later.
// Blocks up to 32 MiB come from the heap, and up to 64 MiB of free heap stays
// mapped: where the allocator's own tuning arrives after its first big block
// is freed, taken from the start. Called first thing in main().
void keepFreedMemoryForReuse();

}  // namespace pomini
