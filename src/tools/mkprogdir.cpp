// Prepares the program folder: the pictures the program draws itself, the
// front database and the workgroup file (kept when they already exist), and
// the template data file and the sample cellar of each language.
#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>
#include <cstdio>

#include "app/Images.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Exemple.h"
#include "db/cellar/Ouverture.h"
#include "pairing/richtext/Rtf.h"
#include "platform/profile/Profile.h"
#include "platform/vb/Error.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkprogdir FOLDER\n");
        return 2;
    }
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    if (!DessineChateau().save(dir + QStringLiteral("CHATEAU.JPG"), "JPG", 88)) {
        std::fprintf(stderr, "mkprogdir: cannot write CHATEAU.JPG\n");
        return 1;
    }
    try {
        PrepareFichiersProgramme(dir);
        gRepAppli = dir;
        for (const QString& lang : QDir(dir).entryList({QStringLiteral("*.lang")}, QDir::Files)) {
            const QString modele = profile::GetPrivateProfileString(
                QStringLiteral("Mdb2"), QStringLiteral("1964fic"), QString(), dir + lang);
            if (!modele.isEmpty())
                CreeModeleLangue(dir + lang, dir + modele);
        }
        // The recipes are kept as the recipe editor writes them.
        const auto recette = [](const QString& texte) {
            QTextDocument doc;
            doc.setDefaultFont(QFont(QStringLiteral("Tahoma"), 10));
            doc.setPlainText(texte);
            return richtext::DocumentVersRtf(doc);
        };
        // The sample in the script's language, and one in each language that names its own.
        const QString script = dir + QStringLiteral("vadutest.txt");
        CreeBaseExemple(script, dir + kBaseExemple, recette);
        for (const QString& lang : QDir(dir).entryList({QStringLiteral("*.lang")}, QDir::Files))
            if (const QString exemple = NomBaseExemple(dir + lang); exemple != kBaseExemple)
                CreeBaseExemple(script, dir + exemple, recette, dir + lang);
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "mkprogdir: %s\n", qPrintable(e.description));
        return 1;
    }
    return 0;
}
