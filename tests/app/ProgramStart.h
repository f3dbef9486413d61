#pragma once

#include "app/Form1.h"
#include "tests/platform/qt/ModalScript.h"
#include "tests/support/TempFolder.h"
#include "vorel/Version.h"

#include <QApplication>
#include <QMessageBox>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vorel::test {

using Names = std::vector<std::string>;

inline const std::string kLine =
    "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................\r\n";
inline const std::string
    kLineImage("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16);

// What a start of the program is given: its arguments, and in tests of the progress window a
// file layer and a delay of their own.
struct StartWith {
    std::vector<std::string> arguments;
    std::unique_ptr<FileSystem> files = makeNativeFileSystem();
    std::chrono::milliseconds progressAfter = TForm1::kProgressAfter;
};

// One start of the program as main() makes it, with the user's part scripted: the titles of the
// windows that came up, the exit code, and what the folder holds afterwards.
struct Outcome {
    std::vector<QString> titles;
    int unexpected = 0;
    int exitCode = -1;
    Names names;
    QString boxText;               // the last box's
    std::vector<QString> boxTexts; // every box's, in turn
    bool windowLeftVisible = false;
};

inline Outcome start(const TempFolder& folder, std::vector<ModalScript::Step> steps,
                     StartWith with = {}) {
    Outcome outcome;
    // An error box the steps leave to it is closed by a last step. Every box's text is read before
    // its step closes it.
    steps.push_back(pressReturn);
    for (ModalScript::Step& step : steps) {
        step = [&outcome, step](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                outcome.boxText = box->text();
                outcome.boxTexts.push_back(box->text());
            }
            step(window);
        };
    }
    ModalScript script(steps);
    // Qt's application object is the test runner's; this one adds the frame.
    TApplication application;
    application.Title = VOREL_APPLICATION_TITLE;
    application.Arguments = with.arguments;
    std::unique_ptr<TForm1> form;
    application.CreateForm(form, std::move(with.files), with.progressAfter);
    for (QWidget* window : QApplication::topLevelWidgets())
        outcome.windowLeftVisible |= window->isVisible();
    outcome.titles = script.titles();
    outcome.unexpected = script.unexpected();
    outcome.exitCode = application.ExitCode();
    outcome.names = folder.names();
    return outcome;
}

inline ModalScript::Step type(const std::string& path) {
    return [path](QWidget* dialog) { typeNameAndReturn(dialog, QString::fromStdString(path)); };
}

} // namespace vorel::test
