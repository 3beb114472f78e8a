// A cellar copied between a file and a PostgreSQL server, both ways: every
// row and value kept, a taken target refused, a cut copy leaving nothing; the
// command line that copies, its passwords and its language.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <fcntl.h>
#include <map>
#include <unistd.h>

#include "DbSupport.h"
#include "MotsDePasseServeur.h"
#include "ServeurPg.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/cellar/Copie.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/CellarLock.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Login.h"
#include "platform/adodb/pg/Roles.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

namespace {

using Issue = ResultatCopie::Issue;

// Every row of every table of a cellar file, each value with its kind, by table.
std::map<QString, QStringList> Contenu(const QString& fichier)
{
    adodb::Connection c;
    c.Open(fichier);
    std::map<QString, QStringList> tables;
    for (const db::TableDef& t : db::tableDefs()) {
        if (t.frontTable)
            continue;
        QStringList& lignes = tables[t.name];
        for (const QVariantList& ligne :
             c.Query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"%2\"").arg(t.name, t.idColumn()))) {
            QStringList valeurs;
            for (const QVariant& v : ligne) {
                if (!v.isValid() || v.isNull())
                    valeurs << QStringLiteral("null");
                else if (v.typeId() == QMetaType::Double)
                    valeurs << QStringLiteral("real ") + QString::number(v.toDouble(), 'g', 17);
                else if (v.typeId() == QMetaType::QByteArray)
                    valeurs << QStringLiteral("bytes ") + QString::fromLatin1(v.toByteArray().toHex());
                else if (v.typeId() == QMetaType::QString)
                    valeurs << QStringLiteral("text [") + v.toString() + u']';
                else
                    valeurs << QStringLiteral("int ") + QString::number(v.toLongLong());
            }
            lignes << valeurs.join(QStringLiteral(" | "));
        }
    }
    return tables;
}

QStringList FichiersDe(const QString& dossier)
{
    return QDir(dossier).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The program's address of a database of the run's server (a socket folder).
QString Adresse(const QString& conninfo)
{
    const auto champ = [&](const char* nom) {
        return QRegularExpression(QStringLiteral("\\b%1=(\\S+)").arg(QLatin1String(nom)))
            .match(conninfo)
            .captured(1);
    };
    return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4")
        .arg(champ("user"), champ("dbname"), champ("host"), champ("port"));
}

// The same database as another role.
QString En(const QString& adresse, const QString& role)
{
    auto a = adodb::ReadServerAddress(adresse);
    a->user = role;
    return adodb::WriteServerAddress(*a);
}

TEST(LieuAffiche, AnAddressShowsAsTheProgramWritesItWithoutItsPassword)
{
    const std::pair<const char*, const char*> cas[] = {
        {"/home/lea/cave.mdb", "/home/lea/cave.mdb"},
        {"POSTGRES://lea:secret@cave.example.org:5433/cave", "postgresql://lea@cave.example.org:5433/cave"},
        {"postgresql://lea@h/cave?password=secret&sslmode=require",
         "postgresql://lea@h/cave?sslmode=require"},
        {"postgresql://lea@/cave?host=/run/pg&port=5433", "postgresql://lea@/cave?host=/run/pg&port=5433"},
        // Addresses it cannot read: where the password stands is hidden still.
        {"postgresql://lea:secret@h:99999/cave", "postgresql://lea@h:99999/cave"},
        {"postgresql://lea@h1,h2/cave?password=secret", "postgresql://lea@h1,h2/cave?password=..."},
    };
    for (const auto& [lieu, affiche] : cas)
        EXPECT_EQ(LieuAffiche(QString::fromUtf8(lieu)).toStdString(), affiche);
}

class Copie : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        VADU_EXIGE_POSTGRESQL();
        exemple = folder->file(QStringLiteral("exemple.mdb"));
        testsupport::CopieBaseExemple(*folder, exemple);
        base = Adresse(testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("copie")));
        ASSERT_FALSE(base.endsWith(QStringLiteral("port=")))
            << testsupport::ServeurPg::Commun().raison().toStdString();
        serveur.Open(base);
    }

    // Values the engines write each in their own way, in rows of the sample.
    void ValeursDifficiles()
    {
        adodb::Connection c;
        c.Open(exemple);
        QByteArray octets;
        for (int i = 0; i < 512; ++i)
            octets += char(i);
        const auto premier = [&](const QString& table, const QString& id) {
            return c.Scalar(QStringLiteral("SELECT min(%2) FROM %1").arg(table, id));
        };
        const auto change = [&](const QString& sql, const QVariantList& valeurs = {}) {
            EXPECT_EQ(c.Execute(sql, valeurs), 1) << sql.toStdString();
        };
        change(QStringLiteral("UPDATE Cru SET CruLib = ?, Eff_Chk = -1 WHERE Cru_Id = ?"),
               {QStringLiteral("Château  Œil-de-Perdrix \\ \t x  "), premier("Cru", "Cru_Id")});
        change(QStringLiteral("UPDATE Devise SET Taux = ? WHERE Dev_Id = ?"),
               {0.1 + 0.2, premier("Devise", "Dev_Id")});
        change(QStringLiteral("UPDATE Entree SET Date = ?, PrixUn = ?, MntOri = ? WHERE MvE_Id = ?"),
               {45123.541666666664, 1e-300, 1.0 / 3.0, premier("Entree", "MvE_Id")});
        change(QStringLiteral("UPDATE Etiquet SET EtiImg = ? WHERE Eti_Id = ?"),
               {octets, premier("Etiquet", "Eti_Id")});
        change(QStringLiteral(
            "UPDATE Etiquet SET EtiImg = NULL WHERE Eti_Id = (SELECT max(Eti_Id) FROM Etiquet)"));
        change(QStringLiteral("UPDATE Met SET MetRec = ? WHERE Met_Id = ?"),
               {QStringLiteral("Ligne 1\r\nLigne\t2 \\N \"cité\" ’€\n\n  "), premier("Met", "Met_Id")});
    }

    QStringList TablesServeur() { return adodb::pg::Tables(serveur); }

    // The environment of the program: a user of his own, the settings' language.
    QProcessEnvironment Environnement() const
    {
        QDir().mkpath(maison());
        QProcessEnvironment env = testsupport::EnvironnementUtilisateur(maison(), langue);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!dossierProgramme.isEmpty())
            env.insert(QStringLiteral("VADU_HOME"), dossierProgramme);
        return env;
    }
    QString maison() const { return folder->file(QStringLiteral("maison")); }

    // The program started to copy, standard input `entree`: its status (-1
    // when it did not end), what it printed.
    int LanceCopie(const QStringList& arguments, QString* sortie = nullptr, QString* erreur = nullptr,
                   const QByteArray& entree = {}) const
    {
        QProcess p;
        p.setProcessEnvironment(Environnement());
        p.start(QStringLiteral(VADU_PROGRAMME), QStringList{QStringLiteral("--copy")} + arguments);
        p.write(entree);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            return -1;
        if (sortie)
            *sortie = QString::fromLocal8Bit(p.readAllStandardOutput());
        if (erreur)
            *erreur = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The same with a terminal as its standard input: each question, once
    // asked on standard error, answered there as a user types it (a question
    // not asked ends the answers); what the terminal showed back in ecran.
    int LanceCopieAuTerminal(const QStringList& arguments,
                             const QList<std::pair<QString, QByteArray>>& reponses, QString* erreur,
                             QByteArray* ecran) const
    {
        const int maitre = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (maitre < 0 || ::grantpt(maitre) != 0 || ::unlockpt(maitre) != 0)
            return -1;
        const QByteArray esclave = ::ptsname(maitre);
        // Held here too: what the terminal showed stays to be read once the program ends.
        const int tenu = ::open(esclave.constData(), O_RDWR | O_NOCTTY);
        QProcess p;
        p.setProcessEnvironment(Environnement());
        p.setStandardInputFile(QFile::decodeName(esclave));
        p.setReadChannel(QProcess::StandardError);
        p.start(QStringLiteral(VADU_PROGRAMME), QStringList{QStringLiteral("--copy")} + arguments);
        qsizetype depuis = 0;
        for (const auto& [question, reponse] : reponses) {
            qsizetype ou = -1;
            while ((ou = erreur->indexOf(question, depuis)) < 0 && p.waitForReadyRead(120000))
                *erreur += QString::fromLocal8Bit(p.readAllStandardError());
            if (ou < 0)
                break;
            depuis = ou + question.size();
            const QByteArray ligne = reponse + '\n';
            EXPECT_EQ(::write(maitre, ligne.constData(), size_t(ligne.size())), ligne.size());
        }
        const bool fini = p.state() == QProcess::NotRunning || p.waitForFinished(120000);
        *erreur += QString::fromLocal8Bit(p.readAllStandardError());
        ::fcntl(maitre, F_SETFL, O_NONBLOCK);
        char octets[4096];
        for (ssize_t n; (n = ::read(maitre, octets, sizeof octets)) > 0;)
            ecran->append(octets, qsizetype(n));
        ::close(tenu);
        ::close(maitre);
        return fini && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString langue;            // of the program's settings
    QString dossierProgramme;  // another program folder than the test's

    QString exemple;
    QString base;
    adodb::pg::Connection serveur;
};

TEST_F(Copie, FileToServerToFileKeepsEveryRowAndValue)
{
    ValeursDifficiles();
    const auto avant = Contenu(exemple);
    const ResultatCopie aller = CopieCave(exemple, base);
    ASSERT_EQ(aller.issue, Issue::Faite) << aller.detail.toStdString();
    qint64 lignes = 0;
    for (const auto& [table, l] : avant)
        lignes += l.size();
    EXPECT_EQ(aller.lignes, lignes);
    EXPECT_EQ(adodb::pg::SchemaVersion(serveur), adodb::pg::kSchemaVersion);

    // New rows on the server take ids past those copied.
    const qint64 plusGrand = serveur.Scalar(QStringLiteral("SELECT max(mve_id) FROM entree")).toLongLong();
    EXPECT_GT(serveur.Scalar(QStringLiteral("SELECT nextval(pg_get_serial_sequence('entree', 'mve_id'))"))
                  .toLongLong(),
              plusGrand);

    const QString retour = folder->file(QStringLiteral("retour.mdb"));
    const ResultatCopie r = CopieCave(base, retour);
    ASSERT_EQ(r.issue, Issue::Faite) << r.detail.toStdString();
    EXPECT_EQ(r.lignes, lignes);
    const auto apres = Contenu(retour);
    for (const auto& [table, l] : avant)
        EXPECT_EQ(apres.at(table), l) << table.toStdString();
    // A cellar the program opens as its own.
    const ControleCave controle = ControleLaCave(retour);
    EXPECT_EQ(controle.verdict, ControleCave::Verdict::Saine) << controle.detail.toStdString();
    EXPECT_FALSE(controle.incomplet);
    EXPECT_TRUE(controle.indexManquants.empty());
    // Nothing left beside it but the cellar.
    EXPECT_EQ(FichiersDe(folder->path()).filter(QStringLiteral("retour")),
              QStringList{QStringLiteral("retour.mdb")});
}

// A cellar of the benchmarks' generator (wines, stock lines, classifications, racks and their
// cells, entries and exits, written by the table families) through the server and back.
TEST_F(Copie, AGeneratedCellarComesBackWithTheSameRows)
{
    const QString genere = folder->file(QStringLiteral("genere.mdb"));
    QProcess gen;
    gen.start(QStringLiteral(VADU_GEN_CELLAR), {genere, QStringLiteral("--wines"), QStringLiteral("300"),
                                                QStringLiteral("--entries"), QStringLiteral("2000"),
                                                QStringLiteral("--exits"), QStringLiteral("1500")});
    ASSERT_TRUE(gen.waitForFinished(120000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    const auto avant = Contenu(genere);
    for (const char* table : {"Cru", "Solde", "Entree", "Sortie", "Rng", "RDt", "ClaVin", "Cond"})
        EXPECT_FALSE(avant.at(QLatin1String(table)).isEmpty()) << table;

    ASSERT_EQ(CopieCave(genere, base).issue, Issue::Faite);
    const QString retour = folder->file(QStringLiteral("genere-retour.mdb"));
    const ResultatCopie r = CopieCave(base, retour);
    ASSERT_EQ(r.issue, Issue::Faite) << r.detail.toStdString();
    const auto apres = Contenu(retour);
    for (const auto& [table, lignes] : avant) {
        const QStringList& revenues = apres.at(table);
        EXPECT_EQ(revenues.size(), lignes.size()) << table.toStdString();
        // The first row that differs, rather than thousands.
        for (qsizetype i = 0; i < std::min(lignes.size(), revenues.size()); ++i)
            if (revenues[i] != lignes[i]) {
                ADD_FAILURE() << table.toStdString() << " row " << i << ":\n  " << lignes[i].toStdString()
                              << "\n  " << revenues[i].toStdString();
                break;
            }
    }
    EXPECT_EQ(ControleLaCave(retour).verdict, ControleCave::Verdict::Saine);
}

// A table whose numbering went past its rows (rows added, then removed), and
// a row of another table left naming one of its rows that is not there: one
// removed, or one never given (nomme: past the largest id before).
struct CasNumerotation {
    const char* nom;
    const char* table;
    const char* ajout;    // a new row of the table, its text bound
    int retirees;         // rows added, then removed
    const char* renvoi;   // the table of the row left naming one (nullptr: none)
    const char* colonne;  // its column that names it
    int nomme;
};

const char* const kNouvelleCategorie = "INSERT INTO Categ (CatLib, CatLAb, CatMaj) VALUES (?, 'x', 'x')";
const char* const kNouveauConditionnement = "INSERT INTO Cond (CndLib, CndLab, QtéCnd, Cnt_Id, CndMaj) "
                                            "VALUES (?, 'x', 6, (SELECT min(Cnt_Id) FROM Cont), 'x')";
const char* const kNouveauClient = "INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, CliMaj) "
                                   "VALUES (?, 'x', 'x', (SELECT min(Dev_Id) FROM Devise), 'x')";
const char* const kNouveauPays = "INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES (?, 'x', 'x')";

const CasNumerotation kCasNumerotation[] = {
    {"a comment's colour removed", "Categ", kNouvelleCategorie, 4, "Cmnt", "Cat_Id", 4},
    {"a stock line's packaging never given", "Cond", kNouveauConditionnement, 2, "Solde", "Cnd_Id", 7},
    {"an entry's packaging never given", "Cond", kNouveauConditionnement, 0, "Entree", "Cnd_Id", 3},
    {"a pairing's owner removed", "Client", kNouveauClient, 3, "CruMet", "Cli_Id", 2},
    {"countries removed, none named", "Pays", kNouveauPays, 3, nullptr, nullptr, 0},
};

// The cellar file made as the case says: the id its new rows must come past,
// and the id the row left names (0: none).
std::pair<qint64, qint64> Numerotee(const QString& fichier, const CasNumerotation& c)
{
    const db::TableDef* t = db::tableDef(QLatin1String(c.table));
    adodb::Connection cnx;
    cnx.Open(fichier);
    const qint64 avant =
        cnx.Scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(t->idColumn(), t->name)).toLongLong();
    for (int i = 0; i < c.retirees; ++i)
        cnx.Execute(QString::fromUtf8(c.ajout), {QStringLiteral("Retiré %1").arg(i)});
    cnx.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 > ?").arg(t->name, t->idColumn()), {avant});
    if (!c.renvoi)
        return {avant + c.retirees, 0};
    const db::TableDef* r = db::tableDef(QLatin1String(c.renvoi));
    const qint64 nomme = avant + c.nomme;
    EXPECT_EQ(cnx.Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = (SELECT min(%3) FROM %1)")
                              .arg(r->name, QLatin1String(c.colonne), r->idColumn()),
                          {nomme}),
              1);
    return {std::max(avant + c.retirees, nomme), nomme};
}

// Two rows added to the cellar at lieu through the data layer: each id past
// passe, and the row left naming nomme names no row still. The last id given.
qint64 AjoutsApres(const QString& lieu, const CasNumerotation& c, qint64 passe, qint64 nomme)
{
    SCOPED_TRACE(LieuAffiche(lieu).toStdString());
    const db::TableDef* t = db::tableDef(QLatin1String(c.table));
    adodb::Connection cnx;
    cnx.Open(lieu);
    qint64 dernier = 0;
    for (int i = 0; i < 2; ++i) {
        cnx.Execute(QString::fromUtf8(c.ajout), {QStringLiteral("Nouveau %1").arg(i)});
        dernier = cnx.LastInsertId();
        EXPECT_GT(dernier, passe);
    }
    if (c.renvoi) {
        EXPECT_EQ(
            cnx.Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(t->name, t->idColumn()),
                       {nomme})
                .toInt(),
            0);
        EXPECT_EQ(cnx.Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                 .arg(QLatin1String(c.renvoi), QLatin1String(c.colonne)),
                             {nomme})
                      .toInt(),
                  1);
    }
    return dernier;
}

// The copy keeps the cellar's numbering, every way: a row added after it
// takes no id the cellar gave (to a row since removed) or that a row names.
// Copied out of the server by its first administrator, who does not own the
// database, and through a backup of it restored to another.
TEST_F(Copie, NewRowsAfterACopyTakeNoIdTheCellarHadGivenOrNames)
{
    OptionsCopie options;
    options.administrateur = QStringLiteral("Léa");
    options.motDePasse = QStringLiteral("Sésame 1");
    const auto nouvelle = [] {
        return Adresse(testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("copie")));
    };
    int n = 0;
    for (const CasNumerotation& c : kCasNumerotation) {
        SCOPED_TRACE(c.nom);
        const QString suffixe = QString::number(++n) + QStringLiteral(".mdb");
        const QString source = folder->file(QStringLiteral("numerotee-") + suffixe);
        testsupport::CopieBaseExemple(*folder, source);
        const auto [passe, nomme] = Numerotee(source, c);

        const QString copie = folder->file(QStringLiteral("copie-") + suffixe);
        ASSERT_EQ(CopieCave(source, copie).issue, Issue::Faite);
        AjoutsApres(copie, c, passe, nomme);

        const QString cave = nouvelle();
        ASSERT_EQ(CopieCave(source, cave, {}, options).issue, Issue::Faite);
        const QString lea =
            En(cave, adodb::pg::RoleName(adodb::pg::RolePrefix(adodb::ReadServerAddress(cave)->database),
                                         QStringLiteral("Léa")));
        // The ids the server gave, their rows removed there.
        const qint64 donne = AjoutsApres(lea, c, passe, nomme);
        {
            const db::TableDef* t = db::tableDef(QLatin1String(c.table));
            adodb::Connection cnx;
            cnx.Open(lea);
            EXPECT_EQ(cnx.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 > ?").arg(t->name, t->idColumn()),
                                  {passe}),
                      2);
        }

        const QString retour = folder->file(QStringLiteral("retour-") + suffixe);
        const ResultatCopie r = CopieCave(lea, retour);
        ASSERT_EQ(r.issue, Issue::Faite) << r.detail.toStdString();
        AjoutsApres(retour, c, donne, nomme);

        const QString mbk = folder->file(QStringLiteral("sauvegarde-%1.mbk").arg(n));
        CopieBase(lea, mbk);
        const QString restauree = nouvelle();
        ASSERT_EQ(CopieCave(mbk, restauree, {}, options).issue, Issue::Faite);
        AjoutsApres(restauree, c, donne, nomme);
    }
}

// A numbering another program took past the program's ids is set back by the
// program's opening, with the user's consent: the copy waits for it, and
// writes nothing.
TEST_F(Copie, ANumberingPastTheProgramsIdsIsLeftToTheOpening)
{
    {
        adodb::Connection c;
        c.Open(exemple);
        c.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = 'Categ'"),
                  {adodb::kLargestId});
    }
    const QString cible = folder->file(QStringLiteral("copie.mdb"));
    for (const QString& vers : {base, cible}) {
        SCOPED_TRACE(vers.toStdString());
        const ResultatCopie r = CopieCave(exemple, vers);
        EXPECT_EQ(r.issue, Issue::AOuvrirDabord);
        EXPECT_TRUE(
            TexteResultatCopie(r, exemple, vers).contains(QStringLiteral("must first be opened once")));
    }
    EXPECT_TRUE(TablesServeur().isEmpty());
    EXPECT_FALSE(QFile::exists(cible));
}

TEST_F(Copie, TheCopyMakesTheCellarsAccountsWithItsFirstAdministrator)
{
    OptionsCopie options;
    options.administrateur = QStringLiteral("Léa");
    options.motDePasse = QStringLiteral("Sésame 1");
    ASSERT_EQ(CopieCave(exemple, base, {}, options).issue, Issue::Faite);
    const QString prefixe = adodb::pg::RolePrefix(adodb::ReadServerAddress(base)->database);

    // The administrator logs in as his role, writes, and makes a user.
    adodb::pg::Connection lea;
    lea.Open(En(base, adodb::pg::RoleName(prefixe, QStringLiteral("Léa"))));
    EXPECT_EQ(lea.Execute(QStringLiteral("UPDATE pays SET paylab = paylab WHERE pay_id = "
                                         "(SELECT min(pay_id) FROM pays)"))
                  .affected,
              1);
    adodb::pg::Roles roles(lea);
    EXPECT_TRUE(roles.GroupsOf(QStringLiteral("Léa")).contains(QStringLiteral("Admins")));
    roles.CreateUser(QStringLiteral("Paul"), QStringLiteral("x"));

    // A plain user may neither make accounts nor read the cellar to copy it.
    adodb::pg::Connection paul;
    const QString commePaul = En(base, roles.RoleOf(QStringLiteral("Paul")));
    paul.Open(commePaul);
    adodb::pg::Roles siennes(paul);
    try {
        siennes.CreateUser(QStringLiteral("Eve"), QStringLiteral("y"));
        ADD_FAILURE() << "a plain user made an account";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, vb::ErrDbPermission);
    }
    const QString sienne = folder->file(QStringLiteral("paul.mdb"));
    const ResultatCopie r = CopieCave(commePaul, sienne);
    EXPECT_EQ(r.issue, Issue::LectureRefusee);
    EXPECT_TRUE(TexteResultatCopie(r, commePaul, sienne).contains(QStringLiteral("read every table")));
    EXPECT_FALSE(QFile::exists(sienne));
}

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

// The database of an address dropped and made anew, empty, under the same name.
void RefaitBase(const QString& adresse)
{
    adodb::pg::Connection c;
    c.Open(testsupport::ServeurPg::Commun().connexion());
    const QString nom = adodb::ReadServerAddress(adresse)->database;
    c.ExecuteScript(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(nom));
    c.ExecuteScript(
        QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'").arg(nom));
}

TEST_F(Copie, ACopyIntoADatabaseMadeAnewRenewsTheAccountsTheOldOneLeft)
{
    OptionsCopie options;
    options.administrateur = QStringLiteral("Léa");
    options.motDePasse = QStringLiteral("Sésame 1");
    ASSERT_EQ(CopieCave(exemple, base, {}, options).issue, Issue::Faite);
    const QString prefixe = adodb::pg::RolePrefix(adodb::ReadServerAddress(base)->database);
    const QString lea = adodb::pg::RoleName(prefixe, QStringLiteral("Léa"));
    QString paul;
    {
        adodb::pg::Connection c;
        c.Open(En(base, lea));
        adodb::pg::Roles roles(c);
        roles.CreateUser(QStringLiteral("Paul"), QStringLiteral("x"));
        paul = roles.RoleOf(QStringLiteral("Paul"));
    }
    const auto hache = [](const QString& role) {
        adodb::pg::Connection su;
        su.Open(testsupport::ServeurPg::Commun().connexion());
        return su.Scalar(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = $1"), {role}).toString();
    };
    const QString avant = hache(lea);
    ASSERT_FALSE(avant.isEmpty());
    serveur.Close();

    // The database made anew: its cellar gone, its roles still on the server.
    RefaitBase(base);
    EXPECT_EQ(VerifieCopie(exemple, base).issue, Issue::Faite);
    options.motDePasse = QStringLiteral("Sésame 2");
    const ResultatCopie r = CopieCave(exemple, base, {}, options);
    ASSERT_EQ(r.issue, Issue::Faite) << r.detail.toStdString();
    // The first administrator made again with the password given now; the
    // accounts of the cellar gone are no more.
    const QString apres = hache(lea);
    EXPECT_FALSE(apres.isEmpty());
    EXPECT_NE(apres, avant);
    EXPECT_TRUE(hache(paul).isEmpty());
    {
        adodb::pg::Connection c;
        c.Open(En(base, lea));
        adodb::pg::Roles roles(c);
        EXPECT_EQ(roles.Users(), QStringList{QStringLiteral("Léa")});
        EXPECT_TRUE(roles.GroupsOf(QStringLiteral("Léa")).contains(QStringLiteral("Admins")));
    }

    // A role named as the cellar's that holds a right elsewhere is nobody's leftover: refused, said, nothing written.
    const QString bob = adodb::pg::RoleName(prefixe, QStringLiteral("Bob"));
    const QString autre = testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("autre"));
    {
        adodb::pg::Connection su;
        su.Open(testsupport::ServeurPg::Commun().connexion());
        su.ExecuteScript(QStringLiteral("CREATE ROLE \"%1\" LOGIN; GRANT CONNECT ON DATABASE %2 TO \"%1\"")
                             .arg(bob, testsupport::NomBase(autre)));
    }
    RefaitBase(base);
    for (const ResultatCopie& refus : {VerifieCopie(exemple, base), CopieCave(exemple, base, {}, options)}) {
        EXPECT_EQ(refus.issue, Issue::ComptesPris);
        EXPECT_EQ(refus.detail, bob);
        EXPECT_TRUE(TexteResultatCopie(refus, exemple, base).contains(QStringLiteral("in use elsewhere")));
    }
    serveur.Open(base);
    EXPECT_TRUE(TablesServeur().isEmpty());
    adodb::pg::Connection su;
    su.Open(testsupport::ServeurPg::Commun().connexion());
    EXPECT_TRUE(
        su.Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1)"), {bob}).toBool());
}

TEST_F(Copie, AServerCellarsBackupIsACellarFileWithTheSameRows)
{
    ASSERT_EQ(CopieCave(exemple, base).issue, Issue::Faite);
    const auto avant = Contenu(exemple);
    // Offered among the user's documents, named after the database.
    const QString db = adodb::ReadServerAddress(base)->database;
    EXPECT_EQ(CibleSauvegardeDefaut(base, db), DossierDocuments() + u'/' + db + QStringLiteral(".mbk"));

    // The backup of a server cellar replaces the former one once whole.
    const QString mbk = folder->file(QStringLiteral("cave.mbk"));
    folder->write(QStringLiteral("cave.mbk"), "former backup");
    QList<qint64> etapes;
    CopieBase(base, mbk, [&](qint64 fait, qint64 total) {
        etapes << fait;
        EXPECT_EQ(total, TablesDUneCave());
    });
    EXPECT_EQ(etapes.size(), TablesDUneCave());
    EXPECT_EQ(Contenu(mbk), avant);
    EXPECT_EQ(ControleLaCave(mbk).verdict, ControleCave::Verdict::Saine);
    EXPECT_EQ(FichiersDe(folder->path()).filter(QStringLiteral("mbk")),
              QStringList{QStringLiteral("cave.mbk")});

    // From a database without a cellar: refused in the copy's words, the former file kept.
    const QString vide = Adresse(testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("copie")));
    try {
        CopieBase(vide, mbk);
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(e.description.contains(LieuAffiche(vide))) << e.description.toStdString();
    }
    EXPECT_EQ(Contenu(mbk), avant);
}

TEST_F(Copie, CompactingAServerCellarIsTheServersVacuumForTheOwnerOfItsDatabase)
{
    OptionsCopie options;
    options.administrateur = QStringLiteral("Léa");
    ASSERT_EQ(CopieCave(exemple, base, {}, options).issue, Issue::Faite);
    const auto analysee = [&] {
        adodb::pg::Connection c;
        c.Open(base);
        return c
            .Scalar(QStringLiteral("SELECT last_vacuum IS NOT NULL AND last_analyze IS NOT NULL "
                                   "FROM pg_stat_user_tables WHERE relname = 'entree'"))
            .toBool();
    };
    // An administrator of the cellar does not own its database: told, nothing done.
    const QString lea = En(base, adodb::pg::RoleName(adodb::pg::RolePrefix(adodb::ReadServerAddress(base)->database),
                                                     QStringLiteral("Léa")));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, LieuAffiche(lea));
        EXPECT_FALSE(CompacteCaveServeur(lea, true));
        EXPECT_TRUE(s.done());
    }
    EXPECT_FALSE(analysee());
    {
        ui::ModalScript s;
        s.message(ui::vbOK, LieuAffiche(base));
        EXPECT_TRUE(CompacteCaveServeur(base, true));
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(analysee());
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

// The program started to copy, without a window: its status, what it prints, the file it writes.
TEST_F(Copie, TheCommandLineCopiesBothWays)
{
    QString sortie;
    QString erreur;
    // To a server, the first administrator's password is read, never taken from the arguments.
    EXPECT_EQ(LanceCopie({exemple, base, QStringLiteral("--admin")}, &sortie, &erreur), 2);
    EXPECT_EQ(LanceCopie({exemple, base, QStringLiteral("--admin=Léa")}, &sortie, &erreur), 1);
    EXPECT_TRUE(erreur.contains(QStringLiteral("needs a password"))) << erreur.toStdString();
    EXPECT_TRUE(TablesServeur().isEmpty());
    EXPECT_EQ(LanceCopie({QStringLiteral("--admin"), QStringLiteral("Léa"), exemple, base}, &sortie, &erreur,
                         "S\xc3\xa9same 1\n"),
              0)
        << erreur.toStdString();
    EXPECT_TRUE(sortie.contains(QStringLiteral("  Entree: "))) << sortie.toStdString();
    const QString fin = sortie.trimmed().section(u'\n', -1);
    EXPECT_TRUE(fin.startsWith(QStringLiteral("Copied 27 tables"))) << sortie.toStdString();
    const QString role =
        adodb::pg::RoleName(adodb::pg::RolePrefix(adodb::ReadServerAddress(base)->database), QStringLiteral("Léa"));
    EXPECT_TRUE(fin.endsWith(QStringLiteral("logs in to the server as %1.").arg(role))) << fin.toStdString();
    EXPECT_EQ(
        serveur.Scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = $1"), {role}).toInt(),
        1);

    const QString retour = folder->file(QStringLiteral("retour.mdb"));
    EXPECT_EQ(LanceCopie({base, retour}, &sortie, &erreur), 0) << erreur.toStdString();
    EXPECT_EQ(Contenu(retour), Contenu(exemple));

    // Refused: the file is there; nothing written, said on the error output.
    EXPECT_EQ(LanceCopie({base, retour}, &sortie, &erreur), 1);
    EXPECT_TRUE(erreur.contains(QStringLiteral("already exists"))) << erreur.toStdString();
    EXPECT_EQ(LanceCopie({exemple}), 2);
    // Refused once begun, before any row: the refusal alone.
    folder->write(QStringLiteral("pas-une-cave.mdb"), "not a cellar");
    EXPECT_EQ(
        LanceCopie({folder->file(QStringLiteral("pas-une-cave.mdb")), folder->file(QStringLiteral("x.mdb"))},
                   &sortie, &erreur),
        1);
    EXPECT_EQ(sortie, QString());
    EXPECT_TRUE(erreur.contains(QStringLiteral("is not a cellar of this program"))) << erreur.toStdString();

    // What refuses a copy is said before any password is asked.
    const struct {
        QString de;
        QString vers;
        const char* dit;
    } refus[] = {
        {folder->file(QStringLiteral("absente.mdb")), Adresse(testsupport::ServeurPg::Commun().nouvelleBase(
                                                          QStringLiteral("copie"))),
         "File not found"},
        {exemple, base, "already holds tables of a cellar"},
    };
    for (const auto& c : refus) {
        SCOPED_TRACE(c.dit);
        EXPECT_EQ(LanceCopie({c.de, c.vers, QStringLiteral("--admin=Léa")}, &sortie, &erreur), 1);
        EXPECT_TRUE(erreur.contains(QLatin1String(c.dit))) << erreur.toStdString();
        EXPECT_FALSE(erreur.contains(QStringLiteral("Password"))) << erreur.toStdString();
        EXPECT_FALSE(erreur.contains(QStringLiteral("needs a password"))) << erreur.toStdString();
    }
}

// The password of a server address that ~/.pgpass does not give: asked on
// the terminal without echo once nothing else refuses the copy, before the
// first administrator's; read on standard input from the line after his; not
// asked when the line the refusal names is in ~/.pgpass.
TEST_F(Copie, AServersPasswordNotInPgpassIsAskedOrSaidWhereItGoes)
{
    const QString proprietaire = adodb::ReadServerAddress(base)->database + QStringLiteral("_lea");
    const QByteArray motDePasse = "P\xc3\xa9trus 82";
    serveur.ExecuteScript(
        serveur
            .Scalar(QStringLiteral(
                        "SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', $1::text, $2::text)"),
                    {proprietaire, QString::fromUtf8(motDePasse)})
            .toString());
    const QByteArray admin = "S\xc3\xa9same 1";
    const QList<std::pair<QString, QByteArray>> auTerminal{
        {QStringLiteral("Password of %1 for ").arg(proprietaire), motDePasse},
        {QStringLiteral("Password of Léa, the cellar's first administrator: "), admin},
        {QStringLiteral("The same password again: "), admin},
    };
    const struct {
        const char* nom;
        bool terminal;
        bool sourceAbsente;
        QByteArray entree;  // standard input, when no terminal
        bool pgpass;        // the line the refusal before named, in ~/.pgpass, on the same database
        int statut;
    } cas[] = {
        {"terminal", true, false, {}, false, 0},
        {"terminal, the source missing", true, true, {}, false, 1},
        {"standard input", false, false, admin + '\n' + motDePasse + '\n', false, 0},
        {"standard input without it", false, false, admin + '\n', false, 1},
        {"~/.pgpass", false, false, admin + '\n', true, 0},
    };
    QString ligneDite;
    QString db;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // A database owned by lea, whose logins give a password.
        if (!c.pgpass) {
            db = testsupport::NomBase(testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("copie")));
            serveur.ExecuteScript(
                QStringLiteral("ALTER DATABASE \"%1\" OWNER TO \"%2\"").arg(db, proprietaire));
            ASSERT_EQ(testsupport::ServeurPg::Commun().prepareBase(testsupport::ServeurPg::Commun().connexion(db)),
                      QString());
        }
        const QString cible = En(Adresse(testsupport::ServeurPg::Commun().connexion(db)), proprietaire);
        testsupport::PasswordsChecked verifies(testsupport::ServeurPg::Commun().connexion(), db);
        if (!verifies.on())
            GTEST_SKIP() << "the server's client rules cannot be written here";
        for (int i = 0; i < 100 && adodb::pg::CheckLogin(cible, {}).failure == adodb::pg::LoginFailure::None;
             ++i)
            QThread::msleep(50);
        ASSERT_EQ(adodb::pg::CheckLogin(cible, {}).failure, adodb::pg::LoginFailure::PasswordNeeded);
        if (c.pgpass) {
            QFile f(maison() + QStringLiteral("/.pgpass"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QString(ligneDite)
                        .replace(QStringLiteral(":PASSWORD"), u':' + QString::fromUtf8(motDePasse))
                        .toUtf8() +
                    '\n');
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }

        const QString de = c.sourceAbsente ? folder->file(QStringLiteral("absente.mdb")) : exemple;
        const QStringList arguments{de, cible, QStringLiteral("--admin=Léa")};
        QString sortie;
        QString erreur;
        QByteArray ecran;
        const int statut = c.terminal ? LanceCopieAuTerminal(arguments, auTerminal, &erreur, &ecran)
                                      : LanceCopie(arguments, &sortie, &erreur, c.entree);
        EXPECT_EQ(statut, c.statut) << erreur.toStdString();
        // Typed, never shown.
        EXPECT_FALSE(ecran.contains(motDePasse)) << ecran.toStdString();
        EXPECT_FALSE(ecran.contains(admin)) << ecran.toStdString();
        if (c.terminal && !c.sourceAbsente) {
            qsizetype depuis = 0;
            for (const auto& [question, reponse] : auTerminal) {
                depuis = erreur.indexOf(question, depuis);
                EXPECT_GE(depuis, 0) << question.toStdString() << "\n" << erreur.toStdString();
            }
        }
        if (c.sourceAbsente) {
            EXPECT_TRUE(erreur.contains(QStringLiteral("File not found"))) << erreur.toStdString();
            EXPECT_FALSE(erreur.contains(QStringLiteral("Password"))) << erreur.toStdString();
        }
        if (!c.terminal && c.statut != 0) {
            // Where to put it: the line of ~/.pgpass, the password left to write.
            ligneDite = adodb::PasswordLine(*adodb::ReadServerAddress(cible), QStringLiteral("PASSWORD"));
            EXPECT_TRUE(
                erreur.contains(QStringLiteral("the server asks for the password of %1, and none was given")
                                    .arg(proprietaire)))
                << erreur.toStdString();
            EXPECT_TRUE(
                erreur.contains(QStringLiteral("put the line %1 in %2/.pgpass").arg(ligneDite, maison())))
                << erreur.toStdString();
        }
        adodb::pg::Connection c2;
        c2.Open(adodb::pg::WithPassword(cible, QString::fromUtf8(motDePasse)));
        EXPECT_EQ(adodb::pg::SchemaVersion(c2), c.statut == 0 ? adodb::pg::kSchemaVersion : 0);
        EXPECT_EQ(c2.Scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = $1"),
                            {adodb::pg::RoleName(adodb::pg::RolePrefix(db), QStringLiteral("Léa"))})
                      .toInt(),
                  c.statut == 0 ? 1 : 0);
    }
}

// The copy speaks the language of the user's settings, as the windows do;
// English when the program folder has no language file.
TEST_F(Copie, TheCommandLineSpeaksTheLanguageOfTheSettings)
{
    const QString vide = folder->file(QStringLiteral("sans-langues"));
    QDir().mkpath(vide);
    const struct {
        const char* langue;
        bool sansFichiers;
        const char* debut;  // the first line
        const char* table;  // a table's line
        const char* fin;    // the last line
        const char* refus;  // the target taken
    } cas[] = {
        {"French", false, "Copie de ", "  Entree : ", "27 tables et ",
         "existe déjà ; choisissez un nouveau nom"},
        {"Spanish", false, "Copiando ", "  Entree: ", "Copiadas 27 tablas y ",
         "ya existe; elija un nuevo nombre"},
        {"English", false, "Copying ", "  Entree: ", "Copied 27 tables, ",
         "already exists; choose a new file name"},
        {"French", true, "Copying ", "  Entree: ", "Copied 27 tables, ",
         "already exists; choose a new file name"},
    };
    int n = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.langue) + (c.sansFichiers ? ", no language file" : ""));
        langue = QLatin1String(c.langue);
        dossierProgramme = c.sansFichiers ? vide : QString();
        const QString cible = folder->file(QStringLiteral("langue-%1.mdb").arg(++n));
        QString sortie;
        QString erreur;
        ASSERT_EQ(LanceCopie({exemple, cible}, &sortie, &erreur), 0) << erreur.toStdString();
        const QStringList lignes = sortie.trimmed().split(u'\n');
        EXPECT_TRUE(lignes.first().startsWith(QString::fromUtf8(c.debut))) << sortie.toStdString();
        EXPECT_TRUE(sortie.contains(QString::fromUtf8(c.table))) << sortie.toStdString();
        EXPECT_TRUE(lignes.last().startsWith(QString::fromUtf8(c.fin))) << sortie.toStdString();
        EXPECT_EQ(LanceCopie({exemple, cible}, &sortie, &erreur), 1);
        EXPECT_TRUE(erreur.contains(QString::fromUtf8(c.refus))) << erreur.toStdString();
    }
}

// A section of a language file, key by key.
std::map<QString, QString> Section(const QString& fichier, const QString& nom)
{
    QFile f(fichier);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fichier.toStdString();
    std::map<QString, QString> cles;
    bool dedans = false;
    for (const QString& ligne : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (ligne.startsWith(u'['))
            dedans = ligne.trimmed() == u'[' + nom + u']';
        else if (dedans && ligne.contains(u'='))
            cles[ligne.section(u'=', 0, 0)] = ligne.section(u'=', 1);
    }
    return cles;
}

// What is said without a window has its texts in the three languages, and,
// without a language file, the English file's words.
TEST(TextesCopie, EachLanguageHasThemAndEnglishStandsInForAMissingFile)
{
    const QString anglais = testsupport::dataDir() + QStringLiteral("/English.lang");
    for (const char* section : {"Copie", "LigneCommande"}) {
        const auto cles = Section(anglais, QLatin1String(section));
        EXPECT_FALSE(cles.empty()) << section;
        for (const char* langue : {"French", "Spanish"}) {
            const auto autres =
                Section(testsupport::dataDir() + u'/' + QLatin1String(langue) + QStringLiteral(".lang"),
                        QLatin1String(section));
            EXPECT_EQ(autres.size(), cles.size()) << section << " " << langue;
            for (const auto& [cle, texte] : cles)
                EXPECT_TRUE(autres.count(cle) && !autres.at(cle).trimmed().isEmpty())
                    << section << " " << langue << " " << cle.toStdString();
        }
    }
    const QString avant = gFicLang;
    gFicLang = testsupport::dataDir() + QStringLiteral("/absent.lang");
    for (const auto& [cle, texte] : Section(anglais, QStringLiteral("Copie"))) {
        // But the compaction's, said in a window.
        if (cle != QLatin1String("0300mes")) {
            EXPECT_EQ(TexteCopieProgramme(cle), texte) << cle.toStdString();
        }
    }
    gFicLang = avant;
}

}  // namespace
