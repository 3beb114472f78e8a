#pragma once
// State of a table family: its long-lived recordset and flags.
#include <QtCore/QVariant>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/adodb/Recordset.h"

// The count of a family opened inside a save on a server: not read then (it
// would read the whole table), taken for "some rows" until the save ends.
inline constexpr int32_t kNbNonCompte = int32_t(1) << 30;

struct Rec_EtatTable {
    // Each state is listed while it exists: the table set closes and forgets
    // them all without naming the families.
    Rec_EtatTable();
    ~Rec_EtatTable();
    Rec_EtatTable(const Rec_EtatTable&) = delete;
    Rec_EtatTable& operator=(const Rec_EtatTable&) = delete;
    static const std::vector<Rec_EtatTable*>& Tous();

    std::unique_ptr<adodb::Recordset> Rs;
    int16_t Ouvert = 0;  // -1 while Rs is open
    int16_t Fin = 0;     // -1 when the family has no current row
    int32_t Nb = 0;      // row count kept by the family (kNbNonCompte: not counted yet)
    QVariant Signet;     // bookmark of the row last reached

    // The recordset, created unopened when the block holds none.
    adodb::Recordset& rs()
    {
        if (!Rs)
            Rs = std::make_unique<adodb::Recordset>();
        return *Rs;
    }
    // Closes the recordset; annule: an edit under way is given up first.
    void ferme(bool annule = false);
    // Releases the recordset without closing it explicitly (a new connection).
    void reinitialise()
    {
        Rs.reset();
        Ouvert = 0;
        Nb = 0;
    }
};
