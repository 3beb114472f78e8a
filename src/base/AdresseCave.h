#pragma once
// A cellar's place as the program tells it: a file, or a database on a server
// (platform/adodb/Address.h reads and writes its address).
#include <QtCore/QString>

#include "platform/adodb/Address.h"

// A data file the program writes: its name ends in "mdb", or a cellar on a
// server. Any other (a backup ".mbk") is opened to be looked at only.
bool EstFichierDonnees(const QString& nom);

// The folder of a cellar file; "" for a cellar on a server.
QString DossierCave(const QString& chemin);

// How captions name a cellar: "db on host" (sur, en ... in the language of
// the texts) for a server address, the file's name for a file path.
QString LibelleCave(const QString& cave);

// The command by which the server's administrator prepares the database of a
// server cellar for its accounts, with the script of the program folder.
QString CommandePreparationServeur(const QString& cave);
// The one by which its owner prepares it himself, where he may create roles
// and the server gives him no superuser.
QString CommandePreparationProprietaire(const QString& cave);

// adodb::KeepPassword, a failure told the user in the program's words: false then.
bool RetientMotDePasseOuDit(const adodb::ServerAddress& a, const QString& motDePasse);
