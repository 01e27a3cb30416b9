// Linux file services the Windows ones become: private temporary folders and files created
// exclusively, so nobody else can read them or put a file of theirs in their place. Paths are
// the file system's bytes.
#pragma once

#include "clsString.h"

#include <cstddef>

// Creates a new folder of mode 0700 directly below parent (which must exist), named name, or
// name with a number after it when name is taken. Its path, or empty on failure.
quilbase::clsString CreatePrivateFolder(const quilbase::clsString& parent, const quilbase::clsString& name);
// Creates path (which must not exist) with mode 0600 and writes the bytes; false when the file
// existed or anything failed, leaving no partial file behind.
bool WriteNewFile(const quilbase::clsString& path, const void* data, std::size_t size);
// Writes the bytes in place of path's file (a link's target), whole or not at all: the old file
// stays as it was unless everything was written, flushed and closed. On false, errno holds the
// cause (0 when the system gave none).
bool ReplaceFileBytes(const quilbase::clsString& path, const void* data, std::size_t size);
// A file that exists but that the user may not write (no write permission bit, or refused).
bool IsReadOnlyFile(const quilbase::clsString& path);
