#include "platform/Forms.h"
#include "platform/qt/QtDisplay.h"
#include "vorel/Version.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace vorel {

namespace {

constexpr char kProgramName[] = "vorel-converter";

// Said when the window system cannot be reached after all (a DISPLAY naming a server that is
// gone, a missing platform plugin): Qt's own last word there is a fatal message and abort().
QtMessageHandler previousHandler = nullptr;

void startupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qt::kNoDisplayMessage);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Qt's own debug output, notes, warnings and complaints ("QStandardPaths: XDG_RUNTIME_DIR not
// set", a missing theme) mean nothing to a person who started the program from a terminal, so
// they are off. QT_LOGGING_RULES, which Qt reads after these rules, turns them back on
// (QT_LOGGING_RULES='*.warning=true'). A fatal message cannot be turned off: the start-up handler
// above puts the program's own line in its place.
void quietenQt() {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n"
                                                    "*.warning=false\n*.critical=false"));
}

// The program's icon in every size its resources carry (the program links them in under
// :/vorel/icons), so that each place a desktop shows it gets a picture made for that size.
QIcon programIcon() {
    QIcon icon;
    QDirIterator files(QStringLiteral(":/vorel/icons"));
    while (files.hasNext())
        icon.addFile(files.next());
    return icon;
}

// Qt's own texts (the file dialogs' labels and buttons, the progress window's Cancel) in the
// user's language, from the translations Qt installs beside itself (on Debian in
// qt6-translations-l10n). The program's own texts are English and stay so. Without them, or
// for a language they lack, Qt's English remains.
void translateQt(QCoreApplication& application, QTranslator& translator) {
    if (translator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&translator);
}

} // namespace

struct TApplication::Native {
    // QApplication keeps references to both for its whole life. Qt sees only the program's
    // name: the arguments are files to convert, and none of them may be taken for one of Qt's
    // options (-style, -platform...).
    int argc = 1;
    char name[sizeof kProgramName] = {};
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    QTranslator translator; // Qt's own texts in the user's language, while the application lives
};

TApplication::TApplication() : native_(std::make_unique<Native>()) {
    std::copy(std::begin(kProgramName), std::end(kProgramName), native_->name);
}

TApplication::~TApplication() = default;

// Qt is not shown the arguments (see Native): they are the program's, not Qt's options.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

bool TApplication::Initialize(bool explain) {
    if (!qt::chooseWindowSystem()) {
        if (explain)
            std::fprintf(stderr, "%s\n", qt::kNoDisplayMessage);
        return false;
    }
    quietenQt();
    previousHandler = qInstallMessageHandler(startupMessageHandler);
    native_->application = std::make_unique<QApplication>(native_->argc, native_->argv);
    qInstallMessageHandler(previousHandler);

    // No application display name: Qt would append it to every window title.
    QGuiApplication::setApplicationName(QString::fromLatin1(kProgramName));
    QGuiApplication::setApplicationVersion(QStringLiteral(VOREL_PRODUCT_VERSION_TEXT));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kProgramName));
    QApplication::setWindowIcon(programIcon());
    translateQt(*native_->application, native_->translator);
    return true;
}

// The terminal's streams as they are: a program with a display still has them.
bool writeToStarter(bool error, const std::string& text) {
    std::FILE* stream = error ? stderr : stdout;
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

} // namespace vorel
