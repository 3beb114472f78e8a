#include "base/LigneCommande.h"

#include <QtCore/QFile>
#include <cstdio>
#include <iterator>

namespace {

// The options that Qt's application object takes for itself, with a value or
// without; each may be written with one dash or two, a value also after "=".
const char* const kQtAvecValeur[] = {"platform",        "platformpluginpath",
                                     "platformtheme",   "plugin",
                                     "qwindowgeometry", "qwindowicon",
                                     "qwindowtitle",    "session",
                                     "display",         "geometry",
                                     "style",           "stylesheet",
                                     "title",           "name",
                                     "qmljsdebugger",   "visual",
                                     "ncols",           "im",
                                     "inputstyle"};
const char* const kQtSansValeur[] = {"reverse", "widgetcount", "nograb",     "dograb",
                                     "sync",    "cmap",        "testability"};

bool Parmi(const QString& nom, const char* const* debut, const char* const* fin)
{
    for (const char* const* n = debut; n != fin; ++n)
        if (nom == QLatin1String(*n))
            return true;
    return false;
}

LigneCommande Action(LigneCommande::Action action, const QStringList& fichiers, const QString& erreur = {})
{
    LigneCommande l;
    l.action = action;
    l.fichiers = fichiers;
    l.fichier = fichiers.value(0);
    l.erreur = erreur;
    return l;
}

void Ecrit(FILE* f, const QString& texte)
{
    const QByteArray octets = texte.toLocal8Bit();
    std::fwrite(octets.constData(), 1, size_t(octets.size()), f);
    std::fflush(f);
}

}  // namespace

LigneCommande LitLigneCommande(const QStringList& arguments)
{
    QStringList fichiers;
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!options || a.size() < 2 || !a.startsWith(u'-')) {
            if (!a.isEmpty())
                fichiers << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("-help"))
            return Action(LigneCommande::Action::Aide, fichiers);
        if (a == QLatin1String("-v") || a == QLatin1String("--version") || a == QLatin1String("-version"))
            return Action(LigneCommande::Action::Version, fichiers);
        QString nom = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype egal = nom.indexOf(u'=');
        const bool valeurJointe = egal >= 0;
        if (valeurJointe)
            nom.truncate(egal);
        if (Parmi(nom, std::begin(kQtAvecValeur), std::end(kQtAvecValeur))) {
            if (!valeurJointe && ++i >= arguments.size())
                return Action(LigneCommande::Action::Erreur, fichiers,
                              QStringLiteral("option '%1' needs a value").arg(a));
            continue;
        }
        if (!valeurJointe && Parmi(nom, std::begin(kQtSansValeur), std::end(kQtSansValeur)))
            continue;
        return Action(LigneCommande::Action::Erreur, fichiers, QStringLiteral("unknown option '%1'").arg(a));
    }
    if (fichiers.size() > 1)
        return Action(LigneCommande::Action::Erreur, fichiers,
                      QStringLiteral("one file at most, not %1: %2")
                          .arg(fichiers.size())
                          .arg(fichiers.join(QStringLiteral(", "))));
    return Action(LigneCommande::Action::Demarre, fichiers);
}

QString TexteVersion()
{
    return QStringLiteral("vadu %1.%2.%3\n")
        .arg(VADU_VERSION_MAJOR)
        .arg(VADU_VERSION_MINOR)
        .arg(VADU_VERSION_REVISION);
}

QString TexteAide()
{
    return QStringLiteral("Usage: vadu [OPTION]... [FILE]\n"
                          "Keep the inventory of private wine cellars.\n"
                          "\n"
                          "FILE is a cellar file (*.mdb), or a backup (*.mbk) opened read-only, to open\n"
                          "instead of the last one; a file: URL is accepted. A cellar on a server is\n"
                          "named by its address: postgresql://USER@HOST:PORT/DATABASE (the password\n"
                          "comes from ~/.pgpass). While the program runs, a new start hands FILE over\n"
                          "to it and ends.\n"
                          "\n"
                          "  -h, --help        print this help and exit\n"
                          "  -v, --version     print the version and exit\n"
                          "  --copy FROM TO [--admin NAME]\n"
                          "                    copy a cellar (a file or a server address) into a new\n"
                          "                    one, every row kept, without a window, and exit; a copy\n"
                          "                    to a server makes the cellar's accounts, NAME (the\n"
                          "                    address's user by default) its first administrator,\n"
                          "                    whose password is asked on the terminal, or read from\n"
                          "                    the first line of standard input\n"
                          "  --                end of the options: what follows is the file\n"
                          "\n"
                          "The standard options of Qt programs are accepted too, such as\n"
                          "-platform NAME, -style NAME, -display DISPLAY and -reverse.\n"
                          "\n"
                          "Exit status: 0 if all went well, 1 if the running program could not open\n"
                          "FILE, 2 for a command line it cannot read.\n"
                          "\n"
                          "See the vadu(1) manual page for the files and the environment it uses.\n");
}

int TraiteLigneCommande(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const LigneCommande l = LitLigneCommande(arguments);
    switch (l.action) {
    case LigneCommande::Action::Aide:
        Ecrit(stdout, TexteAide());
        return 0;
    case LigneCommande::Action::Version:
        Ecrit(stdout, TexteVersion());
        return 0;
    case LigneCommande::Action::Erreur:
        Ecrit(stderr, QStringLiteral("vadu: %1\nTry 'vadu --help' for more information.\n").arg(l.erreur));
        return 2;
    case LigneCommande::Action::Demarre:
        break;
    }
    return -1;
}
