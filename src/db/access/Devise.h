#pragma once
#include <QtCore/QStringList>
#include <optional>
#include <vector>
// The currencies. A code may have several rows, each with its rate from its
// date of effect ("yyyymmdd"; blank, "0" or "00000000": in effect since always).
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

struct Rec_Devise {
    int32_t Dev_Id = 0;
    vb::TexteFixe DevLib{32};
    vb::TexteFixe DevCod{3};
    double Taux = 0;
    bool Decim = false;
    vb::TexteFixe DatEff{8};
    vb::TexteFixe DevMaj{16};
};

extern Rec_EtatTable gEtatDevise;
extern Rec_Devise gDevise;
extern Rec_Devise gDeviseCli;

void Devise_Open();
void Devise_Close();
void Devise_MoveFirst(Rec_Devise& r);
void Devise_MoveNext(Rec_Devise& r);
void Devise_FindById(Rec_Devise& r);
void Devise_FindByCod(Rec_Devise& r);
void Devise_AddNew(Rec_Devise& r);
void Devise_Update(Rec_Devise& r);
// Merges a currency row a window showed into the row as stored now (famille::Fusionne):
// the columns changed both in the window and by another writer since.
QStringList Devise_Fusionne(Rec_Devise& lue, const Rec_Devise& fenetre, Rec_Devise& stocke);
void Devise_LoadBuffer(Rec_Devise& r);
// Every currency in the family's order: a walk over the family to its end.
std::vector<Rec_Devise> Devise_Toutes();

// A row's date of effect as compared: "yyyymmdd", empty for a row in effect since always.
QString Devise_DateCle(const Rec_Devise& r);
// The row of a code in effect on a date ("yyyymmdd"): the latest date of effect on or
// before it; where every row of the code takes effect after it, the earliest one. None
// when the code has no row.
std::optional<Rec_Devise> Devise_EnVigueur(const std::vector<Rec_Devise>& devises, const QString& code,
                                           const QString& date);
std::optional<Rec_Devise> Devise_EnVigueur(const QString& code, const QString& date);
// The owner's currency (the row its account names) at a date: the row of that
// row's code in effect then; the one given when it is that row, or is not stored.
Rec_Devise Devise_CliEnVigueur(const std::vector<Rec_Devise>& devises, const Rec_Devise& cli,
                               const QString& date);
Rec_Devise Devise_CliEnVigueur(const Rec_Devise& cli, const QString& date);
// True when another row has the same code: a list tells them apart by their dates.
bool Devise_CodeRepete(const std::vector<Rec_Devise>& devises, const Rec_Devise& r);
// A date of effect as a list shows it, in the user's date order ("U": month first);
// a row in effect since always shows 00/00/0000.
QString Devise_DateAffichee(const QString& datEff, const QString& ordre);
// The widest entry a list of rows shows, a code and its date: what its box is sized for.
QString Devise_EntreeModele();
