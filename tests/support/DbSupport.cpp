#include "DbSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/FormBase.h"
#include "app/MVadu1.h"
#include "app/Langue.h"
#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/Exemple.h"
#include "db/Ouverture.h"
#include "db/Schema.h"
#include "db/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Vb.h"

namespace testsupport {

void NouveauFichierDonnees(const QString& chemin)
{
    static QTemporaryDir dossier;
    static const QString modele = [] {
        const QString m = dossier.filePath(QStringLiteral("modele.mdb"));
        CreeFichierDonnees(m);
        return m;
    }();
    QFile::remove(chemin);
    ASSERT_TRUE(QFile::copy(modele, chemin));
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void CopieBaseExemple(const ProgramFolder& dossier, const QString& chemin)
{
    static QTemporaryDir modeles;
    static const QString modele = [&dossier] {
        const QString m = modeles.filePath(QStringLiteral("vadutest.mdb"));
        CreeBaseExemple(dossier.file(QStringLiteral("vadutest.txt")), m);
        return m;
    }();
    QFile::remove(chemin);
    ASSERT_TRUE(QFile::copy(modele, chemin));
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString ContenuDonnees()
{
    adodb::Connection c;
    c.Open(gFicPath);
    QString t;
    for (const db::TableDef& d : db::tableDefs())
        if (!d.frontTable)
            for (const QVariantList& r : c.Query(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(d.name))) {
                t += d.name;
                for (const QVariant& v : r)
                    t += u'|' + v.toString();
                t += u'\n';
            }
    return t;
}

QPoint ChargeALaPlaceGardee(FormBase& f, const QString& prefixe)
{
    Setting_Save(gSetting, prefixe + QStringLiteral("Left"), QStringLiteral("150"));
    Setting_Save(gSetting, prefixe + QStringLiteral("Top"), QStringLiteral("300"));
    f.Load();
    return f.pos();
}

void EcritFichiersEtrangers(const ProgramFolder& dossier)
{
    dossier.write(QStringLiteral("vide.mdb"), QByteArray());
    QByteArray bruit(8192, '\0');
    for (int i = 0; i < bruit.size(); ++i)
        bruit[i] = char((i * 7919 + 13) % 251);
    dossier.write(QStringLiteral("bruit.mdb"), bruit);
    adodb::Connection autre;
    autre.Open(dossier.file(QStringLiteral("autre.mdb")), true);
    autre.Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    autre.Execute(QStringLiteral("CREATE TABLE Client (id INTEGER PRIMARY KEY, nom TEXT)"));
    autre.Execute(QStringLiteral("CREATE TABLE Notes (id INTEGER PRIMARY KEY, texte TEXT)"));
    autre.Execute(QStringLiteral("INSERT INTO Notes (texte) VALUES ('mine')"));
}

void BaseTest::SetUp()
{
    FrameTest::SetUp();
    gRepAppli = folder->path();
    PrepareFichiersProgramme(gRepAppli);
    fichier = folder->file(QStringLiteral("cave.mdb"));
    NouveauFichierDonnees(fichier);
    gFicPath = gFicOuvert = fichier;
    gFicLang = folder->file(QStringLiteral("English.lang"));
    gLangueChoix = QStringLiteral("English");
    strFormTrt = QStringLiteral("Lang");
    gLogin = false;
    gUtilisateur.clear();
    gMotPasse.clear();
    gModifBase = QStringLiteral("0");
    gRapportCleManquante = true;
}

void BaseTest::OuvreExemple(const std::function<void(adodb::Connection&)>& prepare)
{
    CreeBaseExemple(folder->file(QStringLiteral("vadutest.txt")), folder->file(kBaseExemple));
    if (prepare) {
        adodb::Connection c;
        c.Open(folder->file(kBaseExemple));
        prepare(c);
    }
    gFicPath.clear();  // no file chosen: the sample opens
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
}

void BaseTest::ProprietaireCourant(const QString& prenom)
{
    adodb::Connection c;
    c.Open(gFicPath);
    gClient.Cli_Id = c.Scalar(QStringLiteral("SELECT Cli_Id FROM Client WHERE Prénom = ?"), {prenom}).toInt();
    Client_FindById(gClient);
    gCliId = gClient.Cli_Id;
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    // The stock family holds the lines of one owner.
    Solde_Close();
    Solde_Open();
    Entree_Close();
    Sortie_Close();
}

void BaseTest::OuvreExempleDe(const QString& prenom, const std::function<void(adodb::Connection&)>& prepare)
{
    OuvreExemple(prepare);
    gFmtDate = QStringLiteral("E");
    vb::setSeparators(u'.', u',');
    gPlan = true;
    gDroits = QStringLiteral("ALL");
    ProprietaireCourant(prenom);
}

void BaseTest::TearDown()
{
    DB_Close();
    gFicPath.clear();
    gFicOuvert.clear();
    gCliId = 0;
    gRapportCleManquante = false;
    FrameTest::TearDown();
}

void BaseTest::Sql(const QString& sql, const QVariantList& params)
{
    adodb::Connection c;
    c.Open(fichier);
    c.Execute(sql, params);
}

QVariant BaseTest::SqlValeur(const QString& sql, const QVariantList& params)
{
    adodb::Connection c;
    c.Open(fichier);
    return c.Scalar(sql, params);
}

}  // namespace testsupport
