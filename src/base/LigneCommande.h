#pragma once
// The command line, read before any window opens: the options the manual
// lists, the standard options of Qt programs, and one file at most.
#include <QtCore/QString>
#include <QtCore/QStringList>

struct LigneCommande {
    enum class Action { Demarre, Aide, Version, Erreur };
    Action action = Action::Demarre;
    QString fichier;       // as given; "" when none
    QStringList fichiers;  // every file named, in order
    QString erreur;        // what is wrong with the line (Erreur)
};

// arguments[0] is the program. "--" ends the options: what follows is a file.
LigneCommande LitLigneCommande(const QStringList& arguments);
// What --help and --version print; the help in the language of the texts.
QString TexteAide();
QString TexteVersion();
// What is said without a window takes the language of the user's settings,
// as the windows do (gRepAppli, gLangue and gFicLang set; nothing written).
// Needs the application object: the program folder is its executable's.
void PrendLangueDesReglages();
// Answers --help and --version on standard output (status 0) and a line it
// cannot read on standard error (status 2), without a window, in the
// language of the user's settings; -1: the start goes on.
int TraiteLigneCommande(int argc, char** argv);
