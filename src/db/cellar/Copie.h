#pragma once
// A cellar copied whole between a cellar file and a database on a server,
// either way (or file to file, server to server): every table of the
// program, every row with its id, values as they are stored. The copy is
// complete or leaves nothing: a server database without the program's tables,
// no file under the target's name.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

#include "base/AdresseCave.h"

// A file's path or a server's address as it may be shown (no password).
QString LieuAffiche(const QString& lieu);

struct ResultatCopie {
    enum class Issue {
        Faite,
        SourceAbsente,    // no such file, or no cellar on that database
        PasUneCave,       // not a cellar of the program, damaged, or holding what it does not make
        AOuvrirDabord,    // a file of an older design or a save cut short: the program must open it once first
        CibleExiste,      // the target file exists, or the database holds the program's tables
        ComptesPris,      // roles named as the target cellar's are in use elsewhere on its server
        EnUsage,          // another user or copy of the program has the cellar in use
        TenuePar,         // the same, the server naming them (detail: their logins)
        AutresConnectes,  // other logins still connected to the target database, which the copy may not
                          // end (detail: their logins)
        Connexion,        // the server cannot be reached or refused the login
        LectureRefusee,   // the server lets this login not read every table of the cellar
        CreationRefusee,  // the server lets this login not make the cellar's tables and accounts
        ServeurAPreparer, // the server's superuser has not prepared the database for the accounts
        ProprietaireAPreparer, // nor its owner, who may do it himself (he may create roles)
        ProprietaireNonSeul,   // nor may its owner, for the server's other databases and roles (detail:
                               // what the keeper's script found there, as the server's owner check gives it)
        Echec,            // anything else, in the engine's or the system's words
    };
    Issue issue = Issue::Faite;
    QString detail;
    int tables = 0;
    qint64 lignes = 0;
};

// Told while a table is copied (its name, its rows copied so far), and once
// more at its end (fin).
using ProgressionCopie = std::function<void(const QString& table, qint64 lignes, bool fin)>;

struct OptionsCopie {
    // The first administrator of a cellar copied onto a server, made with the
    // cellar's accounts ("": the user of the target's address).
    QString administrateur;
    QString motDePasse;
    // The source is the cellar file this program has open: read as of one
    // moment, others kept from saving meanwhile, without its sole use.
    bool sourceOuverteIci = false;
    // A file target that exists is replaced, once the copy is whole (a backup).
    bool remplace = false;
};

// Copies the cellar at `de` to `vers` (files or server addresses): a server
// cellar of an older design too, a file made from it keeping that design's
// version, which the program's opening brings up to date. The source
// is held meanwhile: a file for the sole use of this copy, a server cellar
// against any step that needs it alone; a server target is held alone and
// written in one transaction with the cellar's accounts (its groups and its
// first administrator), made before any row, a file target made beside under a temporary name and
// given its name once complete, never over an existing file but with
// `remplace`. A server's password given for the session is used.
ResultatCopie CopieCave(const QString& de, const QString& vers, const ProgressionCopie& progression = {},
                        const OptionsCopie& options = {});

// What a copy checks before it reads or writes anything, holding nothing:
// the source there (a file, a database holding a cellar), the target free
// (no such file, a database without a cellar nor accounts in use named as
// its cellar's, whose login may make the cellar's accounts: tried, and
// undone). Faite when the copy may be tried.
ResultatCopie VerifieCopie(const QString& de, const QString& vers, const OptionsCopie& options = {});

// The tables a copy goes through: the progress tells the end of each.
int TablesDUneCave();

// The text of a key of the copy's section ("0100mes"), its placeholders |1...
// left in; the English texts when none is given.
using TextesCopie = std::function<QString(const QString& cle)>;
// The copy's texts in the language of the program.
QString TexteCopieProgramme(const QString& cle);
// What the keeper's script found on a server besides the cellar, as
// the server's owner check gives it, in the words of textes; with what the
// household may do where its own other cellars are among it.
QString TexteTrouvesSurLeServeur(const QString& trouves, const TextesCopie& textes = {});
// What a copy came to, in one sentence.
QString TexteResultatCopie(const ResultatCopie& r, const QString& de, const QString& vers,
                           const TextesCopie& textes = {});

// "vadu --copy FROM TO [--admin NAME]": arguments[0] is the program, [1]
// "--copy". Asks on the terminal without echo the password of a server
// address that ~/.pgpass does not give, once what would refuse the copy is
// ruled out, then, for a copy to a server, the first administrator's (twice).
// When standard input is no terminal, its lines give them: the first
// administrator's first, then the servers' as they are asked (FROM's before
// TO's). Prints the progress and a line of result on standard output, a
// failure on standard error, in the language of the texts; the exit status
// (0 done, 1 not done, 2 a line it cannot read).
int CopieEnLigneDeCommande(const QStringList& arguments);
