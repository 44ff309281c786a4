#include "core/memory.h"

// <malloc.h> first: it is what defines __GLIBC__ (through <features.h>), so
// testing for glibc before any C library header is included never sees it.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace pomini {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace pomini
