// A copy refused or cut short: for want of rights, a taken target, a cellar
// in use, a connection the server ends; each says so and leaves nothing.
#include "CopieBase.h"

using namespace copietest;

namespace {

TEST_F(Copie, ACopyTheServerRefusesForWantOfRightsSaysSoAloneAndLeavesNothing)
{
    const QString db = adodb::ReadServerAddress(base)->database;
    // A login of the server that owns nothing, and the owner of a database the
    // server's administrator has not prepared yet.
    serveur.ExecuteScript(QStringLiteral("CREATE ROLE \"%1_nobody\" LOGIN; CREATE ROLE \"%1_owner\" LOGIN; "
                                         "ALTER DATABASE \"%1\" OWNER TO \"%1_owner\"")
                              .arg(db));
    const QString commande = QStringLiteral("sudo -u postgres psql -d %1 -f %2vadu-server.sql").arg(db, gRepAppli);
    const struct {
        const char* qui;
        Issue issue;
        QString phrase;
    } cas[] = {
        {"_nobody", Issue::CreationRefusee, QStringLiteral("is made by the owner of the database")},
        {"_owner", Issue::ServeurAPreparer, QStringLiteral("he runs once, as its superuser: ") + commande},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.qui);
        const QString cible = En(base, db + QLatin1String(c.qui));
        EXPECT_EQ(VerifieCopie(exemple, cible).issue, c.issue);
        // Refused before any row: no table told as copied.
        QStringList tables;
        const ResultatCopie r =
            CopieCave(exemple, cible, [&](const QString& table, qint64, bool) { tables << table; });
        EXPECT_EQ(r.issue, c.issue) << r.detail.toStdString();
        EXPECT_TRUE(tables.isEmpty()) << tables.join(u' ').toStdString();
        EXPECT_TRUE(TexteResultatCopie(r, exemple, cible).contains(c.phrase))
            << TexteResultatCopie(r, exemple, cible).toStdString();
        EXPECT_TRUE(TablesServeur().isEmpty());

        // The command line says the refusal alone, on one line.
        QString sortie;
        QString erreur;
        EXPECT_EQ(LanceCopie({exemple, cible, QStringLiteral("--admin=Léa")}, &sortie, &erreur, "Sésame 1\n"),
                  1);
        EXPECT_EQ(sortie, QString());
        EXPECT_TRUE(
            erreur.startsWith(QStringLiteral("vadu: ") + exemple + QStringLiteral(" was not copied: ")))
            << erreur.toStdString();
        EXPECT_TRUE(erreur.contains(c.phrase)) << erreur.toStdString();
        EXPECT_EQ(erreur.count(u'\n'), 1) << erreur.toStdString();
        EXPECT_TRUE(TablesServeur().isEmpty());
    }

    // Once the administrator ran it, the owner, who may not create roles, copies the cellar.
    ASSERT_EQ(testsupport::ServeurPg::Commun().prepareBase(testsupport::ServeurPg::Commun().connexion(db)), QString());
    QString sortie;
    QString erreur;
    EXPECT_EQ(LanceCopie({exemple, En(base, db + QStringLiteral("_owner")), QStringLiteral("--admin=Léa")}, &sortie,
                         &erreur, "Sésame 1\n"),
              0)
        << erreur.toStdString();
    EXPECT_FALSE(TablesServeur().isEmpty());
    EXPECT_FALSE(serveur.Scalar(QStringLiteral("SELECT rolcreaterole FROM pg_roles WHERE rolname = $1"),
                                {db + QStringLiteral("_owner")})
                     .toBool());
}

TEST_F(Copie, ATakenTargetIsRefusedAndKeptAsItWas)
{
    // A file of that name.
    const QString pris = folder->file(QStringLiteral("pris.mdb"));
    folder->write(QStringLiteral("pris.mdb"), "not to be lost");
    const QStringList fichiers = FichiersDe(folder->path());
    CopieCave(exemple, base);
    ResultatCopie r = CopieCave(base, pris);
    EXPECT_EQ(r.issue, Issue::CibleExiste);
    QFile f(pris);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not to be lost"));
    EXPECT_EQ(FichiersDe(folder->path()), fichiers);

    // A database holding one table of a cellar, and a database holding a whole one.
    const QString autre = Adresse(testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("copie")));
    adodb::pg::Connection c;
    c.Open(autre);
    c.ExecuteScript(QStringLiteral("CREATE TABLE pays (x integer); INSERT INTO pays VALUES (7)"));
    r = CopieCave(exemple, autre);
    EXPECT_EQ(r.issue, Issue::CibleExiste);
    EXPECT_EQ(adodb::pg::Tables(c), QStringList{QStringLiteral("pays")});
    EXPECT_EQ(adodb::pg::SchemaVersion(c), 0);

    const QVariant entrees = serveur.Scalar(QStringLiteral("SELECT count(*) FROM entree"));
    r = CopieCave(folder->file(QStringLiteral("pris.mdb")), base);
    EXPECT_EQ(r.issue, Issue::PasUneCave);
    r = CopieCave(exemple, base);
    EXPECT_EQ(r.issue, Issue::CibleExiste);
    EXPECT_EQ(serveur.Scalar(QStringLiteral("SELECT count(*) FROM entree")), entrees);
}

TEST_F(Copie, ACellarInUseIsNotCopied)
{
    {
        // The file opened by a connection of the program.
        adodb::Connection ouverte;
        ouverte.Open(exemple);
        EXPECT_EQ(CopieCave(exemple, base).issue, Issue::EnUsage);
    }
    EXPECT_TRUE(TablesServeur().isEmpty());
    {
        // The database held alone by another step: its login named.
        ASSERT_TRUE(adodb::pg::TryLockCellar(serveur, true));
        const ResultatCopie r = CopieCave(exemple, base);
        EXPECT_EQ(r.issue, Issue::TenuePar);
        EXPECT_EQ(r.detail, adodb::ReadServerAddress(base)->user);
        EXPECT_TRUE(TexteResultatCopie(r, exemple, base).contains(QStringLiteral("in use by ") + r.detail))
            << TexteResultatCopie(r, exemple, base).toStdString();
        adodb::pg::UnlockCellar(serveur, true);
    }
    EXPECT_TRUE(TablesServeur().isEmpty());
    EXPECT_EQ(CopieCave(exemple, base).issue, Issue::Faite);

    // Copied back while its owner's step holds it alone: named too, and no file.
    const QString retour = folder->file(QStringLiteral("retour.mdb"));
    ASSERT_TRUE(adodb::pg::TryLockCellar(serveur, true));
    const ResultatCopie r = CopieCave(base, retour);
    adodb::pg::UnlockCellar(serveur, true);
    EXPECT_EQ(r.issue, Issue::TenuePar);
    EXPECT_EQ(r.detail, adodb::ReadServerAddress(base)->user);
    EXPECT_FALSE(QFileInfo::exists(retour));
}

// The copy's refusal of a login still connected to the target, in each language.
void ditDansChaqueLangue(const testsupport::ProgramFolder& dossier, const ResultatCopie& r, const QString& de,
                         const QString& vers, const QStringList& mots)
{
    for (const char* langue : {"English.lang", "French.lang", "Spanish.lang"}) {
        SCOPED_TRACE(langue);
        gFicLang = dossier.file(QLatin1String(langue));
        const QString dit = TexteResultatCopie(r, de, vers, TexteCopieProgramme);
        for (const QString& m : mots)
            EXPECT_TRUE(dit.contains(m)) << m.toStdString() << " in " << dit.toStdString();
        EXPECT_FALSE(dit.contains(QRegularExpression(QStringLiteral("\\|\\d")))) << dit.toStdString();
    }
    gFicLang = dossier.file(QStringLiteral("English.lang"));
}

// A neighbour household's login on the database a cellar is to be copied
// into: connected before the preparation, holding the program's lock, the
// superuser's preparation ends his session and lets him in no more; let in
// again by the host and connected, the owner's copy, which may not end his
// session, names him, writes nothing and closes the database to him; where
// the owner may end others' sessions, the copy ends his and goes through.
TEST_F(Copie, APreparedDatabaseIsClosedToOtherLoginsAndTheCopyEndsOrNamesThoseStillThere)
{
    const QString db = adodb::ReadServerAddress(base)->database;
    const QString owner = db + QStringLiteral("_owner");
    const QString voisin = db + QStringLiteral("_voisin");
    serveur.ExecuteScript(QStringLiteral("CREATE ROLE \"%1\" LOGIN; ALTER DATABASE \"%2\" OWNER TO \"%1\"; "
                                         "CREATE ROLE \"%3\" LOGIN")
                              .arg(owner, db, voisin));
    const QString cible = En(base, owner);
    const QString verrou = QStringLiteral("SELECT pg_advisory_lock_shared(1449223285, 1)");
    const auto entre = [&] {
        adodb::pg::Connection c;
        c.Open(En(base, voisin));
    };

    adodb::pg::Connection avant;
    avant.Open(En(base, voisin));
    avant.Execute(verrou);
    ASSERT_EQ(testsupport::ServeurPg::Commun().prepareBase(testsupport::ServeurPg::Commun().connexion(db)),
              QString());
    EXPECT_ANY_THROW(avant.Execute(QStringLiteral("SELECT 1")));
    EXPECT_ANY_THROW(entre());

    serveur.ExecuteScript(QStringLiteral("GRANT CONNECT ON DATABASE \"%1\" TO \"%2\"").arg(db, voisin));
    adodb::pg::Connection apres;
    apres.Open(En(base, voisin));
    apres.Execute(verrou);
    QString sortie;
    QString erreur;
    EXPECT_EQ(LanceCopie({exemple, cible, QStringLiteral("--admin=Léa")}, &sortie, &erreur, "Sésame 1\n"), 1);
    EXPECT_TRUE(erreur.contains(QStringLiteral("other logins are still connected to")) &&
                erreur.contains(voisin))
        << erreur.toStdString();
    EXPECT_TRUE(TablesServeur().isEmpty());
    OptionsCopie options;
    options.administrateur = QStringLiteral("Léa");
    options.motDePasse = QStringLiteral("Sésame 1");
    const ResultatCopie refusee = CopieCave(exemple, cible, {}, options);
    EXPECT_EQ(refusee.issue, Issue::AutresConnectes);
    EXPECT_EQ(refusee.detail, voisin);
    ditDansChaqueLangue(*folder, refusee, exemple, cible, {voisin, LieuAffiche(cible)});
    EXPECT_TRUE(TablesServeur().isEmpty());
    EXPECT_FALSE(
        serveur.Scalar(QStringLiteral("SELECT has_database_privilege($1, $2, 'CONNECT')"), {voisin, db})
            .toBool());

    serveur.ExecuteScript(QStringLiteral("GRANT pg_signal_backend TO \"%1\"").arg(owner));
    const ResultatCopie faite = CopieCave(exemple, cible, {}, options);
    serveur.ExecuteScript(QStringLiteral("REVOKE pg_signal_backend FROM \"%1\"").arg(owner));
    EXPECT_EQ(faite.issue, Issue::Faite) << faite.detail.toStdString();
    EXPECT_ANY_THROW(apres.Execute(QStringLiteral("SELECT 1")));
    EXPECT_ANY_THROW(entre());
}

// An owner on a hosted server whose first cellar is there, kept by his own
// keeper, copies a second one into a new database of his: refused, told
// why (the first cellar's database and accounts are there), named, and what
// the household may do, in each language; nothing written.
TEST_F(Copie, ASecondCellarOfAHostedOwnerIsRefusedSayingWhyAndWhatToDo)
{
    testsupport::ServeurPg& hote = testsupport::ServeurPg::Heberge();
    hote.videMaisons();
    const QString premiere =
        hote.nouvelleBaseDeSonProprietaire(QStringLiteral("hote"), QStringLiteral("lea"));
    ASSERT_FALSE(premiere.isEmpty()) << hote.raison().toStdString();
    const QString db = testsupport::NomBase(premiere);
    const QString lea = db + QStringLiteral("_lea");
    const QString cible1 = En(Adresse(premiere), lea);
    ASSERT_EQ(hote.prepareBaseCommeLui(cible1), QString());
    OptionsCopie options;
    options.administrateur = QStringLiteral("Léa");
    options.motDePasse = QStringLiteral("Sésame 1");
    ASSERT_EQ(CopieCave(exemple, cible1, {}, options).issue, Issue::Faite);

    const QString db2 = db + QStringLiteral("_deux");
    {
        adodb::pg::Connection c;
        c.Open(cible1);
        c.ExecuteScript(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'")
                .arg(db2));
    }
    const QString cible2 = En(Adresse(hote.connexion(db2)), lea);
    const ResultatCopie r = CopieCave(exemple, cible2, {}, options);
    EXPECT_EQ(r.issue, Issue::ProprietaireNonSeul) << r.detail.toStdString();
    const QString admin = adodb::pg::RoleName(adodb::pg::RolePrefix(db), QStringLiteral("Léa"));
    ditDansChaqueLangue(*folder, r, exemple, cible2, {db, admin, CommandePreparationServeur(cible2)});
    const QString dit = TexteResultatCopie(r, exemple, cible2);
    for (const QString& mot : {QStringLiteral("your other databases (") + db,
                               QStringLiteral("the accounts of your other cellars ("),
                               QStringLiteral("on a hosted server, ask the host"),
                               QStringLiteral("keep one cellar per server your household has to itself")})
        EXPECT_TRUE(dit.contains(mot)) << mot.toStdString() << " in " << dit.toStdString();
    EXPECT_FALSE(dit.contains(QStringLiteral("has not yet prepared"))) << dit.toStdString();
    adodb::pg::Connection deux;
    deux.Open(cible2);
    EXPECT_TRUE(adodb::pg::Tables(deux).isEmpty());
    deux.Close();
    hote.videMaisons();
}

// The program's own lock on a cellar, taken by a login that may only read it
// (any session may take any advisory lock), idle for as long as it likes:
// the owner's backup goes through all the same.
TEST_F(Copie, AReadersSessionHoldingTheProgramsLockStopsNoBackup)
{
    ASSERT_EQ(CopieCave(exemple, base).issue, Issue::Faite);
    const QString lecteur = QStringLiteral("lecteur_%1").arg(QCoreApplication::applicationPid());
    serveur.ExecuteScript(QStringLiteral("CREATE ROLE %1 LOGIN; GRANT CONNECT ON DATABASE \"%2\" TO %1; "
                                         "GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1")
                              .arg(lecteur, adodb::ReadServerAddress(base)->database));
    {
        adodb::pg::Connection tenue;
        tenue.Open(En(base, lecteur));
        for (const bool seul : {true, false}) {
            ASSERT_TRUE(adodb::pg::TryLockCellar(tenue, seul));
            const QString mbk = folder->file(seul ? QStringLiteral("a.mbk") : QStringLiteral("b.mbk"));
            try {
                CopieBase(base, mbk);
            } catch (const vb::Error& e) {
                ADD_FAILURE() << (seul ? "exclusive: " : "shared: ") << e.description.toStdString();
            }
            EXPECT_TRUE(QFileInfo::exists(mbk));
            adodb::pg::UnlockCellar(tenue, seul);
        }
    }
    serveur.ExecuteScript(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(lecteur));
}

// The copy's connection to the server ended by the server once a table is copied.
ProgressionCopie CoupeApres(const QString& base, const QString& tableCoupee)
{
    return [base, tableCoupee](const QString& table, qint64, bool fin) {
        if (!fin || table != tableCoupee)
            return;
        adodb::pg::Connection c;
        c.Open(base);
        c.Execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                 "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    };
}

TEST_F(Copie, ACopyCutShortLeavesNothing)
{
    // Into the server: the connection ended, or a row the server refuses (a
    // text holding a character its texts cannot).
    const ResultatCopie coupee = CopieCave(exemple, base, CoupeApres(base, QStringLiteral("Pays")));
    EXPECT_EQ(coupee.issue, Issue::Echec);
    serveur.Open(base);
    EXPECT_TRUE(TablesServeur().isEmpty());
    {
        adodb::Connection c;
        c.Open(exemple);
        c.Execute(QStringLiteral("UPDATE Met SET MetLib = ? WHERE Met_Id = (SELECT max(Met_Id) FROM Met)"),
                  {QStringLiteral("Pot-au-feu") + QChar(0) + QStringLiteral("x")});
    }
    const ResultatCopie refusee = CopieCave(exemple, base);
    EXPECT_EQ(refusee.issue, Issue::Echec);
    EXPECT_TRUE(refusee.detail.contains(QStringLiteral("0x00"))) << refusee.detail.toStdString();
    EXPECT_TRUE(TablesServeur().isEmpty());
    {
        adodb::Connection c;
        c.Open(exemple);
        c.Execute(QStringLiteral(
            "UPDATE Met SET MetLib = 'Pot-au-feu' WHERE Met_Id = (SELECT max(Met_Id) FROM Met)"));
    }

    // Out of the server: no file under the target's name, no temporary.
    ASSERT_EQ(CopieCave(exemple, base).issue, Issue::Faite);
    const QStringList fichiers = FichiersDe(folder->path());
    const QString cible = folder->file(QStringLiteral("coupee.mdb"));
    EXPECT_EQ(CopieCave(base, cible, CoupeApres(base, QStringLiteral("Pays"))).issue, Issue::Echec);
    EXPECT_EQ(FichiersDe(folder->path()), fichiers);
}

}  // namespace
