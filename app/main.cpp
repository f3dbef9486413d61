#include "app/Form1.h"
#include "vorel/Version.h"

// The program reads no command line: one start, one conversion, chosen in the dialogs. (The
// Windows build links as a GUI program; its C runtime still enters here.)
int main() {
    vorel::TApplication Application;
    if (!Application.Initialize())
        return 1;
    Application.Title = VOREL_APPLICATION_TITLE;
    std::unique_ptr<vorel::TForm1> Form1;
    Application.CreateForm(Form1);
    return Application.ExitCode();
}
