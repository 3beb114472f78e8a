// A cellar on the run's PostgreSQL server, opened by the program's own opening:
// its tables on the server, the user's settings in the local front database.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <atomic>
#include <thread>

#include "DbSupport.h"
#include "ServeurPg.h"
#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/Cru.h"
#include "db/access/Entree.h"
#include "db/access/Pays.h"
#include "db/access/Setting.h"
#include "db/access/Solde.h"
#include "db/cellar/Copie.h"
#include "db/cellar/Ouverture.h"
#include "db/cellar/Upgrade.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Login.h"
#include "platform/adodb/Workgroup.h"
#include "platform/adodb/pg/CellarLock.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Login.h"
#include "platform/adodb/pg/Roles.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/adodb/pg/TextKeys.h"
#include "platform/ui/Modal.h"
#include "ui/database/FvaduT.h"

using testsupport::BaseTest;

namespace {

// Disabled until the server engine keeps the collation name "C" as written
// in the families' ORDER BY (it folds it to "c", which the server lacks):
// the opening stops at the first family read.
class CaveServeur : public BaseTest {
protected:
    // A value of the front database of the program folder, read on a connection of its own.
    QVariant Frontale(const QString& sql, const QVariantList& params = {})
    {
        adodb::Connection front;
        front.Open(folder->file(kFrontale));
        return front.Scalar(sql, params);
    }
    QVariant SettingFrontale(const QString& cle)
    {
        return Frontale(QStringLiteral("SELECT SetLib FROM Setting WHERE SetCle = ?"), {cle});
    }
    int SettingsSurServeur()
    {
        return SqlValeur(QStringLiteral(
                             "SELECT count(*) FROM information_schema.tables WHERE table_name = 'setting'"))
            .toInt();
    }
};

TEST_F(CaveServeur, OpensFromTheServerWithTheSettingsInTheLocalFrontDatabase)
{
    ui::ModalScript aucunMessage;
    if (!OuvreExempleServeur())
        return;
    EXPECT_EQ(gFicOuvert, adresse);
    EXPECT_EQ(gDroits, "ALL");
    // The cellar's accounts are the server's.
    EXPECT_EQ(gFicSyst, adresse);
    // Reached straight: nothing attached, the front database's links left as they were.
    EXPECT_TRUE(gCnx->AttachedFile(QString::fromLatin1(adodb::kLinkSchema)).isEmpty());
    ASSERT_TRUE(gCnxFrontale);
    EXPECT_EQ(CnxFrontale(), gCnxFrontale.get());
    EXPECT_NE(Frontale("SELECT count(*) FROM Setting").toInt(), 0);

    // The families read the server's rows.
    const int cru = SqlValeur("SELECT max(Cru_Id) FROM Cru").toInt();
    gCru.Cru_Id = cru;
    Cru_FindById(gCru);
    EXPECT_EQ(gEtatCru.Fin, 0);
    EXPECT_EQ(gCru.CruLib.str().trimmed(),
              SqlValeur("SELECT CruLib FROM Cru WHERE Cru_Id = ?", {cru}).toString());
    Solde_MoveFirst(gSolde);
    EXPECT_EQ(gEtatSolde.Fin, 0);
    EXPECT_GT(gEtatSolde.Nb, 0);
    EXPECT_EQ(gEtatSolde.Nb, SqlValeur("SELECT count(*) FROM Solde WHERE Cli_Id = ?", {gCliId}).toInt());

    // A setting goes to the local file; an entry to the server.
    Setting_Save(gSetting, "ServeurEssai", "42");
    EXPECT_EQ(SettingFrontale("ServeurEssai").toString().trimmed(), "42");
    EXPECT_EQ(SettingsSurServeur(), 0);
    Rec_Entree e;
    Entree_MoveFirst(e);
    ASSERT_EQ(gEtatEntree.Fin, 0);
    const int entrees = SqlValeur("SELECT count(*) FROM Entree").toInt();
    e.MvE_Id = 0;
    e.QtéCnt = 17;
    Entree_AddNew(e);
    ASSERT_NE(e.MvE_Id, 0);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), entrees + 1);
    EXPECT_EQ(SqlValeur("SELECT QtéCnt FROM Entree WHERE MvE_Id = ?", {e.MvE_Id}).toInt(), 17);

    // Closed: neither connection stays; opened again, both are read back.
    const int id = e.MvE_Id;
    DB_Close();
    EXPECT_FALSE(gCnx);
    EXPECT_FALSE(gCnxFrontale);
    gFicPath = adresse;
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(Setting_Get(gSetting, "ServeurEssai", "0"), "42");
    Rec_Entree lue;
    lue.MvE_Id = id;
    Entree_FindById(lue);
    EXPECT_EQ(gEtatEntree.Fin, 0);
    EXPECT_EQ(lue.QtéCnt, 17);
    EXPECT_EQ(SettingsSurServeur(), 0);
}

TEST_F(CaveServeur, ASettingWrittenDuringASaveOutlivesItsRollback)
{
    ui::ModalScript aucunMessage;
    if (!OuvreExempleServeur())
        return;
    const int entrees = SqlValeur("SELECT count(*) FROM Entree").toInt();
    {
        Transaction t;
        Rec_Entree e;
        Entree_MoveFirst(e);
        e.MvE_Id = 0;
        Entree_AddNew(e);
        // The front database is not held by the server's transaction, nor part of it.
        Setting_Save(gSetting, "PendantSauve", "oui");
        EXPECT_EQ(SettingFrontale("PendantSauve").toString().trimmed(), "oui");
    }
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), entrees);
    EXPECT_EQ(Setting_Get(gSetting, "PendantSauve", "non"), "oui");
}

TEST_F(CaveServeur, ALookUpByANameReadsItsRowInOneRoundTripAndMovesNoFamily)
{
    ui::ModalScript aucunMessage;
    if (!OuvreExempleServeur())
        return;
    const int id = SqlValeur("SELECT min(Pay_Id) FROM Pays WHERE PayLib COLLATE \"C\" NOT LIKE '%#%'").toInt();
    const QString nom = SqlValeur("SELECT PayLib FROM Pays WHERE Pay_Id = ?", {id}).toString();
    Rec_Pays avant;
    Pays_MoveFirst(avant);
    Pays_MoveNext(avant);
    const QVariant signet = gEtatPays.Signet;
    auto* connexion = static_cast<pg_conn*>(gCnx->Driver().NativeHandle());
    Rec_Pays p;
    for (int fois = 0; fois < 2; ++fois) {
        // A write of the session since (as a save's): nothing read before is taken as it was.
        gCnx->Execute("UPDATE Categ SET CatLAb = CatLAb WHERE Cat_Id = (SELECT min(Cat_Id) FROM Categ)");
        p.PayLib = nom + QStringLiteral("   ");
        const int allers = testsupport::AllersRetour(connexion, [&] { Pays_LitParLib(p); });
        if (fois == 1) {
            EXPECT_EQ(allers, 1);  // its statement prepared the first time
        }
    }
    EXPECT_EQ(p.Pay_Id, id);
    EXPECT_EQ(p.PayLib.trimmed(), nom);
    // The family stays on the row it stood on, unfiltered.
    EXPECT_EQ(gEtatPays.Fin, 0);
    EXPECT_EQ(gEtatPays.Signet, signet);
    EXPECT_TRUE(gEtatPays.Rs->Filter().empty());
    Rec_Pays courant;
    Pays_LoadBuffer(courant);
    EXPECT_EQ(courant.Pay_Id, avant.Pay_Id);
    // A name no row has: the record emptied.
    p.PayLib = QStringLiteral("Nulle part");
    Pays_LitParLib(p);
    EXPECT_EQ(p.Pay_Id, 0);
    EXPECT_TRUE(p.PayLib.estVide());
}

// The design of a server cellar as its opening finds it: brought up to date
// when older, refused when newer or when the user may not upgrade it.
class VersionServeur : public CaveServeur {
protected:
    // The sample on the server, closed again, and a connection as its owner.
    bool Prepare()
    {
        {
            ui::ModalScript aucunMessage;
            if (!OuvreExempleServeur())
                return false;
        }
        DB_Close();
        proprietaire.Open(adresse);
        return true;
    }
    // As a cellar made before its tables told their changes and had their order indexes.
    void RendAncienne()
    {
        for (const QString& t : adodb::pg::Tables(proprietaire))
            proprietaire.ExecuteScript(
                QStringLiteral("DROP TRIGGER %1 ON %2").arg(QLatin1String(adodb::pg::kChangeTrigger), t));
        for (const QVariantList& i : IndexDOrdre().rows)
            proprietaire.ExecuteScript(QStringLiteral("DROP INDEX %1").arg(i.front().toString()));
        // Its numbering of then: 1, no record of its upgrades.
        adodb::pg::SetSchemaVersion(proprietaire, 1);
        proprietaire.ExecuteScript(QStringLiteral("DROP TABLE %1").arg(QLatin1String(adodb::pg::kUpgradeTable)));
    }
    int Declencheurs()
    {
        return proprietaire
            .Scalar(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = $1"),
                    {QString::fromLatin1(adodb::pg::kChangeTrigger)})
            .toInt();
    }
    adodb::pg::Result IndexDOrdre()
    {
        return proprietaire.Execute(QStringLiteral("SELECT c.relname FROM pg_class c WHERE c.relkind = 'i' "
                                                   "AND obj_description(c.oid, 'pg_class') = $1 ORDER BY 1"),
                                    {QString::fromLatin1(adodb::pg::kOrderMark)});
    }
    // Opens the cellar at that address as a user chooses it; whether it opened.
    bool Ouvre(const QString& lieu)
    {
        gFicPath = lieu;
        gErreur = {};
        Ouvrir_Base();
        EXPECT_TRUE(gErreur.Description.isEmpty()) << gErreur.Description.toStdString();
        return gBaseOuverte == -1;
    }
    // The same database as another role.
    static QString En(const QString& lieu, const QString& role)
    {
        auto a = adodb::ReadServerAddress(lieu);
        a->user = role;
        return adodb::WriteServerAddress(*a);
    }
    adodb::pg::Connection proprietaire;
};

TEST_F(VersionServeur, AnOlderCellarIsBroughtUpToDateAsItOpensAndTellsItsChangesAgain)
{
    if (!Prepare())
        return;
    const int tables = int(adodb::pg::Tables(proprietaire).size());
    const auto ordre = IndexDOrdre().rows;
    ASSERT_FALSE(ordre.empty());
    RendAncienne();
    ASSERT_EQ(Declencheurs(), 0);
    ASSERT_TRUE(IndexDOrdre().rows.empty());
    // Copied out, whoever may read it: a file of its design, which the program's
    // opening brings up to date as an older file's, every row as on the server.
    const QString copie = folder->file(QStringLiteral("ancienne.mdb"));
    ASSERT_EQ(CopieCave(adresse, copie).issue, ResultatCopie::Issue::Faite);
    {
        adodb::Connection lue;
        lue.Open(copie);
        EXPECT_EQ(VersionDesign(lue), 6);
    }
    ui::ModalScript aucunMessage;
    ASSERT_TRUE(Ouvre(copie));
    DB_Close();
    {
        adodb::Connection lue;
        lue.Open(copie);
        EXPECT_EQ(VersionDesign(lue), db::kVersionDesignFichier);
    }
    EXPECT_EQ(testsupport::ContenuDonnees(copie), testsupport::ContenuDonnees(adresse));
    EXPECT_EQ(adodb::pg::SchemaVersion(proprietaire), 1);

    ASSERT_TRUE(Ouvre(adresse));
    EXPECT_EQ(adodb::pg::SchemaVersion(proprietaire), adodb::pg::kSchemaVersion);
    EXPECT_EQ(Declencheurs(), tables);
    EXPECT_EQ(IndexDOrdre().rows, ordre);

    // Another user's save is heard again.
    QStringList entendus;
    gCnx->SetChangeListener([&entendus](const QStringList& t) { entendus << t; });
    adodb::Connection autre;
    autre.Open(adresse);
    autre.Execute(QStringLiteral("INSERT INTO Titre (TitLib, TitMaj) VALUES ('Grand vin', 'x')"));
    const QDeadlineTimer limite(30000);
    while (!entendus.contains(QStringLiteral("titre")) && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(entendus.contains(QStringLiteral("titre"))) << entendus.join(u' ').toStdString();
    gCnx->SetChangeListener(nullptr);
}

TEST_F(VersionServeur, ACellarThatCannotBeUpgradedOrReadIsRefusedWithItsSentenceAndLeftAsItWas)
{
    if (!Prepare())
        return;
    RendAncienne();
    // A plain user of the cellar, who may not change its design.
    adodb::pg::Roles roles(proprietaire);
    roles.CreateUser(QStringLiteral("Paul"), QStringLiteral("x"));
    const QString paul = En(adresse, roles.RoleOf(QStringLiteral("Paul")));
    adodb::pg::SetSessionPassword(paul, QStringLiteral("x"));
    // Another opening that holds the cellar alone longer than the wait.
    adodb::pg::Connection autre;
    const QString vide = testsupport::AdresseCave(testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("vide")));

    struct Cas {
        const char* quoi;
        std::function<void()> prepare;
        QString lieu;
        int version;  // the design's version, before and after
        QString cle;
        QString detail;
        int reponse = ui::vbOK;  // to the sentence
    };
    const Cas cas[] = {
        {"a plain user of an older cellar", {}, paul, 1, QStringLiteral("MVadu19681mes"), {}},
        // Asked whether to wait again; given up, nothing more is said.
        {"an older cellar held alone elsewhere",
         [&] {
             autre.Open(adresse);
             adodb::pg::LockCellar(autre, true);
         },
         adresse, 1, QStringLiteral("MVadu1%1mes").arg(kTexteMiseAJourAttendue), QStringLiteral("*"),
         ui::vbCancel},
        {"a newer cellar",
         [&] {
             autre.Close();
             adodb::pg::SetSchemaVersion(proprietaire, adodb::pg::kSchemaVersion + 1);
         },
         adresse, adodb::pg::kSchemaVersion + 1, QStringLiteral("MVadu19680mes"),
         QString::number(adodb::pg::kSchemaVersion + 1)},
        {"a database without a cellar",
         {},
         vide,
         adodb::pg::kSchemaVersion + 1,
         QStringLiteral("MVadu19682mes"),
         {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        if (c.prepare)
            c.prepare();
        // The one who holds it named: the other opening's user.
        const QString detail = c.detail == QLatin1String("*")
                                   ? autre.Scalar(QStringLiteral("SELECT session_user::text")).toString()
                                   : c.detail;
        QString phrase =
            Lire_Lang(c.cle, {{QStringLiteral("|2"), LieuAffiche(c.lieu)}, {QStringLiteral("|3"), detail}});
        if (c.reponse == ui::vbCancel)
            phrase = Lire_Lang(c.cle, {{QStringLiteral("|1"), detail}}) + QStringLiteral("\r\n") +
                     TexteProgramme(kTexteOuvertureCaveOccupee);
        ASSERT_FALSE(phrase.isEmpty());
        ui::ModalScript s;
        s.message(c.reponse, phrase, [&](const ui::ModalCall& m) { EXPECT_EQ(m.text, phrase); });
        EXPECT_FALSE(Ouvre(c.lieu));
        EXPECT_TRUE(s.done());
        EXPECT_EQ(adodb::pg::SchemaVersion(proprietaire), c.version);
        EXPECT_EQ(Declencheurs(), 0);
    }
    adodb::pg::SetSessionPassword(paul, {});
}

// An older cellar whose upgrade at its owner's opening waits for another
// session holding it: one wait, the question naming him; Retry once he has
// let go brings it up to date and opens it.
TEST_F(VersionServeur, AnUpgradeKeptWaitingAsksNamingTheHolderAndRetryOpensIt)
{
    if (!Prepare())
        return;
    RendAncienne();
    adodb::pg::Connection autre;
    autre.Open(adresse);
    adodb::pg::LockCellar(autre, true);
    const QString question =
        TexteProgramme(
            kTexteMiseAJourAttendue,
            {{QStringLiteral("|1"), autre.Scalar(QStringLiteral("SELECT session_user::text")).toString()}}) +
        QStringLiteral("\r\n") + TexteProgramme(kTexteOuvertureCaveOccupee);
    ui::ModalScript s;
    s.message(ui::vbRetry, question, [&](const ui::ModalCall& m) {
        EXPECT_EQ(m.text, question);
        autre.Close();
    });
    EXPECT_TRUE(Ouvre(adresse));
    EXPECT_TRUE(s.done());
    EXPECT_EQ(adodb::pg::SchemaVersion(proprietaire), adodb::pg::kSchemaVersion);
}

// A cellar copied by the owner of its database, who may not create roles, as
// the README sets it up. Of the design before, it waits for the server's
// administrator: the opening says what he runs, and changes nothing until then.
TEST_F(VersionServeur, AnOlderCellarWhoseServerIsNotPreparedTellsWhatItsAdministratorRuns)
{
    VADU_EXIGE_POSTGRESQL();
    testsupport::ServeurPg& serveur = testsupport::ServeurPg::Commun();
    const QString base = serveur.nouvelleBase(QStringLiteral("lea"));
    ASSERT_FALSE(base.isEmpty());
    const QString db = testsupport::NomBase(base);
    proprietaire.Open(base);
    proprietaire.ExecuteScript(
        QStringLiteral("CREATE ROLE %1_lea LOGIN; ALTER DATABASE %1 OWNER TO %1_lea").arg(db));
    ASSERT_EQ(serveur.prepareBase(base), QString());
    const QString exemple = folder->file(QStringLiteral("exemple.mdb"));
    testsupport::CopieBaseExemple(*folder, exemple);
    const QString lea = En(testsupport::AdresseCave(base), db + QStringLiteral("_lea"));
    ASSERT_EQ(CopieCave(exemple, lea).issue, ResultatCopie::Issue::Faite);
    proprietaire.ExecuteScript(QStringLiteral("DROP SCHEMA vadu_keeper CASCADE"));
    adodb::pg::SetSchemaVersion(proprietaire, 9);

    {
        const QString phrase =
            Lire_Lang(QStringLiteral("MVadu19690mes"),
                      {{QStringLiteral("|2"), LieuAffiche(lea)},
                       {QStringLiteral("|3"), QStringLiteral("sudo -u postgres psql -d %1 -f %2vadu-server.sql")
                                                  .arg(db, gRepAppli)}});
        ui::ModalScript s;
        s.message(ui::vbOK, phrase);
        EXPECT_FALSE(Ouvre(lea));
        EXPECT_TRUE(s.done());
        EXPECT_EQ(adodb::pg::SchemaVersion(proprietaire), 9);
    }
    ASSERT_EQ(serveur.prepareBase(base), QString());
    ui::ModalScript aucunMessage;
    EXPECT_TRUE(Ouvre(lea));
    EXPECT_EQ(adodb::pg::SchemaVersion(proprietaire), adodb::pg::kSchemaVersion);
}

// A household whose server gives it no superuser (a hosted one): its owner
// may create databases and roles, and makes his database himself. The copy of
// his cellar there is refused until he prepares it, and the refusal gives the
// command he runs himself; once he has, the copy makes the cellar and its
// accounts, on his own right to create roles, which he keeps; a user logs in
// and writes.
TEST_F(VersionServeur, AnOwnerWithoutASuperuserMakesHisCellarOnceHeHasPreparedItsDatabase)
{
    VADU_EXIGE_POSTGRESQL();
    // A hosted server, the household's alone.
    testsupport::ServeurPg& serveur = testsupport::ServeurPg::Heberge();
    serveur.videMaisons();
    const QString base = serveur.nouvelleBaseDeSonProprietaire(QStringLiteral("hote"), QStringLiteral("lea"));
    ASSERT_FALSE(base.isEmpty()) << serveur.raison().toStdString();
    const QString db = testsupport::NomBase(base);
    const QString lea = En(testsupport::AdresseCave(base), db + QStringLiteral("_lea"));
    proprietaire.Open(base);
    const QString exemple = folder->file(QStringLiteral("exemple.mdb"));
    testsupport::CopieBaseExemple(*folder, exemple);
    OptionsCopie options;
    options.administrateur = QStringLiteral("Lea");
    options.motDePasse = QStringLiteral("Sésame 1");

    const ResultatCopie refusee = CopieCave(exemple, lea, {}, options);
    ASSERT_EQ(refusee.issue, ResultatCopie::Issue::ProprietaireAPreparer);
    const QString dit = TexteResultatCopie(refusee, exemple, lea, TexteCopieProgramme);
    EXPECT_TRUE(dit.contains(CommandePreparationProprietaire(lea))) << dit.toStdString();
    EXPECT_TRUE(CommandePreparationProprietaire(lea).contains(db + QStringLiteral("_lea@")));
    EXPECT_EQ(proprietaire.Scalar(QStringLiteral("SELECT count(*) FROM pg_class WHERE relnamespace = "
                                                 "'public'::regnamespace"))
                  .toInt(),
              0);

    ASSERT_EQ(serveur.prepareBaseCommeLui(lea), QString());
    const ResultatCopie faite = CopieCave(exemple, lea, {}, options);
    ASSERT_EQ(faite.issue, ResultatCopie::Issue::Faite) << faite.detail.toStdString();
    EXPECT_EQ(testsupport::ContenuDonnees(lea), testsupport::ContenuDonnees(exemple));
    EXPECT_TRUE(proprietaire
                    .Scalar(QStringLiteral("SELECT rolcreaterole FROM pg_roles WHERE rolname = $1"),
                            {db + QStringLiteral("_lea")})
                    .toBool());

    // Lea, the cellar's first administrator, makes a writer; he logs in and enters bottles.
    {
        adodb::Connection cnx;
        cnx.Open(En(lea, adodb::pg::RoleName(adodb::pg::RolePrefix(db), QStringLiteral("Lea"))));
        adodb::Workgroup comptes;
        comptes.Use(adodb::EngineAccounts([&cnx]() -> adodb::Connection& { return cnx; }));
        testsupport::CompteDansGroupe(comptes, QStringLiteral("Paul"), QStringLiteral("x"),
                                      QStringLiteral("Cavistes"), kDroitsEcriture);
    }
    const auto avant = gDemandeLogin;
    gDemandeLogin = [] {
        gUtilisateur = QStringLiteral("Paul");
        gMotPasse = QStringLiteral("x");
        return true;
    };
    const QString paul = adodb::pg::RoleName(adodb::pg::RolePrefix(db), QStringLiteral("Paul"));
    ui::ModalScript aucunMessage;
    ASSERT_TRUE(Ouvre(En(lea, paul)));
    gDemandeLogin = avant;
    EXPECT_EQ(gCnx->Scalar(QStringLiteral("SELECT current_user")).toString(), paul);
    EXPECT_EQ(gDroits, "ECR");
    const int32_t entree = testsupport::EntreeDeBouteilles(17);
    EXPECT_EQ(proprietaire.Scalar(QStringLiteral("SELECT qtécnt FROM entree WHERE mve_id = $1"), {entree}).toInt(),
              17);
    DB_Close();
    serveur.supprimeBase(base);
}

// A cellar of an earlier release (its accounts without their administration
// mark), then of a later one, opened through the login by an account that is
// not its owner: the design is checked before anything of the accounts is
// read and the sentence told, the cellar left as it was; never an error of
// the server, never a cellar of a newer design written.
TEST_F(VersionServeur, ALoginToAnOlderOrNewerCellarIsToldAndChangesNothing)
{
    if (!Prepare())
        return;
    adodb::pg::Roles roles(proprietaire);
    roles.CreateUser(QStringLiteral("Paul"), QStringLiteral("x"));
    // An address whose user the server does not know: the login says who opens it.
    const QString inconnu = En(adresse, QStringLiteral("personne"));
    static int demandes;
    demandes = 0;
    const auto avant = gDemandeLogin;
    gDemandeLogin = [] {
        ++demandes;
        gUtilisateur = QStringLiteral("Paul");
        gMotPasse = QStringLiteral("x");
        return true;
    };
    const QString plusRecente = QString::number(adodb::pg::kSchemaVersion + 1);
    const struct {
        const char* quoi;
        std::function<void()> prepare;
        int version;
        const char* cle;
        QString troisieme;
    } cas[] = {
        {"an earlier release's",
         [&] {
             RendAncienne();
             proprietaire.ExecuteScript(QStringLiteral("DROP FUNCTION vadu_roles.is_admin()"));
         },
         1, "MVadu19681mes", {}},
        {"a later release's", [&] { adodb::pg::SetSchemaVersion(proprietaire, adodb::pg::kSchemaVersion + 1); },
         adodb::pg::kSchemaVersion + 1, "MVadu19680mes", plusRecente},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        c.prepare();
        const int demandesAvant = demandes;
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang(QLatin1String(c.cle), {{QStringLiteral("|2"), LieuAffiche(inconnu)},
                                                              {QStringLiteral("|3"), c.troisieme}}));
        EXPECT_FALSE(Ouvre(inconnu));
        EXPECT_TRUE(s.done());
        EXPECT_EQ(demandes, demandesAvant + 1);
        EXPECT_EQ(adodb::pg::SchemaVersion(proprietaire), c.version);
        gUtilisateur.clear();
        gMotPasse.clear();
    }
    gDemandeLogin = avant;
    EXPECT_EQ(Declencheurs(), 0);
}

TEST_F(VersionServeur, TwoOpeningsAtOnceUpgradeOnce)
{
    if (!Prepare())
        return;
    const int tables = int(adodb::pg::Tables(proprietaire).size());
    RendAncienne();
    // Another copy of the program in the midst of its upgrade: the cellar held
    // alone, the design changed but not yet committed.
    adodb::Connection autre;
    autre.Open(adresse);
    adodb::pg::Connection& tenue = *adodb::ServerConnectionOf(autre.Driver());
    adodb::pg::LockCellar(tenue, true);
    ASSERT_EQ(VersionDesign(autre), 6);
    // It ends its upgrade once the opening waits for it (or has given up).
    std::atomic<bool> rendue{false};
    std::thread fin([&autre, &tenue, &rendue] {
        while (!rendue.load() &&
               tenue.Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                           "WHERE pg_backend_pid() = ANY (pg_blocking_pids(pid))"))
                       .toInt() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        MetAJourDesign(autre, 6, {});
        adodb::pg::UnlockCellar(tenue, true);
    });

    ui::ModalScript aucunMessage;
    const bool ouverte = Ouvre(adresse);
    rendue = true;
    fin.join();
    EXPECT_TRUE(ouverte);
    EXPECT_EQ(adodb::pg::SchemaVersion(proprietaire), adodb::pg::kSchemaVersion);
    EXPECT_EQ(Declencheurs(), tables);
    // Each step once, by the first.
    EXPECT_EQ(proprietaire.Scalar(QStringLiteral("SELECT count(*) FROM vadu_upgrade")).toInt(), db::kVersionDesign - 6);
}

TEST_F(VersionServeur, TablesReadInTheProgramsTextOrderAreReadFromTheirOrderIndex)
{
    if (!Prepare())
        return;
    // The wines (by name), the placements (by row and column): their ids in
    // the order the families ask for, without sorting, keys taken from the index.
    proprietaire.ExecuteScript(QStringLiteral("VACUUM ANALYZE cru, rdt"));
    proprietaire.ExecuteScript(QStringLiteral("SET enable_sort = off"));
    const std::tuple<const char*, const char*, QStringList> cas[] = {
        {"cru", "cru_id", {QStringLiteral("crulib")}},
        {"rdt", "rdt_id", {QStringLiteral("lig"), QStringLiteral("col")}},
    };
    for (const auto& [table, id, textes] : cas) {
        QStringList termes;
        for (const QString& t : textes)
            termes << adodb::pg::OrderTermsOf(t);
        const adodb::pg::Result plan = proprietaire.Execute(
            QStringLiteral("EXPLAIN SELECT %1 FROM %2 ORDER BY %3")
                .arg(QLatin1String(id), QLatin1String(table), termes.join(u',')));
        QStringList lignes;
        for (const QVariantList& l : plan.rows)
            lignes << l.front().toString();
        const QString texte = lignes.join(u'\n');
        EXPECT_TRUE(lignes.front().contains(QLatin1String("Index Only Scan using ") +
                                            QLatin1String(adodb::pg::kOrderIndexPrefix) + QLatin1String(table)))
            << texte.toStdString();
        EXPECT_FALSE(texte.contains(QLatin1String("Sort"))) << texte.toStdString();
    }
}

TEST_F(VersionServeur, ACopyToTheServerLeavesThePlannerItsStatistics)
{
    if (!Prepare())
        return;
    int pleines = 0;
    for (const QString& t : adodb::pg::Tables(proprietaire)) {
        if (proprietaire.Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).toInt() == 0)
            continue;
        ++pleines;
        EXPECT_GT(proprietaire
                      .Scalar(QStringLiteral("SELECT count(*) FROM pg_stats WHERE schemaname = current_schema() "
                                             "AND tablename = $1"),
                              {t})
                      .toInt(),
                  0)
            << t.toStdString();
    }
    EXPECT_GT(pleines, 5);
}

}  // namespace
