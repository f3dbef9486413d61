#include "app/Form1.h"
#include "platform/Console.h"
#include "vorel/Version.h"

// Started without arguments, the program asks for one dump in its dialogs; with files (Open
// with, a drop onto the program or its icon), it converts those. (The Windows build links as a
// GUI program; its C runtime still enters here.)
int main(int argc, char** argv) {
    vorel::TApplication Application;
    if (!Application.Initialize())
        return 1;
    Application.Title = VOREL_APPLICATION_TITLE;
    // Ended by a signal or Ctrl+C in mid-run (a logout, a kill), the program leaves no temporary
    // file behind, as vorel-convert does.
    vorel::makeNativeConsole()->cleanUpOnInterruption();
    Application.Arguments = vorel::commandLineArguments(argc, argv);
    std::unique_ptr<vorel::TForm1> Form1;
    Application.CreateForm(Form1);
    return Application.ExitCode();
}
