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
        // The database held alone by another step.
        ASSERT_TRUE(adodb::pg::TryLockCellar(serveur, true));
        EXPECT_EQ(CopieCave(exemple, base).issue, Issue::EnUsage);
        adodb::pg::UnlockCellar(serveur, true);
    }
    EXPECT_TRUE(TablesServeur().isEmpty());
    EXPECT_EQ(CopieCave(exemple, base).issue, Issue::Faite);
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
