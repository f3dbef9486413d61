#pragma once

#include <string>
#include <vector>

namespace vorel {

// What the desktop program was started for, read from its arguments before any window system
// is brought up, so that --help and --version work without a display. Every other argument is a
// file to convert; one that begins with "-" is taken for a file only after "--" (a lone "-" is a
// name, as it is to other programs).
struct StartOptions {
    enum class Action { Convert, Help, Version, UnknownOption };
    Action action = Action::Convert;
    std::vector<std::string> files;
    std::string unknownOption; // as given
};

StartOptions readStartOptions(const std::vector<std::string>& arguments);

// The texts --help and --version print; the manual page (vorel-converter.1) says the same. The
// help in a box, where no console or stream leads to the person who started the program, is laid
// out for the box's proportional font.
extern const char kConverterHelp[];
extern const char kConverterHelpBox[];
std::string converterVersion();
// "Unknown option: -x.", the option shown with control characters escaped.
std::string unknownOptionMessage(const std::string& option);

} // namespace vorel
