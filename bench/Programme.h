#pragma once
// A cellar opened as the program opens it, from a program folder of its own:
// its front database and workgroup file made there, the owner chosen, the
// table set open, the owner and his currency loaded.
#include <QtCore/QString>

#include "app/MVadu1.h"
#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"

namespace mesure {

inline void OuvreProgramme(const QString& dossier, const QString& fichier, int proprietaire)
{
    PrepareFichiersProgramme(dossier);
    gRepAppli = dossier + u'/';
    gFicPath = gFicOuvert = fichier;
    Ouvrir_Tables();
    // The owner is a setting of the open database: saved once it is open, the
    // tables are opened again for him (the owner-bound families hold his rows).
    if (gCliId != proprietaire) {
        Setting_Save(gSetting, QStringLiteral("Owner"), QString::number(proprietaire));
        Fermer_Tables();
        Ouvrir_Tables();
    }
    gCliId = proprietaire;
    gClient.Cli_Id = proprietaire;
    Client_FindById(gClient);
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
}

}  // namespace mesure
