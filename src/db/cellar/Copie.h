#pragma once
// A cellar copied whole between a cellar file and a database on a PostgreSQL
// server, either way (or file to file, server to server): every table of the
// program, every row with its id, values as they are stored. The copy is
// complete or leaves nothing: a server database without the program's tables,
// no file under the target's name.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

#include "base/AdresseCave.h"

namespace adodb::pg {
class Connection;
}

// A file's path or a server's address as it may be shown (no password).
QString LieuAffiche(const QString& lieu);

struct ResultatCopie {
    enum class Issue {
        Faite,
        SourceAbsente,  // no such file, or no cellar on that database
        PasUneCave,     // not a cellar of the program, damaged, or holding what it does not make
        AOuvrirDabord,  // an older design or a save cut short: the program must open it once first
        CibleExiste,    // the target file exists, or the database holds the program's tables
        EnUsage,        // another user or copy of the program has the cellar in use
        Connexion,      // the server cannot be reached or refused the login
        Echec,          // anything else, in the engine's or the system's words
    };
    Issue issue = Issue::Faite;
    QString detail;
    int tables = 0;
    qint64 lignes = 0;
};

// Told while a table is copied (its name, its rows copied so far), and once
// more at its end (fin).
using ProgressionCopie = std::function<void(const QString& table, qint64 lignes, bool fin)>;

// Copies the cellar at `de` to `vers` (files or server addresses). The source
// is held meanwhile: a file for the sole use of this copy, a server cellar
// against any step that needs it alone; a server target is held alone and
// written in one transaction, a file target made beside under a temporary
// name and given its name once complete, never over an existing file.
ResultatCopie CopieCave(const QString& de, const QString& vers, const ProgressionCopie& progression = {});

// Makes the roles and rights of a cellar copied onto a server, inside the
// copy's transaction once every row is in (source: where it came from). None
// by default: the server's rights code sets it.
extern std::function<void(adodb::pg::Connection& serveur, const QString& source)> gDroitsCopieServeur;

// What a copy came to, in one English sentence.
QString TexteResultatCopie(const ResultatCopie& r, const QString& de, const QString& vers);

// "vadu --copy FROM TO": arguments[0] is the program, [1] "--copy". Prints
// the progress and a line of result on standard output, a failure on
// standard error; the exit status (0 done, 1 not done, 2 a line it cannot read).
int CopieEnLigneDeCommande(const QStringList& arguments);
