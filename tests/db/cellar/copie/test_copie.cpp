// A cellar copied between a file and a PostgreSQL server, both ways: every
// row and value kept, its numbering, its accounts; a server cellar's backup
// and compaction.
#include "CopieBase.h"

using namespace copietest;

namespace {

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

}  // namespace
