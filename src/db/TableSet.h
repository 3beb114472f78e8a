#pragma once
// The table set of the open database, the transaction of the main connection
// and the conventions of stored texts.
#include <QtCore/QString>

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

// Not nested. A rollback ignores its errors.
void Trans_Begin();
void Trans_Commit();
void Trans_Rollback();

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
