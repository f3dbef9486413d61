#pragma once

#include <string>
#include <string_view>

namespace vorel {

// A file name as a message shows it: control characters escaped (\n, \t, \033, ...), as are the
// C1 controls and bytes that are not UTF-8, so that a message stays on one line and a name cannot
// move the cursor or recolour the terminal. Everything else, backslashes included, stays as it is.
std::string shownName(std::string_view name);

} // namespace vorel
