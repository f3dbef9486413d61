#pragma once

#include "conversion/Dialogs.h"

#include <optional>
#include <string>

namespace vorel::test {

// Stands in for the user at the two dialogs: answers from a script and notes what was asked.
class ScriptedDialogs : public Dialogs {
public:
    // nullopt cancels. An empty output answer accepts the proposed name in the input's folder.
    std::optional<std::string> input;
    std::optional<std::string> output = std::string();

    bool askedForOutput = false;
    std::string proposedName;
    std::string folder;

    std::optional<std::string> askInputPath() override { return input; }
    std::optional<std::string> askOutputPath(const std::string& proposed,
                                             const std::string& inputPath) override {
        askedForOutput = true;
        proposedName = proposed;
        const std::size_t slash = inputPath.find_last_of("/\\");
        folder = slash == std::string::npos ? "" : inputPath.substr(0, slash + 1);
        if (output && output->empty())
            return folder + proposed;
        return output;
    }
};

} // namespace vorel::test
