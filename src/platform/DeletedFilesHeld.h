#pragma once
// Space that deleted files still hold. A file deleted while open (a recording played back in this
// program) keeps its blocks until the last descriptor closes: the file system does not count them
// free yet, though nothing can use the file any more and the space comes back by itself.
#include <cstdint>
#include <sys/types.h>

// Bytes held by regular files this process has open that no name leads to any more, on the file
// system of the given device (st_dev).
uint64_t BytesHeldByDeletedOpenFiles(dev_t device);
