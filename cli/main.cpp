// vorel-convert: the conversion of the desktop program for scripts and batch work, with the
// command line answering in place of the two dialogs.

#include "conversion/ConversionRun.h"
#include "conversion/OutputName.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "vorel/Version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: vorel-convert [--help] [--version] INPUT [OUTPUT]\n";

constexpr const char* kHelp =
    "Converts a memory dump text into the raw byte image it describes.\n"
    "\n"
    "  INPUT    the dump text: sixteen hex pairs a line at fixed columns; a line\n"
    "           beginning with STE stands for 256 zero bytes\n"
    "  OUTPUT   the image; by default INPUT's name with the extension .bin, beside it.\n"
    "           An existing file is replaced, and only once the whole image is written.\n"
    "\n"
    "Prints nothing on success. On failure prints the reason and exits with 1;\n"
    "a wrong command line exits with 2.\n";

class CommandLineDialogs : public vorel::Dialogs {
public:
    CommandLineDialogs(std::string input, std::string output, std::string_view separators)
        : input_(std::move(input)), output_(std::move(output)), separators_(separators) {}

    std::optional<std::string> askInputPath() override { return input_; }
    std::optional<std::string> askOutputPath(const std::string& proposedName,
                                             const std::string& inputPath) override {
        if (!output_.empty())
            return output_;
        return vorel::folderOf(inputPath, separators_) + proposedName;
    }

private:
    std::string input_;
    std::string output_;
    std::string_view separators_;
};

// VOREL_DECODER=simple|portable|sse4.1|avx2 picks a decoder for comparing them (bench/compare.sh);
// all give the same image, so it is no option of the program.
bool decoderFromEnvironment(vorel::DecoderPath& path) {
    const char* name = std::getenv("VOREL_DECODER");
    if (!name || !*name)
        return true;
    return vorel::decoderPathFromName(name, path) && vorel::isDecoderPathAvailable(path);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "vorel-convert: %s\n", vorel::withFullStop(message).c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsEnded && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        } else if (!optionsEnded && std::strcmp(arg, "--version") == 0) {
            std::printf("vorel-convert %s\n", VOREL_PRODUCT_VERSION_TEXT);
            return 0;
        } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "vorel-convert: unknown option %s\n%s", arg, kUsage);
            return 2;
        } else {
            paths.emplace_back(arg);
        }
    }
    if (paths.empty() || paths.size() > 2 || paths[0].empty() ||
        (paths.size() == 2 && paths[1].empty())) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    vorel::DecoderPath decoder = vorel::DecoderPath::Best;
    if (!decoderFromEnvironment(decoder)) {
        std::fputs("vorel-convert: VOREL_DECODER names no decoder of this processor\n", stderr);
        return 2;
    }
    try {
        const std::unique_ptr<vorel::FileSystem> files = vorel::makeNativeFileSystem();
        CommandLineDialogs dialogs(paths[0], paths.size() == 2 ? paths[1] : std::string(),
                                   files->folderSeparators());
        vorel::runConversion(dialogs, *files, decoder);
        return 0;
    } catch (const vorel::Error& error) {
        return fail(error.path().empty() ? error.what() : error.path() + ": " + error.what());
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
