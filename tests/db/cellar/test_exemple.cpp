#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/cellar/Exemple.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Devise.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

using testsupport::FrameTest;

namespace {

int16_t Lit16(const QByteArray& b, int pos)
{
    return int16_t(uint8_t(b[pos]) | (uint8_t(b[pos + 1]) << 8));
}

int32_t Lit32(const QByteArray& b, int pos)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[pos + i]);
    return int32_t(v);
}

class ExempleTest : public FrameTest {
protected:
    adodb::Connection cnx;
    long long N(const QString& sql) { return cnx.Scalar(sql).toLongLong(); }
};

// Every row of a cellar's tables, table by table in row order, as one digest:
// the stamps aside (they hold the time the file was made), a picture by its
// size, and without the design's own records (its version, its catalogue).
QString EmpreinteLignes(adodb::Connection& c)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QVariantList& t : c.Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                         "'sqlite%' AND name NOT LIKE 'vadu%' AND name <> 'MSysCatalog' ORDER BY name")) {
        const QString table = t[0].toString();
        QStringList colonnes;
        for (const QVariantList& col : c.Query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
            if (!col[1].toString().endsWith(QLatin1String("Maj")))
                colonnes << QStringLiteral("\"%1\"").arg(col[1].toString());
        h.addData(table.toUtf8() + '(' + colonnes.join(u',').toUtf8() + ")\n");
        for (const QVariantList& ligne :
             c.Query(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(colonnes.join(u','), table))) {
            for (const QVariant& v : ligne) {
                QByteArray champ;
                if (v.isNull()) {
                    champ = "NULL";
                } else if (v.typeId() == QMetaType::QByteArray) {
                    const QImage image = QImage::fromData(v.toByteArray());
                    champ = image.isNull() ? v.toByteArray().toHex()
                                           : "image " + QByteArray::number(image.width()) + 'x' +
                                                 QByteArray::number(image.height());
                } else {
                    champ = QByteArray(v.typeName()) + ':' + v.toString().toUtf8();
                }
                h.addData(champ + '\x1f');
            }
            h.addData("\n");
        }
    }
    return QString::fromLatin1(h.result().toHex());
}

const char* const kCle = "Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id";

TEST_F(ExempleTest, SampleIsACoherentCellar)
{
    const QString cible = folder->file("vadutest.mdb");
    CreeBaseExemple(folder->file("vadutest.txt"), cible);
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_FALSE(QFile::exists(cible + ".new"));
    EXPECT_FALSE(QFile::exists(cible + ".rng"));
    cnx.Open(cible);

    // Every stock line is its key's entries minus its exits, and every key moved has its line.
    const QString cle = QString::fromLatin1(kCle);
    const QString soldes = "SELECT " + cle + ", sum(q) AS q FROM (SELECT " + cle +
                           ", QtéCnt AS q FROM Entree "
                           "UNION ALL SELECT " +
                           cle + ", -QtéCnt FROM Sortie) GROUP BY " + cle;
    const long long lignes = N("SELECT count(*) FROM Solde");
    EXPECT_GT(lignes, 40);
    EXPECT_EQ(N("SELECT count(*) FROM (" + soldes + ")"), lignes);
    EXPECT_EQ(
        N("SELECT count(*) FROM Solde s JOIN (" + soldes + ") m USING (" + cle + ") WHERE s.QtéCnt = m.q"),
        lignes);
    EXPECT_EQ(N("SELECT count(*) FROM Solde WHERE QtéCnt < 0"), 0);
    EXPECT_GT(N("SELECT count(*) FROM Solde WHERE QtéCnt = 0"), 0);

    // Prices kept in the owner's currency; one classification per wine and vintage in stock.
    for (const char* table : {"Entree", "Sortie", "Solde"})
        EXPECT_EQ(N(QStringLiteral("SELECT count(*) FROM %1 t JOIN Client c ON c.Cli_Id = t.Cli_Id "
                                   "JOIN Devise d ON d.Dev_Id = c.Monnaie WHERE t.DevOri <> d.DevCod")
                        .arg(table)),
                  0)
            << table;
    EXPECT_EQ(
        N("SELECT count(*) FROM (SELECT DISTINCT Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id FROM Solde) "
          "s "
          "LEFT JOIN ClaVin USING (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id) WHERE CVn_Id IS NULL"),
        0);

    // Two owners, one in euros and one in another currency, both with entries and exits.
    EXPECT_EQ(N("SELECT count(*) FROM Client"), 2);
    EXPECT_EQ(N("SELECT count(DISTINCT d.DevCod) FROM Client c JOIN Devise d ON d.Dev_Id = c.Monnaie"), 2);
    EXPECT_EQ(N("SELECT count(*) FROM Client c JOIN Devise d ON d.Dev_Id = c.Monnaie WHERE d.DevCod = 'EUR'"),
              1);
    EXPECT_EQ(N("SELECT count(DISTINCT Cli_Id) FROM Entree"), 2);
    EXPECT_EQ(N("SELECT count(DISTINCT Cli_Id) FROM Sortie"), 2);

    // Movements over the three years before 2026, their three dates agreeing.
    QSet<QString> annees;
    for (const char* table : {"Entree", "Sortie"})
        for (const QVariantList& r :
             cnx.Query(QStringLiteral("SELECT Date, Dat1, Dat2 FROM %1").arg(table))) {
            const QString jour = vb::oleToDate(r[0].toDouble()).toString("yyyyMMdd");
            EXPECT_EQ(r[1].toString(), jour);
            EXPECT_EQ(r[2].toString(), jour.left(6));
            annees.insert(jour.left(4));
        }
    EXPECT_EQ(annees, (QSet<QString>{"2023", "2024", "2025"}));

    // Placed bottles: cells of the rack's owner's lines, no more than the line holds,
    // the line's place naming the rack, one bottle per cell.
    EXPECT_GT(N("SELECT count(*) FROM RDt"), 20);
    EXPECT_EQ(N("SELECT count(*) FROM RDt LEFT JOIN Solde s ON s.Sol_Id = RDt.Sol_Id "
                "LEFT JOIN Rng r ON r.Rng_Id = RDt.Rng_Id "
                "WHERE s.Sol_Id IS NULL OR r.Cli_Id <> s.Cli_Id OR trim(s.Empl) <> trim(r.Nom)"),
              0);
    EXPECT_EQ(N("SELECT count(*) FROM (SELECT Sol_Id, count(*) AS n FROM RDt GROUP BY Sol_Id) p "
                "JOIN Solde s USING (Sol_Id) WHERE p.n > s.QtéCnt"),
              0);
    EXPECT_EQ(N("SELECT count(*) FROM (SELECT 1 FROM RDt GROUP BY Rng_Id, Lig, Col HAVING count(*) > 1)"), 0);

    // Tasting sheets of the first owner, a red and a sparkling wine among them, each on a wine
    // identity she holds in stock so that the windows reach it.
    EXPECT_GE(N("SELECT count(*) FROM Deg d JOIN Categ c ON c.Cat_Id = d.Cat_Id "
                "WHERE d.Cli_Id = 1 AND trim(c.CatLib) IN ('Red', 'Sparkling')"),
              2);
    EXPECT_EQ(N("SELECT count(DISTINCT c.CatLib) FROM Deg d JOIN Categ c ON c.Cat_Id = d.Cat_Id "
                "WHERE trim(c.CatLib) IN ('Red', 'Sparkling')"),
              2);
    EXPECT_EQ(N("SELECT count(*) FROM Deg d LEFT JOIN Solde s USING (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, "
                "Cru_Id, Mil_Id) WHERE s.Sol_Id IS NULL"),
              0);
    EXPECT_EQ(N("SELECT Check04 + Check08 + Check63 FROM Deg d JOIN Cru c ON c.Cru_Id = d.Cru_Id "
                "WHERE trim(c.CruLib) = 'Haut-Pradelles'"),
              -3);

    // Dishes of four types, their recipes given as text; the first owner's pairings, one for
    // every vintage of its wine (the vintage "."), each on a wine she holds.
    EXPECT_EQ(N("SELECT count(*) FROM TypMet"), 4);
    EXPECT_EQ(cnx.Scalar("SELECT MetRec FROM Met WHERE MetLib = 'Sole meunière'").toString(),
              "Flour the fillets and cook them in foaming butter, two minutes a side.\n"
              "Finish with lemon juice and chopped parsley.");
    EXPECT_GE(N("SELECT count(*) FROM CruMet WHERE Cli_Id = 1"), 5);
    EXPECT_EQ(N("SELECT count(*) FROM CruMet c JOIN Mill m USING (Mil_Id) WHERE m.MilLib = '.'"), 1);
    EXPECT_EQ(N("SELECT count(*) FROM CruMet c JOIN Met m ON m.Met_Id = c.Met_Id WHERE m.TMt_Id <> c.TMt_Id"),
              0);
    EXPECT_EQ(
        N("SELECT count(*) FROM CruMet c LEFT JOIN Solde s USING (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, "
          "Cru_Id, Mil_Id) WHERE s.Sol_Id IS NULL"),
        0);

    // The rack's layout is finished and every placed bottle lies in one of its present cells.
    const auto racks = cnx.Query("SELECT Rng_Id, Nom, Tab FROM Rng");
    ASSERT_EQ(racks.size(), 1u);
    const QByteArray tab = racks[0][2].toByteArray();
    ASSERT_GE(tab.size(), 64);
    EXPECT_EQ(tab.left(4), QByteArray("\x23\x26\xE9\xE7"));
    EXPECT_EQ(Lit32(tab, 4), 52);
    EXPECT_EQ(QString::fromLatin1(tab.mid(8, 32)).trimmed(), racks[0][1].toString().trimmed());
    EXPECT_EQ(Lit16(tab, 40), 3);
    const int nbLig = Lit16(tab, 52), nbCol = Lit16(tab, 54);
    ASSERT_TRUE(nbLig >= 1 && nbLig <= 32 && nbCol >= 1 && nbCol <= 50);
    const int tailleLigne = 14 + 8 * nbCol;
    ASSERT_EQ(tab.size(), 64 + nbLig * tailleLigne);
    for (const QVariantList& c : cnx.Query("SELECT Lig, Col FROM RDt WHERE Rng_Id = ?", {racks[0][0]})) {
        int ligne = -1;
        for (int l = 0; l < nbLig; ++l)
            if (QString::fromLatin1(tab.mid(64 + l * tailleLigne, 2)).trimmed() == c[0].toString().trimmed())
                ligne = l;
        const int col = c[1].toString().trimmed().toInt();
        ASSERT_GE(ligne, 0) << c[0].toString().toStdString();
        ASSERT_TRUE(col >= 1 && col <= nbCol);
        const int cellule = 64 + ligne * tailleLigne + 14 + 8 * (col - 1);
        EXPECT_EQ(Lit32(tab, cellule + 4), 0x00FF00) << c[0].toString().toStdString() << col;
    }
}

// Made in French or Spanish, the sample is the same cellar with its texts in
// that language: the language's default rows taken as they are (one bottle
// container, no "Bottle" beside it), what the script names as its language
// file translates it, names of wines and of the world's places as written.
TEST_F(ExempleTest, TheSampleSpeaksTheLanguageItIsMadeIn)
{
    const char* const langues[] = {"English", "French", "Spanish"};
    std::vector<std::unique_ptr<adodb::Connection>> caves;
    for (const char* langue : langues) {
        const QString cible = folder->file(QStringLiteral("exemple-%1.mdb").arg(langue));
        CreeBaseExemple(folder->file("vadutest.txt"), cible, {},
                        langue == QByteArray("English") ? QString() : folder->file(QString(langue) + ".lang"));
        caves.push_back(std::make_unique<adodb::Connection>());
        caves.back()->Open(cible);
    }
    const QString ligne = "FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib = ";
    const struct {
        QString sql;
        QString textes[3];
    } cas[] = {
        {"SELECT k.CatLib " + ligne.left(ligne.indexOf(" WHERE")) +
             " JOIN Categ k ON k.Cat_Id = s.Cat_Id WHERE c.CruLib = 'Haut-Pradelles'",
         {"Red", "Rouge", "Tinto"}},
        {"SELECT t.CntLib " + ligne.left(ligne.indexOf(" WHERE")) +
             " JOIN Cont t ON t.Cnt_Id = s.Cnt_Id WHERE c.CruLib = 'Haut-Pradelles'",
         {"Bottle", "Bouteille", "Botella"}},
        {"SELECT count(*) FROM Cont", {"4", "4", "4"}},
        {"SELECT t.TitLib FROM Cru c JOIN Titre t ON t.Tit_Id = c.Tit_Id WHERE c.CruLib = 'Haut-Pradelles'",
         {"Chateau", "Château", "Château"}},
        {"SELECT CruCom FROM Cru WHERE CruLib = 'Haut-Pradelles'",
         {"Fifth growth, cabernet led", "Cinquième cru, à dominante de cabernet",
          "Quinto gran cru, con predominio de cabernet"}},
        {"SELECT Nom FROM Rng", {"Main rack", "Casier principal", "Botellero principal"}},
        {"SELECT DISTINCT s.Empl " + ligne + "'Haut-Pradelles'", {"Main rack", "Casier principal", "Botellero principal"}},
        {"SELECT DISTINCT s.Empl " + ligne + "'Moulin de Peyrac'", {"Cellar, shelf 1", "Cave, étagère 1", "Bodega, estante 1"}},
        {"SELECT p.PayLib FROM Cru c JOIN Pays p ON p.Pay_Id = c.Pay_Id WHERE c.CruLib = 'Bricco Rovella'",
         {"Italy", "Italie", "Italia"}},
        {"SELECT t.TerLib FROM Cru c JOIN Terroir t ON t.Ter_Id = c.Ter_Id WHERE c.CruLib = 'Bricco Rovella'",
         {"Piedmont", "Piémont", "Piamonte"}},
        {"SELECT a.AppLib FROM Cru c JOIN App a ON a.App_Id = c.App_Id WHERE c.CruLib = 'Bricco Rovella'",
         {"Barolo", "Barolo", "Barolo"}},
        {"SELECT group_concat(TMtLib, '|') FROM (SELECT trim(TMtLib) AS TMtLib FROM TypMet ORDER BY TMt_Id)",
         {"Fish|Meat|Cheese|Dessert", "Poisson|Viande|Fromage|Dessert", "Pescado|Carne|Queso|Postre"}},
        {"SELECT MetRec FROM Met WHERE Met_Id = (SELECT min(Met_Id) FROM Met)",
         {"Flour the fillets and cook them in foaming butter, two minutes a side.\n"
          "Finish with lemon juice and chopped parsley.",
          "Farinez les filets et cuisez-les au beurre mousseux, deux minutes de chaque côté.\n"
          "Finissez avec un jus de citron et du persil haché.",
          "Enharine los filetes y fríalos en mantequilla espumosa, dos minutos por cada lado.\n"
          "Termine con zumo de limón y perejil picado."}},
        {"SELECT m.ComLib FROM Cmnt m JOIN Cru c ON c.Cru_Id = m.Cru_Id WHERE c.CruLib = 'Clos Vergnes'",
         {"With blue cheese or an apricot tart.", "Avec un bleu ou une tarte aux abricots.",
          "Con queso azul o una tarta de albaricoque."}},
        {"SELECT f.FouNom FROM Entree e JOIN Fournisseur f ON f.Fou_Id = e.Fou_Id "
         "JOIN Cru c ON c.Cru_Id = e.Cru_Id WHERE c.CruLib = 'Costers del Molí'",
         {"Friends and family", "Famille et amis", "Familia y amigos"}},
        // The currencies of the language's default rows.
        {"SELECT DevLib FROM Devise WHERE DevCod = 'USD'", {"US dollar", "Dollar américain", "Dólar estadounidense"}},
    };
    for (const auto& c : cas)
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(caves[i]->Scalar(c.sql).toString().trimmed(), c.textes[i]) << langues[i] << ": "
                                                                                 << c.sql.toStdString();

    // The same cellar: its rows, bottles and placed cells.
    for (const char* sql :
         {"SELECT count(*) FROM Entree", "SELECT count(*) FROM Sortie", "SELECT sum(QtéCnt) FROM Solde",
          "SELECT count(*) FROM Solde", "SELECT count(*) FROM RDt", "SELECT count(*) FROM Cru",
          "SELECT count(*) FROM CruMet", "SELECT count(*) FROM Deg", "SELECT count(*) FROM Etiquet",
          "SELECT count(*) FROM Cond", "SELECT count(*) FROM TypFou",
          "SELECT count(*) FROM Solde s JOIN Rng r ON r.Nom = s.Empl"})
        for (size_t i = 1; i < 3; ++i)
            EXPECT_EQ(caves[i]->Scalar(sql), caves[0]->Scalar(sql)) << langues[i] << ": " << sql;

    // Nothing of the script left in English where a language has words of its
    // own: a text the same in both is one the language writes so too.
    const char* const colonnes[][3] = {
        {"Categ", "Cat_Id", "CatLib"},  {"Cont", "Cnt_Id", "CntLib"},       {"TypFou", "TFo_Id", "TFoLib"},
        {"TypMet", "TMt_Id", "TMtLib"}, {"Met", "Met_Id", "MetLib"},        {"Met", "Met_Id", "MetRec"},
        {"Rng", "Rng_Id", "Nom"},       {"Solde", "Sol_Id", "Empl"},        {"Cru", "Cru_Id", "CruCom"},
        {"Pays", "Pay_Id", "PayLib"},   {"Fournisseur", "Fou_Id", "FouObs"}, {"Cmnt", "Com_Id", "ComLib"},
        {"Cond", "Cnd_Id", "CndLib"},
    };
    const QSet<QString> memes[] = {
        {},
        {"Rosé", "Magnum", "France", "Portugal", "Sole meunière", "Roquefort", "Dessert", "Moelleux"},
        {"Portugal", "Austria", "Roquefort"},
    };
    for (size_t i = 1; i < 3; ++i) {
        QSet<QString> anglais;
        for (const auto& col : colonnes) {
            const QString sql = QStringLiteral("SELECT %2, trim(%3) FROM %1 ORDER BY %2").arg(col[0], col[1], col[2]);
            const auto en = caves[0]->Query(sql);
            const auto autre = caves[i]->Query(sql);
            ASSERT_EQ(en.size(), autre.size()) << sql.toStdString();
            for (size_t r = 0; r < en.size(); ++r)
                if (!en[r][1].toString().isEmpty() && en[r][1].toString() == autre[r][1].toString())
                    anglais.insert(en[r][1].toString());
        }
        EXPECT_EQ(anglais, memes[i]) << langues[i];
    }
}

// The sample of each language keeps every row it had, whatever the order the
// builder's code is written in: the digests of the files made before.
TEST_F(ExempleTest, EveryRowOfEachSampleIsTheSameAsBefore)
{
    const struct {
        const char* langue;
        const char* empreinte;
    } cas[] = {
        {"English", "d4f9e9d09aaba1f80e873a406cea74f984ffce7eead2d81367777162e39dc5c7"},
        {"French", "d52918213083c56d9de4b93a08d3afdf54ff220d1c4429622d8435e392c4c326"},
        {"Spanish", "dda99d3d7d40c9d564b8a567c443a543fa4e5bccc1565c39409b4678ef80d714"},
    };
    for (const auto& c : cas) {
        const QString cible = folder->file(QStringLiteral("lignes-%1.mdb").arg(c.langue));
        CreeBaseExemple(folder->file("vadutest.txt"), cible, {},
                        c.langue == QByteArray("English") ? QString() : folder->file(QString(c.langue) + ".lang"));
        adodb::Connection cave;
        cave.Open(cible);
        EXPECT_EQ(EmpreinteLignes(cave).toStdString(), c.empreinte) << c.langue;
    }
}

TEST_F(ExempleTest, AFaultyLineIsRefusedWithItsNumber)
{
    const QByteArray debut = "defaults English.lang\n"
                             "owner a | Doe | Ann | Here | EUR\n"
                             "colour red | Red | Red\n"
                             "class reg | Regional | Reg\n"
                             "country fr | France | FR\n"
                             "region bdx | fr | Bordeaux | BDX\n"
                             "appellation pau | bdx | Pauillac | PAU\n"
                             "title none | .\n"
                             "article none | -\n"
                             "container btl | Bottle | Btl | 0.75\n"
                             "suppliertype m | Wine merchant\n"
                             "supplier s | Shop | m | | | | | |\n"
                             "wine w | pau | Haut-Brun | HB | none | none | no |\n"
                             "rack r | a | Rack | 2 | 3 | B3\n"
                             "in 2024-01-10 | a | w | red | 2020 | btl | 2 | 10 | s | reg | rack=r: A1 A2\n";
    const char* const mouvement = "2024-03-01 | a | w | red | 2020 | btl | ";
    const QByteArray cas[] = {
        "bottle w",
        "country fr | Italy | IT",   // key given twice
        "country it | France | IT",  // label refused by the file
        QByteArray("in 2024-02-30 | a | w | red | 2020 | btl | 1 | 10 | s | reg"),
        QByteArray("in ") + mouvement + "1 | 10 | s | nope",  // unknown class
        QByteArray("in ") + mouvement + "1 | ten | s | reg",
        QByteArray("in ") + mouvement + "1 | 10 | s | reg | rack=r: A1",   // taken cell
        QByteArray("in ") + mouvement + "1 | 10 | s | reg | rack=r: B3",   // absent cell
        QByteArray("in ") + mouvement + "1 | 10 | s | reg | place=Shelf",  // place no longer names the rack
        QByteArray("out ") + mouvement + "3",                              // more than held
        QByteArray("out ") + mouvement + "1",                              // two placed, one left
        QByteArray("out ") + mouvement + "1 | rack=r: B1",                 // an empty cell
        "tasting a | w | red | 2020 | 3 65",                               // no such mark
        "tasting a | w | red | 2020 | 3 x",
        "pairing a | w | red | 2020 | nodish",
    };
    const QString cible = folder->file("faute.mdb");
    folder->write("faute.mdb", "earlier file");
    for (const QByteArray& ligne : cas) {
        folder->write("faute.txt", debut + ligne + "\n# end\n");
        try {
            CreeBaseExemple(folder->file("faute.txt"), cible);
            ADD_FAILURE() << "accepted: " << ligne.constData();
        } catch (const vb::Error& e) {
            EXPECT_TRUE(e.description.contains("faute.txt, line 16:")) << e.description.toStdString();
        }
        EXPECT_EQ(gBaseOuverte, 0);
        EXPECT_FALSE(QFile::exists(cible + ".new"));
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "earlier file") << ligne.constData();
    }

    // The same script without the faulty line is accepted and replaces the file.
    folder->write("faute.txt", debut);
    CreeBaseExemple(folder->file("faute.txt"), cible);
    cnx.Open(cible);
    EXPECT_EQ(N("SELECT count(*) FROM RDt"), 2);
}

// The program opens the sample as its default file: the first owner, in euros,
// with the rack's bottles named by the rack query.
class ExempleOuvertureTest : public testsupport::BaseTest {};

TEST_F(ExempleOuvertureTest, SampleOpensAsTheDefaultFile)
{
    CreeBaseExemple(folder->file("vadutest.txt"), folder->file(kBaseExemple));
    gFicPath.clear();  // no file chosen
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(gFicPath, folder->file(kBaseExemple));
    EXPECT_EQ(gCliId, 1);
    EXPECT_EQ(gDeviseCli.DevCod.trimmed(), "EUR");
    adodb::Connection c;
    c.Open(gFicPath);
    EXPECT_EQ(gEtatSolde.Nb, c.Scalar("SELECT count(*) FROM Solde WHERE Cli_Id = 1").toInt());

    gRng.Nom = QStringLiteral("Main rack");
    Rng_FindByNom(gRng, false);
    ASSERT_EQ(gEtatRng.Fin, 0);
    RngVin_FindByRngId(gRng);
    EXPECT_EQ(gEtatRngVin.Nb, c.Scalar("SELECT count(*) FROM RDt").toInt());
    RngVin_MoveFirst(gRDt);
    EXPECT_FALSE(gNomVin.trimmed().isEmpty());
}

}  // namespace
