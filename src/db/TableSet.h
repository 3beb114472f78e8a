#pragma once
// The table set of the open database, the transaction of the main connection
// and the conventions of stored texts.
#include <QtCore/QString>
#include <cstdint>
#include <exception>

namespace vb {
class TexteFixe;
}

// "1" once the open cellar was written to: the quit offers a backup.
extern QString gModifBase;

// Date and time of the last stamp: "yyyymmdd" and "hh:mm:ss".
extern QString gMajDate;
extern QString gMajHeure;
void SetMajStamp();
// SetMajStamp, then gMajDate + gMajHeure.
QString MajStamp();

// Apostrophes are stored as "#" and read back as apostrophes.
void Apos2Hash(QString& texte);
void RestoreApos(QString& texte);
void Apos2Hash(vb::TexteFixe& texte);
void RestoreApos(vb::TexteFixe& texte);

// The families' states (every Rec_EtatTable that exists): forgets the
// recordsets of an earlier connection; closes them all.
void ReinitialiseEtats();
void Fermer_Tables();
// Closes the families and the connection (the table set is opened by the
// cellar's opening, Ouvrir_Tables).
void DB_Close();
// Stops what reads the open cellar besides its connection (the reading of its
// pages); set by the opening that starts it, called by DB_Close.
extern void (*gArretLectureCave)();

struct Rec_EtatTable;
// A family wrote a row: inside a transaction, its count is read again after a rollback.
void NoteEcriture(Rec_EtatTable& e);
// An open family forgets the rows it read (a pending edit cancelled, the
// filter cleared): its next finds and walks read them as the file holds them
// now, and its count is read again. Nothing when it is closed.
void Recompte(Rec_EtatTable& e);

// The rows of an open family's recordset, as its Nb keeps them; inside a
// transaction on a server kNbNonCompte, counted when the transaction ends.
int32_t CompteFamille(Rec_EtatTable& e);

// Not nested. A rollback ignores its errors.
void Trans_Begin();
// A transaction among those that take turns under a name (on a server, those
// that write what another connection's must see first): true when the turn
// stayed this connection's since its last one (adodb::Connection::BeginTransInTurn).
bool Trans_BeginATour(const QString& tour);
// The turn given back, outside a transaction.
void Trans_LaisseTour(const QString& tour);
void Trans_Commit();
void Trans_Rollback();

// ---- saves on a cellar shared on a server ------------------------------------

// The connection to the cellar's server was lost (the server stopped or ended
// it, the network went): the transaction under way is gone, and with it
// everything it wrote, unless the loss came with its COMMIT (JetonSauvegarde).
bool ConnexionPerdue(const std::exception& e);
// Another user's save changed what this one read: the whole save is to be run again.
bool ConflitEcriture(const std::exception& e);

// Reaches the open cellar's server again after its connection was lost (the
// same connection opened again, its families' statements with it), asking the
// user while the server cannot be reached (demander false: not asked, the
// caller tells him its own way). Raises when it cannot be reached (marked
// told when the user gave up); a later call tries again.
void ReconnecteCave(bool demander = true);
// False while a ReconnecteCave(false) runs.
bool ReconnexionDemandable();

// The token of one save the user asked for, kept over the runs of that save:
// on a server cellar Trans_Commit writes its unique id with the save's rows,
// so that a save whose COMMIT got no answer is known recorded or not once
// connected again, and a run again never records it twice (the token's key
// refuses a second one). Not nested. A save whose fate is still unknown when
// its token goes (the server could not be reached) leaves it to be settled as
// soon as the server answers again (RegleJetonsEnSuspens): it never answers
// for another save.
class JetonSauvegarde {
public:
    // saisie: the input saved, as text ("" for none). The same input saved
    // again takes the token its earlier save left unknown, so that it is known
    // recorded or not before anything is written: never recorded twice.
    explicit JetonSauvegarde(const QString& saisie = {});
    // A token of its own, for a save that settles its fate itself (the
    // import, batch by batch, with the id it keeps for a later run): it
    // neither takes the token another save left unknown nor hands its own
    // over. A new id when none is given.
    struct AParti {};
    explicit JetonSauvegarde(AParti, const QString& id = {});
    ~JetonSauvegarde();
    JetonSauvegarde(const JetonSauvegarde&) = delete;
    JetonSauvegarde& operator=(const JetonSauvegarde&) = delete;
    // The connection was lost with the last COMMIT under this token: whether
    // it went through is not known yet.
    bool Incertain() const { return m_incertain; }
    // On a live connection (ReconnecteCave first): true when the save was
    // recorded. Its fate is known then, either way.
    bool Enregistre();
    const QString& Id() const { return m_id; }
    // The same input's earlier save, left unknown, was found recorded since
    // (RegleJetonsEnSuspens): this one is that save.
    bool EnregistreeAvant() const { return m_enregistreeAvant; }

private:
    friend void Trans_Commit();
    QString m_id;
    QString m_saisie;
    bool m_incertain = false;
    bool m_aParti = false;
    bool m_enregistreeAvant = false;
};
// The token of the save under way; nullptr outside a save.
const JetonSauvegarde* JetonEnCours();
// The tokens that saves left unknown, settled on the connection opened again:
// the user is told when one of those saves was recorded after all.
void RegleJetonsEnSuspens();

// Tests: called just before a save's COMMIT (apres false) and just after it
// (true); may end the connection there, or raise as a lost answer would.
extern void (*gAutourCommit)(bool apres);

// Thrown inside a transaction's scope to give it up: the message is shown by
// the catch, once the transaction is rolled back (no message while the
// cellar is held).
struct AbandonTransaction {};

// Begins a transaction; rolls it back at the end of the scope unless committed.
class Transaction {
public:
    Transaction() { Trans_Begin(); }
    ~Transaction()
    {
        if (!m_fini)
            Trans_Rollback();
    }
    void Commit()
    {
        Trans_Commit();
        m_fini = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    bool m_fini = false;
};
