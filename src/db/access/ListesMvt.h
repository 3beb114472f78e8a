#pragma once
// Text lines of fixed layout listing bottle movements.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <cstdint>
#include <vector>

#include "db/access/CleVin.h"
#include "platform/ui/ListSink.h"

// A selection of its own (a window's copy of the current selection ids);
// Mil_Id -1: every vintage.
struct Rec_Selection : CleVin {
    int32_t Cli_Id = 0;
    int32_t Cla_Id = 0;
    int32_t Mvt_Id = 0;
    int32_t Sol_Id = 0;
    int32_t Tit_Id = 0;
    int32_t Cnt_Id = 0;
    int32_t Cnd_Id = 0;
    int32_t Art_Id = 0;
    int32_t Fou_Id = 0;
};

// Scratch list that keeps its lines in ascending text order: letters compared
// without regard to case, ties in code order; a line equal to one held goes after it.
class ListeTriee : public ui::ListSink {
public:
    void AddItem(const QString& text, const QVariant& data = {}) override;
    void Clear() override { texts.clear(); }
    int Count() const override { return static_cast<int>(texts.size()); }
    QStringList texts;
    // The order of the list: negative, 0 or positive.
    static int Compare(const QString& a, const QString& b);
};

// The current owner's purchases from the supplier gFournisseur, newest first:
// day number "00000", bottles "0000000", unit price "00000.00", entry id
// "00000000" joined; each line carries its whole unit price as its data.
void ListeEntFou(ui::ListSink& liste);

// Entries, then exits, of one wine of one owner (sel: owner, colour,
// appellation, wine, vintage or -1 for all): vintage label (4), container
// short label (8), date "yyyymmdd", "E" or "S", movement id "0000000".
// gMill and gCont are left on the last row's vintage and container.
void ListeHistoVin(ui::ListSink& liste, const Rec_Selection& sel);

// Entries, then exits, of the stock line gSolde (its owner, colour,
// appellation, wine, vintage and container, any packaging): date
// "yyyymmdd", "E" or "S", movement id "00000000".
void ListeMvtDates(ui::ListSink& liste);

// The same movements as numbers, by day, entries before exits, then by
// bottles and unit price.
struct MouvementDetail {
    int32_t jour = 0;  // day number
    bool entree = true;
    int32_t quantite = 0;
    double prix = 0;
    bool operator==(const MouvementDetail&) const = default;
};
std::vector<MouvementDetail> ListeMvtDetail();
