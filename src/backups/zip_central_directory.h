// Reads entry names straight from a ZIP archive's central directory, for the archive reader only.
//
// libzip hands a stored name back with every NUL turned into a space, so a reader that must see the
// name as stored reads it here and compares. Pure reading through pread; any thread.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"

namespace brelin {

// The names of the central directory's entries in their order, byte for byte as stored. The end record is
// the last one whose comment reaches the end of the file (ZIP64 end records are followed). Fails with a
// short description when the file cannot be read or the records do not fit in it.
[[nodiscard]] Result<std::vector<std::string>, std::string> read_stored_entry_names(int fd);

}  // namespace brelin
