#pragma once

#include "ui/AppStyle.h"
#include "app/SystemFont.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QTest>

#include <memory>

// main() of a widget test: a fresh HOME for the whole run, the program's
// look, then the test object.
#define FANFILE_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        auto home = std::make_unique<TestHome>();                                                  \
        QApplication app(argc, argv);                                                              \
        QApplication::setApplicationName(QStringLiteral("Fanfile"));                               \
        applyGraphiteStyle(app);                                                                   \
        applyApplicationFace();                                                                    \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
