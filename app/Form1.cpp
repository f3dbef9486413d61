#include "app/Form1.h"

#include "conversion/LineDecoder.h"
#include "conversion/OutputName.h"
#include "platform/Error.h"
#include "platform/ShownName.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace vorel {

namespace {

// The form's stored description.
FormDescription form1Description() {
    FormDescription form;
    form.className = "TForm1";
    form.caption = "Vorel-converter";
    form.clientWidth = 192;
    form.clientHeight = 69;
    form.fontName = "Courier New";
    form.fontHeight = 13;
    form.centredOnDesktop = true;
    form.scaled = false;
    return form;
}

} // namespace

TForm1::TForm1(std::unique_ptr<FileSystem> files, std::chrono::milliseconds progressAfter)
    : TForm(form1Description()), files_(std::move(files)), progressAfter_(progressAfter) {
    OpenDialog1.Title = "Open file";
    OpenDialog1.Filter = "Original file|*.txt|All|*.*";
    OpenDialog1.DefaultExt = "txt";

    SaveDialog1.Filter = "Memory dumps|*.bin|All|*.*";
    SaveDialog1.DefaultExt = "bin";

    OnCreate = [this] { FormCreate(); };
}

// Files from the command line: each failure is shown in its own box and the run goes on with
// the next file (the box sets the exit status to 1); a cancel, in a save dialog or in the
// progress window, ends the whole run, and the images already written stay. Among several files,
// each box names its file, so that the boxes can be told apart; a start with one file shows the
// message alone, as after the open dialog.
//
// Every file is resolved against the folder the program started in before any dialog opens: a
// dialog may change the current folder (the Win32 ones do unless told not to), and a relative
// name read after that would be another file. A box still names the file as it was given.
void TForm1::FormCreate() {
    if (!Owner || Owner->Arguments.empty()) {
        convert(std::nullopt);
        return;
    }
    const auto show = [this](const std::exception& error, const std::string& file) {
        if (Owner->Arguments.size() > 1)
            Owner->ShowException(error, file);
        else
            Owner->ShowException(error);
    };
    std::vector<std::string> paths;
    for (const std::string& file : Owner->Arguments) {
        paths.push_back(files_->resolvedPath(file));
        if (const std::optional<FileIdentity> identity = files_->identify(paths.back()))
            runInputs_.push_back(*identity);
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& file = Owner->Arguments[i];
        try {
            if (convert(paths[i]) == RunOutcome::Cancelled)
                return;
        } catch (const Error& error) {
            show(error.path() == paths[i] ? error.withPath(file) : error, file);
        } catch (const std::exception& error) {
            show(error, file);
        }
    }
}

int TForm1::hxdtoint(const char* pair) {
    return vorel::hxdtoint(pair);
}

RunOutcome TForm1::convert(std::optional<std::string> given) {
    TProgressWindow window;
    window.Caption = Owner ? Owner->Title : std::string();
    window.ShowAfter = progressAfter_;
    given_ = std::move(given);
    window_ = &window;
    struct Forget {
        TForm1& form;
        ~Forget() { form.window_ = nullptr; }
    } forget{*this};
    Settings settings;
    settings.progress = this;
    return runConversion(*this, *files_, settings).outcome;
}

std::optional<std::string> TForm1::askInputPath() {
    std::optional<std::string> path = std::exchange(given_, std::nullopt);
    if (!path) {
        if (!OpenDialog1.Execute())
            return std::nullopt;
        path = OpenDialog1.FileName;
    }
    const std::string folder = folderOf(*path, files_->folderSeparators());
    window_->Text = "Reading " + shownName(path->substr(folder.size()));
    return path;
}

std::optional<std::string> TForm1::askOutputPath(const std::string& proposedName,
                                                 const std::string& inputPath) {
    // The proposed name in the dump's folder: the dialog makes the path full and opens there,
    // not in a folder it remembers, where Enter would replace another image of that name.
    SaveDialog1.FileName = folderOf(inputPath, files_->folderSeparators()) + proposedName;
    if (!SaveDialog1.Execute())
        return std::nullopt;
    // Another file the program was started with: the save dialog replaces a file without a
    // question, but not a dump that is still to be converted. The dump being converted itself is
    // left to the file layer, which refuses it as the sharing violation.
    const std::string& chosen = SaveDialog1.FileName;
    if (const std::optional<FileIdentity> identity = files_->identify(chosen);
        identity && !(files_->identify(inputPath) == identity) &&
        std::find(runInputs_.begin(), runInputs_.end(), *identity) != runInputs_.end())
        throw Error(0, kInputOfThisRun, chosen);
    return chosen;
}

// The clock of the progress window starts at the first block, once both dialogs are closed.
bool TForm1::stopRequested() {
    window_->Start();
    return window_->CancelRequested();
}

void TForm1::update(std::uint64_t bytesRead, std::optional<std::uint64_t> totalBytes) {
    window_->Step(bytesRead, totalBytes);
}

} // namespace vorel
