#pragma once

#include <optional>
#include <string>

namespace vorel {

// What the conversion run asks of its frame: the two paths. An empty answer is a cancel.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual std::optional<std::string> askInputPath() = 0;
    // `proposedName` carries no folder; the dialog starts in the folder of `inputPath`.
    virtual std::optional<std::string> askOutputPath(const std::string& proposedName,
                                                     const std::string& inputPath) = 0;
};

} // namespace vorel
