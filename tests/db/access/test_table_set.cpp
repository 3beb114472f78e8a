// An older data file opened by the table set: once the families have repaired
// what it lacks, every family's count is the row count of its table.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <map>

#include "DbSupport.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Cond.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/Deg.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Etiquet.h"
#include "db/access/Fournisseur.h"
#include "db/access/Met.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "db/access/TypMet.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"

namespace {

// What an older version's file lacks: whole tables, and in every case the wine
// table's sparkling mark, the exits' day and month texts, and pictures (stored
// as paths of picture files).
struct Forme {
    // Only labels failures, through SCOPED_TRACE, so that a failed check tells which shape was
    // open.
    const char* nom;
    // Matched against the names of db::tableDefs(); a table listed here is neither created nor
    // given keys, and Ligne must not be called for it.
    QStringList absentes;
};

// Builds a data file in an older shape, fills it by hand and leaves the opening to the test.
// Construit has to run before Remplit, because Ligne reads the columns of each table from
// definitions, which Construit fills. The rows refer to each other by plain numbers, so the order
// of the inserts in Remplit is part of the data.
class FichierAncienTest : public testsupport::BaseTest {
protected:
    void TearDown() override
    {
        // The open tables and the selection are global, so they are let go before the base fixture
        // undoes its own part.
        DB_Close();
        Selection_Clear();
        BaseTest::TearDown();
    }

    // Makes the data file again in that older shape, with its keys.
    void Construit(const Forme& f)
    {
        // Each shape starts from no file at all, so nothing of the shape before it is left.
        QFile::remove(fichier);
        adodb::Catalog::Create(fichier);
        adodb::Connection c;
        c.Open(fichier);
        adodb::Catalog cat;
        cat.SetActiveConnection(&c);
        // Without this, a table of the previous shape would still count as present when the keys
        // are chosen below.
        definitions.clear();
        for (const db::TableDef& t : db::tableDefs()) {
            if (t.frontTable || f.absentes.contains(t.name))
                continue;
            // A copy of the current definition: the columns taken out below leave the program's
            // own schema as it is.
            adodb::TableSpec s = t.catalogue();
            // Takes a column out of the table and out of its indexes too, since an index cannot
            // name a column the table does not have.
            const auto retire = [&](const QString& col) {
                std::erase_if(s.columns, [&](const adodb::ColumnSpec& x) { return x.name == col; });
                for (adodb::IndexSpec& i : s.indexes)
                    i.columns.removeAll(col);
            };
            if (s.name == "Cru")
                retire("Eff_Chk");
            if (s.name == "Sortie")
                retire("Dat1"), retire("Dat2");
            // Has an effect only in the shape that keeps CruMet; the oldest one skipped the whole
            // table above.
            if (s.name == "CruMet")
                retire("Cli_Id");
            // The picture column becomes a text column, so that Remplit can store the path of a
            // picture file in it.
            if (s.name == "Etiquet")
                for (adodb::ColumnSpec& col : s.columns)
                    if (col.name == "EtiImg")
                        col = {"EtiImg", adodb::adVarWChar, 255, true, false, true};
            cat.AppendTable(s);
            // Kept after the columns were taken out, so Ligne inserts only into columns the older
            // table really has.
            definitions[s.name] = s;
        }
        // Keys come after all the tables, and only where both ends exist: in the oldest shape, a
        // key that names Met or CruMet on either side is passed over.
        for (const db::KeyDef& k : db::keyDefs())
            if (definitions.count(k.table) && definitions.count(k.relatedTable))
                cat.AppendKey(k.catalogue());
    }

    // A row of the older table: columns not given take blanks of their width, 0, or Null where allowed.
    void Ligne(const QString& table, std::initializer_list<std::pair<const char*, QVariant>> valeurs)
    {
        // Throws for a table that this shape leaves out, which is why Remplit tests for CruMet
        // before it fills the dish tables.
        const adodb::TableSpec& s = definitions.at(table);
        QStringList cols, marques;
        QVariantList params;
        for (const adodb::ColumnSpec& col : s.columns) {
            // The engine numbers the rows itself. In a new file the first row gets 1, the next 2,
            // and Remplit counts on these ids.
            if (col.autoIncrement)
                continue;
            QVariant v;
            // Tested before the types, so a nullable column stays Null whatever its type, and only
            // the required ones get a filler.
            if (col.nullable)
                v = QVariant();
            else if (col.type == adodb::adVarWChar)
                v = QString(col.size, u' ');
            else if (col.type == adodb::adLongVarWChar)
                v = QStringLiteral(" ");
            else if (col.type == adodb::adLongVarBinary)
                v = QByteArray("plan");
            else
                v = 0;
            // A given value replaces the filler. A name the table has no column for is ignored
            // without an error, so a misspelt one would go unnoticed.
            for (const auto& [nom, valeur] : valeurs)
                if (col.name == QString::fromUtf8(nom))
                    v = valeur;
            cols << u'"' + col.name + u'"';
            marques << QStringLiteral("?");
            params << v;
        }
        // Names, marks and values were gathered in the same pass over the columns, so the nth
        // value goes to the nth column.
        Sql(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                .arg(table, cols.join(u','), marques.join(u',')),
            params);
    }

    // A stock line or movement: owner, wine, colour, vintage, container.
    void Mouvement(const char* table, int cli, int cru, int cat, int mil, int cnt, double date = 45000)
    {
        // Follows the wines made in Remplit: wines 1 and 2 have appellations 1 and 2 in country 1,
        // wine 3 has appellation 3 in country 2. The region takes the country's number, as there
        // is one region for each country.
        const int app = cru == 3 ? 3 : cru, pay = cru == 3 ? 2 : 1;
        Ligne(QString::fromUtf8(table), {{"Cli_Id", cli},
                                         {"Pay_Id", pay},
                                         {"Ter_Id", pay},
                                         {"Cat_Id", cat},
                                         {"App_Id", app},
                                         {"Cru_Id", cru},
                                         {"Mil_Id", mil},
                                         {"Cnt_Id", cnt},
                                         {"QtéCnt", 6},
                                         {"Fou_Id", 1},
                                         {"DevOri", "EUR"},
                                         {"Date", date}});
    }

    // Parents are inserted before the rows that name them, and each id is the rank of the insert
    // in its table. Putting a row in the middle would shift the ids used further down.
    void Remplit(const Forme& f)
    {
        // Currency 1, which both clients take as their Monnaie.
        Ligne("Devise",
              {{"DevLib", "Euro"}, {"DevCod", "EUR"}, {"Taux", 1}, {"Decim", -1}, {"DatEff", "20020101"}});
        Ligne("Devise",
              {{"DevLib", "Franc suisse"}, {"DevCod", "CHF"}, {"Taux", 1.1}, {"DatEff", "20020101"}});
        // Dupont becomes owner 1 and Martin owner 2.
        for (const char* nom : {"Dupont", "Martin"})
            Ligne("Client", {{"Nom", nom}, {"Monnaie", 1}});
        Ligne("Pays", {{"PayLib", "France"}});
        Ligne("Pays", {{"PayLib", "Italie"}});
        Ligne("Terroir", {{"TerLib", "Bordeaux"}, {"Pay_Id", 1}});
        Ligne("Terroir", {{"TerLib", "Toscane"}, {"Pay_Id", 2}});
        Ligne("App", {{"AppLib", "Médoc"}, {"Pay_Id", 1}, {"Ter_Id", 1}});
        Ligne("App", {{"AppLib", "Pauillac"}, {"Pay_Id", 1}, {"Ter_Id", 1}});
        Ligne("App", {{"AppLib", "Chianti"}, {"Pay_Id", 2}, {"Ter_Id", 2}});
        Ligne("Titre", {{"TitLib", "."}});
        Ligne("Titre", {{"TitLib", "Château"}});
        // Nothing given, so every column takes its filler; this is article 1, used by Latour and
        // Tignanello.
        Ligne("Art", {});
        Ligne("Art", {{"ArtLib", "la"}});
        Ligne("Categ", {{"CatLib", "Rouge"}});
        Ligne("Categ", {{"CatLib", "Blanc"}});
        // Vintage ids: 1 for ".", 2 for 2015, 3 for 2018.
        for (const char* mil : {".", "2015", "2018"})
            Ligne("Mill", {{"MilLib", mil}});
        Ligne("Cont", {{"CntLib", "Bouteille"}, {"CntVol", 0.75}});
        Ligne("Cont", {{"CntLib", "Magnum"}, {"CntVol", 1.5}});
        Ligne("Cond", {{"CndLib", "Carton de 6"}, {"QtéCnd", 6}, {"Cnt_Id", 1}});
        Ligne("Fournisseur", {{"FouNom", "Nicolas"}});
        Ligne("Fournisseur", {{"FouNom", "Lavinia"}});
        Ligne("Cru", {{"CruLib", "Latour"},
                      {"Pay_Id", 1},
                      {"Ter_Id", 1},
                      {"App_Id", 1},
                      {"Tit_Id", 2},
                      {"Art_Id", 1}});
        Ligne("Cru", {{"CruLib", "Lagune"},
                      {"Pay_Id", 1},
                      {"Ter_Id", 1},
                      {"App_Id", 2},
                      {"Tit_Id", 1},
                      {"Art_Id", 2}});
        Ligne("Cru", {{"CruLib", "Tignanello"},
                      {"Pay_Id", 2},
                      {"Ter_Id", 2},
                      {"App_Id", 3},
                      {"Tit_Id", 1},
                      {"Art_Id", 1}});

        // Dupont (owner 1) and Martin hold lines and movements of their own.
        Mouvement("Solde", 1, 1, 1, 2, 1);
        Mouvement("Solde", 1, 1, 1, 3, 1);
        Mouvement("Solde", 1, 2, 2, 2, 2);
        Mouvement("Solde", 2, 3, 1, 3, 1);
        // Alternates Latour in red bottles (1, 1, 2, 1) and Lagune in white magnums (2, 2, 2, 2),
        // one day apart. Dupont has 4 entries and Martin 2, so a count of the wrong owner or of
        // both cannot pass for the right one.
        for (int i = 0; i < 4; ++i)
            Mouvement("Entree", 1, 1 + i % 2, 1 + i % 2, 2, 1 + i % 2, 45000 + i);
        for (int i = 0; i < 2; ++i)
            Mouvement("Entree", 2, 3, 1, 3, 1, 45100 + i);
        for (int i = 0; i < 2; ++i)
            Mouvement("Sortie", 1, 1, 1, 2, 1, 45200 + i);
        // Steps of 31 days put the three exits in three different months. Martin's 3 exits against
        // Dupont's 2 keep the owners' counts apart.
        for (int i = 0; i < 3; ++i)
            Mouvement("Sortie", 2, 3, 1, 3, 1, 45300 + 31 * i);

        Ligne("Rng", {{"Nom", "Cave"}, {"Cli_Id", 1}});
        Ligne("Rng", {{"Nom", "Cellier"}, {"Cli_Id", 1}});
        const char* cellules[][2] = {{"A", "1"}, {"A", "2"}, {"B", "1"}, {"A", "1"}};
        for (int i = 0; i < 4; ++i)
            Ligne("RDt", {{"Lig", cellules[i][0]},
                          {"Col", cellules[i][1]},
                          {"Sol_Id", 1 + i % 3},
                          {"Rng_Id", 1 + i / 3}});

        Ligne("Cmnt", {{"Pay_Id", 1},
                       {"Ter_Id", 1},
                       {"Cat_Id", 1},
                       {"App_Id", 1},
                       {"Cru_Id", 1},
                       {"Mil_Id", 2},
                       {"ComLib", "Garder"}});
        for (int cli : {1, 2})
            Ligne("Deg", {{"Cli_Id", cli},
                          {"Pay_Id", 1},
                          {"Ter_Id", 1},
                          {"Cat_Id", 1},
                          {"App_Id", 1},
                          {"Cru_Id", 1},
                          {"Mil_Id", 2},
                          {"Check05", -1}});
        // The file must exist when the tables are opened: the test expects its bytes, "image", in
        // place of the path.
        folder->write("latour.jpg", "image");
        Ligne("Etiquet", {{"Pay_Id", 1},
                          {"Ter_Id", 1},
                          {"Cat_Id", 1},
                          {"App_Id", 1},
                          {"Cru_Id", 1},
                          {"Mil_Id", 2},
                          {"EtiImg", folder->file("latour.jpg")}});
        // A label for the 2018 without a picture given, beside the 2015 that has one.
        Ligne("Etiquet",
              {{"Pay_Id", 1}, {"Ter_Id", 1}, {"Cat_Id", 1}, {"App_Id", 1}, {"Cru_Id", 1}, {"Mil_Id", 3}});
        // The three dish tables are missing together or present together in the shapes used, so
        // testing one is enough.
        if (!f.absentes.contains("CruMet")) {
            Ligne("TypMet", {{"TMtLib", "Viandes"}});
            Ligne("Met", {{"MetLib", "Agneau"}, {"TMt_Id", 1}});
            for (int mil : {2, 3})
                Ligne("CruMet", {{"Pay_Id", 1},
                                 {"Ter_Id", 1},
                                 {"Cat_Id", 1},
                                 {"App_Id", 1},
                                 {"Cru_Id", 1},
                                 {"Mil_Id", mil},
                                 {"Met_Id", 1},
                                 {"TMt_Id", 1}});
        }
    }

    // The tables as made in the current file, by name, without the columns taken out.
    std::map<QString, adodb::TableSpec> definitions;
};

TEST_F(FichierAncienTest, EveryFamilyCountsItsTableOnceTheOlderFileIsOpened)
{
    VADU_FICHIER_SEUL("older files' shapes, made by hand");
    // The first shape has no dish tables, so CruMet must be created; the second has them, so
    // CruMet must gain its owner column while holding rows.
    const Forme formes[] = {
        {"oldest", {"Classement", "TypFou", "Met", "TypMet", "ClaVin", "CruMet"}},
        {"pairings without owners", {"Classement", "TypFou", "ClaVin"}},
    };
    for (const Forme& f : formes) {
        SCOPED_TRACE(f.nom);
        DB_Close();
        Construit(f);
        Remplit(f);
        Ouvrir_Tables();
        // The filters on Cli_Id = 1 below hold only if Dupont is the current owner.
        ASSERT_EQ(gCliId, 1);

        // Repaired on the way.
        for (const char* col : {"Cru.Eff_Chk", "Sortie.Dat1", "Sortie.Dat2", "CruMet.Cli_Id"}) {
            // "Cru.Eff_Chk" gives the table Cru and the column Eff_Chk.
            const QStringList tc = QString::fromUtf8(col).split(u'.');
            EXPECT_EQ(
                SqlValeur(
                    QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name = ?").arg(tc[0]),
                    {tc[1]})
                    .toInt(),
                1)
                << col;
        }
        EXPECT_EQ(SqlValeur("SELECT EtiImg FROM Etiquet WHERE Mil_Id = 2").toByteArray(),
                  QByteArray("image"));

        // The rack-content query is read when a rack window first needs it.
        EXPECT_EQ(gEtatRngVin.Ouvert, 0);
        Rec_Rng casier;
        // The lowest rack in use, rack 1 with three cells; the last line of comptes selects the
        // same one.
        casier.Rng_Id = SqlValeur("SELECT min(Rng_Id) FROM RDt").toInt();
        RngVin_FindByRngId(casier);
        struct Compte {
            const char* table;
            const Rec_EtatTable& etat;
            // Joined straight to the table name, hence the leading blank in each filter.
            const char* filtre;  // "": every row
        };
        const Compte comptes[] = {
            {"App", gEtatApp, ""},
            {"Art", gEtatArt, ""},
            {"Categ", gEtatCateg, ""},
            {"Classement", gEtatClassement, ""},
            {"ClaVin", gEtatClaVin, ""},
            {"Client", gEtatClient, ""},
            {"Cmnt", gEtatCmnt, ""},
            {"Cond", gEtatCond, ""},
            {"Cont", gEtatCont, ""},
            {"Cru", gEtatCru, ""},
            {"CruMet", gEtatCruMet, ""},
            {"Deg", gEtatDeg, ""},
            {"Devise", gEtatDevise, ""},
            {"Entree", gEtatEntree, " WHERE Cli_Id = 1"},
            {"Etiquet", gEtatEtiquet, ""},
            {"Fournisseur", gEtatFournisseur, ""},
            {"Met", gEtatMet, ""},
            {"Mill", gEtatMill, ""},
            {"Pays", gEtatPays, ""},
            {"RDt", gEtatRDt, ""},
            {"Rng", gEtatRng, ""},
            {"Solde", gEtatSolde, " WHERE Cli_Id = 1"},
            {"Sortie", gEtatSortie, " WHERE Cli_Id = 1"},
            {"Terroir", gEtatTerroir, ""},
            {"Titre", gEtatTitre, ""},
            {"TypFou", gEtatTypFou, ""},
            {"TypMet", gEtatTypMet, ""},
            // every placed bottle of the rack has its wine
            {"RDt", gEtatRngVin, " WHERE Rng_Id = (SELECT min(Rng_Id) FROM RDt)"},
        };
        for (const Compte& k : comptes) {
            const int lignes = SqlValeur(QStringLiteral("SELECT count(*) FROM %1%2")
                                             .arg(QString::fromUtf8(k.table), QString::fromUtf8(k.filtre)))
                                   .toInt();
            EXPECT_EQ(k.etat.Nb, lignes) << k.table;
            // Only the dish tables of the oldest shape are made empty.
            const bool vide =
                f.absentes.contains("Met") && QStringList({"Met", "TypMet", "CruMet"}).contains(k.table);
            // Classement, TypFou and ClaVin are absent from both shapes and get no row here, yet
            // must hold some after the opening.
            EXPECT_EQ(lignes > 0, !vide) << k.table;
        }
        DB_Close();
    }
}

}  // namespace
