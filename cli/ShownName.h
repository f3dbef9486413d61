#pragma once

// The command line shows names as the desktop program's boxes do; the rule lives with the
// platform layer's portable half, which both frames share.
#include "platform/ShownName.h"

namespace vorel::cli {
using vorel::shownName;
} // namespace vorel::cli
