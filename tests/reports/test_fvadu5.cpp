#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTreeWidget>

#include "EtatCave.h"
#include "app/Ouvreurs.h"
#include "app/Saisie.h"
#include "db/access/Cru.h"
#include "db/access/Rng.h"
#include "db/access/Recap.h"
#include "platform/ui/Twips.h"
#include "reports/BteAvert.h"
#include "app/MiseEnPage.h"
#include "platform/print/RecordingPrinter.h"
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include "reports/Export.h"
#include "reports/ExportLignes.h"
#include "platform/ui/Shell.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include "platform/print/PaintPrinter.h"
#include <QtCore/QXmlStreamReader>
#include "reports/Fvadu5.h"
#include "reports/Requetes.h"

using namespace etat;

namespace {

class Fenetre : public EtatCave {
protected:
    void TearDown() override
    {
        if (f) {
            f->Unload();
            delete f;
        }
        gDelaiRelayoutMs = 300;
        EtatCave::TearDown();
    }

    // Opens the report window of a mode as the main window does.
    Fvadu5* Ouvre(const char* mode, int cli = kClaire)
    {
        EtatCave::Ouvre(cli);
        gModeEtat = mode;
        f = new Fvadu5;
        f->Load();
        f->show();
        f->Form_Activate();
        return f;
    }

    // Opens the report window on the rows a criteria query left.
    void Ouvrir()
    {
        f = new Fvadu5;
        f->Load();
        f->show();
        f->Form_Activate();
    }

    QStringList Entetes() const
    {
        QStringList l;
        for (int c = 0; c < f->ListView1->columnCount(); ++c)
            if (f->ListView1->header()->sectionSize(c) > 0)
                l << f->ListView1->headerItem()->text(c);
        return l;
    }
    QStringList Ligne(int i) const
    {
        QStringList l;
        QTreeWidgetItem* it = f->ListView1->topLevelItem(i);
        for (int c = 0; c < f->ListView1->columnCount(); ++c)
            l << it->text(c);
        return l;
    }
    QString Setting(const char* cle) { return Setting_Get(gSetting, QLatin1String(cle), QStringLiteral("?")); }

    Fvadu5* f = nullptr;
};

TEST_F(Fenetre, FirstOpeningOnEmptySettings)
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
    EXPECT_TRUE(f->windowTitle().contains("Stock of the cellar  (layout 10)   Claire Martin   EUR"))
        << f->windowTitle().toStdString();
}

TEST_F(Fenetre, TotalsNeverWidenTheWindow)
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

TEST_F(Fenetre, StoredGeometryIsClampedAndSaved)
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

TEST_F(Fenetre, MenuStatesOfTheZeroBalances)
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

TEST_F(Fenetre, ColumnsOfTheModes)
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
TEST_F(Fenetre, LayoutIsStoredAndReopened)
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
TEST_F(Fenetre, ColumnWidthsKeepAcrossOpenings)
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
    // The wine's column widened by the user.
    ouvreFerme([&] {
        for (int c = 0; c < f->ListView1->columnCount(); ++c)
            if (f->ListView1->headerItem()->text(c) == gTitCru)
                f->ListView1->header()->resizeSection(c, f->ListView1->header()->sectionSize(c) + 40);
    });
    EXPECT_GT(vb::Val(Setting("LV13")), cru + 400);
}

TEST_F(Fenetre, WidthFactorHasAFloor)
{
    Stock({});
    EtatCave::Ouvre();
    for (const char* k : {"LV11", "LV12", "LV13", "LV14", "LV15", "LV16", "LV17", "LV18", "LV19", "LV110", "LV111"})
        Setting_Save(gSetting, QLatin1String(k), "20000");
    Setting_Save(gSetting, "Fvadu5W", "9600");  // not a first opening: the stored widths rule
    Ouvre("0");
    EXPECT_FLOAT_EQ(f->facteurLargeur(), 0.25f);
    EXPECT_EQ(f->ListView1->header()->sectionSize(0), vb::twipsToPx(5000));

    // Widths that read as 0: factor 1, columns of width 0.
    for (const char* k : {"LV11", "LV12", "LV13", "LV14", "LV15", "LV16", "LV17", "LV18", "LV19", "LV110", "LV111"})
        Setting_Save(gSetting, QLatin1String(k), "x");
    f->RafraichirEtat();
    EXPECT_EQ(f->facteurLargeur(), 1.0);
    EXPECT_EQ(f->ListView1->header()->sectionSize(0), 0);
}

TEST_F(Fenetre, FillShowsValuesNamesAndTotals)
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
TEST_F(Fenetre, HeadersFollowTheLevels)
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
TEST_F(Fenetre, ValuesOfTheModes)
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
TEST_F(Fenetre, RowWithoutAWineName)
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
TEST_F(Fenetre, HeaderClicksSort)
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

TEST_F(Fenetre, EmptyReportGivesAMessage)
{
    ui::ModalScript script;
    script.message(ui::vbOK, "This report has no row.");
    Ouvre("0");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 0);
    EXPECT_TRUE(f->MExp->isEnabled());
    EXPECT_EQ(f->texteStatut(), QString::fromUtf8("Total: Containers: 0, Value: 0.00 euros"));
}

TEST_F(Fenetre, ExportRowsKeepTheirTexts)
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

TEST_F(Fenetre, TogglesSaveAndRelayout)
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

TEST_F(Fenetre, OneRelayoutAfterWidthChanges)
{
    Stock({});
    gDelaiRelayoutMs = 30;
    Ouvre("0");
    const int avant = f->nbRelayouts();
    for (int w : {10000, 10300, 10600})
        ui::SetWindowSizeTw(f, w, 3000);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(f->nbRelayouts(), avant + 1);
    ui::SetWindowSizeTw(f, 10600, 4000);
    t.restart();
    while (t.elapsed() < 150)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(f->nbRelayouts(), avant + 1);
}

TEST_F(Fenetre, RefreshAfterAChangeSavedElsewhere)
{
    const int id = Stock({});
    Ouvre("0");
    cnx.Execute("UPDATE Solde SET QtéCnt = 9 WHERE Sol_Id = ?", {id});
    gRafraichirEtat = true;
    f->Form_Activate();
    EXPECT_FALSE(gRafraichirEtat);
    EXPECT_EQ(gTotalBout, 9);
}

TEST_F(Fenetre, TitleOfTheFilters)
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

class Lignes : public Fenetre {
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

TEST_F(Lignes, StockRowCommands)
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

TEST_F(Lignes, MovementRowCommands)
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
TEST_F(Lignes, EachModeHandsTheIdsOfItsRows)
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

TEST_F(Lignes, CriteriaRowsAndMissingWindows)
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

namespace {

class Export : public Fenetre {
protected:
    void SetUp() override
    {
        Fenetre::SetUp();
        Stock({.prix = 12.5, .empl = kEmpl});
        EtatCave::Ouvre();
        Setting_Save(gSetting, "Fvadu5Tri0", "0");
        dossier = folder->file("exports/");
        QDir().mkpath(dossier);
        ui::setShellOpenHandler([](const QString& c) {
            ouverts << c;
            return true;
        });
        ouverts.clear();
    }
    void TearDown() override
    {
        ui::setShellOpenHandler({});
        gFmtExp.clear();
        Fenetre::TearDown();
    }
    static QByteArray Lit(const QString& chemin)
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // One delimited line back into its fields.
    static QStringList Champs(const QString& ligne, QChar sep)
    {
        QStringList l;
        QString c;
        bool dans = false;
        for (qsizetype i = 0; i < ligne.size(); ++i) {
            const QChar ch = ligne[i];
            if (dans && ch == u'"' && i + 1 < ligne.size() && ligne[i + 1] == u'"') {
                c += u'"';
                ++i;
            } else if (ch == u'"') {
                dans = !dans;
            } else if (!dans && ch == sep) {
                l << c;
                c.clear();
            } else {
                c += ch;
            }
        }
        l << c;
        return l;
    }
    static inline const char* kEmpl = "Hárslevelű \"Öreg\" tőke; 1er, cuvée & <b>";
    static inline QStringList ouverts;
    QString dossier;
};

TEST_F(Export, DelimitedTextWithTheSettingsSeparators)
{
    Ouvre("0");
    gFmtExp = "1";
    struct Cas {
        const char* car;
        const char* dec;
        QChar sep;
        const char* fichier;  // after the byte-order mark
    };
    const Cas cas[] = {
        {";", ".", u';',
         "\"Container\";\"Vint.\";\"Colour\";\"Appellation\";\"Wine\";\"Class\";\"Location\";\"Qty\";\"Unit price\"\r\n"
         "\"Bouteille\";\"2015\";\"Rouge\";\"Médoc\";\"Latour\";\"Grand cru\";"
         "\"Hárslevelű \"\"Öreg\"\" tőke; 1er, cuvée & <b>\";\"6       \";\"12.5      \"\r\n"},
        {";", ",", u';',
         "\"Container\";\"Vint.\";\"Colour\";\"Appellation\";\"Wine\";\"Class\";\"Location\";\"Qty\";\"Unit price\"\r\n"
         "\"Bouteille\";\"2015\";\"Rouge\";\"Médoc\";\"Latour\";\"Grand cru\";"
         "\"Hárslevelű \"\"Öreg\"\" tőke; 1er, cuvée & <b>\";\"6       \";\"12,5      \"\r\n"},
        {",", ",", u',',
         "\"Container\",\"Vint.\",\"Colour\",\"Appellation\",\"Wine\",\"Class\",\"Location\",\"Qty\",\"Unit price\"\r\n"
         "\"Bouteille\",\"2015\",\"Rouge\",\"Médoc\",\"Latour\",\"Grand cru\","
         "\"Hárslevelű \"\"Öreg\"\" tőke; 1er, cuvée & <b>\",\"6       \",\"12,5      \"\r\n"},
        {"", ".", u' ',
         "\"Container\" \"Vint.\" \"Colour\" \"Appellation\" \"Wine\" \"Class\" \"Location\" \"Qty\" \"Unit price\"\r\n"
         "\"Bouteille\" \"2015\" \"Rouge\" \"Médoc\" \"Latour\" \"Grand cru\" "
         "\"Hárslevelű \"\"Öreg\"\" tőke; 1er, cuvée & <b>\" \"6       \" \"12.5      \"\r\n"},
        {"|;", ".", u'|',
         "\"Container\"|\"Vint.\"|\"Colour\"|\"Appellation\"|\"Wine\"|\"Class\"|\"Location\"|\"Qty\"|\"Unit price\"\r\n"
         "\"Bouteille\"|\"2015\"|\"Rouge\"|\"Médoc\"|\"Latour\"|\"Grand cru\"|"
         "\"Hárslevelű \"\"Öreg\"\" tőke; 1er, cuvée & <b>\"|\"6       \"|\"12.5      \"\r\n"},
    };
    int i = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "'" << c.car << "' '" << c.dec << "'");
        Setting_Save(gSetting, "CarSepar", c.car);
        Setting_Save(gSetting, "DecSepar", c.dec);
        const QString chemin = dossier + QString("e%1.CSV").arg(i++);
        ui::ModalScript script;
        script.saveFile(chemin);
        f->MExp_Click();
        const QByteArray octets = Lit(chemin);
        EXPECT_EQ(octets, QByteArray("\xEF\xBB\xBF") + c.fichier);
        // Read back, the texts are whole and every row has the title's fields.
        const QStringList lignes = QString::fromUtf8(octets.mid(3)).split("\r\n");
        ASSERT_EQ(lignes.size(), 3);  // title, row, and the end of the last line
        const QStringList titres = Champs(lignes[0], c.sep);
        const QStringList ligne = Champs(lignes[1], c.sep);
        EXPECT_EQ(titres.size(), ligne.size());
        EXPECT_EQ(ligne.at(6), QString::fromUtf8(kEmpl));
    }
}

TEST_F(Export, FileNamesAndBadSettings)
{
    Ouvre("0");
    gFmtExp = "1";
    {
        ui::ModalScript script;
        script.saveFile(dossier + "stock");
        f->MExp_Click();
        EXPECT_TRUE(QFile::exists(dossier + "stock.CSV"));
    }
    {
        ui::ModalScript script;
        script.saveFile(dossier + "Stock.Csv");
        f->MExp_Click();
        EXPECT_TRUE(QFile::exists(dossier + "Stock.Csv"));
    }
    {
        // Another extension: a message and the dialog again; an existing file: asked first.
        ui::ModalScript script;
        script.saveFile(dossier + "stock.txt")
            .message(ui::vbOK, "must end with .CSV")
            .saveFile(dossier + "stock.CSV")
            .message(ui::vbNo, "already exists")
            .saveFile(QString());
        QFile::remove(dossier + "stock.CSV");
        QFile(dossier + "stock.CSV").open(QIODevice::WriteOnly);
        f->MExp_Click();
        EXPECT_TRUE(script.done());
        EXPECT_FALSE(QFile::exists(dossier + "stock.txt"));
        EXPECT_EQ(QFileInfo(dossier + "stock.CSV").size(), 0);
    }
    {
        ui::ModalScript script;
        Setting_Save(gSetting, "CarSepar", "\"");
        script.saveFile(dossier + "guillemet.CSV").message(ui::vbOK, "CarSepar");
        f->MExp_Click();
        EXPECT_FALSE(QFile::exists(dossier + "guillemet.CSV"));
    }
    {
        // A separator that would cut the lines.
        ui::ModalScript script;
        Setting_Save(gSetting, "CarSepar", "\n");
        if (Setting_Get(gSetting, "CarSepar", ";") == "\n") {
            script.saveFile(dossier + "ligne.CSV").message(ui::vbOK, "CarSepar");
            f->MExp_Click();
            EXPECT_FALSE(QFile::exists(dossier + "ligne.CSV"));
        }
        Setting_Save(gSetting, "CarSepar", ";");
    }
    {
        // A folder that cannot be written: the file and the reason, and no file.
        for (const char* format : {"1", "2", "3"}) {
            gFmtExp = format;
            const QString chemin = dossier + (gFmtExp == "1" ? "absent/stock.CSV" : "absent/stock.XML");
            ui::ModalScript script;
            script.saveFile(chemin).message(ui::vbOK, "could not be written", [&chemin](const ui::ModalCall& c) {
                EXPECT_TRUE(c.text.contains(chemin)) << c.text.toStdString();
            });
            f->MExp_Click();
            EXPECT_TRUE(script.done()) << format;
            EXPECT_FALSE(QFile::exists(chemin)) << format;
            EXPECT_FALSE(QDir(dossier + "absent").exists()) << format;
        }
    }
    {
        ui::ModalScript script;
        gFmtExp = "0";
        script.message(ui::vbOK, "export format");
        f->MExp_Click();
        EXPECT_TRUE(script.done());
    }
}

// A report of twelve columns keeps every field in its XML: twelve titles and
// twelve fields a row.
TEST_F(Export, XmlOfTwelveColumns)
{
    Mouvement(true, {}, 42000);
    gModeEtat = "A";
    gTypeMvt = 7;
    gRefDebut = 41000;
    gRefFin = 43000;
    gCliId = kClaire;
    int i = 0;
    for (const char* k : {"Mdbvadu0772lab", "Mdbvadu1992lab", "Mdbvadu0786lab", "Mdbvadu0058lab", "Mdbvadu0060lab",
                          "Mdbvadu0064lab", "Mdbvadu0070lab", "Mdbvadu0068lab", "Mdbvadu0788lab"})
        gCriteres[i++] = vb::Fixed(Lire_Lang(QLatin1String(k)), 14) + ": ";
    gNbCriteres = 9;
    qqEtat_Sp();
    ASSERT_EQ(gNbLignesEtat, 1);
    Ouvrir();
    QXmlStreamReader r(TexteXml(*f, QString()));
    QStringList titres;
    std::vector<int> champs;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString n = r.name().toString();
        if (n == "Lignes")
            champs.push_back(0);
        else if (n.startsWith("Tit") && n != "Titres")
            titres << n;
        else if (n.startsWith("Lig"))
            ++champs.back();
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(titres, (QStringList{"TitFou", "TitPays", "TitTer", "TitCat", "TitApp", "TitCru", "TitMil", "TitCnt",
                                   "TitCla", "TitDat", "TitQte", "TitPUA"}));
    EXPECT_EQ(champs, std::vector<int>{12});
}

TEST_F(Export, XmlWithItsStyleSheet)
{
    Ouvre("0");
    gFmtExp = "3";
    ui::ModalScript script;
    script.saveFile(dossier + "stock.XML");
    f->MExp_Click();
    const QByteArray xml = Lit(dossier + "stock.XML");
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                               "<?xml-stylesheet href=\"stock.CSS\" type=\"Text/css\"?>\r\n"));
    EXPECT_TRUE(xml.contains("&#337;ke"));  // not in ISO-8859-1
    EXPECT_TRUE(xml.contains("&amp; &lt;b>"));
    EXPECT_TRUE(xml.contains("\xE1rslevel"));  // in it, one byte
    QXmlStreamReader r(xml);
    QStringList titres, champs;
    QString prix;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString n = r.name().toString();
        if (n.startsWith("Tit") && n != "Titres")
            titres << r.readElementText();
        else if (n.startsWith("Lig") && n != "Lignes")
            champs << n, prix = r.readElementText();
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(titres.size(), 9);
    EXPECT_EQ(champs.size(), 9);
    EXPECT_EQ(prix, "12.50");
    EXPECT_EQ(Lit(dossier + "stock.CSS").count(" {\r\n"), 34);
    // The time of day by the date format; the price in the user's decimals.
    const QRegularExpression heureE("<TIME>\\d\\d:\\d\\d:\\d\\d [AP]M</TIME>");
    const QRegularExpression heureU("<TIME>\\d\\d:\\d\\d:\\d\\d</TIME>");
    EXPECT_TRUE(QString::fromLatin1(xml).contains(heureE));
    gFmtDate = "U";
    vb::setSeparators(u',', u' ');
    const QString u = QString::fromLatin1(TexteXml(*f, QString()));
    gFmtDate = "E";
    vb::setSeparators(u'.', u',');
    EXPECT_TRUE(u.contains(heureU)) << u.toStdString();
    EXPECT_TRUE(u.contains(">12,50</")) << u.toStdString();
    EXPECT_FALSE(u.contains("xml-stylesheet"));
    EXPECT_TRUE(FeuilleStyle(1024).contains("TitDat {\r\ndisplay:inline;\r\nwidth:50;"));
    EXPECT_TRUE(FeuilleStyle(1280).contains("TitDat {\r\ndisplay:inline;\r\nwidth:60;"));
    EXPECT_TRUE(FeuilleStyle(1280).contains("Titres {\r\n"));
}

// The fields of the other modes: title line and rows always of one count.
TEST_F(Export, DelimitedFieldsOfTheModes)
{
    const etat::Ligne l{};
    Stock({.cru = kOrme, .qte = 0});
    Mouvement(true, l, vb::DateSerial(2024, 12, 14));
    gDateDebut = vb::DateSerial(2024, 1, 1);
    gDateFin = vb::DateSerial(2024, 12, 31);
    struct Cas {
        const char* mode;
        const char* triDate;
        const char* triMois;
        const char* present;  // a title (or a field) the export holds
        const char* absent;   // a title it does not
    };
    const Cas cas[] = {
        {"6", "0", "0", "Unit price", "Qty"},
        {"1", "0", "0", "Supplier", "Location"},
        // By month: the date level shows the month.
        {"1", "1", "1", "12/2024", "14/12/2024"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.triDate << c.triMois);
        Setting_Save(gSetting, "intTriDate", c.triDate);
        Setting_Save(gSetting, "TriMois", c.triMois);
        Setting_Save(gSetting, QString("Fvadu5Tri") + c.mode, "0");
        Ouvre(c.mode);
        const QStringList lignes = QString::fromUtf8(f->LignesExport(";", ".").mid(3)).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_GE(lignes.size(), 2);
        const QStringList titres = Champs(lignes[0], u';');
        QStringList tous = titres;
        for (const QString& ligne : lignes.mid(1)) {
            EXPECT_EQ(Champs(ligne, u';').size(), titres.size()) << ligne.toStdString();
            tous << Champs(ligne, u';');
        }
        EXPECT_TRUE(tous.contains(c.present)) << lignes.join("\n").toStdString();
        EXPECT_FALSE(tous.contains(c.absent)) << lignes.join("\n").toStdString();
        if (c.mode == QString("1")) {
            EXPECT_TRUE(tous.contains("Nicolas"));
        }
        f->Unload();
        delete f;
        f = nullptr;
    }
}

TEST_F(Export, WorkbookOpenedByTheDesktop)
{
    Ouvre("0");
    gFmtExp = "4";
    ui::ModalScript script;
    script.saveFile(dossier + "stock");
    f->MExp_Click();
    const QString chemin = dossier + "stock.XLSX";
    ASSERT_TRUE(QFile::exists(chemin));
    EXPECT_EQ(ouverts, QStringList{chemin});
    QProcess unzip;
    unzip.start("unzip", {"-p", chemin, "xl/worksheets/sheet1.xml"});
    unzip.waitForFinished();
    const QByteArray feuille = unzip.readAllStandardOutput();
    EXPECT_TRUE(feuille.contains("<c r=\"H2\" s=\"2\"><v>6</v></c>") || feuille.contains("r=\"H2\"><v>6</v>"))
        << feuille.toStdString();
    // No other cell selected: A1 is the active cell.
    EXPECT_FALSE(feuille.contains("<selection"));
    unzip.start("unzip", {"-p", chemin, "xl/styles.xml"});
    unzip.waitForFinished();
    EXPECT_TRUE(unzip.readAllStandardOutput().contains("<b/>"));

    // No application for workbooks: the saved file is named.
    ui::setShellOpenHandler([](const QString&) { return false; });
    {
        ui::ModalScript sansApplication;
        sansApplication.saveFile(dossier + "autre")
            .message(ui::vbOK, dossier + "autre.XLSX");
        f->MExp_Click();
        EXPECT_TRUE(sansApplication.done());
        EXPECT_TRUE(QFile::exists(dossier + "autre.XLSX"));
    }

    // A folder that cannot be written: a message, no file.
    ui::ModalScript refus;
    refus.saveFile(dossier + "absent/stock.XLSX").message(ui::vbOK, "could not be written");
    f->MExp_Click();
    EXPECT_TRUE(refus.done());
    EXPECT_FALSE(QFile::exists(dossier + "absent/stock.XLSX"));
}

// Texts stored before their control characters were refused still give a
// well-formed document: what XML 1.0 forbids is left out, the rest kept.
TEST_F(Export, XmlLeavesOutWhatXmlForbids)
{
    const QString empl = QString::fromUtf8("Cave\x01 \xF0\x9F\x8D\xB7 \x1f\tB");
    const int sol = Stock({.cru = kVignes});
    cnx.Execute("UPDATE Solde SET Empl = ? WHERE Sol_Id = ?", {empl, sol});
    Ouvre("0");
    const QByteArray xml = TexteXml(*f, QStringLiteral("a\"b.CSS"));
    EXPECT_TRUE(xml.contains("<LigRng>Cave &#127863; \tB</LigRng>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("href=\"a&quot;b.CSS\""));
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
}

// The export's columns are the report's: its visible titles (mode "8", which
// shows no price, exports none), its rows' texts, and under the "Value" title
// the values the list shows, summing to its total; under "Unit price" the prices.
TEST_F(Export, ColumnsOfEveryModeAreTheReportsColumns)
{
    const etat::Ligne tokaji{.cru = kVignes, .qte = 2, .prix = 36, .empl = "Cave"};
    Stock(tokaji);                                                 // the fixture's line: 6 at 12.5
    const int orme = Stock({.cru = kOrme, .qte = 0, .prix = 8});   // no bottle left, two cells
    Stock({.cru = kClassico, .mil = k2018, .qte = 3, .prix = 0});  // no price
    Cellules(orme, Casier("Alpha"), 2);
    Mouvement(true, tokaji, vb::DateSerial(2024, 3, 2), 2, 36);
    Mouvement(false, tokaji, vb::DateSerial(2024, 5, 6), 1, 36);
    gDateDebut = vb::DateSerial(2024, 1, 1);
    gDateFin = vb::DateSerial(2024, 12, 31);
    auto nombre = [](const QString& t) { return vb::Val(VirguleEnPoint(t.trimmed())); };
    for (const char* mode : {"0", "6", "7", "8", "9", "1", "2"}) {
        for (bool valeur : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (valeur ? ", values" : ", prices"));
            gAffValeur = valeur;
            Setting_Save(gSetting, QString("Fvadu5Tri") + mode, "0");
            Ouvre(mode);
            const QList<QStringList> export_ = f->EnregistrementsExport();
            ASSERT_FALSE(export_.isEmpty());
            const bool prixListe = QString(mode) != "8";
            EXPECT_EQ(export_.first(), Entetes());
            if (prixListe) {
                EXPECT_EQ(export_.first().last(), valeur ? "Value" : "Unit price");
            }
            ASSERT_EQ(export_.size() - 1, f->ListView1->topLevelItemCount());
            double somme = 0;
            for (int r = 0; r < f->ListView1->topLevelItemCount(); ++r) {
                const QStringList ligne = Ligne(r);
                const QStringList champs = export_[r + 1];
                const int n = int(Entetes().size());
                ASSERT_EQ(champs.size(), n) << "row " << r;
                for (int c = 0; c + 1 < n; ++c)
                    EXPECT_EQ(champs[c].trimmed(), ligne[c].trimmed()) << "row " << r << ", column " << c;
                const double exporte = nombre(champs.last());
                EXPECT_DOUBLE_EQ(exporte, nombre(ligne[n - 1])) << "row " << r;
                somme += exporte;
            }
            if (valeur && prixListe) {
                EXPECT_NEAR(somme, gTotalValeur, 0.005);
            }
            f->Unload();
            delete f;
            f = nullptr;
        }
    }
    gAffValeur = false;
}

// On a full disk every export is refused whole: a message naming the file
// and saying why, the file that was there before unchanged, nothing left.
TEST_F(Export, AFullDiskLeavesNoFileAndSaysSo)
{
    const QString plein = dossier + "plein";
    testsupport::DisquePlein disque(plein, 0);
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    Ouvre("0");
    struct Cas {
        const char* format;
        const char* fichier;
    };
    for (const Cas& c :
         {Cas{"1", "stock.CSV"}, Cas{"2", "stock.XML"}, Cas{"3", "feuille.XML"}, Cas{"4", "stock.XLSX"}}) {
        SCOPED_TRACE(c.format);
        gFmtExp = c.format;
        const QString chemin = plein + "/" + c.fichier;
        {
            ui::ModalScript script;
            script.saveFile(chemin).message(ui::vbOK,
                                            "The file " + chemin + " could not be written: Disk full");
            f->MExp_Click();
            EXPECT_TRUE(script.done());
        }
        EXPECT_EQ(disque.restes(), QStringList{});
        // Written once there was room, the file stays as it was.
        disque.remplit(1 << 20);
        {
            ui::ModalScript script;
            script.saveFile(chemin);
            f->MExp_Click();
        }
        const QByteArray avant = Lit(chemin);
        ASSERT_GT(avant.size(), 100);
        disque.remplit(0);
        {
            ui::ModalScript script;
            script.saveFile(chemin).message(ui::vbYes, "already exists").message(ui::vbOK, "Disk full");
            f->MExp_Click();
            EXPECT_TRUE(script.done());
        }
        EXPECT_EQ(Lit(chemin), avant);
        QStringList restes = disque.restes();
        restes.removeAll(c.fichier);
        restes.removeAll("feuille.CSS");
        EXPECT_EQ(restes, QStringList{});
        QFile::remove(chemin);
        QFile::remove(plein + "/feuille.CSS");
        disque.remplit(0);
    }
}

// The workbook of a list: a column hidden by its width stays empty, numbers
// are numbers, texts stay texts.
TEST(Classeur, HiddenColumnsAndNumbers)
{
    QTemporaryDir dir;
    QTreeWidget lv;
    lv.setColumnCount(3);
    lv.setHeaderLabels({"Wine", "Hidden", "Qty"});
    lv.header()->setMinimumSectionSize(0);
    lv.header()->resizeSection(1, 0);
    lv.addTopLevelItem(new QTreeWidgetItem(QStringList{"  Latour", "secret", "6       "}));
    lv.addTopLevelItem(new QTreeWidgetItem(QStringList{"1er cru", "secret", "12"}));
    const QString chemin = dir.filePath("liste.xlsx");
    QString erreur;
    ASSERT_TRUE(ClasseurXlsx(&lv, chemin, erreur)) << erreur.toStdString();
    QProcess unzip;
    unzip.start("unzip", {"-p", chemin, "xl/worksheets/sheet1.xml"});
    unzip.waitForFinished();
    const QByteArray feuille = unzip.readAllStandardOutput();
    EXPECT_FALSE(feuille.contains("r=\"B1\"")) << feuille.toStdString();
    EXPECT_FALSE(feuille.contains("r=\"B2\""));
    EXPECT_TRUE(QString::fromUtf8(feuille).contains(QRegularExpression("r=\"C2\"[^>]*><v>6</v>")))
        << feuille.toStdString();
    EXPECT_TRUE(QString::fromUtf8(feuille).contains(QRegularExpression("r=\"A3\"[^>]*t=\"s\"")));
    unzip.start("unzip", {"-p", chemin, "xl/sharedStrings.xml"});
    unzip.waitForFinished();
    const QByteArray textes = unzip.readAllStandardOutput();
    EXPECT_FALSE(textes.contains("secret"));
    EXPECT_TRUE(textes.contains("<t>Latour</t>"));
}

}  // namespace

namespace {

class Impression : public Fenetre {
protected:
    void TearDown() override
    {
        print::SetPrinter(nullptr);
        Fenetre::TearDown();
    }
    // Two hundred stock lines stored at "Rang 001" to "Rang 200", in layout 1
    // (vintages 1801 to 2000, Sol_Id 1 to 200).
    void DeuxCentsLignes()
    {
        for (int i = 1; i <= 200; ++i) {
            // A vintage a line: one stock line each.
            cnx.Execute("INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES (?, ?, 'x')",
                        {QString::number(1800 + i), 100 + i});
            Stock({.mil = 100 + i, .empl = QStringLiteral("Rang %1").arg(i, 3, 10, QChar(u'0')).toUtf8().constData()});
        }
        EtatCave::Ouvre();
        Setting_Save(gSetting, "Fvadu5Tri0", "0");
    }
    print::RecordingPrinter* Enregistreur(const QSizeF& page = QSizeF(11906, 16838))
    {
        auto p = std::make_unique<print::RecordingPrinter>(page);
        auto* r = p.get();
        print::SetPrinter(std::move(p));
        return r;
    }
};

TEST_F(Impression, RowsRulesAndHeader)
{
    Stock({.prix = 12.5});
    Stock({.cru = kOrme, .mil = k2018, .qte = 0, .prix = 0});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    cnx.Execute("UPDATE Solde SET QtéCnt = 0 WHERE Cru_Id = ?", {kOrme});
    for (int disposition : {0, 1}) {
        f->MEtat_Click(int16_t(disposition));
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
        const Rec_MiseEnPage& m = gMiseEnPage;
        const int fin = disposition == 0 ? m.Gauche + m.LargCnt + m.LargMil + m.LargCat + m.LargApp + m.LargCru
                                         : int(m.PosEmpl) - m.LargCru;
        // The rule after the last level column (the scaled widths are
        // rounded one by one: a twip apart at most).
        EXPECT_NEAR(b.reglesNiveaux()[disposition == 0 ? 4 : 5], fin, 1) << disposition;
        if (disposition == 0) {
            EXPECT_NEAR(fin - m.Gauche, 8580 * m.Echelle, 3);
        }
        const print::RecordedDocument& d = r->documents().back();
        const QStringList t = d.texts();
        EXPECT_TRUE(gTitreEtat.contains(QString("(layout %1)").arg(disposition + 1))) << gTitreEtat.toStdString();
        EXPECT_TRUE(gTitreEtat.endsWith("Claire Martin   EUR"));
        EXPECT_TRUE(t.contains("12.50"));
        EXPECT_TRUE(t.contains("Cave"));
        bool bande = false;
        for (const print::Drawn& x : d.items)
            bande |= x.kind == print::Drawn::Box && x.filled && x.color == print::RGB(192, 192, 192) &&
                     x.x == m.Gauche && x.x2 == m.DroiteImpr && x.y2 - x.y == 360;
        EXPECT_TRUE(bande);
        EXPECT_EQ(d.pages, 1);
    }
}

// A report sorted by a column header comes out in that order on paper, in
// CSV and in XML, as the spreadsheet export reads it from the list.
TEST_F(Impression, EveryOutputFollowsTheOrderShown)
{
    Stock({.cru = kVignes});
    Stock({.cru = kOrme, .mil = k2018});
    Stock({.cru = kLatour, .qte = 2});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    f->ListView1_ColumnClick(4);
    f->ListView1_ColumnClick(4);  // the wines from Z to A
    QStringList montre;
    for (int i = 0; i < f->ListView1->topLevelItemCount(); ++i)
        montre << f->ListView1->topLevelItem(i)->text(4).replace(QChar(0xA0), u' ');
    ASSERT_EQ(montre.size(), 3);
    ASSERT_NE(montre.first(), QStringLiteral("D'Orme"));
    // Where each wine comes in a text, in the order of the list.
    auto ordre = [&montre](const QString& texte) {
        QList<qsizetype> places;
        for (const QString& vin : montre)
            places << texte.indexOf(vin.split(QRegularExpression(QStringLiteral("[ ']"))).last());
        return places;
    };
    auto croissant = [](const QList<qsizetype>& places) {
        for (qsizetype i = 0; i < places.size(); ++i)
            if (places[i] < 0 || (i > 0 && places[i] <= places[i - 1]))
                return false;
        return true;
    };
    const QString csv = QString::fromUtf8(f->LignesExport(";", ".")).replace(QChar(0xA0), u' ');
    EXPECT_TRUE(croissant(ordre(csv))) << csv.toStdString();
    const QString xml = QString::fromLatin1(TexteXml(*f, QString())).replace(QChar(0xA0), u' ');
    EXPECT_TRUE(croissant(ordre(xml))) << xml.toStdString();
    BteAvert b(f);
    b.Load();
    ASSERT_TRUE(b.ImprimerEtat());
    const QString imprime = r->documents().back().texts().join(u'\n').replace(QChar(0xA0), u' ');
    EXPECT_TRUE(croissant(ordre(imprime))) << imprime.toStdString();
}

// In every language: a long header stops short of the page number, each
// fixed column's title stays between its rules, and a location is printed
// whole within its column, smaller when it must.
TEST_F(Impression, HeaderTitlesAndLocationKeepToTheirPlaces)
{
    Stock({.qte = 12, .prix = 12.5, .empl = "Cellar, shelf 3"});
    cnx.Execute("UPDATE Client SET Nom = 'de la Tour-Saint-Aubin-sur-Mer', Prénom = 'Marie-Claire-Eugenie' "
                "WHERE Cli_Id = 1");
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    print::RecordingPrinter* r = Enregistreur();
    // The width of a text as the printer drew it.
    auto largeur = [](const print::Drawn& x) {
        print::RecordingPrinter mesure;
        mesure.SetFontName(x.fontName);
        mesure.SetFontSize(x.fontSize);
        mesure.SetFontBold(x.bold);
        return mesure.TextWidth(x.text);
    };
    for (const char* langue : {"French", "English", "Spanish"}) {
        SCOPED_TRACE(langue);
        gFicLang = folder->file(QString::fromLatin1(langue) + QStringLiteral(".lang"));
        Ouvre("0");
        {
            BteAvert b(f);
            b.Load();
            ASSERT_TRUE(b.ImprimerEtat());
        }
        f->Unload();
        delete f;
        f = nullptr;
        const Rec_MiseEnPage& m = gMiseEnPage;
        const print::RecordedDocument& d = r->documents().back();
        const QString page = Lire_Lang(QStringLiteral("BteAvert0402tit"));
        const print::Drawn *entete = nullptr, *numero = nullptr, *empl = nullptr, *quantite = nullptr;
        std::vector<const print::Drawn*> titres;
        for (const print::Drawn& x : d.items) {
            if (x.kind != print::Drawn::Text)
                continue;
            if (x.text.startsWith(page))
                numero = &x;
            else if (!entete && x.text.contains(QStringLiteral("Marie")))
                entete = &x;
            else if (x.text.startsWith(QStringLiteral("Cellar")))
                empl = &x;
            else if (x.text == QStringLiteral("12"))
                quantite = &x;
            else if (numero && !empl && x.x >= m.PosEmpl)
                titres.push_back(&x);
        }
        ASSERT_TRUE(entete && numero && empl && quantite);
        EXPECT_LT(entete->x + largeur(*entete), numero->x);
        EXPECT_EQ(empl->text, QStringLiteral("Cellar, shelf 3"));
        // Within its own column when smaller print allows.
        EXPECT_LT(empl->x + largeur(*empl), m.PosQte);
        ASSERT_EQ(titres.size(), 3u);
        const std::pair<int, int> colonnes[] = {
            {m.PosEmpl, m.PosEmpl + m.LargEmpl}, {m.PosQte, m.PosQte + m.LargQte}, {m.PosPrix, m.DroiteImpr}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_GT(titres[i]->x, colonnes[i].first) << titres[i]->text.toStdString();
            EXPECT_LT(titres[i]->x + largeur(*titres[i]), colonnes[i].second)
                << titres[i]->text.toStdString();
        }
    }
}

// The cells of a row: a blank vintage ".", a blank quantity 0, a price typed
// with a comma; the date level of the entries takes no column.
TEST_F(Impression, CellsAndTheDateLevel)
{
    cnx.Execute("INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('.', 3, 'x')");
    Stock({.mil = 3, .prix = 12.5});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    ASSERT_EQ(gNbLignesEtat, 1);
    gLignesEtat(1).PrixUn = "12,5";
    gLignesEtat(1).QtéCnt = "0";
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    const print::RecordedDocument& d = r->documents().back();
    const Rec_MiseEnPage& m = gMiseEnPage;
    const double yLigne = m.Haut + 1020;  // the first row
    QStringList ligne;
    for (const print::Drawn& x : d.items)
        if (x.kind == print::Drawn::Text && std::abs(x.y - yLigne) < 1)
            ligne << x.text;
    // Container, vintage, colour, appellation, wine, location, quantity, price.
    EXPECT_EQ(ligne, (QStringList{"Bouteille", " ", "Rouge", QString::fromUtf8("Médoc"), "Latour", "Cave", " ",
                                  "12.50"}));
    f->Unload();
    delete f;
    f = nullptr;

    // Entries ordered by date: the date level first, with no column.
    const etat::Ligne l{.mil = 3};
    Mouvement(true, l, 42000);
    Setting_Save(gSetting, "intTriDate", "1");
    Setting_Save(gSetting, "Fvadu5Tri1", "0");
    gDateDebut = 41000;
    gDateFin = 43000;
    Ouvre("1");
    ASSERT_EQ(gNiveau1, "Date");
    BteAvert b(f);
    b.Load();
    ASSERT_TRUE(b.ImprimerEtat());
    EXPECT_EQ(b.reglesNiveaux()[0], m.Gauche);
    EXPECT_EQ(b.reglesNiveaux()[1], m.Gauche + m.LargCnt);
    for (const QString& t : r->documents().back().texts())
        EXPECT_FALSE(t.contains("27/12/2014")) << t.toStdString();  // the day 42000
}

// Page breaks: every row printed once, the heading on every page, the last
// row never opening a page of its own.
TEST_F(Impression, LongReportBreaksPages)
{
    DeuxCentsLignes();
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    ASSERT_EQ(gNbLignesEtat, 200);
    auto rangs = [](const QStringList& textes) {
        QStringList l;
        for (const QString& t : textes)
            if (t.startsWith("Rang "))
                l << t;
        return l;
    };
    auto imprime = [&] {
        BteAvert b(f);
        b.Load();
        EXPECT_TRUE(b.ImprimerEtat());
        return r->documents().back();
    };
    const print::RecordedDocument d = imprime();
    ASSERT_GE(d.pages, 3);
    const int parPage = int(rangs(d.texts(1)).size());
    QStringList tous;
    for (int page = 1; page <= d.pages; ++page) {
        const QStringList t = d.texts(page);
        if (page < d.pages) {
            EXPECT_EQ(rangs(t).size(), parPage) << page;
        }
        EXPECT_TRUE(t.join(u'|').contains(QRegularExpression(QString("Page +%1(\\||$)").arg(page)))) << page;
        EXPECT_TRUE(t.contains("Location")) << page;
        tous << rangs(t);
    }
    EXPECT_EQ(tous.size(), 200);
    EXPECT_EQ(QSet<QString>(tous.begin(), tous.end()).size(), 200);
    // No row below the bottom limit.
    for (const print::Drawn& x : d.items)
        if (x.kind == print::Drawn::Text && x.text.startsWith("Rang ")) {
            EXPECT_LE(x.y + 200, gMiseEnPage.BasImpr) << x.text.toStdString();
        }

    // One row more than two pages hold opens a third; exactly two pages of
    // rows make two pages.
    for (int n : {2 * parPage + 1, 2 * parPage}) {
        SCOPED_TRACE(n);
        f->Unload();
        delete f;
        f = nullptr;
        cnx.Execute("DELETE FROM Solde WHERE Sol_Id > ?", {n});
        Ouvre("0");
        ASSERT_EQ(gNbLignesEtat, n);
        const print::RecordedDocument e = imprime();
        EXPECT_EQ(e.pages, n == 2 * parPage ? 2 : 3);
        EXPECT_EQ(rangs(e.texts(e.pages)).size(), n == 2 * parPage ? parPage : 1);
    }
}

// The same report to a PDF file, read back as text.
TEST_F(Impression, LongReportAsPdf)
{
    DeuxCentsLignes();
    const QString pdf = folder->file("etat.pdf");
    auto p = std::make_unique<print::PdfPrinter>(pdf);
    p->SetPaperSize(print::vbPRPSA4);
    print::SetPrinter(std::move(p));
    Ouvre("0");
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    QProcess texte;
    texte.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(texte.waitForFinished(20000));
    const QStringList pages = QString::fromUtf8(texte.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
    // Rows of a page on the recorder, for the same page.
    auto r = std::make_unique<print::RecordingPrinter>();
    print::RecordingPrinter* enr = r.get();
    print::SetPrinter(std::move(r));
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    ASSERT_EQ(pages.size(), enr->documents().back().pages);
    QStringList tous;
    const QRegularExpression rang("Rang \\d{3}");
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QRegularExpression(QString("Page +%1\\b").arg(i + 1)))) << i;
        EXPECT_TRUE(pages[i].contains("Claire Martin")) << i;
        EXPECT_TRUE(pages[i].contains("Location")) << i;
        for (auto it = rang.globalMatch(pages[i]); it.hasNext();)
            tous << it.next().captured();
    }
    tous.sort();
    EXPECT_EQ(tous.size(), 200);
    EXPECT_EQ(tous.first(), "Rang 001");
    EXPECT_EQ(tous.last(), "Rang 200");
    EXPECT_EQ(tous.removeDuplicates(), 0);
}

TEST_F(Impression, CancelAndFailure)
{
    Stock({});
    Ouvre("0");
    print::RecordingPrinter* r = Enregistreur();
    {
        BteAvert b(f);
        b.Load();
        bool annule = false;
        QTimer::singleShot(0, &b, [&] {
            annule = true;
            b.Annul_Click();
        });
        const bool fait = b.ImprimerEtat();
        EXPECT_TRUE(annule);
        EXPECT_FALSE(fait);
        ASSERT_FALSE(r->documents().empty());
        EXPECT_TRUE(r->documents().back().killed);
    }
    // A printer failing half-way: reported, the job dropped, the program goes on.
    auto panne = std::make_unique<ImprimanteEnPanne>(3);
    auto* p = panne.get();
    print::SetPrinter(std::move(panne));
    p->SetDuplex(print::vbPRDPSimplex);
    ui::ModalScript script;
    script.window("Fvadu20", [](QWidget* w) { w->hide(); });
    BteAvert b(f);
    b.Load();
    b.R_V->setChecked(true);
    EXPECT_FALSE(b.ImprimerEtat());
    EXPECT_TRUE(script.done());
    EXPECT_EQ(p->abandons, 1);
    EXPECT_EQ(p->Duplex(), print::vbPRDPSimplex);
}

// Two-sided printing asks 2 on a wide page and 3 on a high one, and gives the
// printer its setting back; a wide page exchanges the margins.
TEST_F(Impression, DuplexAndOrientation)
{
    Stock({});
    Ouvre("0");
    struct Cas {
        QSizeF page;
        int duplex;
    };
    for (const Cas& c : {Cas{QSizeF(16838, 11906), print::vbPRDPLongEdge}, Cas{QSizeF(11906, 16838), print::vbPRDPShortEdge}}) {
        SCOPED_TRACE(c.duplex);
        print::RecordingPrinter* r = Enregistreur(c.page);
        r->SetDuplex(print::vbPRDPSimplex);
        BteAvert b(f);
        b.Load();
        const Rec_MiseEnPage avant = gMiseEnPage;
        b.R_V->setChecked(true);
        int duplexPendant = 0;
        QTimer::singleShot(0, &b, [&] {
            QTimer::singleShot(0, &b, [&] { duplexPendant = print::CurrentPrinter().Duplex(); });
        });
        ASSERT_TRUE(b.ImprimerEtat());
        EXPECT_EQ(duplexPendant, c.duplex);
        EXPECT_EQ(r->Duplex(), print::vbPRDPSimplex);
        const bool large = c.page.width() > c.page.height();
        EXPECT_EQ(gMiseEnPage.Gauche, large ? avant.Haut : avant.Gauche);
        EXPECT_EQ(gMiseEnPage.Bas, large ? avant.Droite : avant.Bas);
    }
}

// The header of the printout: the subtitle, the filter's words, the layout
// number (none for the reports by criteria, merged or not), today, the mode's
// title (none for the wines to take out), the owner and the currency.
TEST_F(Impression, HeaderPieces)
{
    vb::setToday(QDate(2024, 6, 15));
    const int id = Stock({.qte = 2, .avant = 202312});
    Cellules(id, Casier("Alpha"), 3);
    EtatCave::Ouvre();
    Enregistreur();
    struct Cas {
        const char* mode;
        const char* filtre;
        int refFin;
        QStringList presents;
        QStringList absents;
    };
    const Cas cas[] = {
        {"0", "2", 202405, {"' to drink before 05/2024 (layout 3)      15/06/2024    Stock of the cellar   Claire Martin   EUR"}, {}},
        {"9", "0", 0, {"' (layout 3)      15/06/2024   Claire Martin"}, {"Wines to take out"}},
        {"5", "0", 0, {"15/06/2024    Stock by criteria"}, {"(layout"}},
        {"C", "0", 0, {"15/06/2024    Stock by criteria"}, {"(layout"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.mode);
        gFiltreBoire = c.filtre;
        gRefFin = c.refFin;
        if (EstModeCriteres(c.mode)) {
            gModeEtat = c.mode;
            gCliId = kClaire;
            for (int i = 0; i < 7; ++i)
                gCriteres[i] = vb::Fixed(QStringList{"Country", "Region", "Colour", "Appellation", "Wine", "Vintage",
                                                     "Container"}[i], 14) + ": ";
            gNbCriteres = 7;
            qqEtat_Sp();
            Ouvrir();
        } else {
            Setting_Save(gSetting, QStringLiteral("Fvadu5Tri") + c.mode, "2");
            Ouvre(c.mode);
        }
        const int16_t nbCriteres = gNbCriteres;
        ui::ModalScript script;
        script.window("BteAvert", [](QWidget* w) { static_cast<BteAvert*>(w)->Continuer_Click(); });
        f->MImp->trigger();
        EXPECT_TRUE(script.done());
        for (const QString& t : c.presents)
            EXPECT_TRUE(gTitreEtat.contains(t)) << gTitreEtat.toStdString() << " / " << t.toStdString();
        for (const QString& t : c.absents)
            EXPECT_FALSE(gTitreEtat.contains(t)) << gTitreEtat.toStdString() << " / " << t.toStdString();
        if (EstModeCriteres(c.mode)) {
            EXPECT_EQ(gCodeImpr, 11);
            EXPECT_EQ(gNbCriteres, nbCriteres);
        } else {
            EXPECT_EQ(gNbCriteres, 5);
        }
        f->Unload();
        delete f;
        f = nullptr;
    }
    gFiltreBoire = "0";
    vb::setToday(QDate());
}

// A place too long for its column runs on, but stops short of the quantity:
// in the smallest print, then cut with an ellipsis.
TEST_F(Impression, LongPlaceStopsBeforeTheQuantity)
{
    const QString longue = "Cellar, bottom shelf of the north wall";
    Stock({.qte = 12, .empl = "Cellar, bottom shelf of the north wall"});
    EtatCave::Ouvre();
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    const print::Drawn* place = nullptr;
    const print::Drawn* quantite = nullptr;
    for (const print::Drawn& x : r->documents().back().items) {
        if (x.kind == print::Drawn::Text && x.text.startsWith("Cellar"))
            place = &x;
        if (x.kind == print::Drawn::Text && x.text == "12")
            quantite = &x;
    }
    ASSERT_TRUE(place && quantite);
    ASSERT_TRUE(place->text.endsWith(QChar(0x2026)));
    EXPECT_TRUE(longue.startsWith(place->text.chopped(1)));
    EXPECT_LT(place->text.size(), longue.size());
    EXPECT_EQ(place->fontSize, 6);
    r->SetFontName(place->fontName);
    r->SetFontSize(place->fontSize);
    EXPECT_LT(place->x + r->TextWidth(place->text), quantite->x);
    EXPECT_GT(place->x + r->TextWidth(place->text), gMiseEnPage.PosQte);  // it ran on
}

// A row without a wine name prints none; a printable width so small that no
// header size fits prints at 4 points; no printer: an error report, no page.
TEST_F(Impression, BlankNameTinyPageAndNoPrinter)
{
    Stock({.cru = kLatour});
    Stock({.cru = kOrme, .mil = k2018});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    gLignesEtat(2).CruLib.clear();
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    EXPECT_EQ(r->documents().back().texts().count("Latour"), 1);

    Setting_Save(gSetting, "PrinterWidth", "60");
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    double plusPetite = 100;
    for (const print::Drawn& x : r->documents().back().items)
        if (x.kind == print::Drawn::Text)
            plusPetite = std::min(plusPetite, x.fontSize);
    EXPECT_EQ(plusPetite, 4);

    print::SetPrinter(std::make_unique<print::SystemPrinter>("No such printer"));
    ui::ModalScript script;
    script.window("Fvadu20", [](QWidget* w) { w->hide(); });
    BteAvert b(f);
    b.Load();
    EXPECT_FALSE(b.ImprimerEtat());
    EXPECT_TRUE(script.done());
    // The print command offers the printer choice first, as every printout does.
    script.message(ui::vbOK, Lire_Lang("Mvadu10058mes")).window("PrintDialog", [](QWidget* w) { w->hide(); });
    f->MImp->trigger();
    EXPECT_TRUE(script.done());
}

}  // namespace
