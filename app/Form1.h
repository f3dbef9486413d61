#pragma once

#include "conversion/DialogRun.h"
#include "conversion/Progress.h"
#include "platform/FileSystem.h"
#include "platform/Forms.h"

#include <chrono>
#include <memory>
#include <vector>

namespace vorel {

// The main window: never shown; its creation is the whole work of the program. Started without
// arguments, that is one conversion chosen in the two dialogs; started with files (Open with, a
// drop onto the program), it converts each of them in turn.
class TForm1 : public TForm, private Dialogs, private Progress {
public:
    // A conversion that takes longer than this shows its progress window.
    static constexpr std::chrono::milliseconds kProgressAfter{500};

    // The program builds the form as it is; tests hand it a file layer and a delay of their own.
    explicit TForm1(std::unique_ptr<FileSystem> files = makeNativeFileSystem(),
                    std::chrono::milliseconds progressAfter = kProgressAfter);

    TOpenDialog OpenDialog1;
    TSaveDialog SaveDialog1;

    // OnCreate: the conversion run, once for each file the program was started with.
    void FormCreate();

    // The pair arithmetic, as the form has always offered it.
    static int hxdtoint(const char* pair);

private:
    // One conversion with its progress window; `given` stands in for the open dialog's answer.
    RunOutcome convert(std::optional<std::string> given);

    std::unique_ptr<FileSystem> files_;
    std::chrono::milliseconds progressAfter_;
    std::optional<std::string> given_;
    std::vector<FileIdentity> runInputs_; // the files the program was started with
    TProgressWindow* window_ = nullptr;   // the running conversion's

    std::optional<std::string> askInputPath() override;
    std::optional<std::string> askOutputPath(const std::string& proposedName,
                                             const std::string& inputPath) override;
    void update(std::uint64_t bytesRead, std::optional<std::uint64_t> totalBytes) override;
    bool stopRequested() override;
};

} // namespace vorel
