/*
 * Loads the label lists of three summaries into global arrays, then adds up bottles and value per
 * label. A Charge function runs first: it replaces its array whole, so earlier totals are lost and
 * each count starts again from 0. Recap_Ajoute then finds the element by its label and adds to it
 * in place.
 */
#include "db/access/Recap.h"

#include "base/Saisie.h"
#include "db/TableSet.h"
#include "db/access/Requete.h"
#include "platform/vb/Vb.h"

std::vector<Rec_Recap> gRecapCat;
std::vector<Rec_Recap> gRecapMil;
std::vector<Rec_Recap> gRecapApp;

namespace {

// One element per row read, from element 1 on, however many rows the table
// holds now (another user may have added some since its family counted them).
template <class Libelle> void Charge(std::vector<Rec_Recap>& recap, const QString& sql, Libelle libelle)
{
    const auto lignes = famille::Requete(sql);
    // The extra element keeps index 0 free: three rows give four elements labelled at 1 to 3, and
    // an empty table still leaves element 0.
    recap.assign(lignes.size() + 1, Rec_Recap());
    for (size_t i = 0; i < lignes.size(); ++i) {
        QString t = lignes[i].value(0).toString();
        libelle(t);
        recap[i + 1].Lib = vb::Trim(t);
    }
}

}  // namespace

void ChargeCat()
{
    Charge(gRecapCat, QStringLiteral("SELECT Categ.CatLib FROM Categ ORDER BY Categ.CatLib"),
           [](QString& t) { RestoreApos(t); });
}

void ChargeMil()
{
    Charge(gRecapMil, QStringLiteral("SELECT Mill.MilLib FROM Mill ORDER BY Mill.MilLib ASC"),
           [](QString&) {});
}

void ChargeApp()
{
    Charge(gRecapApp, QStringLiteral("SELECT App.AppLib FROM App ORDER BY App.AppLib"), [](QString& t) {
        RestoreApos(t);
        Capitalise(t);
    });
}

int Recap_Cherche(const std::vector<Rec_Recap>& recap, const QString& lib)
{
    const QString cle = vb::Trim(lib);
    // The comparison is exact, case included, so an appellation must arrive capitalised as
    // ChargeApp stored it.
    for (size_t i = 0; i < recap.size(); ++i)
        if (recap[i].Lib.trimmed() == cle)
            return static_cast<int>(i);
    return -1;
}

void Recap_Ajoute(std::vector<Rec_Recap>& recap, const QString& lib, int32_t nb, double mnt)
{
    const int i = Recap_Cherche(recap, lib);
    if (i < 0)
        return;
    recap[size_t(i)].Nb += nb;
    recap[size_t(i)].Mnt += mnt;
}
