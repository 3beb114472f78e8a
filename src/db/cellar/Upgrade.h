#pragma once
// The design of a cellar and its upgrades. Every cellar, file or server, keeps
// the version of its design (db::kTableVersion); an older one is brought up to
// this program's by one ordered list of steps, each run once, in one
// transaction with its record (db::kTableMiseAJour: when, and what it changed
// or took away). A step that takes anything away makes a safety copy of a
// file first. A cellar of a newer design is refused.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

namespace adodb {
class Connection;
}

// What an older design may show until the step that mends it has run.
enum class EcartDesign {
    ColonneManquante,  // a column the step adds
    AutreType,         // a column of another type, which the step converts
    IndexManquant,     // a unique index the step makes, once it mended what would break it
};

// The cellar's design version as its connection reads it; 0 for a file made
// before versions were kept. A server cellar that kept the earlier numbering
// of its own is read in this one.
int VersionDesign(adodb::Connection& cnx);

// A cellar at that version may still show this difference from the design: a
// later step mends it.
bool EcartPermis(int version, const QString& table, const QString& colonne, EcartDesign ecart);

// What the steps need beside the cellar's connection.
struct ContexteMiseAJour {
    // The owner given the older pairings that had none.
    int32_t proprietaire = 1;
    // The cellar's file, whose folder takes the lists of what was taken away;
    // empty on a server.
    QString fichier;
    // Makes the safety copy of the file before a step that takes anything
    // away; false when it could not be made (reported), nothing done then.
    std::function<bool()> copieSecurite;
};

// The outcome of an upgrade: every step done, or where it stopped and why
// (the key and detail of the sentence; nothing changed by the step that
// failed). What the user is to be told afterwards, once no transaction is open.
struct ResultatMiseAJour {
    bool fait = true;
    QString cle;
    QString detail;
    QStringList avis;
};

// Runs work in a transaction of the connection, committed at its end, rolled
// back when it raises.
void EnTransaction(adodb::Connection& cnx, const std::function<void()>& work);

// Runs the steps after depuis on the cellar's connection (the server's held
// alone by the caller), each in its own transaction with its record.
ResultatMiseAJour MetAJourDesign(adodb::Connection& cnx, int depuis, const ContexteMiseAJour& contexte);

// The versions of the steps that change what a file holds, in order; the last
// is db::kVersionDesignFichier.
QList<int> EtapesDesFichiers();

// Tests: called before (apres false) and after (true) each step's commit.
extern void (*gAutourEtape)(int version, bool apres);
