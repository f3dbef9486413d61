// The GUI tests run on Qt's offscreen platform: real widgets, real event loops, no desktop, so
// they behave the same on a developer's desktop and in CI.
#include "platform/Forms.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // The tests check Qt's English texts ("Save As", "Cancel") and figures with a full stop: they
    // set the language they check, C.UTF-8, before Qt reads the tester's, whatever that is. The
    // runs of the translation test (VOREL_EXPECTED_LANGUAGE) check the language they were given.
    if (qEnvironmentVariableIsEmpty("VOREL_EXPECTED_LANGUAGE")) {
        qputenv("LC_ALL", QByteArrayLiteral("C.UTF-8"));
        qputenv("LANG", QByteArrayLiteral("C.UTF-8"));
        qunsetenv("LANGUAGE");
    }
    vorel::TApplication application;
    if (!application.Initialize())
        return 1;
    return RUN_ALL_TESTS();
}
