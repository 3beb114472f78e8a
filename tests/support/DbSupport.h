#pragma once
// Fixtures over a real database: a program folder with its front database and
// workgroup file, and a fresh data file made by the program's own schema code.
#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "db/cellar/Upgrade.h"

class FormBase;
class QProcess;
namespace vb {
struct Error;
}
namespace adodb {
class Connection;
class Workgroup;
namespace pg {
class Connection;
}
}
struct sqlite3_context;
struct sqlite3_value;

namespace testsupport {

// Copies a data file holding every table and key (made once per test run).
void NouveauFichierDonnees(const QString& chemin);

// The run's switch (VADU_TEST_SERVEUR=1, the second ctest entry of a test
// program): the fixtures put their cellar on the run's PostgreSQL server.
bool CaveSurServeur();
// A new database of the run's server holding every table and key, empty;
// its connection string (empty when the run has no server).
QString NouvelleBaseServeur();

// The program's connection (gCnx) to a server ended by the server, asked
// through another connection, as an administrator or a restart ends it.
void CoupeConnexionProgramme(adodb::Connection& autre);
// The error a statement raises when the server has closed the connection.
vb::Error ErreurConnexionPerdue();
// Another user's transaction on autre (begun here) takes tables of the
// cellar (every one when none is named) in ACCESS EXCLUSIVE mode, as his
// right to write them allows; its rollback lets them go.
void VerrouilleTables(adodb::Connection& autre, const QStringList& tables = {});
// A login of the server that is none of the cellar's (a member on psql),
// "<database>_<nom>", with every right on the tables of the cellar at that
// address (its superuser's): his name, and the address as him.
struct LoginPsql {
    QString nom;
    QString adresse;
};
LoginPsql NouveauLoginPsql(const QString& adresse, const QString& nom);
// The sqlite3 shell on a cellar file, as its user runs it beside the program
// (named "<user> (sqlite3)" by the system); it rolls back what it holds and
// quits when it goes.
class ShellSqlite {
public:
    explicit ShellSqlite(const QString& fichier);
    ~ShellSqlite();
    ShellSqlite(const ShellSqlite&) = delete;
    ShellSqlite& operator=(const ShellSqlite&) = delete;
    // Runs statements (BEGIN EXCLUSIVE, ROLLBACK): false when the shell did
    // not say within 5 s that it had.
    bool Dit(const QString& sql);

private:
    std::unique_ptr<QProcess> m_shell;
};
// The locks the program's connection (gCnx, on a server) waited for, each
// until its bound, while work ran; on a cellar file, the waits for another's
// lock that the process's connections began.
int AttentesDeVerrou(const std::function<void()>& work);

// In a test or a fixture's SetUp: on the server run, the test is about cellar
// files alone (lock files, damaged files, a full disk, backups) and skipped,
// saying why.
#define VADU_FICHIER_SEUL(pourquoi)                                              \
    do {                                                                       \
        if (::testsupport::CaveSurServeur())                                   \
            GTEST_SKIP() << "about cellar files alone: " << (pourquoi);         \
    } while (0)

// Files an opening must refuse, left in the folder: "vide.mdb" (empty),
// "bruit.mdb" (bytes that are no database) and "autre.mdb" (another program's
// database in its own journal mode, holding one table of a cellar's names).
void EcritFichiersEtrangers(const ProgramFolder& dossier);

// Copies the sample cellar to chemin (writable), any open cellar closed
// first. The sample is built once per test program for each script it meets
// (the program folder's vadutest.txt, by its content): a test that edits the
// script gets its own, one that writes to its copy leaves the others' alone.
void CopieBaseExemple(const ProgramFolder& dossier, const QString& chemin);

// The rows of every table of the data file gFicPath, or of the cellar at
// that path or server address, read through a connection of its own: equal
// before and after when nothing was written, and for a cellar and its copy.
QString ContenuDonnees();
QString ContenuDonnees(const QString& cave);

// A user of the cellar's accounts with his password, in a new group of his
// given those rights (a level of the users-and-groups window) on every table
// of the cellar.
void CompteDansGroupe(adodb::Workgroup& comptes, const QString& utilisateur, const QString& motDePasse,
                      const QString& groupe, qint32 droits);

// Bottles entered in the open cellar as its user enters them: its first
// entry again, with that quantity; the new entry's id.
int32_t EntreeDeBouteilles(int32_t quantite);

// Loads a window whose place is kept under "<prefixe>Left" and "<prefixe>Top",
// kept there as 10, 20 pixels; where the window went.
QPoint ChargeALaPlaceGardee(FormBase& f, const QString& prefixe);

// Writes to the open data file refused as the engine refuses them: from the
// (apres + 1)-th row written on, every insert, update or delete of one of its
// tables fails with the engine's code (SQLITE_CONSTRAINT, SQLITE_BUSY,
// SQLITE_FULL, SQLITE_READONLY...). Temporary triggers on the main
// connection, gone with the object.
class EcrituresRefusees {
public:
    explicit EcrituresRefusees(int code, int apres = 0);
    ~EcrituresRefusees();
    EcrituresRefusees(const EcrituresRefusees&) = delete;
    EcrituresRefusees& operator=(const EcrituresRefusees&) = delete;
    // Rows whose write reached the engine, refused or not.
    int ecritures() const { return m_vues; }
    int code() const { return m_code; }

private:
    static void refus(sqlite3_context* ctx, int, sqlite3_value**);
    int m_code;
    int m_apres;
    int m_vues = 0;
    QStringList m_declencheurs;
};

// The codes of the refused writes a save must survive: a constraint, a file
// locked by another program, a full disk.
const std::vector<int>& CodesRefus();
// A readable name of such a code.
QString NomRefus(int code);

// Every row of every table of a data file, or of a server cellar given by its
// address, read through a connection of its own: two equal prints, the same data.
QByteArray EmpreinteDonnees(const QString& fichier);

// A save under refused writes. First the first write refused with each code
// but a full disk; then, a full disk at the first write, the second, and so
// on, until the save goes through. Every refused save must raise nothing, tell
// the user once that the changes were not saved (a message or the error
// window, in the program's words), leave the data file as it was and the
// window open: garde checks what it still shows (the user's input). questions
// scripts the answers the save asks for before it writes. Returns the writes
// of the save that went through.
int VerifieEcrituresRefusees(const QString& fichier, const std::function<void(ui::ModalScript&)>& questions,
                             const std::function<void()>& sauve, const std::function<void()>& garde);

// Runs enfant in a child process, prepare first in it (limits, another
// user): the test fails unless enfant answers true there.
void DansUnProcessus(const std::function<void()>& prepare, const std::function<bool()>& enfant);

// Runs the design's upgrade steps after depuis on the file, as its opening
// would on a file of that version (its records of later steps forgotten), the
// safety copy taken as made; what the steps have to tell.
::ResultatMiseAJour MetAJourDepuis(const QString& fichier, int depuis, int32_t proprietaire = 1,
                                 const std::function<void(adodb::Connection&)>& avant = {});

// A program folder with "Syst.Mda" and "system.mdw", a data file "cave.mdb"
// in it, the program-wide paths pointing there; the database is closed and
// the state reset at the end.
class BaseTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    QString fichier;  // the data file, or the server database's address on the server run
    QString baseServeur;  // that database's connection string
    // Makes the sample cellar in the program folder and opens it, as a start
    // with no file chosen does; prepare runs on the sample's file first.
    void OuvreExemple(const std::function<void(adodb::Connection&)>& prepare = {});
    // Set before OuvreExemple (or OuvreExempleDe): the sample, prepared as a
    // file, is copied onto a new database of the run's PostgreSQL server and
    // opened from its address (in adresse), as a chosen cellar opens; Sql and
    // SqlValeur then reach that database. The test is skipped when the run
    // has no server: check IsSkipped() after the opening.
    bool surServeur = false;
    QString adresse;
    // Set before OuvreExemple on the server: the address the program opens the
    // cellar by, made from its database's connection string (through a relay,
    // say); adresse and the tests' own connections reach the server directly.
    std::function<QString(const QString& base)> adresseProgramme;
    // OuvreExemple on the server; false when the test goes no further
    // (skipped, or the opening failed).
    bool OuvreExempleServeur(const std::function<void(adodb::Connection&)>& prepare = {});
    // The owner of that first name becomes the current one, with his currency;
    // the stock, entry and exit families are read again for him.
    void ProprietaireCourant(const QString& prenom);
    // The sample cellar opened for a user holding every right who keeps his
    // bottles in racks, with day-first dates and "." decimals, the owner of
    // that first name current.
    void OuvreExempleDe(const QString& prenom, const std::function<void(adodb::Connection&)>& prepare = {});
    // Runs SQL straight on the data file, or the server's database when
    // surServeur (a second connection).
    void Sql(const QString& sql, const QVariantList& params = {});
    // Rows written with their ids move a data file's next id past them; on the
    // server the fixtures that write ids call this after (Sql does).
    void IdentitesApresLesIds();
    QVariant SqlValeur(const QString& sql, const QVariantList& params = {});

private:
    // On the server, Sql and SqlValeur keep their connections for the test
    // (a connection costs a server process): opened again after a test
    // killed them, closed before the database is dropped.
    adodb::Connection& CnxSql();
    adodb::pg::Connection& CnxIdentites();
    void FermeCnxSql();
    std::shared_ptr<adodb::Connection> m_cnxSql;
    std::shared_ptr<adodb::pg::Connection> m_cnxIdentites;
    QString m_adresseCnxSql;
};

}  // namespace testsupport
