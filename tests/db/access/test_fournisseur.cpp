/*
 * Checks supplier types and suppliers, from the creation of a type table that an older file lacks
 * to the lists offered for a stock line. Rows are put in by direct SQL through the fixture's
 * helpers, in their stored form, or through the AddNew functions, which convert the texts. An
 * apostrophe is stored as # in names and turned back when read, so the expected values differ
 * between the table and the record. The lists of suppliers depend on the entries of the wine and
 * on gSolde.Sol_Id, which must be set before each call.
 */
#include "test_categ_cave.h"
#include "db/TableSet.h"

namespace {

using TypFouTest = famb::Cave;

class FournisseurTest : public famb::Cave {
protected:
    int typfou(const QString& nom) { return ajoute("TypFou", "TFoLib, TFoMaj", {nom, "x"}, "TFo_Id"); }
    int fournisseur(const QString& nom, const QString& cpo, const QString& ville, int tfo)
    {
        return ajoute("Fournisseur", "FouNom, FouAdr, FouCPo, FouVil, FouTel, FouFax, FouObs, TFo_Id, FouMaj",
                      {nom, " ", cpo, ville, " ", " ", " ", tfo, "x"}, "Fou_Id");
    }
    // An entry of the stock line's wine, vintage and container, bought from fou.
    void entree(int sol, int fou, int cli)
    {
        QVariantList v{cli};
        // The wine, vintage and container are copied from the stock line, so the entry is sure to
        // match it. Column names cannot be bound as parameters, hence the text substitution; only
        // the id is bound.
        for (const char* c : {"Pay_Id", "Ter_Id", "Cat_Id", "App_Id", "Cru_Id", "Mil_Id", "Cnt_Id"})
            v << SqlValeur(QStringLiteral("SELECT %1 FROM Solde WHERE Sol_Id = ?").arg(c), {sol});
        // These twelve values follow the client and the seven copied ids, in the order of the
        // column list below. A change to one list must be made in the other.
        v << 0 << fou << 0 << 6 << 10.0 << 10.0 << "EUR" << 0.0 << 0.0 << "20240101"
          << "202401"
          << "x";
        ajoute(
            "Entree",
            "Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, Fou_Id, QtéCnd, QtéCnt, "
            "PrixUn, PrixUE, DevOri, MntOri, Date, Dat1, Dat2, MvEMaj",
            v, "MvE_Id");
    }
};

TEST_F(TypFouTest, OlderFileGainsSupplierTypes)
{
    VADU_FICHIER_SEUL("an older file without supplier types");
    retire("TypFou");
    TypFou_Open();
    EXPECT_EQ(gEtatTypFou.Ouvert, -1);
    EXPECT_EQ(gEtatTypFou.Nb, 1);
    EXPECT_EQ(gEtatTypFou.Fin, 0);
    EXPECT_EQ(gModifBase, "1");
    EXPECT_GT(gTypFou.TFo_Id, 0);
    EXPECT_EQ(gTypFou.TFoLib.trimmed(), "Divers");
    // Opened a second time, the table exists already, so the default row must not be added again.
    TypFou_Close();
    TypFou_Open();
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM TypFou").toInt(), 1);
}

// The row "Divers" comes with the making of a missing table, not with its being empty: a table
// that exists without rows is left as it is.
TEST_F(TypFouTest, ExistingEmptyTableGetsNoRow)
{
    TypFou_Open();
    EXPECT_EQ(gEtatTypFou.Nb, 0);
    EXPECT_EQ(gEtatTypFou.Fin, -1);
    Rec_TypFou t;
    t.TFoLib = "Caviste";
    TypFou_FindByLib(t);
    EXPECT_EQ(gEtatTypFou.Fin, -1);
    EXPECT_TRUE(t.TFoLib.estVide());
    EXPECT_TRUE(gEtatTypFou.Rs->Filter().empty());

    t.TFoLib = "Marchand d'vins";
    TypFou_AddNew(t);
    EXPECT_EQ(t.TFoLib.trimmed(), "Marchand d'vins");
    EXPECT_EQ(SqlValeur("SELECT TFoLib FROM TypFou").toString(), "Marchand d#vins");
    ui::StringListSink l;
    ListeTFo(l);
    EXPECT_EQ(l.texts, QStringList{"Marchand d'vins"});
}

TEST_F(FournisseurTest, SupplierTextsAndUpdate)
{
    const int tfo = typfou("Caviste");
    Rec_Fournisseur f;
    f.TFo_Id = tfo;
    f.FouNom = "  L'Échanson ";
    // The # in a postcode must come back unchanged, which shows that the exchange with apostrophes
    // does not apply to this field.
    f.FouCPo = "75#01";
    f.FouObs = "";
    Fournisseur_AddNew(f);
    EXPECT_EQ(gEtatFournisseur.Fin, 0);
    EXPECT_EQ(f.FouNom.trimmed(), "L'Échanson");
    EXPECT_EQ(f.TFo_Id, tfo);
    EXPECT_EQ(SqlValeur("SELECT FouNom FROM Fournisseur WHERE Fou_Id = ?", {f.Fou_Id}).toString(),
              "L#Échanson");
    EXPECT_EQ(SqlValeur("SELECT FouObs FROM Fournisseur WHERE Fou_Id = ?", {f.Fou_Id}).toString(),
              QString(128, ' '));
    EXPECT_EQ(f.FouCPo.trimmed(), "75#01");  // stored and read as typed

    Rec_Fournisseur t;
    // Typed in lower case, accent included: the find must treat é and É as the same letter.
    t.FouNom = "l'échanson";
    Fournisseur_FindByNom(t);
    EXPECT_EQ(t.Fou_Id, f.Fou_Id);

    // An emptied name is written as blanks, as an add writes it.
    t.FouNom = "";
    Fournisseur_Update(t);
    EXPECT_EQ(SqlValeur("SELECT FouNom FROM Fournisseur WHERE Fou_Id = ?", {f.Fou_Id}).toString(),
              QString(32, ' '));
    EXPECT_EQ(gModifBase, "1");

    t.Fou_Id = f.Fou_Id;
    // Fournisseur_Delete takes no argument and acts on the current row, so the supplier is found
    // by id first; its name is blank by now.
    Fournisseur_FindById(t);
    Fournisseur_Delete();
    EXPECT_EQ(gEtatFournisseur.Nb, 0);
    EXPECT_EQ(gEtatFournisseur.Fin, -1);
}

TEST_F(FournisseurTest, SuppliersOfAStockLine)
{
    const int tfo = typfou("Caviste");
    const int cli = client("Dupont");
    const int autre = client("Martin");
    const int rouge = categ("Rouge"), blanc = categ("Blanc");
    const int mil = mill("2015");
    const int cnt = cont("Bouteille");
    const int france = pays("France");
    const int latour = cru("Latour", app("Pauillac", france, terroir("Bordeaux", france)));
    const int nicolas = fournisseur("Nicolas", "75001", "Paris", tfo);
    // Written with # because this helper bypasses the conversion; the list must show apostrophes
    // in both the name and the town.
    const int lavinia = fournisseur("L#Avinia", "33000", "Saint-Jean-d#Angély", tfo);
    const int zinc = fournisseur("Zinc", "69001", "Lyon", tfo);
    // This supplier has no entry, so it is missing from the stock line's list and appears only in
    // the full one at the end.
    fournisseur("Inconnu", " ", " ", tfo);
    const int ligne = solde(cli, latour, rouge, mil, cnt);
    const int autreLigne = solde(autre, latour, blanc, mil, cnt);  // other owner and colour: same wine
    entree(autreLigne, lavinia, autre);
    // Two entries from the same supplier must give a single item in the list.
    entree(ligne, nicolas, cli);
    entree(ligne, nicolas, cli);
    // The other owner's latest entry, listed but never the line's supplier.
    entree(autreLigne, zinc, autre);

    Fournisseur_Open();
    ui::StringListSink l;
    // An item left from before, which must be gone once the list is filled.
    l.AddItem("ancien");
    gSolde.Sol_Id = ligne;
    int choix = ListeFouSol(l);
    QStringList t = l.texts;
    // A copy is sorted, not the list itself, because choix is an index into the list's own order.
    t.sort();
    EXPECT_EQ(t, (QStringList{"L'Avinia 33000 Saint-Jean-d'Angély", "Nicolas 75001 Paris", "Zinc 69001 Lyon"}));
    ASSERT_GE(choix, 0);
    EXPECT_EQ(l.texts[choix], QStringLiteral("Nicolas 75001 Paris"));
    gSolde.Sol_Id = autreLigne;
    // Lavinia and Zinc both supplied this line; Zinc's entry was added last, so it is the one
    // chosen.
    choix = ListeFouSol(l);
    ASSERT_GE(choix, 0);
    EXPECT_EQ(l.texts[choix], QStringLiteral("Zinc 69001 Lyon"));
    gSolde.Sol_Id = ligne;

    // Another vintage has no entries: owner and colour are ignored when suppliers are gathered,
    // but the vintage counts. The result is -1 and the list is emptied.
    gSolde.Sol_Id = solde(cli, latour, rouge, mill("2016"), cnt);
    EXPECT_EQ(ListeFouSol(l), -1);
    EXPECT_EQ(l.Count(), 0);

    ListeFou(l);
    EXPECT_EQ(l.texts, (QStringList{"Inconnu", "L'Avinia", "Nicolas", "Zinc"}));
}

}  // namespace
