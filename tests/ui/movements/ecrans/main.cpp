// Takes the pictures of the movement windows on a real display:
//   VADU_SHOTS=<folder> [VADU_SHOTS_LANG=French] DISPLAY=:10 ecrans_mouvements
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include "platform/ui/Fin.h"
#include "platform/ui/Modal.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
    ui::SetEndProgramHandler([] { throw ui::ProgramEnded{}; });
    return RUN_ALL_TESTS();
}
