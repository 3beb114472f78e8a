#pragma once
// The message box of the program, the error report and FichierExiste.
#include <QtCore/QString>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <utility>
#include <vector>

namespace adodb {
struct SideFile;
struct LockHolder;
}
namespace vb {
struct Error;
}

struct Rec_Erreur {
    int32_t Number = 0;
    QString Description;
    QString Source;
    QString HelpContext;
    QString HelpFile;
    QString LastDllError;
    QString Module;
    QString Procedure;
    QString File;
    QString Table;
    QString Label;
    int16_t Severe = 0;
    QString Comment;
};

extern Rec_Erreur gErreur;
extern QString gMsgTexte;
extern int16_t gMsgBoutons;
extern QString gMsgTitre;
extern int16_t gSourisAvant;

// Beeps, shows the box (information icon by default, titled by default after
// the window it speaks for: TitreMessage) and returns the button pressed.
int16_t AffMessage(const QString& texte, int32_t boutons = 0, const QString& titre = {});

// An error the user was told of already (vb::Error::told) is not reported.
void Rapport_Erreur(const vb::Error& err, const QString& module, const QString& procedure,
                    const QString& fichier, const QString& table, const QString& label, int16_t severe,
                    const QString& commentaire);
// For a trap that caught something other than a vb::Error.
void Rapport_Erreur(const std::exception& err, const QString& module, const QString& procedure,
                    const QString& fichier, const QString& table, const QString& label, int16_t severe,
                    const QString& commentaire);

// The program's own description of an error number: the file errors of the
// run time (52, 53, 57, 61, 70, 71, 75, 76) and the engine's conditions, in the
// user's language; "" for a number it has no sentence for.
QString TexteErreur(long numero);
// Keys of the program's sentences for a file in use by another instance and
// for a write-protected file (section MVadu1, kind "mes").
inline constexpr int kTexteEnUsage = 9105;
// Who holds the cellar busy, as the system names him (|1); a holder whose user
// the system does not tell, and a lock it names no process for.
inline constexpr int kTexteTenuePar = 9676;
inline constexpr int kTexteUtilisateurInconnu = 9677;
inline constexpr int kTexteProgrammeInnomme = 9678;
inline constexpr int kTexteLectureSeule = 9108;
// No cellar is open; a window that cannot open while another program holds
// the cellar (a question: retry?, after the sentence of who holds it); a
// command stopped by an unexpected error.
inline constexpr int kTexteAucuneCave = 9136;
inline constexpr int kTexteOuvertureOccupee = 9137;
inline constexpr int kTexteInattendu = 9138;
// A row changed or removed by another user or copy since it was read: not saved.
inline constexpr int kTexteLigneChangee = 9135;
// A write refused by the user's rights; a write to a backup opened to be looked at.
inline constexpr int kTexteDroitLecture = 9160;
inline constexpr int kTexteSauvegardeLecture = 9161;
// A write refused by the rights of a user who may write other tables.
inline constexpr int kTexteDroitTable = 9630;
// A file that would lose its group (|1 the file, |2 the group); a file that the
// running program cannot open now (|1).
inline constexpr int kTexteGroupePerdu = 9631;
inline constexpr int kTexteOuvertureDemandeeOccupee = 9632;
// Another user's file (|1, |2 its owner) that its folder's sticky bit keeps
// this user from replacing.
inline constexpr int kTexteRemplacementRefuse = 9633;
// A write refused to a cellar found damaged after its opening.
inline constexpr int kTexteCaveEndommagee = 9612;
// A save refused while a backup of the cellar runs.
inline constexpr int kTexteSauvegardeEnCours = 9175;
// A new row refused: no number is left for it in its table (|1 the table,
// |2 the number its rows reached).
inline constexpr int kTexteNumerotationFinie = 9672;
// A newer release brought the open cellar to its design: this one reads it no more.
inline constexpr int kTexteDesignPlusRecent = 9695;
// A cellar on a server: the connection lost during a write (nothing of it
// recorded) and during a read; a save that lost against another user's
// (nothing recorded); what was typed is kept, try again?; a save cut at its
// COMMIT while the server cannot be reached (checked before it is written
// again), or while it lets no connection more in; a save cut at its COMMIT
// that was recorded all the same.
inline constexpr int kTexteConnexionPerdue = 9650;
inline constexpr int kTexteConnexionPerdueLecture = 9651;
inline constexpr int kTexteConflitEcriture = 9652;
inline constexpr int kTexteSaisieGardee = 9653;
inline constexpr int kTexteSauvegardeIncertaine = 9654;
inline constexpr int kTexteEnregistreMalgrePerte = 9655;
inline constexpr int kTexteEnregistreAvantCoupure = 9656;
inline constexpr int kTexteServeurInjoignable = 9657;
inline constexpr int kTexteReessayer = 9658;
inline constexpr int kTexteSauvegardeIncertaineRefus = 9659;
// A save refused on a server: another session holds, in a transaction it
// has not ended, what it changes (|1 that session's users).
inline constexpr int kTexteLignesTenues = 9697;
inline constexpr int kTexteLignesTenuesPar = 9696;
// A read kept waiting past its one wait: another session on the server holds
// what it reads (|1 that session's users), or the cellar file is in use.
inline constexpr int kTexteLectureTenuePar = 9686;
inline constexpr int kTexteLectureTenue = 9687;
inline constexpr int kTexteCaveOccupee = 9688;
// A save that wrote nothing: another user changed since the window read them
// values the user changed too (|1 what is stored now); what was typed is kept.
inline constexpr int kTexteChangeesAilleurs = 9660;
// An entry of a list that another user deleted since the window listed it
// (|1 the list's caption, |2 the entry); the same met by a save (nothing saved).
inline constexpr int kTexteEntreeSupprimee = 9661;
inline constexpr int kTexteEntreeSupprimeeRien = 9662;
// The same read reported: on a cellar file, another program holds what it
// reads in a change not ended; when to try again (once that has ended).
inline constexpr int kTexteLectureEnCours = 9666;
inline constexpr int kTexteReessaiFin = 9667;
// The question after the cellar's opening kept waiting: it cannot be opened
// now, try again?; a server cellar's upgrade at its opening kept waiting by
// other sessions that hold the cellar (|1 their users).
inline constexpr int kTexteOuvertureCaveOccupee = 9720;
inline constexpr int kTexteMiseAJourAttendue = 9721;
// The turn of the imports kept past its one wait by another session on the
// server (|1 that session's users).
inline constexpr int kTexteTourTenuPar = 9664;
inline constexpr int kTexteTourTenu = 9665;
// What a command saved before its printout failed stays saved.
inline constexpr int kTexteEnregistreAvantImpression = 9141;
// The sentence of a key number, its placeholders replaced ("|1", value), the
// caller's text section kept.
QString TexteProgramme(int numeroCle, std::initializer_list<std::pair<QString, QString>> paires = {});
// Tells the user that a file could not be written, naming it and the reason
// of a run-time file error number ("Disk full" for 61).
void AffEchecEcriture(const QString& chemin, long numero);
// What reaches the user of an error: an engine text becomes the program's own
// sentence, naming the file concerned when one is given, the engine's words
// moving to the source line of the details.
// A failed write says that the changes were not saved; a row changed by
// another user and a printer that failed get their sentences too.
vb::Error ErreurPourUtilisateur(const vb::Error& err, const QString& fichier = {});
// The sentence that names who holds a file's locks ("It is held now by lea
// (vadu), an unknown user."); "" for nobody.
QString TexteTenuePar(const std::vector<adodb::LockHolder>& holders);
// Who may have written a file left beside a database, as a sentence names
// him: its owner, or those others who may write it.
QString TexteQuiEcrit(const adodb::SideFile& f);
// The sentence of a file left beside a database that stops a read or a save.
QString TexteFichierLaisse(const adodb::SideFile& f);
// The sentence a user reads for an error: the program's own where it has one.
QString TexteErreurUtilisateur(const std::exception& e);
// The user was asked about that error already (a wait on another's hold, a
// lost connection) and gave up: nothing more is to be said.
bool DejaDit(const std::exception& e);
// Who holds what a wait of one operation of the user was refused for, when
// another session on the server holds it (adodb::HeldByAnotherSession): the
// sentence of key par naming that session's users as the server names them
// (|1; asked once of the open cellar), of key sans when it names none; empty
// for any other error.
QString TexteTenueSession(const vb::Error& err, int par, int sans);
// The same sentence for those users (qui, as the server names them): of key
// par naming them, of key sans when there are none.
QString TexteTenue(const QStringList& qui, int par, int sans);
// The question after a read of one operation of the user that another
// session or program kept waiting past its one wait (EstCaveOccupee): who
// holds what it waited for, as the server or the system tells (as a save's
// question names him; on a server in the sentences of keys par and sans,
// TexteTenueSession), then question (what cannot be done now; try again?).
// True for Retry.
bool ReessaiApresAttente(const std::exception& e, const QString& question, int par = kTexteLectureTenuePar,
                         int sans = kTexteLectureTenue);
// While one lives, a statement of the open cellar outside a transaction that
// another session keeps waiting past its one wait asks this question (a key
// of the program's sentences) after the sentence that names who holds it,
// also within an operation of the user (OuvertureGardee); the innermost one
// holds.
class QuestionDAttente {
public:
    explicit QuestionDAttente(int cle);
    ~QuestionDAttente();
    QuestionDAttente(const QuestionDAttente&) = delete;
    QuestionDAttente& operator=(const QuestionDAttente&) = delete;

private:
    int m_avant;
};
// The key of that question; 0 while none is set.
int CleQuestionDAttente();
// A QuestionDAttente of this key raises the refusal to the caller, which asks
// its own question (an import, which says where it stops).
inline constexpr int kQuestionDeLAppelant = -1;
// Another connection holds the cellar longer than the busy wait (and the
// user was not asked about it already).
bool EstCaveOccupee(const std::exception& e);
// A newer release brought the open cellar up to its design: this one reads
// it no more. Said in words alone (never the error window), and, within an
// operation of the user, it ends the operation, whose rows stay as they were.
bool EstDesignPlusRecent(const std::exception& e);
// Held while one operation of the user runs (a command of the main window
// opening a window, a Refresh): a busy cellar that it reports goes back to
// the operation instead, which offers to try again, so that the user waits
// for another's lock once; the handlers of a modal window it then runs
// report as usual.
class OuvertureGardee {
public:
    OuvertureGardee();
    ~OuvertureGardee();
    OuvertureGardee(const OuvertureGardee&) = delete;
    OuvertureGardee& operator=(const OuvertureGardee&) = delete;

private:
    int m_avant;
};
// An operation of the user holds the guard at the present modal depth.
bool OperationGardee();
// The report of an error that no routine trapped: the error window, saying
// that the command stopped and the program goes on. Never raises.
void RapportInattendu(const std::exception& e, const QString& module, const QString& procedure);

// True when a normal file of exactly that name exists (no wildcards; folders,
// pipes and devices do not count).
bool FichierExiste(const QString& chemin);
