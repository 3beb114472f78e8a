// Writes the program folder's pictures, drawn by the program's own code.
#include <QtGui/QGuiApplication>
#include <cstdio>

#include "app/Images.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkpictures FOLDER\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!DessineChateau().save(dir + QStringLiteral("/CHATEAU.JPG"), "JPG", 88)) {
        std::fprintf(stderr, "mkpictures: cannot write CHATEAU.JPG\n");
        return 1;
    }
    return 0;
}
