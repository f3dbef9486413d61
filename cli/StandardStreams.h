#pragma once

#include "platform/FileSystem.h"

namespace vorel::cli {

// The file layer as the command line sees it: the name "-" is the standard input where a dump is
// read and the standard output where an image is written. A file named "-" is reached as "./-".
class StandardStreams : public FileSystem {
public:
    explicit StandardStreams(FileSystem& inner) : inner_(inner) {}

    std::unique_ptr<InputFile> openRead(const std::string& path) override {
        return path == "-" ? inner_.openStandardInput() : inner_.openRead(path);
    }
    std::unique_ptr<InputFile> openStandardInput() override { return inner_.openStandardInput(); }
    bool exists(const std::string& path) override { return inner_.exists(path); }
    std::optional<FileIdentity> identify(const std::string& path) override {
        return path == "-" ? std::nullopt : inner_.identify(path);
    }
    bool isRegularFile(const std::string& path) override {
        return path != "-" && inner_.isRegularFile(path);
    }
    std::optional<FileIdentity> identifyStandardInput() override {
        return inner_.identifyStandardInput();
    }
    std::optional<FileIdentity> identifyStandardOutput() override {
        return inner_.identifyStandardOutput();
    }
    std::optional<std::vector<std::string>> expandWildcards(const std::string& input) override {
        return input == "-" ? std::nullopt : inner_.expandWildcards(input);
    }
    std::unique_ptr<OutputTarget> openOutput(const std::string& target,
                                             const InputFile& input) override {
        return target == "-" ? inner_.openStandardOutput() : inner_.openOutput(target, input);
    }
    std::unique_ptr<OutputTarget> openStandardOutput() override {
        return inner_.openStandardOutput();
    }
    std::string resolvedPath(const std::string& path) override {
        return path == "-" ? path : inner_.resolvedPath(path);
    }
    std::string_view folderSeparators() const override { return inner_.folderSeparators(); }

private:
    FileSystem& inner_;
};

} // namespace vorel::cli
