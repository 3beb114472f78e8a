// The import's values as written: prices, values no cellar holds, names cut,
// a file without a stock column, containers, and the ids of rows added after.
#include "ImportBase.h"
#include "Enregistreurs.h"
#include "ServeurPg.h"
#include "app/EcritureReprise.h"
#include "base/Nombres.h"
#include "platform/adodb/Engine.h"

using namespace importtest;

namespace {

// Prices as spreadsheets and other programs write them go in whole: with their
// currency, thousands marks, more decimals (rounded once). A price in another
// currency of the cellar is converted at the cellar's rate for it into the
// owner's, stored with the owner's currency, named in the log with the amount
// and currency written, and the run counts such lines; a
// currency the cellar has not, or that names several of its currencies,
// refuses its line in words.
TEST_F(ImportBaseTest, PricesWithTheirCurrencyAndMarksAreStoredAsWritten)
{
    auto ligne = [](const char* vin, const char* prix) {
        return QStringLiteral("France;Bordeaux;Pauillac;Cave;Vin %1;Rouge;Bouteille;2015;Cru;%2;0;1;1\n")
            .arg(QString::fromUtf8(vin), QString::fromUtf8(prix));
    };
    // The first decimal comma makes the file's later "1.000" a thousand. The
    // cellar's dollar has the rate 2, its franc 1.5.
    const struct {
        const char *vin, *prix;
        double euros;        // the price in the reference currency, the owner's
        const char* devise;  // not the run's: converted
    } cas[] = {{"A", "34,00 €", 34, nullptr},       {"B", "45,90 €", 45.9, nullptr},
               {"C", "€ 19", 19, nullptr},          {"D", "45,90 EUR", 45.9, nullptr},
               {"E", "$12.50", 6.25, "USD"},        {"F", "1.234,50", 1234.5, nullptr},
               {"G", "1,234.50", 1234.5, nullptr},  {"H", "1 234,5", 1234.5, nullptr},
               {"I", "12.3456", 12.35, nullptr},    {"J", "CHF 1'234.50", 823, "CHF"},
               {"K", "1.000", 1000, nullptr},       {"L", "", 0, nullptr},
               {"P", "CHF 30.-", 20, "CHF"},        {"Q", "45,--", 45, nullptr}};
    QString contenu = kTitres;
    for (const auto& c : cas)
        contenu += ligne(c.vin, c.prix);
    ui::ModalScript script;
    script.message(ui::vbYes, QStringLiteral("£"));
    const ResultatImport r = Importe(contenu + ligne("M", "£ 20"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(r.converties, 3);
    const QString log = Journal(r);
    int n = 2;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.prix);
        EXPECT_EQ(
            Rangees(
                "SELECT e.DevOri, e.PrixUE, e.PrixUn, s.DevOri, s.PrixUE FROM Entree e "
                "JOIN Cru c ON c.Cru_Id = e.Cru_Id JOIN Solde s ON s.Cru_Id = c.Cru_Id WHERE c.CruLib = ?",
                QStringLiteral("|"), {QStringLiteral("Vin ") + QString::fromLatin1(c.vin)})
                .toStdString(),
            QStringLiteral("EUR|%1|%1|EUR|%1").arg(c.euros).toStdString());
        const QString prix = QString::fromUtf8(c.prix);
        const QString note = QStringLiteral("#-- ") +
                             Lire_Lang(QStringLiteral("Import2158mes"),
                                       {{"|1", QString::number(n++)},
                                        {"|2", Lire_Lang(QStringLiteral("Import2346mes"),
                                                         {{"|1", Lire_Lang(QStringLiteral("Import0076lst"))},
                                                          {"|2", prix},
                                                          {"|3", QString::fromUtf8(c.devise)},
                                                          {"|4", QStringLiteral("EUR")},
                                                          {"|5", vb::Format(c.devise == QByteArray("USD") ? 2.0 : 1.5, QString())}})}});
        EXPECT_EQ(log.contains(note), c.devise != nullptr) << log.toStdString();
    }
    EXPECT_TRUE(log.contains(Lire_Lang(QStringLiteral("Import2402mes"),
                                       {{"|1", Lire_Lang(QStringLiteral("Import0076lst"))},
                                        {"|2", QStringLiteral("£ 20")},
                                        {"|3", QStringLiteral("£")},
                                        {"|4", QStringLiteral("EUR")}})))
        << log.toStdString();

    // Two currencies of the cellar written "$": the sign alone names neither.
    Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) "
        "VALUES ('Dollar canadien','CAD',1.4,-1,'0',4,'x')");
    Devise_Close();  // read again, with the row written beside the program
    script.message(ui::vbYes, QStringLiteral("USD, CAD"));
    const ResultatImport s = Importe(kTitres + ligne("N", "$5") + ligne("O", "5 CAD"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(s.rejets, 1);
    EXPECT_EQ(s.converties, 1);
    EXPECT_EQ(Rangees("SELECT e.DevOri, e.PrixUE FROM Entree e JOIN Cru c ON c.Cru_Id = e.Cru_Id "
                      "WHERE c.CruLib = 'Vin O'"),
              QStringLiteral("EUR|3.57"));
}

// Values no cellar can hold refuse their line, each with its reason in the
// message and in the log; nothing of such a line is stored, the others are.
TEST_F(ImportBaseTest, ImpossibleValuesRefuseTheirLineWithTheirReason)
{
    auto ligne = [](const char* vin, const char* mil, const char* prix, const char* sortie, const char* stock,
                    const char* entree) {
        return QStringLiteral("France;Bordeaux;Pauillac;Cave;%1;Rouge;Bouteille;%2;Cru;%3;%4;%5;%6\n")
            .arg(QString::fromUtf8(vin), QString::fromUtf8(mil), QString::fromUtf8(prix),
                 QString::fromUtf8(sortie), QString::fromUtf8(stock), QString::fromUtf8(entree));
    };
    auto raison = [](const char* cle, const char* champ, const char* valeur = "") {
        return Lire_Lang(
            QString::fromLatin1(cle),
            {{QStringLiteral("|1"), Lire_Lang(QString::fromLatin1(champ))},
             {QStringLiteral("|2"), QString::fromUtf8(valeur)},
             {QStringLiteral("|3"),
              BorneAffichee(qstrcmp(cle, "Import2348mes") == 0 ? kFormePrixImport : kFormeQuantiteOuZero)}});
    };
    const struct {
        QString ligne, raison;
    } cas[] = {
        {ligne("Alpha", "2015", "9", "0", "-3", "0"), raison("Import2310mes", "Import0074lst", "-3")},
        {ligne("Beta", "2015", "9", "0", "", "0"), raison("Import2312mes", "Import0074lst")},
        {ligne("Gamma", "2015", "twelve", "0", "1", "0"), raison("Import2308mes", "Import0076lst", "twelve")},
        {ligne("Delta", "2015", "1,234", "0", "1", "0"), raison("Import2344mes", "Import0076lst", "1,234")},
        {ligne("Epsilon", "31/02", "9", "0", "1", "0"), raison("Import2316mes", "Import0070lst", "31/02")},
        {ligne("Epsilon2", "abcd", "9", "0", "1", "0"), raison("Import2316mes", "Import0070lst", "abcd")},
        {ligne("Zeta", "2015", "9", "-1", "1", "0"), raison("Import2310mes", "Import0488lst", "-1")},
        {ligne("Eta", "2015", "9", "0", "1", "six"), raison("Import2308mes", "Import0486lst", "six")},
        {ligne("Theta", "2015", "-5", "0", "1", "0"), raison("Import2310mes", "Import0076lst", "-5")},
        {ligne("Io\x01ta", "2015", "9", "0", "1", "0"), raison("Import2314mes", "Import0064lst")},
        {ligne("Kappa", "2015", "9", "0", "1", "1e999"), raison("Import2342mes", "Import0486lst", "1e999")},
        {ligne("Mu", "2015", "9", "0", "1,5", "0"), raison("Import2340mes", "Import0074lst", "1,5")},
        {ligne("Nu", "2015", "9", "0", "1", "1.5"), raison("Import2340mes", "Import0486lst", "1.5")},
        {ligne("Xi", "2015", "12abc", "0", "1", "0"), raison("Import2308mes", "Import0076lst", "12abc")},
        {ligne("Omicron", "2015", "1.234.56,7", "0", "1", "0"),
         raison("Import2308mes", "Import0076lst", "1.234.56,7")},
        {ligne("Pi", "2015", "1e400", "0", "1", "0"), raison("Import2348mes", "Import0076lst", "1e400")},
        {ligne("Rho", "2015", "12,5 %", "0", "1", "0"), raison("Import2308mes", "Import0076lst", "12,5 %")},
        {ligne("Sigma", "2015", "\u0661\u0662", "0", "1", "0"),
         raison("Import2308mes", "Import0076lst", "\u0661\u0662")},
        {ligne("Tau", "2015", "6 btl", "0", "1", "0"), raison("Import2308mes", "Import0076lst", "6 btl")},
        {ligne("Upsilon", "2015", "12 eur", "0", "1", "0"), raison("Import2308mes", "Import0076lst", "12 eur")},
    };
    QString contenu = kTitres;
    ui::ModalScript script;
    for (const auto& c : cas) {
        contenu += c.ligne;
        script.message(ui::vbOK, c.raison);
    }
    contenu += ligne("Lambda", "NV", "12,5", "0", "0", "2");
    const ResultatImport r = Importe(contenu);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.rejets, int(std::size(cas)));
    EXPECT_EQ(Rangees("SELECT trim(CruLib), trim(MilLib), QtéCnt FROM Solde S JOIN Cru C ON C.Cru_Id = "
                      "S.Cru_Id JOIN Mill M ON M.Mil_Id = S.Mil_Id",
                      QStringLiteral(":")),
              QStringLiteral("Lambda:.:0"));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 1);
    QString log = QStringLiteral("#-- ") + Titre() + u'\n' + kTitres;
    int n = 2;
    for (const auto& c : cas)
        log += QStringLiteral("#-- ") +
               Lire_Lang(QStringLiteral("Import2158mes"), {{"|1", QString::number(n++)}, {"|2", c.raison}}) +
               u'\n' + c.ligne;
    EXPECT_EQ(Journal(r), log);
}

// A name longer than its column is cut and the cut noted; two names the cut
// makes one refuse the later line, naming the earlier.
TEST_F(ImportBaseTest, NamesCutAlikeAreNotMerged)
{
    const char* a = "Vignes Anciennes Coteaux Du Sud Est Alpha";
    const char* b = "Vignes Anciennes Coteaux Du Sud Est Beta";
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2388mes"),
                                       {{"|1", Lire_Lang(QString::fromLatin1(kLibellesImport[5]))},
                                        {"|2", QString::fromUtf8(b)},
                                        {"|3", QString::fromUtf8(a)},
                                        {"|4", "2"},
                                        {"|5", "32"}}));
    const ResultatImport r = Importe(kTitres + Ligne(a) + Ligne(b));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.stockees, 1);
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 1);
    EXPECT_TRUE(Journal(r).contains(Lire_Lang(QStringLiteral("Import2390mes"),
                                              {{"|1", Lire_Lang(QString::fromLatin1(kLibellesImport[5]))},
                                               {"|2", QString::fromUtf8(a)},
                                               {"|3", U_Lcase(QString::fromUtf8(a)).left(32).trimmed()}})));
}

// The title and the article come off a wine's name before it is cut: the
// name keeps the letters it has room for, and the log names the name stored.
// (Written in its own letters, a name keeps them.)
TEST_F(ImportBaseTest, NamesLoseOnlyWhatTheirColumnCannotHold)
{
    struct Cas {
        const char* ecrit;
        const char *titre, *article, *stocke;
    } cas[] = {
        {"Domaine de la Romanée-Conti La Tâche", "Domaine", "de la", "Romanée-Conti La Tâche"},
        {"Château les Vignes Anciennes des Coteaux du Sud Est", "Château", "les",
         "Vignes Anciennes des Coteaux du "},
        {"Hautes Vignes des Coteaux du Sud Est et du Nord", "", "", "Hautes Vignes des Coteaux du Sud"},
    };
    QString lignes = kTitres;
    for (const Cas& c : cas)
        lignes += Ligne(c.ecrit);
    const ResultatImport r = Importe(lignes);
    EXPECT_EQ(r.stockees, 3);
    const QString journal = Journal(r);
    for (const Cas& c : cas) {
        const QString stocke = QString::fromUtf8(c.stocke).trimmed();
        EXPECT_EQ(SqlValeur("SELECT trim(T.TitLib) || '|' || trim(A.ArtLib) FROM Cru C JOIN Titre T ON "
                            "T.Tit_Id = C.Tit_Id JOIN Art A ON A.Art_Id = C.Art_Id WHERE trim(C.CruLib) = ?",
                            {stocke})
                      .toString(),
                  (*c.titre ? QString::fromUtf8(c.titre) : QStringLiteral(".")) + u'|' +
                      QString::fromUtf8(c.article))
            << c.ecrit;
        const QString note = Lire_Lang(QStringLiteral("Import2390mes"),
                                       {{"|1", Lire_Lang(QString::fromLatin1(kLibellesImport[5]))},
                                        {"|2", QString::fromUtf8(c.ecrit)},
                                        {"|3", stocke}});
        // Only a name still too long once its title and article are off is cut.
        EXPECT_EQ(journal.contains(note), QString::fromUtf8(c.ecrit).size() > 40) << c.ecrit;
    }
    // A supplier in capitals is capitalised before the cut: the log names it as stored.
    const char* fournisseur = "CAVE ET DOMAINE DES VIGNERONS DU SUD EST";
    const ResultatImport s = Importe(
        kTitres + Ligne("Latour").replace(QStringLiteral("Cave Martin"), QString::fromUtf8(fournisseur)));
    EXPECT_TRUE(Journal(s).contains(Lire_Lang(QStringLiteral("Import2390mes"),
                                              {{"|1", Lire_Lang(QString::fromLatin1(kLibellesImport[4]))},
                                               {"|2", QString::fromUtf8(fournisseur)},
                                               {"|3", QStringLiteral("Cave et Domaine des Vignerons du")}})))
        << Journal(s).toStdString();
}

// A file without a column of bottles in stock (as some cellar programs
// export): the quantity is asked once for every line, or the import stopped;
// no line is stored without its currency.
TEST_F(ImportBaseTest, AFileWithoutStockColumnAsksTheQuantityOnce)
{
    // Wine, vintage, colour, country, region: no quantity, no price.
    const QString csv = Csv(QStringLiteral("Wine;Vintage;Type;Country;Region\n"
                                           "Latour;2015;Red;France;Bordeaux\n"
                                           "Margaux;2016;Red;France;Bordeaux\n"));
    ParametresImport p;
    p.fichier = csv;
    p.nbColonnes = 5;
    const int champs[] = {5, 8, 6, 1, 2};
    for (int i = 0; i < 5; ++i)
        p.appariement.colonne[champs[i]] = i;
    p.cliId = 1;
    p.devId = 2;
    for (const bool arrete : {true, false}) {
        SCOPED_TRACE(arrete ? "stopped" : "answered");
        QStringList demandes;
        DialoguesImport d;
        QStringList quantites{QStringLiteral("deux"), QStringLiteral("2")};
        d.question = [&](const QString& libelle) {
            demandes << libelle;
            ReponseImport r;
            r.genre = ReponseImport::Valeur;
            if (libelle == Lire_Lang(QString::fromLatin1(kLibellesImport[14]))) {
                if (arrete) {
                    r.genre = ReponseImport::Arret;
                    return r;
                }
                r.valeur = quantites.takeFirst();
            } else {
                r.valeur = QStringLiteral("Divers");
            }
            return r;
        };
        ui::ModalScript script;
        if (!arrete)
            script.message(ui::vbOK, QStringLiteral("deux"));
        const ResultatImport r = ImporterFichier(p, d);
        EXPECT_TRUE(script.done());
        // Asked before the first line, once: supplier, container, classification, then the quantity.
        EXPECT_EQ(demandes.count(Lire_Lang(QString::fromLatin1(kLibellesImport[14]))), arrete ? 1 : 2);
        EXPECT_EQ(r.lance, !arrete);
        if (arrete) {
            EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 0);
            continue;
        }
        EXPECT_EQ(r.stockees, 2);
        EXPECT_EQ(Rangees("SELECT QtéCnt, trim(DevOri) FROM Solde", QStringLiteral(":")),
                  QStringLiteral("2:EUR,2:EUR"));
    }
}

// A new container whose name states its volume has that volume, said in the log.
TEST_F(ImportBaseTest, ContainersNamedByTheirVolumeHaveIt)
{
    struct Cas {
        const char* nom;
        double litres;
    } cas[] = {{"750ml", 0.75}, {"1.5L", 1.5},   {"375 ml", 0.375}, {"Magnum 150cl", 1.5},
               {"0,5 l", 0.5},  {"3 Litres", 3}, {"Bouteille", 0},  {"75cl or 1.5l", 0},
               {"L2", 0},       {"Box", 0}};
    for (const Cas& c : cas)
        EXPECT_DOUBLE_EQ(VolumeDuNom(QString::fromUtf8(c.nom)), c.litres) << c.nom;
    QString lignes = kTitres;
    for (const char* nom : {"750ml", "1.5L", "Bouteille", "750ml"})
        lignes +=
            Ligne("Latour").replace(QStringLiteral(";Bouteille;"), u';' + QString::fromUtf8(nom) + u';');
    const ResultatImport r = Importe(lignes);
    EXPECT_EQ(r.stockees, 4);
    EXPECT_EQ(Rangees("SELECT trim(CntLib), CntVol FROM Cont ORDER BY Cnt_Id", QStringLiteral("=")),
              QStringLiteral("750ml=0.75,1.5L=1.5,Bouteille=0"));
    const QString journal = Journal(r);
    EXPECT_EQ(journal.count(Lire_Lang(QStringLiteral("Import2398mes"), {{"|1", "750ml"}, {"|2", "0.75"}})), 1)
        << journal.toStdString();
    EXPECT_EQ(journal.count(Lire_Lang(QStringLiteral("Import2398mes"), {{"|1", "1.5L"}, {"|2", "1.5"}})), 1);
}

// Rows the program adds after an import take ids past the import's (on a
// server, from identities the import's rows moved on).
TEST_F(ImportBaseTest, RowsAddedAfterAnImportTakeNewIds)
{
    ASSERT_EQ(Importe(kTitres + Ligne("Latour") + Ligne("Margaux", "Margaux")).stockees, 2);
    Rec_Pays pays;
    pays.PayLib = QStringLiteral("Italie");
    pays.PayLAb = QStringLiteral("Italie");
    ASSERT_NO_THROW(Pays_AddNew(pays));
    EXPECT_EQ(pays.Pay_Id, SqlValeur("SELECT max(Pay_Id) FROM Pays").toInt());
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Pays").toInt(), 2);
    // A wine under Latour's title and appellation.
    auto deLatour = [this](const char* colonne) {
        return SqlValeur(QStringLiteral("SELECT %1 FROM Cru WHERE trim(CruLib) = 'Latour'").arg(QLatin1String(colonne)))
            .toInt();
    };
    Rec_Cru vin;
    vin.Tit_Id = deLatour("Tit_Id");
    vin.Art_Id = deLatour("Art_Id");
    vin.Pay_Id = deLatour("Pay_Id");
    vin.Ter_Id = deLatour("Ter_Id");
    vin.App_Id = deLatour("App_Id");
    vin.CruLib = QStringLiteral("Lynch-Bages");
    vin.CruLAb = QStringLiteral("Lynch-Ba");
    ASSERT_NO_THROW(Cru_Insere(vin));
    EXPECT_EQ(Rangees("SELECT Cru_Id FROM Cru ORDER BY Cru_Id DESC"),
              QStringLiteral("%1,%2,%3").arg(vin.Cru_Id).arg(vin.Cru_Id - 1).arg(vin.Cru_Id - 2));
    // One more entry of Latour.
    auto entreeLatour = [this](const char* colonne) {
        return SqlValeur(QStringLiteral("SELECT E.%1 FROM Entree E JOIN Cru C ON C.Cru_Id = E.Cru_Id WHERE "
                                        "trim(CruLib) = 'Latour'")
                             .arg(QLatin1String(colonne)))
            .toInt();
    };
    Rec_Entree entree;
    static_cast<CleVin&>(entree) = {entreeLatour("Pay_Id"), entreeLatour("Ter_Id"), entreeLatour("Cat_Id"),
                                    entreeLatour("App_Id"), entreeLatour("Cru_Id"), entreeLatour("Mil_Id")};
    entree.Cli_Id = 1;
    entree.Cnt_Id = entreeLatour("Cnt_Id");
    entree.Fou_Id = entreeLatour("Fou_Id");
    entree.QtéCnt = 1;
    ASSERT_NO_THROW(Entree_Insere(entree));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 3);
}

}  // namespace
