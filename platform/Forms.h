#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace vorel {

// The small window framework the desktop program is written against: an application object, a
// form class whose creation raises OnCreate, the two file dialog components and the error box.
// The portable half lives in Forms.cpp; each backend (platform/win32, platform/qt) implements the
// members marked "backend", along with the constructors and destructors of TForm and
// TApplication, which own the backend's Native state.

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
// DefaultExt (without the dot) is added to a typed name that has none. FileName presets the name
// and, after Execute() returned true, holds the chosen path. InitialDir, where not empty, is the
// folder the dialog starts in. Neither dialog insists that the file exists or asks before an
// existing file is chosen.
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

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Backend: brings up the window system. Returns false, having said why on stderr, when there
    // is no desktop to show a window on.
    bool Initialize();

    std::string Title;

    // Builds the form and so runs its OnCreate; an error that escapes is shown at once.
    template <class Form> void CreateForm(std::unique_ptr<Form>& form) {
        try {
            form = std::make_unique<Form>();
            form->create();
        } catch (const std::exception& error) {
            ShowException(error);
        }
    }

    // Shows the error's message in the error box captioned with Title, with the full stop rule.
    void ShowException(const std::exception& error);

    // 0 after a success or a cancel, 1 once an error was shown.
    int ExitCode() const { return errorShown_ ? 1 : 0; }

private:
    struct Native;
    std::unique_ptr<Native> native_;
    bool errorShown_ = false;
};

} // namespace vorel
