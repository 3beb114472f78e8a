// The report window: its opening, columns, values, sorting and row commands.
#include "Fvadu5Fenetre.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <limits>
#include <map>

#include "platform/ui/Avancement.h"
#include "reports/FenetreEtat.h"
#include "reports/Fvadu8.h"
#include "reports/Fvadu50.h"
#include "platform/ui/Modal.h"

#include "platform/adodb/Catalog.h"

using namespace etat;

namespace {

class Fvadu5Test : public Fenetre {};

TEST_F(Fvadu5Test, FirstOpeningOnEmptySettings)
{
    Stock({});
    Ouvre("0");
    EXPECT_EQ(ui::WindowWidthTw(f), 9600);
    EXPECT_EQ(ui::WindowHeightTw(f), 3000);
    EXPECT_TRUE(f->MACla->isChecked());
    EXPECT_TRUE(f->MAEmp->isChecked());
    EXPECT_FALSE(f->MAFou->isChecked());
    EXPECT_FALSE(f->MAFou->isVisible());
    EXPECT_EQ(Setting("Fvadu5Tri0"), "9");
    EXPECT_EQ(gChoixEtat, 10);
    EXPECT_EQ(f->HelpContextID(), 1013);
    EXPECT_TRUE(f->MImp->isEnabled());
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 1);
    EXPECT_TRUE(f->windowTitle().startsWith("Stock of the cellar (layout 10) ") &&
                f->windowTitle().contains("   Claire Martin   EUR"))
        << f->windowTitle().toStdString();
}

// A first opening fits each column to the widest of its texts, wherever it
// stands among texts repeated down the column.
TEST_F(Fvadu5Test, AFirstOpeningFitsEachColumnToItsWidestText)
{
    cnx.Execute(
        "INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk,"
        " CruMaj) VALUES ('Zénith des Grands Coteaux WWW',' ',' ',9,1,1,1,1,1,0,'x')");
    for (int cru : {kLatour, kVignes, kOrme, 9})
        Stock({.cru = cru});
    Stock({.cru = kLatour, .mil = k2018, .empl = "Cellier du fond, rangée WW"});
    Ouvre("0");
    QTreeWidget* l = f->ListView1;
    const QFontMetrics fm(l->font());
    int mesurees = 0;
    for (int c = 0; c < l->columnCount(); ++c) {
        if (l->header()->isSectionHidden(c) || l->header()->sectionSize(c) == 0)
            continue;
        int plusLarge = 0;
        for (int r = 0; r < l->topLevelItemCount(); ++r)
            plusLarge = std::max(plusLarge, fm.horizontalAdvance(l->topLevelItem(r)->text(c)));
        EXPECT_GE(l->header()->sectionSize(c), plusLarge) << l->headerItem()->text(c).toStdString();
        ++mesurees;
    }
    EXPECT_GT(mesurees, 8);
}

// A price that is not finite, written before the engine refused them: the
// report shows every line and says how many values it could not show.
TEST_F(Fvadu5Test, APriceNotFiniteIsToldAndHidesNoLine)
{
    Stock({.prix = 12});
    const int mauvais = Stock({.cru = kVignes, .prix = 10});
    adodb::Catalog cat;
    cat.SetActiveConnection(&cnx);
    cat.GuardNumbers(QStringLiteral("Solde"), false);
    cnx.Execute("UPDATE Solde SET PrixUn = ? WHERE Sol_Id = ?", {std::numeric_limits<double>::infinity(), mauvais});
    cat.GuardNumbers(QStringLiteral("Solde"), true);
    Ouvre("0");
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 2);
    EXPECT_TRUE(f->texteStatut().endsWith(
        ". 1 value(s) that cannot be shown, taken as none"))
        << f->texteStatut().toStdString();
}

// Prices another writer may store, finite, whose value or sum goes past the
// largest number: the report shows every line, the totals and its summary
// sum the others, and it says how many values it left out.
TEST_F(Fvadu5Test, AValuePastTheLargestNumberIsToldAndHidesNoLine)
{
    const QString grand = vb::Format(1e308, "####0.00");
    struct Cas {
        const char* nom;
        std::vector<std::pair<double, int>> lignes;  // price and bottles of Latour, Vignes, Orme
        bool valeur;                                 // the value column, else the unit price
        QStringList cellules;                        // of each line, in the same order
        double total;
        int bouteilles;
    };
    const Cas cas[] = {
        {"a line's value, prices", {{12, 6}, {1e308, 6}}, false, {"12.00", grand}, 72, 12},
        {"a line's value, values", {{12, 6}, {1e308, 6}}, true, {"72.00", "?????.??"}, 72, 12},
        {"a sum", {{1e308, 1}, {1e308, 1}, {12, 6}}, true, {grand, grand, "72.00"}, 1e308, 8},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        cnx.Execute("DELETE FROM Solde");
        std::vector<int> ids;
        const int crus[] = {kLatour, kVignes, kOrme};
        for (size_t i = 0; i < c.lignes.size(); ++i)
            ids.push_back(Stock({.cru = crus[i], .qte = c.lignes[i].second, .prix = c.lignes[i].first}));
        gAffValeur = c.valeur;
        Ouvre("0");
        ASSERT_EQ(f->ListView1->topLevelItemCount(), int(ids.size()));
        const int valeur = int(Entetes().size()) - 1;
        std::map<int, QString> cellules;
        for (int i = 0; i < f->ListView1->topLevelItemCount(); ++i)
            cellules[Ligne(i).at(valeur + 1).toInt()] = Ligne(i).at(valeur);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(cellules[ids[i]], c.cellules[int(i)]) << i;
        const QString total = vb::Format(c.total, "###,###,##0.00");
        EXPECT_EQ(f->texteStatut(),
                  QStringLiteral("Total: Containers: %1, Value: %2 euros. 1 value(s) that cannot "
                                 "be shown, taken as none")
                      .arg(c.bouteilles)
                      .arg(total));
        ui::ModalScript script;
        script.window("Fvadu50", [&](QWidget* w) {
            const auto* r = static_cast<Fvadu50*>(w);
            EXPECT_TRUE(r->Label1->text().contains("Value: " + total + " euros"))
                << r->Label1->text().toStdString();
            EXPECT_EQ(
                r->List1->item(0)->text().simplified(),
                QStringLiteral("Rouge %1 %2").arg(c.bouteilles).arg(vb::Format(c.total, "##,###,##0.00")));
            w->hide();
        });
        f->MAVC->trigger();
        EXPECT_TRUE(script.done());
        f->Unload();
        delete f;
        f = nullptr;
    }
}

TEST_F(Fvadu5Test, TotalsNeverWidenTheWindow)
{
    // A price of 1e300 makes totals of three hundred digits.
    Stock({.prix = 1e300});
    Ouvre("0");
    ASSERT_GT(f->fontMetrics().horizontalAdvance(f->texteStatut()), 2000);
    const int plancher = vb::twipsToPx(9600 - ui::kCadreLargeurTw);
    EXPECT_LE(f->minimumSizeHint().width(), plancher);
    f->resize(plancher, f->height());
    EXPECT_EQ(f->width(), plancher);
}

TEST_F(Fvadu5Test, StoredGeometryIsClampedAndSaved)
{
    Stock({});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Left", "-120");
    Setting_Save(gSetting, "Fvadu5Top", "99999");
    Setting_Save(gSetting, "Fvadu5W", "5000");
    Setting_Save(gSetting, "Fvadu5H", "100");  // no number at all: the hostile-geometry table
    Setting_Save(gSetting, "Fvadu5Tri0", "17");
    Ouvre("0");
    EXPECT_EQ(ui::WindowLeftTw(f), 0);
    EXPECT_EQ(ui::WindowWidthTw(f), 9600);
    EXPECT_EQ(ui::WindowHeightTw(f), 3000);
    EXPECT_EQ(gChoixEtat, 10);  // a stored layout outside 0 to 11
    const int largeur = ui::WindowWidthTw(f);
    f->Unload();
    EXPECT_EQ(Setting("Fvadu5W"), QString::number(largeur));
    EXPECT_EQ(Setting("Fvadu5Left"), QString::number(ui::WindowLeftTw(f)));
    EXPECT_GT(vb::Val(Setting("LV13")), 0);
    EXPECT_EQ(gChoixEtat, 0);
    delete f;
    f = nullptr;
}

TEST_F(Fvadu5Test, MenuStatesOfTheZeroBalances)
{
    Stock({.qte = 0});
    Casier("Alpha");
    Ouvre("6");
    for (QAction* a : {f->MAEmp, f->MAFou, f->MPFou, f->MPVad, f->MPRng, f->MPSor, f->MPPrix, f->MAVC})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(f->HelpContextID(), 1053);
    EXPECT_EQ(f->texteStatut(), "");
    EXPECT_EQ(Entetes(), (QStringList{"Country", "Region", "Colour", "Appellation", "Wine", "Vint.", "Container",
                                      "Class", "Unit price"}));
}

TEST_F(Fvadu5Test, ColumnsOfTheModes)
{
    const etat::Ligne l{};
    Stock(l);
    Mouvement(true, l, 42000);
    Mouvement(false, l, 42001);
    struct Cas {
        const char* mode;
        int tri;
        bool valeur;
        QStringList attendu;
    };
    const Cas cas[] = {
        {"0", 8, false, {"Colour", "Appellation", "Wine", "Vint.", "Container", "Class", "Location", "Qty", "Unit price"}},
        {"0", 8, true, {"Colour", "Appellation", "Wine", "Vint.", "Container", "Class", "Location", "Qty", "Value"}},
        {"8", 0, false, {"Container", "Vint.", "Colour", "Appellation", "Wine", "Class", "Location", "Qty"}},
        {"1", 8, false, {"Colour", "Appellation", "Wine", "Vint.", "Container", "Supplier", "Date", "Qty", "Unit price"}},
        {"2", 0, false, {"Container", "Vint.", "Colour", "Appellation", "Wine", "Date", "Qty", "Unit price"}},
    };
    EtatCave::Ouvre();
    for (const Cas& c : cas) {
        Setting_Save(gSetting, QStringLiteral("Fvadu5Tri") + c.mode, QString::number(c.tri));
        gAffValeur = c.valeur;
        gDateDebut = 41000;
        gDateFin = 43000;
        if (c.mode == QString("8"))
            cnx.Execute("UPDATE Solde SET PrixUn = 0");
        Ouvre(c.mode);
        EXPECT_EQ(Entetes(), c.attendu) << c.mode;
        // Three ids and the sort keys in hidden columns.
        EXPECT_EQ(f->ListView1->columnCount(), c.attendu.size() + 4) << c.mode;
        EXPECT_EQ(f->ListView1->headerItem()->text(f->ListView1->columnCount() - 1), "--XtraI--");
        f->Unload();
        delete f;
        f = nullptr;
    }

    // The date ordering makes the date the first level.
    Setting_Save(gSetting, "intTriDate", "1");
    Setting_Save(gSetting, "Fvadu5Tri1", "0");
    Ouvre("1");
    EXPECT_EQ(gTriDate, 1);
    EXPECT_EQ(gNiveau1, "Date");
    EXPECT_EQ(Entetes(),
              (QStringList{"Date", "Container", "Vint.", "Colour", "Appellation", "Wine", "Supplier", "Qty", "Unit price"}));
}

// The layout chosen is stored and reopens; layout 2 of the stock lists its levels in order.
TEST_F(Fvadu5Test, LayoutIsStoredAndReopened)
{
    Stock({});
    Ouvre("0");
    f->MEtat_Click(4);
    EXPECT_EQ(Setting("Fvadu5Tri0"), "4");
    f->MEtat_Click(1);
    EXPECT_EQ(Entetes().mid(0, 7), (QStringList{"Container", "Vint.", "Country", "Region", "Colour", "Appellation",
                                                "Wine"}));
    f->MEtat_Click(4);
    f->Unload();
    delete f;
    f = nullptr;
    Ouvre("0");
    EXPECT_EQ(gChoixEtat, 5);
    EXPECT_TRUE(f->windowTitle().contains("(layout 5)")) << f->windowTitle().toStdString();
}

// Columns keep their stored widths from one opening to the next; a column
// the user widened is stored wider.
TEST_F(Fvadu5Test, ColumnWidthsKeepAcrossOpenings)
{
    Stock({});
    const char* const cles[] = {"LV11", "LV12", "LV13", "LV14",  "LV15", "LV16",
                                "LV17", "LV18", "LV19", "LV110", "LV111"};
    auto largeurs = [&] {
        QStringList l;
        for (const char* c : cles)
            l << Setting(c);
        return l.join(u' ').toStdString();
    };
    auto ouvreFerme = [&](const std::function<void()>& pendant) {
        Ouvre("0");
        pendant();
        f->Unload();
        delete f;
        f = nullptr;
    };
    ouvreFerme([] {});
    const std::string premieres = largeurs();
    const double cru = vb::Val(Setting("LV13"));
    EXPECT_GT(cru, 0);
    for (int i = 0; i < 4; ++i)
        ouvreFerme([] {});
    EXPECT_EQ(largeurs(), premieres);
    // A stored width that is no width: the column opens at its design width
    // (2355 twips, give or take the way through pixels), neither hidden nor
    // across the screen, and the value is written over.
    for (const char* hostile : {"abc", "1e10", "-5", "99999"}) {
        Setting_Save(gSetting, "LV13", hostile);
        ouvreFerme([] {});
        EXPECT_NEAR(vb::Val(Setting("LV13")), 2355, 30) << hostile;
    }
    Setting_Save(gSetting, "LV13", QString::number(cru));
    // The wine's column widened by the user.
    ouvreFerme([&] {
        for (int c = 0; c < f->ListView1->columnCount(); ++c)
            if (f->ListView1->headerItem()->text(c) == gTitCru)
                f->ListView1->header()->resizeSection(c, f->ListView1->header()->sectionSize(c) + 40);
    });
    EXPECT_GT(vb::Val(Setting("LV13")), cru + 400);
}

// No column's title is cut, in any report and language: at a first opening,
// in each layout, after a refresh, and opened again with the widths it kept.
TEST_F(Fvadu5Test, ColumnTitlesShowWhole)
{
    const etat::Ligne l{};
    const int id = Stock({.qte = 6, .prix = 12.5});
    Stock({.cru = kVignes, .qte = 0});
    const int sansPrix = Stock({.cru = kOrme, .qte = 1, .prix = 0});
    const int rng = Casier("Alpha");
    Cellules(id, rng, 2);
    Cellules(sansPrix, rng, 2);
    Mouvement(true, l, 42000);
    Mouvement(false, l, 42001, 1);
    gPlan = true;
    auto entieres = [this](const char* quand) {
        QHeaderView* h = f->ListView1->header();
        const int marge = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int c = 0; c < h->count(); ++c) {
            const QString titre = f->ListView1->headerItem()->text(c);
            if (h->isSectionHidden(c) || h->sectionSize(c) == 0)
                continue;
            EXPECT_LE(h->fontMetrics().horizontalAdvance(titre) + marge, h->sectionSize(c))
                << quand << ": \"" << titre.toStdString() << "\"";
        }
    };
    for (const char* langue : {"French", "English", "Spanish"}) {
        SCOPED_TRACE(langue);
        gFicLang = testsupport::dataDir() + "/" + langue + ".lang";
        for (const char* mode : {"0", "1", "2", "6", "7", "8", "9"}) {
            SCOPED_TRACE(mode);
            // The report opens as the first time: no size or column width kept.
            EtatCave::Ouvre();
            CnxFrontale()->Execute("DELETE FROM Setting WHERE SetCle LIKE 'Fvadu5%' OR SetCle LIKE 'LV1%'");
            if (gEtatSetting.Ouvert != 0)
                gEtatSetting.Rs->Requery();
            gDateDebut = gDateDebutEtat = 41000;
            gDateFin = gDateFinEtat = 43000;
            ui::ModalScript script;  // no message: every report has rows
            Ouvre(mode);
            entieres("opened");
            for (int16_t disposition = 0; disposition < 12 && f->MChoix->menuAction()->isVisible();
                 ++disposition) {
                f->MEtat_Click(disposition);
                entieres(("layout " + std::to_string(disposition + 1)).c_str());
            }
            gRafraichirEtat = true;
            f->Form_Activate();
            entieres("refreshed");
            f->Unload();
            delete f;
            f = nullptr;
            Ouvre(mode);
            entieres("opened again");
            f->Unload();
            delete f;
            f = nullptr;
        }
    }
    gPlan = false;
}

TEST_F(Fvadu5Test, WidthFactorHasAFloor)
{
    Stock({});
    EtatCave::Ouvre();
    for (const char* k : {"LV11", "LV12", "LV13", "LV14", "LV15", "LV16", "LV17", "LV18", "LV19", "LV110", "LV111"})
        Setting_Save(gSetting, QLatin1String(k), "20000");
    Setting_Save(gSetting, "Fvadu5W", "9600");  // not a first opening: the stored widths rule
    Ouvre("0");
    EXPECT_FLOAT_EQ(f->facteurLargeur(), 0.25f);
    EXPECT_EQ(f->ListView1->header()->sectionSize(0), vb::twipsToPx(5000));

    // Widths of 0 (a width that is no number: ColumnWidthsKeepAcrossOpenings):
    // factor 1, columns of width 0.
    for (const char* k : {"LV11", "LV12", "LV13", "LV14", "LV15", "LV16", "LV17", "LV18", "LV19", "LV110", "LV111"})
        Setting_Save(gSetting, QLatin1String(k), "0");
    f->RafraichirEtat();
    EXPECT_EQ(f->facteurLargeur(), 1.0);
    EXPECT_EQ(f->ListView1->header()->sectionSize(0), 0);
}

TEST_F(Fvadu5Test, FillShowsValuesNamesAndTotals)
{
    Stock({.cru = kLatour, .prix = 12.5});
    Stock({.cru = kVignes, .prix = 0, .cla = kSansClasse});
    Stock({.cru = kOrme, .mil = k2018, .qte = 2, .prix = 3});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "8");
    gAffValeur = true;
    Ouvre("0");
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 3);
    const QString s(QChar(0xA0));
    // Colour, appellation, wine, vintage, container, class, location, quantity, value, ids.
    EXPECT_EQ(Ligne(0).mid(0, 12), (QStringList{"  Rouge", QString::fromUtf8("Médoc"), "Latour", "2015", "Bouteille",
                                                "Grand cru", "Cave", "6", "75.00", "1", "0", "0"}));
    EXPECT_EQ(Ligne(1).mid(2, 7), (QStringList{"D'Orme", "2018", "Bouteille", "Grand cru", "Cave", "2", "6.00"}));
    // No classification: an empty cell; price 0: a blank.
    EXPECT_EQ(Ligne(2).mid(2, 7), (QStringList{"Clos" + s + "des" + s + "Vignes", "2015", "Bouteille", "", "Cave", "6", " "}));
    EXPECT_EQ(gTotalBout, 14);
    EXPECT_DOUBLE_EQ(gTotalValeur, 81);
    EXPECT_EQ(gNbSansPrix, 1);
    EXPECT_EQ(f->texteStatut(), QString::fromUtf8("Total: Containers: 14, Value: 81.00 euros"));
    int rouge = Recap_Cherche(gRecapCat, "Rouge");
    ASSERT_GT(rouge, 0);
    EXPECT_EQ(gRecapCat[size_t(rouge)].Nb, 14);
    EXPECT_EQ(gRecapMil[size_t(Recap_Cherche(gRecapMil, "2018"))].Nb, 2);

    // An owner whose currency has no decimals, and the price alone.
    f->Unload();
    delete f;
    f = nullptr;
    cnx.Execute("UPDATE Solde SET Cli_Id = 2");
    gAffValeur = false;
    Ouvre("0", kBruno);
    EXPECT_EQ(Ligne(0).at(8), "13");
    EXPECT_TRUE(f->texteStatut().endsWith(" CHF"));
    EXPECT_DOUBLE_EQ(gTotalValeur, 81);
}

// The headers follow the levels, then the columns of the mode; a report by
// criteria titles its last column as a value.
TEST_F(Fvadu5Test, HeadersFollowTheLevels)
{
    Stock({});
    Ouvre("0");
    gNiveau1 = gTitCat;
    gNiveau2 = gTitApp;
    gNiveau3 = gTitCru;
    for (QString* n : {&gNiveau4, &gNiveau5, &gNiveau6, &gNiveau7, &gNiveau8, &gNiveau9})
        n->clear();
    f->ImpLV1Ent();
    EXPECT_EQ(Entetes(), (QStringList{"Colour", "Appellation", "Wine", "Class", "Location", "Qty", "Unit price"}));
    f->Unload();
    delete f;
    f = nullptr;

    gModeEtat = "5";
    gCliId = kClaire;
    for (int i = 0; i < 3; ++i)
        gCriteres[i] = vb::Fixed(QStringList{"Country", "Colour", "Wine"}[i], 14) + ": ";
    gNbCriteres = 3;
    qqEtat_Sp();
    Ouvrir();
    EXPECT_EQ(Entetes(), (QStringList{"Country", "Colour", "Wine", "Qty", "Value"}));
}

// The value column and the totals: quantity times price where the row holds a
// unit price, the price itself where it holds a merged value; in the owner's
// decimals.
TEST_F(Fvadu5Test, ValuesOfTheModes)
{
    const int latour = Stock({.cru = kLatour, .qte = 6, .prix = 12.5});
    Stock({.cru = kLatour, .cnt = kMagnum, .qte = 2, .prix = 3});
    const int range = Stock({.cru = kVignes, .qte = 2, .prix = 10});
    Stock({.cru = kOrme, .qte = 0, .prix = 10});
    Cellules(range, Casier("Alpha"), 5);
    EtatCave::Ouvre();
    struct Cas {
        const char* mode;
        bool valeur;
        int client;
        const char* cellule;  // the value column of the first row
        double total;
    };
    const Cas cas[] = {
        {"0", true, kClaire, "75.00", 81 + 20},
        {"0", false, kClaire, "12.50", 81 + 20},
        {"0", true, kBruno, "75", 81 + 20},
        {"0", false, kBruno, "13", 81 + 20},
        {"9", false, kClaire, "10.00", 30},  // 3 cells too many at 10
        {"6", false, kClaire, "10.00", 0},   // no bottle: no value
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.valeur << " " << c.client);
        cnx.Execute("UPDATE Solde SET Cli_Id = ?", {c.client});
        cnx.Execute("UPDATE Rng SET Cli_Id = ?", {c.client});
        Setting_Save(gSetting, QStringLiteral("Fvadu5Tri") + c.mode, "8");
        gAffValeur = c.valeur;
        Ouvre(c.mode, c.client);
        const int colonne = int(Entetes().size()) - 1;
        bool trouve = false;
        for (int i = 0; i < f->ListView1->topLevelItemCount(); ++i)
            if (Ligne(i).at(2) == "Latour" || c.mode != QString("0")) {
                EXPECT_EQ(Ligne(i).at(colonne), c.cellule);
                trouve = true;
                break;
            }
        EXPECT_TRUE(trouve);
        EXPECT_DOUBLE_EQ(gTotalValeur, c.total);
        f->Unload();
        delete f;
        f = nullptr;
    }

    // Merged rows of a report by criteria: the value itself, also with values shown.
    cnx.Execute("UPDATE Solde SET Cli_Id = ?", {kClaire});
    cnx.Execute("DELETE FROM Solde WHERE Sol_Id <> ?", {latour});
    Stock({.cru = kLatour, .cnt = kMagnum, .qte = 2, .prix = 3});
    gModeEtat = "5";
    gCliId = kClaire;
    gCriteres[0] = vb::Fixed("Wine", 14) + ": ";
    gNbCriteres = 1;
    gAffValeur = true;
    qqEtat_Sp();
    Ouvrir();
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(Ligne(0).mid(0, 3), (QStringList{"  Latour", "8", "81.00"}));
    EXPECT_DOUBLE_EQ(gTotalValeur, 81);
    EXPECT_EQ(gTotalBout, 8);
}

// A row without a wine name shows none, not the row before it's.
TEST_F(Fvadu5Test, RowWithoutAWineName)
{
    Stock({.cru = kLatour});
    Stock({.cru = kOrme, .mil = k2018});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    Ouvre("0");
    ASSERT_EQ(gNbLignesEtat, 2);
    gLignesEtat(2).CruLib.clear();
    f->RemplirLV1();
    EXPECT_EQ(Ligne(0).at(4), "Latour");
    EXPECT_EQ(Ligne(1).at(4), "");
    EXPECT_EQ(f->LignesExport(",", ".").count("Latour"), 1);
}

// A click on a header sorts by its column, a second one reverses; the
// hidden columns sort nothing.
TEST_F(Fvadu5Test, HeaderClicksSort)
{
    Stock({.cru = kVignes});
    Stock({.cru = kOrme, .mil = k2018});
    Stock({.cru = kLatour, .qte = 2});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");  // container, vintage, colour, appellation, wine
    Ouvre("0");
    QHeaderView* h = f->ListView1->header();
    auto clic = [h](int colonne) {
        const QPoint p(h->sectionViewportPosition(colonne) + h->sectionSize(colonne) / 2, h->height() / 2);
        QMouseEvent appui(QEvent::MouseButtonPress, p, h->viewport()->mapToGlobal(p), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent relache(QEvent::MouseButtonRelease, p, h->viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &appui);
        QApplication::sendEvent(h->viewport(), &relache);
    };
    auto colonne = [&](int c) {
        QStringList l;
        for (int i = 0; i < f->ListView1->topLevelItemCount(); ++i)
            l << f->ListView1->topLevelItem(i)->text(c);
        return l;
    };
    // The wine sorts by its name, after its title and article.
    const QString vignes = QString("Clos") + QChar(0xA0) + "des" + QChar(0xA0) + "Vignes";
    clic(4);
    EXPECT_EQ(colonne(4), (QStringList{"Latour", "D'Orme", vignes}));
    clic(4);
    EXPECT_EQ(colonne(4), (QStringList{vignes, "D'Orme", "Latour"}));
    clic(7);  // the quantity, as a number
    EXPECT_EQ(colonne(7), (QStringList{"2", "6", "6"}));
    const QStringList avant = colonne(4);
    f->ListView1_ColumnClick(f->ListView1->columnCount() - 1);
    EXPECT_EQ(colonne(4), avant);
}

TEST_F(Fvadu5Test, EmptyReportGivesAMessage)
{
    ui::ModalScript script;
    script.message(ui::vbOK, "This report has no row.");
    Ouvre("0");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 0);
    EXPECT_TRUE(f->MExp->isEnabled());
    EXPECT_EQ(f->texteStatut(), QString::fromUtf8("Total: Containers: 0, Value: 0.00 euros"));
}

TEST_F(Fvadu5Test, ExportRowsKeepTheirTexts)
{
    Stock({.cru = kLatour, .prix = 12.5, .empl = "Cave, \"rang\" 1.2"});
    Stock({.cru = kOrme, .mil = k2018, .qte = 2, .prix = 0});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    vb::setSeparators(u',', u' ');
    Ouvre("0");
    const QByteArray bom("\xEF\xBB\xBF");
    const QString s(QChar(0xA0));
    const QString attendu =
        "\"Container\";\"Vint.\";\"Colour\";\"Appellation\";\"Wine\";\"Class\";\"Location\";\"Qty\";\"Unit price\"\r\n"
        "\"Bouteille\";\"2015\";\"Rouge\";\"Médoc\";\"Latour\";\"Grand cru\";\"Cave, \"\"rang\"\" 1.2\";\"6       \";\"12,5      \"\r\n"
        "\"Bouteille\";\"2018\";\"Rouge\";\"Médoc\";\"D'Orme\";\"Grand cru\";\"Cave\";\"2       \";\"0         \"\r\n";
    EXPECT_EQ(f->LignesExport(";", ","), bom + attendu.toUtf8());
    EXPECT_EQ(LignesExportEtat(";", ","), bom + attendu.toUtf8());
    // The list and the totals are untouched.
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(gTotalBout, 8);

    // Mode "8": the header ends with the price title, as its records do.
    f->Unload();
    delete f;
    f = nullptr;
    Setting_Save(gSetting, "Fvadu5Tri8", "0");
    Ouvre("8");
    const QString huit = QString::fromUtf8(f->LignesExport(",", ".").mid(3));
    // The report without prices: no price column in its export either.
    EXPECT_TRUE(huit.startsWith("\"Container\",\"Vint.\",\"Colour\",\"Appellation\",\"Wine\",\"Class\",\"Location\","
                                "\"Qty\"\r\n"))
        << huit.toStdString();
    EXPECT_TRUE(huit.endsWith("\"2       \"\r\n")) << huit.toStdString();
    const QString xml = QString::fromLatin1(TexteXml(*f, QString()));
    EXPECT_FALSE(xml.contains("0.00")) << xml.toStdString();
    EXPECT_EQ(xml.count("<Lignes>"), f->ListView1->topLevelItemCount());
}

TEST_F(Fvadu5Test, TogglesSaveAndRelayout)
{
    Stock({});
    Ouvre("0");
    f->MAEmp->trigger();
    EXPECT_EQ(Setting("Fvad5Emp"), "0");
    EXPECT_FALSE(Entetes().contains("Location"));
    f->MACla->trigger();
    EXPECT_EQ(Setting("Fvad5Cla"), "0");
    EXPECT_FALSE(Entetes().contains("Class"));
    // The location column hidden by its width is stored as 1110.
    f->MAEmp->trigger();
    const int col = int(Entetes().indexOf("Location"));
    ASSERT_GE(col, 0);
    f->ListView1->header()->resizeSection(col, 0);
    f->Unload();
    EXPECT_EQ(Setting("LV18"), "1110");
    delete f;
    f = nullptr;
}

TEST_F(Fvadu5Test, OneRelayoutAfterWidthChanges)
{
    Stock({});
    gDelaiRelayoutMs = 30;
    Ouvre("0");
    const int avant = f->nbRelayouts();
    // Until no layout is pending.
    const auto attend = [this] {
        QApplication::processEvents();
        while (f->Timer1->isActive())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    for (int w : {10000, 10300, 10600})
        ui::SetWindowSizeTw(f, w, 3000);
    attend();
    EXPECT_EQ(f->nbRelayouts(), avant + 1);
    ui::SetWindowSizeTw(f, 10600, 4000);
    attend();
    EXPECT_EQ(f->nbRelayouts(), avant + 1);
}

TEST_F(Fvadu5Test, RefreshAfterAChangeSavedElsewhere)
{
    const int id = Stock({});
    Ouvre("0");
    cnx.Execute("UPDATE Solde SET QtéCnt = 9 WHERE Sol_Id = ?", {id});
    gRafraichirEtat = true;
    f->Form_Activate();
    EXPECT_FALSE(gRafraichirEtat);
    EXPECT_EQ(gTotalBout, 9);
}

// A reading that lasts tells over the window the user sees how many rows it
// has read, as it reads them: the period window stays shown meanwhile, until
// the report shows; neither that line nor the hourglass stays after it. The
// list's export to a workbook tells its rows alike.
TEST_F(Fvadu5Test, ALongReadingTellsTheRowsItRead)
{
    const etat::Ligne latour{};
    Stock(latour);
    for (int i = 0; i < 600; ++i)
        Mouvement(true, latour, 41990 + i % 10);
    ui::ModalScript script;  // any message fails the test
    EtatCave::Ouvre(kClaire);
    gModeEtat = "1";
    auto* periode = OuvreEtat<Fvadu8>(nullptr);
    QApplication::setActiveWindow(periode);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(periode));
    ASSERT_EQ(QApplication::activeWindow(), periode);
    struct Lignes : QObject {
        QStringList textes;
        QWidget* sur = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->objectName() == u"Avancement")
                if (auto* l = qobject_cast<QLabel*>(o); l && (textes.isEmpty() || textes.back() != l->text())) {
                    textes << l->text();
                    sur = l->window();
                }
            return false;
        }
    } lignes;
    qApp->installEventFilter(&lignes);
    ui::gDelaisAvancementMs = {0, 0};
    const int pointeur = ui::MousePointer();
    const QPointer<Fvadu8> garde(periode);
    periode->OK->click();
    ui::gDelaisAvancementMs = {500, 250};
    qApp->removeEventFilter(&lignes);
    f = qobject_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
    ASSERT_TRUE(f);
    // Told at each further step, the engine's work and the list's filling
    // included: the count only grows, and the last is told while the list fills.
    ASSERT_FALSE(lignes.textes.isEmpty());
    qint64 avant = 0;
    for (const QString& t : std::as_const(lignes.textes)) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Reading the report\\.\\.\\.(?: ([0-9,]+) rows)?$")).match(t);
        ASSERT_TRUE(m.hasMatch()) << t.toStdString();
        const qint64 n = m.captured(1).remove(u',').toLongLong();
        EXPECT_GE(n, avant) << t.toStdString();
        avant = n;
    }
    EXPECT_TRUE(lignes.textes.contains("Reading the report... 256 rows"));
    EXPECT_TRUE(lignes.textes.contains("Reading the report... 512 rows"));
    EXPECT_EQ(lignes.textes.back(), "Reading the report... 600 rows");
    EXPECT_EQ(lignes.sur, periode);
    EXPECT_EQ(ui::AvancementAffiche(), "");
    EXPECT_EQ(ui::MousePointer(), pointeur);
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 600);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(!garde || !garde->isVisible());

    // The workbook export of the list alike, over the report's window.
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    lignes.textes.clear();
    qApp->installEventFilter(&lignes);
    ui::gDelaisAvancementMs = {0, 0};
    QTemporaryDir dossier;
    QString erreur;
    EXPECT_TRUE(ClasseurXlsx(f->ListView1, dossier.filePath(QStringLiteral("entrees.xlsx")), erreur)) << erreur.toStdString();
    ui::gDelaisAvancementMs = {500, 250};
    qApp->removeEventFilter(&lignes);
    EXPECT_EQ(lignes.textes,
              (QStringList{"Exporting the report... 256 rows", "Exporting the report... 512 rows"}));
    EXPECT_EQ(lignes.sur, f);
    EXPECT_EQ(ui::AvancementAffiche(), "");
    EXPECT_EQ(ui::MousePointer(), pointeur);
    EXPECT_TRUE(script.done());
    if (garde)
        garde->Unload();
}

TEST_F(Fvadu5Test, TitleOfTheFilters)
{
    EtatCave::Ouvre();
    gModeEtat = "0";
    gTitreAppli = "Vadu V08.03 ";
    gBaseLib = "cave.mdb";
    struct Cas {
        const char* filtre;
        int debut, fin;
        const char* mots;
    };
    const Cas cas[] = {
        {"0", 0, 0, ""},
        {"1", 202406, 0, " to drink now"},
        {"2", 0, 202405, " to drink before 05/2024"},
        {"3", 0, 0, " without drinking dates"},
        {"4", 2024, 0, " at their peak in 2024"},
        {"5", 0, 0, " without peak years"},
        {"6", 202406, 0, " past their drink-before date"},
        {"7", 202406, 0, " too young"},
        {"8", 2024, 0, " past their keeping year"},
    };
    for (const Cas& c : cas) {
        gFiltreBoire = c.filtre;
        gRefDebut = c.debut;
        gRefFin = c.fin;
        EXPECT_EQ(TitreEtat(), "Vadu V08.03  'cave.mdb'" + QString::fromUtf8(c.mots) + "    Stock of the cellar");
        EXPECT_EQ(gTitreEtat, TitreEtat());
    }
}

}  // namespace

namespace {

// Windows opened by the row commands, with the id each was handed.
QStringList gOuverts;
const char* const kCibles[] = {"Fvadu2", "Fvadu9",  "FvaduO", "FvaduW2", "FvaduW3", "FvaduB1", "FvaduF",
                               "Fvadu41", "Fvadu40", "FvaduH", "FvaduM",  "FvaduB",  "Fvadu52"};

class Fvadu5TestLignes : public Fenetre {
protected:
    void SetUp() override
    {
        Fenetre::SetUp();
        gOuverts.clear();
        for (const char* c : kCibles)
            Ouvreur_Enregistre(QLatin1String(c),
                               [n = QString::fromLatin1(c)] { gOuverts << n + ":" + QString::number(gSolIdSel); });
        Ouvreur_Enregistre("FvaduZ1", [] {
            gOuverts << "FvaduZ1:" + gRng.Nom.trimmed() + "/" + Fvadu5Ouvert()->LC.texts.join("|");
        });
        gPlan = true;
    }
    void TearDown() override
    {
        for (const char* c : kCibles)
            Ouvreur_Enregistre(QLatin1String(c), {});
        Ouvreur_Enregistre("FvaduZ1", {});
        gPlan = false;
        Fenetre::TearDown();
    }
    static Fvadu5* Fvadu5Ouvert() { return qobject_cast<Fvadu5*>(FormBase::Forme("Fvadu5")); }
    // Right click on row i; act runs while the popup is up.
    void ClicDroit(int i, const std::function<void()>& act)
    {
        ui::ModalScript script;
        script.window("PopMnu", [&](QWidget*) { act(); });
        const QPoint p = f->ListView1->visualItemRect(f->ListView1->topLevelItem(i)).center();
        f->ListView1_MouseDown(Qt::RightButton, p);
        EXPECT_TRUE(script.done());
    }
};

TEST_F(Fvadu5TestLignes, StockRowCommands)
{
    const int id = Stock({.qte = 6});
    const int a = Casier("Alpha"), z = Casier("Zeta");
    Cellules(id, z, 2);
    Cellules(id, a, 2);
    Ouvre("0");
    ClicDroit(0, [&] {
        EXPECT_EQ(f->MPRng->text(), "S&tore the bottles");
        EXPECT_TRUE(f->MPChRng->isEnabled());
        EXPECT_EQ(f->PopMnu->defaultAction(), f->MPSor);
        f->MPRng->trigger();
    });
    EXPECT_EQ(gResteARanger, 2);
    ClicDroit(0, [&] { f->MPVad->trigger(); });
    ClicDroit(0, [&] { f->MPEti->trigger(); });
    ClicDroit(0, [&] { f->MPChCru->trigger(); });
    EXPECT_EQ(gTypeModif, 2);
    EXPECT_EQ(gCru.CruLib.trimmed(), "Latour");
    const QString n = QString::number(id);
    const QString cellules = "A, " + QString::number(id * 100) + "|A, " + QString::number(id * 100 + 1);
    EXPECT_EQ(gOuverts, (QStringList{"FvaduW2:" + n, "FvaduZ1:Alpha/" + cellules, "FvaduZ1:Zeta/" + cellules,
                                     "FvaduH:" + n, "FvaduF:" + n}));
    // A left click opens the wine's sheet.
    gOuverts.clear();
    f->ListView1_MouseUp(Qt::LeftButton, f->ListView1->visualItemRect(f->ListView1->topLevelItem(0)).center());
    EXPECT_EQ(gOuverts, QStringList{"Fvadu41:" + n});
    EXPECT_EQ(gCruId, kLatour);
}

// The menu key and Shift+F10 open the row menu on the row the arrow keys
// reached, as a right click on it does; the platform's context menu of the
// same key opens nothing more.
TEST_F(Fvadu5TestLignes, TheMenuKeyOpensTheRowMenuOnTheCurrentRow)
{
    Stock({.qte = 6});
    const int second = Stock({.mil = k2018, .qte = 3});
    Ouvre("0");
    f->show();
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
    f->ListView1->setFocus();
    f->ListView1->setCurrentItem(f->ListView1->topLevelItem(0));
    QKeyEvent bas(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(f->ListView1, &bas);
    ASSERT_EQ(f->ListView1->currentItem(), f->ListView1->topLevelItem(1));
    const std::pair<int, Qt::KeyboardModifier> touches[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                            {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& [touche, etat] : touches) {
        ui::ModalScript script;
        gOuverts.clear();
        script.window("PopMnu", [&](QWidget*) { f->MPEti->trigger(); });
        QKeyEvent menu(QEvent::KeyPress, touche, etat);
        QApplication::sendEvent(f->ListView1, &menu);
        QContextMenuEvent contexte(QContextMenuEvent::Keyboard, QPoint(2, 2), f->ListView1->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(f->ListView1, &contexte);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(gOuverts, QStringList{"FvaduH:" + QString::number(second)});
    }
}

TEST_F(Fvadu5TestLignes, MovementRowCommands)
{
    const etat::Ligne l{};
    const int id = Stock({.qte = 0});
    const int entree = Mouvement(true, l, 42000);
    Mouvement(false, l, 42000);
    EtatCave::Ouvre();
    gDateDebut = 41000;
    gDateFin = 43000;
    Ouvre("2");
    ClicDroit(0, [&] {
        for (QAction* a : {f->MPSor, f->MPRng, f->MPPrix, f->MPCh->menuAction()})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_TRUE(f->MPEnt->isEnabled());
    });
    f->Unload();
    delete f;
    f = nullptr;

    Ouvre("1");
    ClicDroit(0, [&] {
        EXPECT_TRUE(f->MPCh->menuAction()->isEnabled());
        EXPECT_TRUE(f->MPChFou->isEnabled());
        EXPECT_FALSE(f->MPChMil->isEnabled());
        EXPECT_EQ(gSolIdSel, entree);
        f->MPCol->trigger();
    });
    ClicDroit(0, [&] { f->MPEti->trigger(); });
    ClicDroit(0, [&] { f->MPFou->trigger(); });
    EXPECT_EQ(gOuverts, (QStringList{"Fvadu52:" + QString::number(entree), "FvaduH:" + QString::number(id),
                                     "FvaduO:1"}));
}

// In every mode each row command hands the id of its kind: the stock line
// to the history and the entry window, the supplier to the supplier window,
// the entry to the collars (entries list only; rows by criteria have none).
TEST_F(Fvadu5TestLignes, EachModeHandsTheIdsOfItsRows)
{
    const etat::Ligne latour{};
    const int s = Stock({.qte = 6, .prix = 10});
    const int t = Stock({.cru = kVignes, .qte = 1});
    const int z = Stock({.cru = kOrme, .qte = 0});
    const int p = Stock({.cru = kClassico, .qte = 2, .prix = 0});
    const int rng = Casier("Alpha");
    Cellules(s, rng, 2);
    Cellules(t, rng, 3);
    const int entree = Mouvement(true, latour, 42000);
    Mouvement(false, latour, 42001, 1);
    EtatCave::Ouvre();
    gDateDebut = gRefDebut = 41000;
    gDateFin = gRefFin = 43000;
    auto criteres = [](std::initializer_list<const char*> cles) {
        int i = 0;
        for (QString& c : gCriteres)
            c.clear();
        for (const char* k : cles)
            gCriteres[i++] = vb::Fixed(Lire_Lang(QLatin1String(k)), 14) + ": ";
        gNbCriteres = int16_t(i);
    };
    const std::initializer_list<const char*> sixEtClasse = {"Mdbvadu1992lab", "Mdbvadu0786lab", "Mdbvadu0058lab",
                                                            "Mdbvadu0060lab", "Mdbvadu0064lab", "Mdbvadu0070lab",
                                                            "Mdbvadu0788lab"};
    const std::initializer_list<const char*> sept = {"Mdbvadu1992lab", "Mdbvadu0786lab", "Mdbvadu0058lab",
                                                     "Mdbvadu0060lab", "Mdbvadu0064lab", "Mdbvadu0070lab",
                                                     "Mdbvadu0068lab"};
    struct Cas {
        const char* mode;
        int ligne;        // the stock line of the row clicked
        int fournisseur;  // handed by the supplier command, 0: disabled
        int collerette;   // the entry handed to the collars, 0: no collars
        std::initializer_list<const char*> cles;  // the criteria of a report by criteria
    };
    const Cas cas[] = {
        {"0", s, 0, 0, {}},    {"1", s, 1, entree, {}}, {"2", s, 0, 0, {}},  {"6", z, 0, 0, {}},
        {"7", s, 0, 0, {}},    {"8", p, 0, 0, {}},      {"9", t, 0, 0, {}},  {"3", s, 1, 0, sixEtClasse},
        {"4", s, 0, 0, sixEtClasse}, {"5", s, 0, 0, sixEtClasse}, {"A", s, 1, 0, sept}, {"B", s, 0, 0, sept},
        {"C", s, 0, 0, sept},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.mode);
        if (c.cles.size() > 0) {
            gModeEtat = c.mode;
            gTypeMvt = QString("3A").contains(c.mode) ? 7 : 8;
            gCliId = kClaire;
            criteres(c.cles);
            qqEtat_Sp();
            gLignesDetail = true;
            Ouvrir();
        } else {
            Ouvre(c.mode);
        }
        // The list row of the stock line.
        int rangee = -1;
        for (int i = 0; i < f->ListView1->topLevelItemCount(); ++i)
            if (gLignesEtat(f->ListView1->topLevelItem(i)->data(0, Qt::UserRole).toInt()).Sol_Id == c.ligne)
                rangee = i;
        ASSERT_GE(rangee, 0);
        gOuverts.clear();
        QStringList attendu{"Fvadu40:" + QString::number(c.ligne)};
        ClicDroit(rangee, [&] { f->MPHis->trigger(); });
        ClicDroit(rangee, [&] {
            EXPECT_EQ(f->MPFou->isEnabled(), c.fournisseur != 0);
            EXPECT_EQ(f->MPCol->isVisible() && f->MPCol->isEnabled(), c.collerette != 0);
            if (c.fournisseur != 0)
                f->MPFou->trigger();
        });
        if (c.fournisseur != 0)
            attendu << "FvaduO:" + QString::number(c.fournisseur);
        if (c.collerette != 0) {
            ClicDroit(rangee, [&] { f->MPCol->trigger(); });
            attendu << "Fvadu52:" + QString::number(c.collerette);
        }
        EXPECT_EQ(gOuverts, attendu);
        f->Unload();
        delete f;
        f = nullptr;
    }
}

TEST_F(Fvadu5TestLignes, CriteriaRowsAndMissingWindows)
{
    const int id = Stock({});
    EtatCave::Ouvre();
    gModeEtat = "5";
    gCliId = kClaire;
    const char* cles[] = {"Mdbvadu1992lab", "Mdbvadu0786lab", "Mdbvadu0058lab", "Mdbvadu0060lab",
                          "Mdbvadu0064lab", "Mdbvadu0070lab", "Mdbvadu0788lab"};
    for (int i = 0; i < 7; ++i)
        gCriteres[i] = vb::Fixed(Lire_Lang(QLatin1String(cles[i])), 14) + ": ";
    gNbCriteres = 7;
    qqEtat_Sp();
    gLignesDetail = true;
    Ouvrir();
    ClicDroit(0, [&] { f->MPHis->trigger(); });
    EXPECT_EQ(gOuverts, QStringList{"Fvadu40:" + QString::number(id)});

    // A window not there yet: its command is disabled.
    Ouvreur_Enregistre("Fvadu41", {});
    ClicDroit(0, [&] { EXPECT_FALSE(f->MPCon->isEnabled()); });

    // Fewer than seven criteria: the rows take no command.
    gLignesDetail = false;
    ui::ModalScript script;
    f->ListView1_MouseDown(Qt::RightButton, f->ListView1->visualItemRect(f->ListView1->topLevelItem(0)).center());
    EXPECT_TRUE(script.shown().empty());
}

}  // namespace
