#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorel {

// The small window framework the desktop program is written against: an application object, a
// form class whose creation raises OnCreate, the two file dialog components and the error box.
// The portable half lives in Forms.cpp; each backend (platform/win32, platform/qt) implements the
// members marked "backend", along with the constructors and destructors of TForm and
// TApplication, which own the backend's Native state.

class TApplication;

// The stored settings a form is built from.
struct FormDescription {
    std::string className;
    std::string caption;
    int clientWidth = 0;
    int clientHeight = 0;
    std::string fontName;
    int fontHeight = 0; // character height in pixels
    bool centredOnDesktop = false;
    bool scaled = true;
};

class TForm {
public:
    explicit TForm(FormDescription description);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    const FormDescription& description() const { return description_; }

    // The application that created the form (set by TApplication::CreateForm before create()).
    TApplication* Owner = nullptr;

    // Raised while the window is being created, before the creation completes.
    std::function<void()> OnCreate;

    // Backend: builds the window from its description without showing it, raising OnCreate on
    // the way. Whatever OnCreate throws comes out of create() once the creation has completed.
    void create();

private:
    struct Native;
    FormDescription description_;
    std::unique_ptr<Native> native_;
};

// Filter: "Name|pattern|Name|pattern", the first entry selected when the dialog opens.
// DefaultExt (without the dot) is added to a typed name that has none. FileName presets the name,
// with or without a folder: the dialog gets it as a full path (a relative one taken in InitialDir
// where given, else in the current folder) and starts in its folder, never in one it remembers.
// After Execute() returned true, FileName holds the chosen path. InitialDir, where not empty, is
// the folder the dialog starts in when FileName is empty. Neither dialog insists that the file
// exists or asks before an existing file is chosen. A preset path too long for the system's dialog
// throws vorel::Error (code 206) before any dialog opens.
struct FileDialogSettings {
    std::string Title; // empty: the system's own caption
    std::string Filter;
    std::string DefaultExt;
    std::string FileName;
    std::string InitialDir;
};

class TOpenDialog : public FileDialogSettings {
public:
    // Backend: shows the dialog modally; false on cancel. A dialog that fails throws vorel::Error.
    bool Execute();
};

class TSaveDialog : public FileDialogSettings {
public:
    // Backend: as TOpenDialog::Execute, for saving.
    bool Execute();
};

// Backend: the modal error box: error icon, one OK button, `caption` as its title and `text`
// shown as plain text.
void showErrorBox(const std::string& caption, const std::string& text);

// A small window that shows a long job going on: Caption as its title, Text above a bar that
// follows the job's position (a moving bar while the total is unknown), the figures of the job
// below it (bytes done, of the total with a percentage when it is known, and the speed), and a
// Cancel button. The window is kLogicalWidth wide in the screen's logical pixels (never wider than
// the screen): a Text too long for it is cut in the middle with an ellipsis, so that a long file
// name keeps its beginning and its end.
// It comes up only once the job has run for ShowAfter, so a quick job never shows it. Cancel,
// Escape and closing the window all ask the job to stop, Enter does not; the window closes when
// destroyed.
// The job runs on the program's one thread: the window lives only through Step(), which also
// handles the messages waiting for it.
class TProgressWindow {
public:
    static constexpr int kLogicalWidth = 400;
    // The figures and the bar are rewritten at most this often, so a fast job is not slowed by
    // its window.
    static constexpr std::chrono::milliseconds kFiguresRefresh{200};

    TProgressWindow();
    ~TProgressWindow();
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;

    std::string Caption;
    std::string Text;
    std::chrono::milliseconds ShowAfter{500};

    // The job begins: from here ShowAfter is counted. Later calls change nothing.
    void Start();
    // The job has come to `done` of `total`: brings the window up once ShowAfter has passed,
    // then rewrites the figures and moves the bar together, at most once every kFiguresRefresh,
    // and handles the window's messages (a press of Cancel among them).
    void Step(std::uint64_t done, std::optional<std::uint64_t> total);
    // True once the user asked to stop.
    bool CancelRequested() const { return cancelRequested_; }

private:
    // Backend: makes and shows the window (with figures_ as its figures); moves its bar; shows
    // new figures; handles the messages waiting for it. The backend sets cancelRequested_ when
    // the user asks to stop.
    void showNative();
    void moveNative(std::uint64_t done, std::optional<std::uint64_t> total);
    void showFiguresNative();
    void handleMessages();

    struct Native;
    std::unique_ptr<Native> native_;
    std::optional<std::chrono::steady_clock::time_point> started_;
    std::chrono::steady_clock::time_point figuresShown_;
    std::string figures_;
    bool shown_ = false;
    bool cancelRequested_ = false;
};

// Backend: writes `text` where the person who started the program reads its standard output (or,
// with `error`, its standard error): on POSIX the stream as it is; on Windows, where a GUI
// program has no console of its own, the stream it was redirected to or else the console of the
// program that started it. False when there is no such stream or writing fails.
bool writeToStarter(bool error, const std::string& text);

// Backend: a modal box with the information icon, one OK button, `caption` as its title.
void showInformationBox(const std::string& caption, const std::string& text);

// Backend: the arguments the program was started with, after its own name, as the program's
// strings: on Windows read from the system's UTF-16 command line (argc and argv are then
// unused), elsewhere argv as given.
std::vector<std::string> commandLineArguments(int argc, char** argv);

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Backend: brings up the window system. Returns false when there is no desktop to show a
    // window on, having said why on stderr if `explain`.
    bool Initialize(bool explain = true);

    std::string Title;
    // What the program was started with (see commandLineArguments), for its forms to read.
    std::vector<std::string> Arguments;

    // Builds the form and so runs its OnCreate; an error that escapes is shown at once.
    template <class Form, class... Args>
    void CreateForm(std::unique_ptr<Form>& form, Args&&... args) {
        try {
            form = std::make_unique<Form>(std::forward<Args>(args)...);
            form->Owner = this;
            form->create();
        } catch (const std::exception& error) {
            ShowException(error);
        }
    }

    // Shows the error's message in the error box captioned with Title, with the full stop rule.
    void ShowException(const std::exception& error);
    // The same, for one file among several: "NAME: message.", NAME the file the error concerns
    // (or else `fileName`) as vorel-convert names it, control characters escaped.
    void ShowException(const std::exception& error, const std::string& fileName);

    // 0 after a success or a cancel, 1 once an error was shown.
    int ExitCode() const { return errorShown_ ? 1 : 0; }

private:
    struct Native;
    std::unique_ptr<Native> native_;
    bool errorShown_ = false;
};

} // namespace vorel
