#pragma once
// What an attribute change carries over to the rows keyed by a wine's identity.
#include <QtCore/QList>
#include <QtCore/QVariant>
#include <cstdint>

#include "db/access/CleVin.h"

// The classification links of a wine key, taken once before a walk that writes.
QList<int32_t> ClaVin_Ids(const CleVin& cle);

// The tasting sheets (of the owner cliId), labels, pairings (per dish and owner)
// and comments of the old key take the new value in its column; where the new
// key already has its own, the old one is deleted when supprimeDouble is set,
// kept otherwise. colonne: "Mil_Id", "Cru_Id", "Cat_Id" or "App_Id".
void ReporteFichesVin(int32_t cliId, const CleVin& ancienne, const char* colonne, int32_t valeur,
                      bool supprimeDouble);

// The stock lines of the owner cliId of a wine under its appellation.
QList<int32_t> LignesDuVin(int32_t cliId, int32_t cruId, int32_t appId);

// Copies the row id of a table; the wine-key columns (in the order of CleVin)
// take the valid values of cle. Returns the new row's id.
int32_t CopieLigne(const QString& table, int32_t id, const QVariantList& cle);

// A wine moves to another appellation of its region, with the owner cliId's
// stock lines lignes: their entries and exits, and the classification links,
// tasting sheets, labels, pairings and comments of their wine keys (copied
// while other rows still use the old key). The rows take a wine of that name
// under the new appellation when there is one; otherwise the wine itself
// moves, or a copy of it when rows still name it under its old appellation.
// Returns the wine the moved rows name; 0, nothing written, when none of the
// owner's lines moved and the wine cannot move alone (other rows name it, or
// a namesake stands under the new appellation).
int32_t ChangeAppellationVin(int32_t cliId, const QList<int32_t>& lignes, int32_t cruId, int32_t appIdNouv);

// A region moves to another country: every row of every owner that names the
// region (the region itself, its appellations, wines, movements, stock lines and
// the records of their wine keys) names the new country.
void ChangePaysRegion(int32_t terId, int32_t payIdNouv);

// An appellation moves to another region of its country, in every row that
// names it, of every owner.
void ChangeRegionAppellation(int32_t appId, int32_t terIdNouv);

// True when the new parent already holds an entry of the moved one's name
// (a region of that name in the country, an appellation in the region).
bool NomPrisSousPays(int32_t terId, int32_t payIdNouv);
bool NomPrisSousRegion(int32_t appId, int32_t terIdNouv);

// Copies the owner and the stock key (wine key and container) of one row into another.
template <class A, class B> void CopieCle(const A& a, B& b)
{
    b.Cli_Id = a.Cli_Id;
    b.Pay_Id = a.Pay_Id;
    b.Ter_Id = a.Ter_Id;
    b.Cat_Id = a.Cat_Id;
    b.App_Id = a.App_Id;
    b.Cru_Id = a.Cru_Id;
    b.Mil_Id = a.Mil_Id;
    b.Cnt_Id = a.Cnt_Id;
}
