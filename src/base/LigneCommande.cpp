/*
 * Sorts the command line into options and files, and answers help, version and unreadable lines on
 * the standard streams without a window. TraiteLigneCommande parses the line twice: first to learn
 * whether the start simply goes on, then, once PrendLangueDesReglages has set the language
 * globals, to get the error text in the user's language. The wording of help and errors goes
 * through TexteLigne, which falls back on the English table below, so an answer can be given even
 * without a language file. TexteAide lays these texts out with PlieAide.
 */
#include "base/LigneCommande.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <cstdio>
#include <iterator>
#include <optional>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Nombres.h"
#include "platform/settings/Settings.h"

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
// These names are accepted only without a joined value: "-sync" passes, while "-sync=1" ends as an
// unknown option.
const char* const kQtSansValeur[] = {"reverse", "widgetcount", "nograb",     "dograb",
                                     "sync",    "cmap",        "testability"};

// The English texts of the section.
const TexteAnglais kTextesLigne[] = {
    {"0010lab", "Usage: vadu [OPTION]... [FILE]"},
    {"0020lab", "Keep the inventory of private wine cellars."},
    {"0030lab", "FILE is a cellar file (*.mdb), or a backup (*.mbk) opened read-only, to open instead of the "
                "last one; a file: URL is accepted."},
    {"0040lab", "A cellar on a server is named by its address, postgresql://USER@HOST:PORT/DATABASE. The "
                "program asks who logs in: a user of the cellar and his password, kept for the session, or "
                "in ~/.pgpass when he asks for it."},
    {"0050lab", "USER opens it himself, without that question, when he owns the database or the cellar keeps "
                "no accounts, and the server lets him in with the password of ~/.pgpass, or without one."},
    {"0060lab", "While the program runs, a new start hands FILE over to it and ends."},
    {"0110lab", "print this help and exit"},
    {"0120lab", "print the version and exit"},
    {"0130lab", "--copy FROM TO [--admin NAME]"},
    {"0140lab", "copy a cellar (a file or a server address) into a new one, every row kept, without a window, "
                "and exit; a copy to a server makes the cellar's accounts, NAME (the address's user by "
                "default) its first administrator"},
    {"0150lab", "end of the options: what follows is the file"},
    {"0160lab", "--copy asks on the terminal, without showing them, the password of a server address that "
                "~/.pgpass does not give, then the first administrator's, twice."},
    {"0170lab", "When standard input is no terminal, its lines give them: the first administrator's first (a "
                "copy to a server), then the servers', FROM's before TO's."},
    {"0200lab", "The standard options of Qt programs are accepted too, such as -platform NAME, -style NAME, "
                "-display DISPLAY and -reverse."},
    {"0210lab", "Exit status: 0 if all went well, 1 if the running program could not open FILE or a copy was "
                "not made, 2 for a command line it cannot read."},
    {"0220lab", "See the vadu(1) manual page for the files and the environment it uses."},
    {"0300mes", "option '|1' needs a value"},
    {"0310mes", "unknown option '|1'"},
    {"0320mes", "one file at most, not |1: |2"},
    {"0330mes", "Try 'vadu --help' for more information."},
};

// Placeholders are filled after the lookup, so "|1" works alike in a text of the language file and
// in the English one. A key used with this function needs its entry in kTextesLigne, or it has no
// English text to fall back on.
QString TexteLigne(const char* cle, std::initializer_list<Paire> paires = {})
{
    return RemplacePaires(TexteOuAnglais(QStringLiteral("LigneCommande"), QLatin1String(cle), kTextesLigne),
                          paires);
}

// The help's lines are at most this wide.
constexpr qsizetype kLargeurAide = 79;
// Where the text of an option starts.
constexpr qsizetype kColonneOption = 20;

// A paragraph folded at the width of the help, its lines after `retrait`
// spaces; the first one follows `debut` (padded to the indent, or on a line
// of its own when longer).
QString PlieAide(const QString& texte, qsizetype retrait, const QString& debut = {})
{
    const QString marge(retrait, u' ');
    QString sortie;
    QString ligne = debut;
    // At least two spaces must separate the label from the text. With an indent of 20, "  -h,
    // --help" (12 characters) stays on the line of its text, while "  --copy FROM TO [--admin
    // NAME]" (31) gets a line of its own.
    if (!debut.isEmpty() && debut.size() + 2 > retrait) {
        sortie = debut + u'\n';
        ligne.clear();
    }
    // Pads a short label up to the indent; after a label put on its own line, this makes the empty
    // margin of the first text line.
    ligne = ligne.leftJustified(retrait);
    bool vide = true;
    // simplified() turns line breaks and runs of spaces in a translated text into single spaces,
    // so the folding below alone decides where lines end.
    for (const QString& mot : texte.simplified().split(u' ', Qt::SkipEmptyParts)) {
        // The 1 counts the space before the word: after 70 characters an 8-letter word still fits
        // (79), a 9-letter one goes to the next line. A line without a word yet takes its word
        // whatever the length, so a very long one sticks out instead of leaving a blank line
        // before it.
        if (!vide && ligne.size() + 1 + mot.size() > kLargeurAide) {
            sortie += ligne + u'\n';
            ligne = marge;
            vide = true;
        }
        ligne += vide ? mot : u' ' + mot;
        vide = false;
    }
    // The last line is still pending when the loop ends. With an empty text this is the label
    // alone, or a blank line.
    return sortie + ligne + u'\n';
}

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
    // value(0) gives "" for an empty list, where an index would be out of range.
    l.fichier = fichiers.value(0);
    l.erreur = erreur;
    return l;
}

void Ecrit(FILE* f, const QString& texte)
{
    // The length written is that of the encoded bytes, not of the QString: an accented letter
    // takes two bytes in UTF-8.
    const QByteArray octets = texte.toLocal8Bit();
    std::fwrite(octets.constData(), 1, size_t(octets.size()), f);
    std::fflush(f);
}

}  // namespace

// Reads from left to right and stops at the first help, version or faulty option, so "-x --help"
// is an error but "--help -x" prints the help. The files met so far are returned in those cases
// too. The action depends on the arguments alone, the language changing nothing but the error
// text.
LigneCommande LitLigneCommande(const QStringList& arguments)
{
    QStringList fichiers;
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A lone "-" is too short to be an option and counts as a file, as does "-x" once "--" has
        // been met. Empty arguments are dropped.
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
        // Both spellings come down to the bare name: "--style=fusion" gives "style=fusion", then
        // "style" once cut at the "=".
        QString nom = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype egal = nom.indexOf(u'=');
        const bool valeurJointe = egal >= 0;
        if (valeurJointe)
            nom.truncate(egal);
        if (Parmi(nom, std::begin(kQtAvecValeur), std::end(kQtAvecValeur))) {
            // Steps over the value, so that "fusion" in "-style fusion cave.mdb" is not taken for
            // a file. The value itself is not looked at, even when it starts with a dash. A joined
            // value leaves the index alone.
            if (!valeurJointe && ++i >= arguments.size())
                return Action(LigneCommande::Action::Erreur, fichiers,
                              TexteLigne("0300mes", {{QStringLiteral("|1"), a}}));
            continue;
        }
        if (!valeurJointe && Parmi(nom, std::begin(kQtSansValeur), std::end(kQtSansValeur)))
            continue;
        return Action(LigneCommande::Action::Erreur, fichiers,
                      TexteLigne("0310mes", {{QStringLiteral("|1"), a}}));
    }
    // Counted after the loop, so that help or version anywhere among the options is answered
    // first, even with two files on the line.
    if (fichiers.size() > 1)
        return Action(LigneCommande::Action::Erreur, fichiers,
                      TexteLigne("0320mes", {{QStringLiteral("|1"), QString::number(fichiers.size())},
                                             {QStringLiteral("|2"), fichiers.join(QStringLiteral(", "))}}));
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
    const auto option = [](const char* nom, const char* cle) {
        return PlieAide(TexteLigne(cle), kColonneOption, QStringLiteral("  ") + QLatin1String(nom));
    };
    QString aide = TexteLigne("0010lab") + u'\n' + TexteLigne("0020lab") + u'\n';
    aide += u'\n' + PlieAide(TexteLigne("0030lab"), 0) + PlieAide(TexteLigne("0040lab"), 0) +
            PlieAide(TexteLigne("0050lab"), 0) + PlieAide(TexteLigne("0060lab"), 0);
    aide += u'\n' + option("-h, --help", "0110lab") + option("-v, --version", "0120lab");
    // The label of this option is itself a translated text, which the helper above, made for fixed
    // names, cannot take.
    aide += PlieAide(TexteLigne("0140lab"), kColonneOption, QStringLiteral("  ") + TexteLigne("0130lab"));
    aide += option("--", "0150lab");
    aide += u'\n' + PlieAide(TexteLigne("0160lab"), 0) + PlieAide(TexteLigne("0170lab"), 0);
    aide += u'\n' + PlieAide(TexteLigne("0200lab"), 0);
    aide += u'\n' + PlieAide(TexteLigne("0210lab"), 0);
    aide += u'\n' + PlieAide(TexteLigne("0220lab"), 0);
    return aide;
}

void PrendLangueDesReglages()
{
    // The folder comes first: the two calls that follow look for language files in gRepAppli, and
    // the file name needs the language settled just before it.
    gRepAppli = DossierProgramme();
    gLangueChoix = gLangue = LangueDisponible(
        ChoixLangue(settings::Get(QStringLiteral("Language"), QString()), IdLangueUtilisateur()));
    gFicLang = FichierDeLangue(gLangue);
    MarquesDeSession();
}

int TraiteLigneCommande(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    // An ordinary start leaves here before an application object is made, so the caller is free to
    // create its own. An error text found by this first reading is thrown away.
    if (LitLigneCommande(arguments).action == LigneCommande::Action::Demarre)
        return -1;
    // Said in the language of the user's settings: the program folder is the
    // application object's.
    int n = argc;
    // Qt allows one application object at a time, so an existing one is reused. The object keeps a
    // reference to the count it is given: n is declared before it and thus outlives it.
    std::optional<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application.emplace(n, argv);
    PrendLangueDesReglages();
    // Works on the copy taken at the top, since the application object may have removed from argv
    // the options it knows.
    const LigneCommande l = LitLigneCommande(arguments);
    switch (l.action) {
    case LigneCommande::Action::Aide:
        Ecrit(stdout, TexteAide());
        return 0;
    case LigneCommande::Action::Version:
        Ecrit(stdout, TexteVersion());
        return 0;
    case LigneCommande::Action::Erreur:
        // In English, "vadu --foo" gives "vadu: unknown option '--foo'", then the hint on a second
        // line.
        Ecrit(stderr, QStringLiteral("vadu: ") + l.erreur + u'\n' + TexteLigne("0330mes") + u'\n');
        return 2;
    // Not reached in practice, since the same arguments gave another action in the first reading;
    // it keeps the switch complete.
    case LigneCommande::Action::Demarre:
        break;
    }
    return -1;
}
