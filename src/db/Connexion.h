#pragma once
// The connection to the open database: the main connection on the front
// database "Syst.Mda" of the program folder, whose linked tables reach the
// data file, under the workgroup file of the data file's folder.
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/AdresseCave.h"
#include "base/FichiersProgramme.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Workgroup.h"
#include "platform/adodb/Login.h"
#include "platform/vb/Error.h"

extern std::unique_ptr<adodb::Connection> gCnx;
extern std::unique_ptr<adodb::Connection> gCnxDirecte;
// A cellar on a server: gCnx is the server's connection and the front database
// (the user's settings) has this connection of its own, opened and closed with
// the cellar. None for a cellar file: gCnx is on the front database itself.
extern std::unique_ptr<adodb::Connection> gCnxFrontale;
// The connection of the front database: gCnxFrontale when open, else gCnx.
adodb::Connection* CnxFrontale();
extern adodb::Catalog gCatalog;
// The workgroup file of the connection: users, groups and their rights.
extern std::unique_ptr<adodb::Workgroup> gSecurite;
// -1 while a database is open, 0 otherwise.
extern int16_t gBaseOuverte;
extern QString gFicSyst;
// Path of the database as opened.
extern QString gFicOuvert;
// Access level of the user: "ALL", "ADM", "ECR" or "LEC".
extern QString gDroits;

// Connects when no database is open; with no cellar chosen it does nothing.
// A server cellar that cannot be reached or logged into raises RefusServeur.
// A server cellar keeping accounts is opened as the role of the user named
// at the login (adodb::AccountLogin), with his password, asked again while the server
// refuses that name or password (any other refusal raises RefusServeur); a
// login cancelled raises RefusServeur without a sentence. A cellar
// without accounts, or an address naming the database's owner (or a
// superuser), opens as the address's user, without a login. Its accounts
// (gSecurite) work on the main connection, the only one to the server.
void zzInitvadu();
// A server cellar that did not let the program in: the description is the
// program's sentence for the user, what the server said as its detail.
struct RefusServeur : vb::Error {
    using vb::Error::Error;
};
// Why a login to the server at `adresse` failed, in the program's words, then
// what the server said; "" when it went through.
QString TexteEchecServeur(const QString& adresse, const adodb::LoginCheck& essai);
// What a reader or writer raises while no cellar is open: the program's sentence.
[[noreturn]] void ErreurAucuneCave();
// The next login of a server cellar proposes this name (once), instead of
// the address's user.
void ProposeLogin(const QString& nom);
// What the open server cellar's connection answers for a statement outside a
// transaction that another session kept waiting past its one wait
// (adodb::HeldPrompt): within an operation that asks itself (OperationGardee,
// no QuestionDAttente), raised to it; else the user is asked once, the holder
// named (Retry runs it again); given up, what he did is told no more and
// waits no more for another's lock until the event loop runs.
adodb::HeldAnswer DemandeAttenteTenue(const vb::Error& refus, const std::function<QStringList()>& tenants);
// Connection straight to the data file, gCatalog bound to it.
void Ouvrir_CnxDirecte();
// Group "Admins" of a workgroup file holds full rights on every table of the
// schema where it holds none yet (files made before it held any gain them).
void DroitsAdmins(adodb::Workgroup& securite);
// Sets gDroits: "ALL" while nobody was named at a login (the connection's
// account is then the built-in one without a password), else from the named
// user's groups' rights on "Client": "ALL" too for a group given every right
// (the administrators' "Admins"). On a server cellar, from the privileges
// the server gives the connection's role on "Client": "ALL" for a cellar
// without accounts or its owner who may write it all, else as for a file.
void SetUserRights();
// Proves to the workgroup file who opens the connection: gUtilisateur when
// someone was named at a login (required when loginDemande), else the built-in
// account without a password. A name of an earlier login that the file refuses
// is forgotten when no login is asked for. Raises the authentication error.
void AuthentifieConnexion(const adodb::Workgroup& securite, bool loginDemande);
// The level of the best of those rights.
QString NiveauDroits(const std::vector<adodb::Rights>& droitsGroupes);
// The open cellar was found damaged after its opening (by the reading of its
// pages): nothing is written to it until another opening.
bool CaveEndommagee();
void MarqueCaveEndommagee(bool endommagee);
// The open cellar may be changed: the access level allows it and the file is
// a data file, not found damaged.
bool EcritureCave();
// Binds to the main connection what the current user may write in the data
// file: nothing for a read-only or administration level or a backup, the
// workgroup's rights table by table for "ECR", everything for "ALL". The
// front database stays writable (the user's own settings).
void LieDroitsConnexion();
// Rows of that table of the open cellar may be added and changed under the
// rights bound to the connection.
bool DroitEcriture(const QString& table);

// The message for a file the program cannot find (resource text, then "Mdbvadu0190mes").
void MessageFichierManquant(const QString& fichier);
// The workgroup file that secures the cellar file at that path, there or
// not: beside the file itself where a link names it, and beside the backup
// for the private copy a backup is looked at through.
QString SecuriteDe(const QString& cave);
// A path on a network share: "//host/..." or "\\host\...", or on an NFS or SMB mount.
bool EstCheminReseau(const QString& chemin);
// The login applies: a network path or the Login option.
bool LoginRequis();
// The open cellar file is secured by a workgroup file of its own, beside it:
// not the program folder's, which serves every cellar without one.
bool CaveSecurisee();
// The account in use administers the workgroup file of the open cellar: its
// built-in administrator (whom no login named, or named) or a member of its
// group "Admins".
bool AdministrateurComptes();

// Makes the front database (linked tables of every table of a data file) and
// the workgroup file of a program folder, when they are missing.
void PrepareFichiersProgramme(const QString& dossier);
// Makes a data file with every table and key of the schema.
void CreeFichierDonnees(const QString& chemin);

// Checks the design of the server cellar a connection was just made to, as
// the user logged in (before anything of its accounts is read): brings an
// older one up to date when that login may, raises otherwise (the opening's
// refusal, with its sentence). Set by the opening (a library above this one).
extern void (*gVerifieDesignServeur)(adodb::Connection& cnx, const QString& adresse);

// Shows the login dialog; false when the user cancels. Set by the start
// routine (the dialog belongs to a library above this one); replaceable (tests).
extern bool (*gDemandeLogin)();
// Set by the login dialog of a server cellar when the user asks that the
// password be kept in the server's password file; cleared by the opening.
extern bool gRetientMotDePasse;
// The name the login of a server cellar proposes: the one typed last in this
// opening, else the account the cellar's address names.
QString NomLoginPropose();
// The password of the session's login changed on the server: the cellar's
// connections (a reconnection too) use the new one.
void ChangeMotDePasseSession(const QString& motDePasse);
// Tells the user that a user name and password were refused.
void AvisLoginRefuse();
