#pragma once
// How a benchmark starts: the cellar named on its command line, a program
// folder of its own, the cellar opened as the program opens it (or straight,
// as the file makers work), and the owner it measures loaded.
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sqlite3.h>

#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "platform/adodb/Connection.h"

namespace mesure {

// Asked for the usage: "-h" or "--help" among the arguments. The program
// then tells it and ends before it makes or opens anything.
inline void AideDemandee(int argc, char** argv, const char* usage)
{
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::printf("usage: %s\n", usage);
            std::exit(0);
        }
}

// The cellar file named first on the command line; empty, the usage told
// ("usage: " usage), when none is named (an option in its place is no file)
// or, with existante, it does not exist. -h or --help: the usage, and the end.
inline QString Cave(int argc, char** argv, const char* usage, bool existante = true)
{
    AideDemandee(argc, argv, usage);
    if (argc < 2 || argv[1][0] == '-' || (existante && !QFile::exists(QString::fromLocal8Bit(argv[1])))) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return {};
    }
    return QString::fromLocal8Bit(argv[1]);
}

// The owner with the most entries in a cellar (0 when it has none).
inline int ProprietairePrincipal(adodb::Connection& c)
{
    return c.Scalar("SELECT Cli_Id FROM Entree GROUP BY Cli_Id ORDER BY count(*) DESC LIMIT 1").toInt();
}
inline int ProprietairePrincipal(const QString& fichier)
{
    adodb::Connection c;
    c.Open(fichier);
    return ProprietairePrincipal(c);
}

// The files of a folder (the program's data/), copied with its subfolders.
inline void CopieDossier(const QString& source, const QString& cible)
{
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    const QDir depart(source);
    while (it.hasNext()) {
        it.next();
        const QString nom = depart.relativeFilePath(it.filePath());
        QDir(cible).mkpath(QFileInfo(nom).path());
        QFile::copy(it.filePath(), QDir(cible).filePath(nom));
    }
}

// A program folder: its front database and workgroup file made there.
inline void PrepareProgramme(const QString& dossier)
{
    PrepareFichiersProgramme(dossier);
    gRepAppli = dossier + u'/';
}

// The owner and his currency loaded.
inline void ChargeProprietaire(int proprietaire)
{
    gCliId = proprietaire;
    gClient.Cli_Id = proprietaire;
    Client_FindById(gClient);
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
}

// A cellar opened as the program opens it, from the program folder dossier:
// the owner chosen, the table set open, the owner and his currency loaded.
inline void OuvreProgramme(const QString& dossier, const QString& fichier, int proprietaire)
{
    PrepareProgramme(dossier);
    gFicPath = gFicOuvert = fichier;
    Ouvrir_Tables();
    // The owner is a setting of the open database: saved once it is open, the
    // tables are opened again for him (the owner-bound families hold his rows).
    if (gCliId != proprietaire) {
        Setting_Save(gSetting, QStringLiteral("Owner"), QString::number(proprietaire));
        Fermer_Tables();
        Ouvrir_Tables();
    }
    ChargeProprietaire(proprietaire);
}

// A cellar opened straight, as the program's own file makers work: no
// program folder, every table's state reset. Returns the engine's handle.
inline sqlite3* OuvreFichier(const QString& fichier)
{
    DB_Close();
    gCnx = std::make_unique<adodb::Connection>();
    gCnx->Open(fichier);
    gCatalog.SetActiveConnection(gCnx.get());
    gBaseOuverte = -1;
    ReinitialiseEtats();
    return gCnx->Handle();
}

}  // namespace mesure
