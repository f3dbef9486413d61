// The GUI tests run on Qt's offscreen platform: real widgets, real event loops, no desktop, so
// they behave the same on a developer's desktop and in CI.
#include "platform/Forms.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    vorel::TApplication application;
    if (!application.Initialize())
        return 1;
    return RUN_ALL_TESTS();
}
