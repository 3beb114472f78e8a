#pragma once
// The run of a window's save: a save that lost a race against another user's
// is run again, a lost connection is told and opened again, and a save is
// never recorded twice.
#include <QtCore/QString>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "base/Messages.h"

// Runs beaten by other users' saves, run again without a word before the user is asked.
inline constexpr int kCoursesSansDemander = 4;
// A short wait at random before the run after the course-th one beaten by
// another user's save, longer each time, so that two users beaten by each
// other part.
void PatienteApresCourse(int course);

// How a save reports the errors of its transaction.
struct RapportEcriture {
    QString module;             // "FVadu2", "FVadu9"
    QString section;            // text section of the window's messages; "" for the program's sentences
    QString table;              // table text of the report, as the writes go
    QString etape;              // step text, as the writes go
    QString labelGrave;         // label of a grave error
    bool prefixeGrave = false;  // "System error " before the step text of such an error
    QString procedure = QStringLiteral("Enre_Click");  // the routine the reports name
    // Errors other than a lost race or connection go up to the caller (which
    // reports them its own way) instead of being reported here.
    bool remonteAutres = false;
    // The input saved (SaisieDe): saved again unchanged after its save was
    // left unknown and given up, it is known as that save.
    QString saisie;
};

class QLabel;
class QWidget;
struct Rec_Solde;
// What a window's fields hold, as text: its name, then each field's (lines,
// lists, boxes, the list of cells chosen).
QString SaisieDe(const QWidget* fenetre);

// Runs ecrire (which opens and commits its own transaction). Another user's
// save that won: relire, then ecrire again from the window's input after a
// short random wait, a few times; then the user is told and may try again
// (Retry). A busy engine, a row changed since read, or on a server a key
// another user's save took meanwhile: once more, then reported. A lost
// connection: ecrire run again as soon as the server answers (the user is
// asked, once, while it does not; giving up keeps his input); a run cut at
// its COMMIT is known recorded or not by the save's token first, and never
// recorded twice (true when it was). Permission denied is told, any other
// error reported as grave (or raised, r.remonteAutres); false then too: the
// program goes on.
bool EcritAvecReprise(const std::function<void()>& ecrire, const std::function<void()>& relire,
                      RapportEcriture& r);
// The same for a save that reports its other errors itself (they are raised
// to it) and keeps nothing in memory to read again.
bool EcritAvecReprise(const std::function<void()>& ecrire);
// The same, each run of ecrire inside a transaction of its own, committed
// when ecrire returns.
bool EcritEnTransaction(const std::function<void()>& ecrire);

// A save that wrote nothing because another user changed, since the window
// read them, values the user changed too: tells him so, each under its
// caption (a window's label, its colon dropped) as stored now; what he typed
// stays, for a save that writes it in their place.
void DitChangeesAilleurs(const std::vector<std::pair<QString, QString>>& valeurs);
// The captions of a stock line's drinking window in a window.
struct LegendesLigne {
    QLabel *Apres, *Avant, *Garde, *Apogee;
};
// The drinking-window columns of a line (Apres, Avant, QtéCnd, MntOri) that
// another user changed too, under their captions, as stored now: what
// DitChangeesAilleurs tells of them.
std::vector<std::pair<QString, QString>> ValeursLigne(const QStringList& colonnes, const Rec_Solde& stockee,
                                                      const LegendesLigne& l);
