#include <QtWidgets/QApplication>

#include "app/MVadu1.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    if (!Main())
        return 0;
    return QApplication::exec();
}
