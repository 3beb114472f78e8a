#pragma once
// The run of a window's save: a save that lost a race against another user's
// is run again, a lost connection is told and opened again, and a save is
// never recorded twice.
#include <QtCore/QString>
#include <functional>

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
};

// Runs ecrire (which opens and commits its own transaction). A busy engine, a
// row changed since read, another user's save that won, or on a server a key
// another user's save took meanwhile: relire, then ecrire once more from the
// window's input; the second time a lost race is told and may be tried again
// (Retry), the others reported, and false returned (nothing stored). A lost
// connection: connected again, told that nothing was recorded, Retry offered;
// a run cut at its COMMIT is known recorded or not by the save's token first,
// and never recorded twice (true when it was). Permission denied is told, any
// other error reported as grave (or raised, r.remonteAutres); false then too:
// the program goes on.
bool EcritAvecReprise(const std::function<void()>& ecrire, const std::function<void()>& relire,
                      RapportEcriture& r);
// The same for a save that reports its other errors itself (they are raised
// to it) and keeps nothing in memory to read again.
bool EcritAvecReprise(const std::function<void()>& ecrire);
// The same, each run of ecrire inside a transaction of its own, committed
// when ecrire returns.
bool EcritEnTransaction(const std::function<void()>& ecrire);
