#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include "platform/ui/Fin.h"
#include "platform/ui/Modal.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
    // Ending the program unwinds the routine under test instead.
    ui::SetEndProgramHandler([] { throw ui::ProgramEnded{}; });
    return RUN_ALL_TESTS();
}
