#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Fin.h"
#include "platform/ui/Modal.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test program has a temporary folder of its own, so the work files
    // of programs running side by side never meet.
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/vadu-tests-XXXXXX"));
    if (temp.isValid())
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
    ui::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
    // An error that reaches the event loop fails the test that let it through.
    ui::SetUncaughtHandler(
        [](const std::exception& e) { ADD_FAILURE() << "error escaped to the event loop: " << e.what(); });
    // Ending the program unwinds the routine under test instead.
    ui::SetEndProgramHandler([] { throw ui::ProgramEnded{}; });
    return RUN_ALL_TESTS();
}
