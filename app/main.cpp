#include "app/Form1.h"
#include "app/StartOptions.h"
#include "platform/Forms.h"
#include "vorel/Version.h"

namespace {

// The help or the version where the person who started the program reads it; in a box when no
// console or stream leads there (a Windows program started from the desktop).
int tell(const std::string& text) {
    if (vorel::writeToStarter(false, text))
        return 0;
    vorel::TApplication application;
    if (!application.Initialize(false))
        return 1;
    vorel::showInformationBox(VOREL_APPLICATION_TITLE, text);
    return 0;
}

// An unknown option: the same line on stderr and, where there is a display, in the error box.
int refuse(const std::string& option) {
    const std::string message = vorel::unknownOptionMessage(option);
    vorel::writeToStarter(true, message + "\n");
    vorel::TApplication application;
    if (application.Initialize(false))
        vorel::showErrorBox(VOREL_APPLICATION_TITLE, message);
    return 2;
}

} // namespace

// Started without arguments, the program asks for one dump in its dialogs; with files (Open
// with, a drop onto the program or its icon), it converts those. The options are read before the
// window system is brought up. (The Windows build links as a GUI program; its C runtime still
// enters here.)
int main(int argc, char** argv) {
    const vorel::StartOptions options =
        vorel::readStartOptions(vorel::commandLineArguments(argc, argv));
    switch (options.action) {
    case vorel::StartOptions::Action::Help:
        return tell(vorel::kConverterHelp);
    case vorel::StartOptions::Action::Version:
        return tell(vorel::converterVersion());
    case vorel::StartOptions::Action::UnknownOption:
        return refuse(options.unknownOption);
    case vorel::StartOptions::Action::Convert:
        break;
    }

    vorel::TApplication Application;
    if (!Application.Initialize())
        return 1;
    Application.Title = VOREL_APPLICATION_TITLE;
    Application.Arguments = options.files;
    std::unique_ptr<vorel::TForm1> Form1;
    Application.CreateForm(Form1);
    return Application.ExitCode();
}
