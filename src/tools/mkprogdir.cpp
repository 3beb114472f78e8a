// Prepares the program folder: the pictures the program draws itself, the
// front database and the workgroup file (kept when they already exist).
#include <QtGui/QGuiApplication>
#include <cstdio>

#include "app/Images.h"
#include "db/Connexion.h"
#include "platform/vb/Error.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkprogdir FOLDER\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!DessineChateau().save(dir + QStringLiteral("/CHATEAU.JPG"), "JPG", 88)) {
        std::fprintf(stderr, "mkprogdir: cannot write CHATEAU.JPG\n");
        return 1;
    }
    try {
        PrepareFichiersProgramme(dir);
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "mkprogdir: %s\n", qPrintable(e.description));
        return 1;
    }
    return 0;
}
