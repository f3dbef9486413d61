#pragma once

#include "conversion/Dialogs.h"
#include "conversion/Job.h"
#include "platform/FileSystem.h"

namespace vorel {

// The whole work of one start of the desktop program: ask for the input, open it, ask for the
// output's path with the proposed name preset (NAME.bin for an image, NAME.txt for a dump), and
// write it as the Job does: an existing output is replaced only once every byte is written, and
// left exactly as it was after a failure or a cancel. An empty answer to either question is a
// cancel. An image that no dump can hold fails before the second question, with nothing created.
JobResult runConversion(Dialogs& dialogs, FileSystem& files, const Settings& settings = {});
JobResult runDumpWriting(Dialogs& dialogs, FileSystem& files, const Settings& settings = {});

} // namespace vorel
