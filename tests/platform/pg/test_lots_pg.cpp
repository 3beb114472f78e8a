// Many rows in few round trips, the same on a cellar file and on a server: a
// query run for many sets of values, rows added and written together, and
// the rows of a list kept until the tables it reads change (this
// connection's writes, another user's commit, a lost connection).
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <functional>

#include "BasePg.h"
#include "DbSupport.h"
#include "db/Schema.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/vb/Error.h"

using namespace Qt::StringLiterals;

// The cellar's tables on a file (false) or on a database of the run's server
// (true); a and b, two connections to it.
class LotsPg : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        serveur = GetParam();
        if (serveur) {
            VADU_EXIGE_POSTGRESQL();
            base = testsupport::ServeurPg::Commun().nouvelleBase(u"LotsPg"_s);
            ASSERT_FALSE(base.isEmpty());
            adodb::pg::Connection cnx;
            cnx.Open(base);
            CreeTablesCave(cnx);
            lieu = testsupport::AdresseCave(base);
        } else {
            lieu = dossier.filePath(u"cave.mdb"_s);
            testsupport::NouveauFichierDonnees(lieu);
        }
        a.Open(lieu);
        b.Open(lieu);
    }
    void TearDown() override
    {
        a.Close();
        b.Close();
        if (!base.isEmpty())
            testsupport::ServeurPg::Commun().supprimeBase(base);
    }
    // The round trips work makes on a (on a file: none are counted, -1).
    int allers(const std::function<void()>& work)
    {
        if (!serveur) {
            work();
            return -1;
        }
        return testsupport::AllersRetour(static_cast<pg_conn*>(a.Driver().NativeHandle()), work);
    }
    static QString Nom(int i) { return u"Titre %1"_s.arg(i); }

    bool serveur = false;
    QTemporaryDir dossier;
    QString base, lieu;
    adodb::Connection a, b;
};

INSTANTIATE_TEST_SUITE_P(Moteurs, LotsPg, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Serveur" : "Fichier"; });

// A thousand rows added with their ids, looked up and written again, each
// kind in a few round trips on the server; the rows are what one statement
// each would have made.
TEST_P(LotsPg, ManyRowsAreAddedReadAndWrittenTogether)
{
    const QStringList colonnes{u"TitLib"_s, u"TitMaj"_s};
    std::vector<QVariantList> lignes;
    for (int i = 0; i < 1000; ++i)
        lignes.push_back({Nom(i), u"x"_s});
    std::vector<qint64> ids;
    a.BeginTrans();
    const int ajout = allers([&] { a.InsertRows(u"Titre"_s, colonnes, lignes, &ids); });
    ASSERT_EQ(ids.size(), 1000u);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(a.Scalar(u"SELECT TitLib FROM Titre WHERE Tit_Id = ?"_s, {ids[i]}).toString(), Nom(int(i)))
            << i;
    // Without their ids: copied in.
    std::vector<QVariantList> autres;
    for (int i = 1000; i < 1500; ++i)
        autres.push_back({Nom(i), u"y"_s});
    const int copie = allers([&] { a.InsertRows(u"Titre"_s, colonnes, autres); });
    // Every second one looked up by its name (in the program's comparison), and some that are not there.
    std::vector<QVariantList> noms;
    for (int i = 0; i < 1600; i += 2)
        noms.push_back({Nom(i).toUpper() + u"  "_s});
    std::vector<std::vector<QVariantList>> lus;
    const QString sql = u"SELECT Tit_Id, TitMaj FROM Titre WHERE "_s + a.Sql().textEqual(u"TitLib"_s, a.Sql().parameter(1));
    const int lecture = allers([&] { lus = a.QueryEach(sql, noms); });
    ASSERT_EQ(lus.size(), noms.size());
    for (size_t k = 0; k < lus.size(); ++k) {
        const int i = int(2 * k);
        if (i >= 1500) {
            EXPECT_TRUE(lus[k].empty()) << i;
            continue;
        }
        ASSERT_EQ(lus[k].size(), 1u) << i;
        EXPECT_EQ(lus[k][0].value(1).toString(), i < 1000 ? u"x"_s : u"y"_s);
        if (i < 1000) {
            EXPECT_EQ(lus[k][0].value(0).toLongLong(), ids[size_t(i)]);
        }
    }
    // Half of them written again by their ids.
    std::vector<QVariantList> ecrits;
    for (size_t i = 0; i < ids.size(); i += 2)
        ecrits.push_back({ids[i], Nom(int(i)) + u" bis"_s, u"z"_s});
    const int ecriture = allers([&] { a.UpdateRows(u"Titre"_s, u"Tit_Id"_s, colonnes, ecrits); });
    a.CommitTrans();
    EXPECT_EQ(b.Scalar(u"SELECT count(*) FROM Titre"_s).toInt(), 1500);
    EXPECT_EQ(b.Scalar(u"SELECT count(*) FROM Titre WHERE TitMaj = 'z'"_s).toInt(), 500);
    EXPECT_EQ(b.Scalar(u"SELECT TitLib FROM Titre WHERE Tit_Id = ?"_s, {ids[998]}).toString(), Nom(998) + u" bis"_s);
    EXPECT_EQ(b.Scalar(u"SELECT TitLib FROM Titre WHERE Tit_Id = ?"_s, {ids[999]}).toString(), Nom(999));
    // A few (the table's key and column types read first, statements prepared), not one a row.
    if (serveur) {
        EXPECT_LE(ajout, 8);
        EXPECT_LE(copie, 3);
        EXPECT_LE(lecture, 6);
        EXPECT_LE(ecriture, 6);
    }
}

// Rows of many columns: a thousand of nine values each, added with their ids
// then written again, more values than the server may describe for one
// statement; the connection stays the one it was.
TEST_P(LotsPg, ManyRowsOfManyColumnsAreAddedAndWrittenOnTheSameConnection)
{
    a.Execute(u"INSERT INTO TypFou (TFoLib, TFoMaj) VALUES ('Cave', 'x')"_s);
    const QVariant type = a.Scalar(u"SELECT TFo_Id FROM TypFou"_s);
    const QStringList colonnes{u"FouNom"_s, u"FouAdr"_s, u"FouCPo"_s, u"FouVil"_s, u"FouTel"_s,
                               u"FouFax"_s, u"FouObs"_s, u"TFo_Id"_s, u"FouMaj"_s};
    const auto fournisseur = [&](int i, const QString& ville) {
        return QVariantList{u"Fournisseur %1"_s.arg(i), u"%1 rue du Port"_s.arg(i), u"33000"_s, ville,
                            u"0556000000"_s, u"0556000001"_s, u"note"_s, type, u"x"_s};
    };
    const QVariant pid = serveur ? a.Scalar(u"SELECT pg_backend_pid()"_s) : QVariant();
    std::vector<QVariantList> lignes;
    for (int i = 0; i < 1000; ++i)
        lignes.push_back(fournisseur(i, u"Bordeaux"_s));
    std::vector<qint64> ids;
    a.BeginTrans();
    a.InsertRows(u"Fournisseur"_s, colonnes, lignes, &ids);
    ASSERT_EQ(ids.size(), 1000u);
    std::vector<QVariantList> ecrits;
    for (size_t i = 0; i < ids.size(); ++i)
        ecrits.push_back(QVariantList{ids[i]} + fournisseur(int(i), u"Libourne"_s));
    a.UpdateRows(u"Fournisseur"_s, u"Fou_Id"_s, colonnes, ecrits);
    a.CommitTrans();
    EXPECT_EQ(b.Scalar(u"SELECT count(*) FROM Fournisseur WHERE trim(FouVil) = 'Libourne'"_s).toInt(), 1000);
    EXPECT_EQ(b.Scalar(u"SELECT trim(FouNom) FROM Fournisseur WHERE Fou_Id = ?"_s, {ids[777]}).toString(),
              u"Fournisseur 777"_s);
    if (serveur) {
        EXPECT_EQ(a.Scalar(u"SELECT pg_backend_pid()"_s), pid);
    }
}

// Doubles come back as they were sent, copied in, added with their ids or
// bound to a statement: the tiniest, the largest, thirds and tenths.
TEST_P(LotsPg, DoublesComeBackAsTheyWereSent)
{
    const std::vector<double> nombres{0.1, 1.0 / 3, 12.3, -123456.789, 2.5e-300, 5e-324, 1e21,
                                      1.7976931348623157e308, 0.0};
    const QStringList colonnes{u"DevLib"_s, u"DevCod"_s, u"Taux"_s, u"Decim"_s, u"DatEff"_s, u"DevMaj"_s};
    std::vector<QVariantList> copies, ajouts;
    for (size_t i = 0; i < nombres.size(); ++i) {
        copies.push_back({u"Copie"_s, u"C%1"_s.arg(i), nombres[i], true, u"20260101"_s, u"x"_s});
        ajouts.push_back({u"Ajout"_s, u"A%1"_s.arg(i), nombres[i], true, u"20260101"_s, u"x"_s});
    }
    std::vector<qint64> ids;
    a.BeginTrans();
    a.InsertRows(u"Devise"_s, colonnes, copies);
    a.InsertRows(u"Devise"_s, colonnes, ajouts, &ids);
    for (size_t i = 0; i < nombres.size(); ++i)
        a.Execute(u"INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) "
                  "VALUES ('Lien', ?, ?, -1, '20260101', 'x')"_s,
                  {u"L%1"_s.arg(i), nombres[i]});
    a.CommitTrans();
    for (const QString& sorte : {u"C"_s, u"A"_s, u"L"_s})
        for (size_t i = 0; i < nombres.size(); ++i)
            EXPECT_EQ(b.Scalar(u"SELECT Taux FROM Devise WHERE DevCod = ?"_s, {sorte + QString::number(i)}).toDouble(),
                      nombres[i])
                << qPrintable(sorte) << i;
}

// On a server, the references of rows added many at a time are checked
// through their parent's key, not by reading the parent table through, and
// still refuse a row whose parent is not there; the statements after the
// transaction are planned as before it.
TEST_P(LotsPg, ManyRowsHaveTheirReferencesCheckedByTheParentsKey)
{
    if (!serveur)
        GTEST_SKIP() << "the server's own checks";
    a.Execute(u"INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('France', 'Fr', 'x')"_s);
    const QVariant pays = a.Scalar(u"SELECT Pay_Id FROM Pays"_s);
    // The planner told the table is small, as the server's maintenance soon tells it.
    a.Execute(u"ANALYZE Pays"_s);
    const QStringList colonnes{u"TerLib"_s, u"TerLab"_s, u"Pay_Id"_s, u"TerMaj"_s};
    std::vector<QVariantList> lignes;
    for (int i = 0; i < 200; ++i)
        lignes.push_back({u"Région %1"_s.arg(i), u"R"_s, pays, u"x"_s});
    // The scans of the parent table this connection has not yet reported.
    const auto parcours = [&] {
        const std::vector<QVariantList> r =
            a.Query(u"SELECT seq_scan, idx_scan FROM pg_stat_xact_user_tables WHERE relname = 'pays'"_s);
        return r.empty() ? std::pair{0, 0} : std::pair{r[0].value(0).toInt(), r[0].value(1).toInt()};
    };
    a.BeginTrans();
    const auto [lectures, cles] = parcours();
    a.InsertRows(u"Terroir"_s, colonnes, lignes);
    const auto [lecturesApres, clesApres] = parcours();
    EXPECT_EQ(lecturesApres, lectures);
    EXPECT_EQ(clesApres - cles, 200);
    a.CommitTrans();
    EXPECT_EQ(b.Scalar(u"SELECT count(*) FROM Terroir"_s).toInt(), 200);
    EXPECT_EQ(a.Scalar(u"SELECT current_setting('enable_seqscan')"_s).toString(), u"on"_s);

    a.BeginTrans();
    EXPECT_EQ(FauteDe([&] { a.InsertRows(u"Terroir"_s, colonnes, {{u"Nulle part"_s, u"N"_s, 999999, u"x"_s}}); }),
              adodb::Fault::Constraint);
    a.RollbackTrans();
    EXPECT_EQ(b.Scalar(u"SELECT count(*) FROM Terroir"_s).toInt(), 200);
}

// A row the engine refuses raises its fault; what the rows wrote before it is
// undone with the transaction; the write guard refuses them all before the
// engine sees one.
TEST_P(LotsPg, ARefusedRowRaisesAndTheGuardRefusesThemAll)
{
    const QStringList colonnes{u"TitLib"_s, u"TitMaj"_s};
    const std::vector<QVariantList> lignes{{u"Un"_s, u"x"_s}, {u"Deux"_s, u"x"_s}, {u"UN"_s, u"x"_s}};
    for (bool ids : {false, true}) {
        SCOPED_TRACE(ids ? "with their ids" : "copied");
        std::vector<qint64> nouveaux;
        a.BeginTrans();
        EXPECT_EQ(FauteDe([&] { a.InsertRows(u"Titre"_s, colonnes, lignes, ids ? &nouveaux : nullptr); }),
                  adodb::Fault::Constraint);
        a.RollbackTrans();
        EXPECT_EQ(b.Scalar(u"SELECT count(*) FROM Titre"_s).toInt(), 0);
    }
    a.SetWriteGuard([](adodb::WriteKind, const QString&, const QString& table) {
        return table.compare(u"Titre"_s, Qt::CaseInsensitive) != 0;
    });
    EXPECT_EQ(FauteDe([&] { a.InsertRows(u"Titre"_s, colonnes, {{u"Trois"_s, u"x"_s}}); }), adodb::Fault::Denied);
    EXPECT_EQ(FauteDe([&] { a.UpdateRows(u"Titre"_s, u"Tit_Id"_s, colonnes, {{1, u"Quatre"_s, u"x"_s}}); }),
              adodb::Fault::Denied);
    a.SetWriteGuard({});
    EXPECT_EQ(b.Scalar(u"SELECT count(*) FROM Titre"_s).toInt(), 0);
}

// A list is read once and given again without reading its rows while the
// tables it reads hold what they held (on a server, one statement reads their
// marks); this connection's write to one, another user's commit or a lost
// connection has it read again. A write to another table leaves it kept.
TEST_P(LotsPg, AKeptListIsReadAgainOnceItsTablesChange)
{
    a.Execute(u"INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('France', 'Fr', 'x')"_s);
    const QString sql = u"SELECT PayLib FROM Pays ORDER BY PayLib"_s;
    const auto liste = [&] {
        QStringList l;
        for (const QVariantList& r : a.QueryKept(sql))
            l << r.value(0).toString().trimmed();
        return l.join(u',');
    };
    EXPECT_EQ(liste(), u"France"_s);
    QString lue;
    // The marks' statement alone, once an operation.
    const int marques = serveur ? 1 : -1;
    QCoreApplication::processEvents();
    EXPECT_EQ(allers([&] { lue = liste(); }), marques);
    EXPECT_EQ(lue, u"France"_s);

    // Another table written: still kept.
    a.Execute(u"INSERT INTO Titre (TitLib, TitMaj) VALUES ('Château', 'x')"_s);
    EXPECT_EQ(allers([&] { lue = liste(); }), marques);
    EXPECT_EQ(allers([&] { lue = liste(); }), serveur ? 0 : -1);

    // This connection's own write, inside its transaction too.
    a.BeginTrans();
    a.Execute(u"INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('Chili', 'Ch', 'x')"_s);
    EXPECT_EQ(liste(), u"Chili,France"_s);
    a.RollbackTrans();
    EXPECT_EQ(liste(), u"France"_s);

    // Another user's: read again at the next operation (the marks read
    // again once the event loop has run).
    b.Execute(u"INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('Espagne', 'Es', 'x')"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(liste(), u"Espagne,France"_s);
    EXPECT_EQ(allers([&] { lue = liste(); }), serveur ? 0 : -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(allers([&] { lue = liste(); }), marques);

    if (serveur) {
        // A connection the server ended: what others changed meanwhile is not
        // known, the list is read again on the connection opened again.
        const QVariant pid = a.Scalar(u"SELECT pg_backend_pid()"_s);
        ASSERT_TRUE(b.Scalar(u"SELECT pg_terminate_backend(?)"_s, {pid}).toBool());
        b.Execute(u"INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('Italie', 'It', 'x')"_s);
        EXPECT_EQ(a.Scalar(u"SELECT 1"_s).toInt(), 1);  // opened again at this use
        EXPECT_EQ(liste(), u"Espagne,France,Italie"_s);
    }
}
