/*
 * Each given INPUT becomes, in order, the names the file layer expands it to, or the name itself
 * where nothing is expanded. A failure takes the INPUT's place rather than ending the list.
 */
#include "cli/Inputs.h"

namespace vorel::cli {

std::vector<Input> expandInputs(FileSystem& files, const std::vector<std::string>& given) {
    std::vector<Input> inputs;
    for (const std::string& name : given) {
        std::optional<std::vector<std::string>> matches;
        try {
            matches = files.expandWildcards(name);
        } catch (const Error& error) {
            inputs.push_back({name, error});
            continue;
        }
        // No expansion was done, so the name is kept as given.
        if (!matches) {
            inputs.push_back({name, std::nullopt});
        } else if (matches->empty()) {
            inputs.push_back({name, Error(code::kFileNotFound, "No file matches", name)});
        } else {
            for (std::string& match : *matches)
                inputs.push_back({std::move(match), std::nullopt});
        }
    }
    return inputs;
}

} // namespace vorel::cli
