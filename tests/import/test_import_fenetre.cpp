// The import window: pairing of fields, the questions of a run, its choices,
// stopping and resuming.
#include <QtCore/QStringEncoder>
#include <QtGui/QCloseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <functional>

#include "ImportBase.h"
#include "base/EtatRapport.h"
#include "base/Saisie.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Requetes.h"

using namespace importtest;

namespace {

class ImpExpTest : public ImportBaseTest {};

TEST_F(ImpExpTest, AFieldWithoutColumnIsAskedOnceForEveryLine)
{
    ParametresImport p;
    p.fichier = Csv(QStringLiteral("Latour;6\nMargaux;3\n"));
    p.titres = false;
    p.nbColonnes = 2;
    p.appariement.colonne[5] = 0;
    p.appariement.colonne[14] = 1;
    p.cliId = 1;
    p.devId = 1;
    QStringList demandes;
    DialoguesImport d;
    d.demande = [&demandes](const QString& libelle, QString& valeur) {
        demandes << libelle;
        valeur = QStringLiteral("Valeur");
        return true;
    };
    const ResultatImport r = ImporterFichier(p, d);
    EXPECT_EQ(demandes.size(), 6);  // country, region, supplier, colour, container, classification
    EXPECT_EQ(r.traites, 2);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 2);

    // Abandoning there starts nothing.
    d.demande = [](const QString&, QString&) { return false; };
    const ResultatImport r2 = ImporterFichier(p, d);
    EXPECT_FALSE(r2.lance);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 2);
}

class LibErrTest : public ImportBaseTest {};

// The correction window shows the line in hand; asked before the first line,
// it shows none and its Abandon cancels the import.
TEST_F(LibErrTest, CorrectionWindowWithOrWithoutALine)
{
    const QString couleur = Lire_Lang(QStringLiteral("Import0058lst"));
    struct Cas {
        QString ligne;
        const char* suite;
        const char* abandon;
    };
    for (const Cas& c : {Cas{QStringLiteral("France;Latour;;6"), "Import2090lab", "Import0322btn"},
                         Cas{QString(), "Import2168lab", "Import2170btn"}}) {
        gLigneImport = c.ligne;
        ui::ModalScript script;
        script.window(QStringLiteral("LibErr"), [&](QWidget* w) {
            auto* f = static_cast<LibErr*>(w);
            EXPECT_EQ(f->lblEnr->isVisibleTo(f), !c.ligne.isEmpty());
            EXPECT_EQ(f->lblEnr->text(), c.ligne);
            EXPECT_TRUE(f->Label1->text().contains(couleur));
            EXPECT_TRUE(f->Label1->text().endsWith(Lire_Lang(QString::fromLatin1(c.suite))));
            EXPECT_EQ(f->btnAbd->text(), Lire_Lang(QString::fromLatin1(c.abandon)));
            f->txtLib->setText(QStringLiteral("  Rouge "));
            f->btnEnr->click();
        });
        QString valeur;
        EXPECT_TRUE(LibErr::Demande(couleur, valeur));
        EXPECT_EQ(valeur, QStringLiteral("Rouge"));
        EXPECT_TRUE(script.done());
    }
    gLigneImport.clear();
}

TEST_F(ImpExpTest, WindowPairsFieldsWithColumns)
{
    const QString chemin = Csv(kTitres + Ligne("Latour"));
    ImpExp f;
    f.Load();
    ASSERT_EQ(f.lstNom->count(), 17);
    for (int n = 1; n <= 17; ++n)
        EXPECT_EQ(f.lstNom->item(n - 1)->text(), QStringLiteral("%1 ").arg(n, 2, 10, QChar(u'0')) +
                                                     Lire_Lang(QString::fromLatin1(kLibellesImport[n])));
    EXPECT_TRUE(f.chkTitres->isChecked());
    EXPECT_FALSE(f.btnAct->isEnabled());
    f.btnImport->click();
    f.txtCSV->setText(chemin);
    f.btnAct->click();
    ASSERT_EQ(f.lstData->count(), 13);
    EXPECT_EQ(f.lstData->item(4)->text(), QStringLiteral("vin"));

    // Paired by keyboard: the field, Tab, the column, Tab to ">>", Space.
    f.show();
    QApplication::setActiveWindow(&f);
    f.lstNom->setFocus();
    f.lstNom->setCurrentRow(4);
    QTest::keyClick(f.lstNom, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.lstData);
    f.lstData->setCurrentRow(0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(f.lstData, Qt::Key_Down);
    QTest::keyClick(f.lstData, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.btnIn);
    QTest::keyClick(f.btnIn, Qt::Key_Space);
    ASSERT_EQ(f.lstRes->count(), 1);
    EXPECT_EQ(f.lstRes->item(0)->text(), QStringLiteral("05 ") + Lire_Lang(QStringLiteral("Import0064lst")) +
                                             QStringLiteral(" = vin"));
    EXPECT_EQ(f.appariement.colonne[5], 4);
    EXPECT_EQ(f.lstNom->count(), 16);
    f.lstRes->setCurrentRow(0);
    f.btnOut->click();
    EXPECT_EQ(f.lstNom->item(4)->text().left(2), QStringLiteral("05"));
    EXPECT_EQ(f.appariement.colonne[5], -1);

    // A new sample clears every pairing; unticked, the first line is the sample.
    for (int n : {1, 5, 17}) {
        f.lstNom->setCurrentRow(f.lstNom->count() - 1);
        f.lstData->setCurrentRow(n % 13);
        f.btnIn->click();
    }
    ASSERT_EQ(f.lstRes->count(), 3);
    f.chkTitres->setChecked(false);
    EXPECT_TRUE(f.btnAct->isEnabled());
    f.btnAct->click();
    EXPECT_EQ(f.lstRes->count(), 0);
    EXPECT_EQ(f.lstNom->count(), 17);
    for (int n = 1; n <= 17; ++n)
        EXPECT_EQ(f.appariement.colonne[n], -1);
    f.chkTitres->setChecked(true);

    // F1 shows the import's help page.
    int aide = 0;
    FormBase::AfficheAide = [&aide](int id) { aide = id; };
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &f1);
    FormBase::AfficheAide = nullptr;
    EXPECT_EQ(aide, 1002);

    // No column chosen: a message, no pairing.
    f.lstNom->setCurrentRow(0);
    f.lstData->setCurrentRow(-1);
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2004mes")));
        f.btnIn->click();
    }
    EXPECT_EQ(f.lstRes->count(), 0);

    // No file named (told to choose one, its button given the focus, the
    // lists as they were) or a missing one (told with its name, the lists
    // emptied): the window stays.
    const std::pair<QString, QString> absents[] = {
        {QStringLiteral("  "), Lire_Lang(QStringLiteral("Import2446mes"))},
        {folder->file(QStringLiteral("absent.csv")), Lire_Lang(QStringLiteral("Import2002mes"))},
    };
    for (const auto& [nom, message] : absents) {
        const int champs = f.lstData->count();
        f.txtCSV->setText(nom);
        f.btnAct->setEnabled(true);
        ui::ModalScript script;
        script.message(ui::vbOK, message, [&nom](const ui::ModalCall& m) {
            EXPECT_FALSE(m.text.contains(QStringLiteral("()"))) << m.text.toStdString();
            if (!nom.trimmed().isEmpty())
                EXPECT_TRUE(m.text.contains(nom)) << m.text.toStdString();
        });
        f.btnAct->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(f.estCharge());
        if (nom.trimmed().isEmpty()) {
            EXPECT_EQ(f.lstData->count(), champs);
            EXPECT_EQ(f.focusWidget(), f.btnCSVXML);
            // The reader itself says the same.
            QStringList lus;
            QString raison;
            EXPECT_FALSE(LireEchantillon(nom, lus, raison));
            EXPECT_EQ(raison, message);
        } else {
            EXPECT_EQ(f.lstData->count(), 0);
        }
    }
    f.Unload();
    // The window reopens where it was left.
    ImpExp g;
    EXPECT_EQ(testsupport::ChargeALaPlaceGardee(g, "Export"), QPoint(10, 20));
    g.Unload();
}

// A line abandoned at its first question is asked nothing more, logged and
// counted once; closing the correction window abandons the line.
TEST_F(LibErrTest, AnAbandonedLineIsAskedOnceAndLoggedOnce)
{
    ParametresImport p = Parametres(
        Csv(QStringLiteral(";Bordeaux;Pauillac;Cave;Latour;;Bouteille;2015;Cru;9;0;4;4\n"
                           "France;Bordeaux;Pauillac;Cave;Margaux;Rouge;Bouteille;2015;Cru;9;0;4;4\n")),
        false);
    QStringList demandes;
    DialoguesImport d;
    d.demande = [&demandes](const QString& libelle, QString&) {
        demandes << libelle;
        return false;
    };
    const ResultatImport r = ImporterFichier(p, d);
    EXPECT_EQ(demandes, QStringList{Lire_Lang(QStringLiteral("Import1992lst"))});
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(r.traites, 1);
    EXPECT_EQ(Journal(r).count(QStringLiteral("Latour")), 1);
    EXPECT_EQ(Rangees("SELECT trim(CruLib) FROM Cru"), QStringLiteral("Margaux"));

    // The window's close box is an abandon.
    gLigneImport = QStringLiteral(";Bordeaux");
    ui::ModalScript script;
    script.window(QStringLiteral("LibErr"), [](QWidget* w) {
        static_cast<LibErr*>(w)->txtLib->setText(QStringLiteral("France"));
        w->close();
    });
    QString valeur;
    EXPECT_FALSE(LibErr::Demande(Lire_Lang(QStringLiteral("Import1992lst")), valeur));
    EXPECT_TRUE(script.done());
    gLigneImport.clear();
}

class ChoixCliTest : public ImportBaseTest {};

// The run from the window: with two owners the owner's choice, then the
// currency's, which refuses a rate of zero; the closing message names the log.
// Closing either choice starts nothing; while the run goes on the window
// does not close.
TEST_F(ChoixCliTest, WindowRunsTheImportThroughTheOwnerAndCurrencyChoices)
{
    Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) VALUES "
        "('Nulle','ZZZ',0,-1,'0',4,'x')");
    const QString chemin = Csv(kTitres + Ligne("Latour") + QStringLiteral("a;b\n"));
    ImpExp f;
    Ouvre(f, chemin);

    // Closing the owner's choice (Escape) or the currency's starts nothing.
    for (const char* ferme : {"ChoixCli", "ChoixDev"}) {
        ui::ModalScript script;
        script.window(QStringLiteral("ChoixCli"), [&](QWidget* w) {
            if (QLatin1String(ferme) == QLatin1String("ChoixCli")) {
                QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &echap);
            } else {
                Choisit(w, "Eva");
            }
        });
        if (QLatin1String(ferme) == QLatin1String("ChoixDev"))
            script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { w->close(); });
        f.btnValider->click();
        EXPECT_TRUE(script.done()) << ferme;
        EXPECT_TRUE(f.btnValider->isEnabled());
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 0);
        EXPECT_FALSE(QFile::exists(folder->file(Lire_Lang(QStringLiteral("Import2014fic")))));
    }

    ui::ModalScript script;
    script.window(QStringLiteral("ChoixCli"), [&](QWidget* w) { Choisit(w, "Eva"); });
    script.window(QStringLiteral("ChoixDev"), [&](QWidget* w) {
        // A rate of zero is refused, the window stays for another choice.
        ui::ModalScript refus;
        refus.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2152mes")));
        Choisit(w, "ZZZ");
        EXPECT_TRUE(refus.done());
        EXPECT_TRUE(static_cast<ChoixImport*>(w)->estCharge());
        Choisit(w, "USD");
    });
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")), [&f](const ui::ModalCall&) {
        EXPECT_FALSE(f.Unload());  // not while the run goes on
        EXPECT_FALSE(f.btnFermer->isEnabled());
    });
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [this](const ui::ModalCall& m) {
        EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2032mes")) + QStringLiteral(" 1")));
        EXPECT_TRUE(m.text.contains(folder->file(Lire_Lang(QStringLiteral("Import2014fic")))));
    });
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(f.estCharge());
    EXPECT_FALSE(f.btnValider->isEnabled());
    EXPECT_TRUE(f.btnFermer->isEnabled());
    EXPECT_EQ(f.lblNbL->text().trimmed(), QStringLiteral("3"));
    EXPECT_EQ(f.lblNbT->text().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(SqlValeur("SELECT Cli_Id || '|' || PrixUE FROM Solde").toString(), QStringLiteral("2|6.25"));

    // A file gone since its sample was read: the message, the window stays.
    QFile::remove(chemin);
    f.btnImport->click();
    {
        ui::ModalScript absent;
        absent.window(QStringLiteral("ChoixCli"), [&](QWidget* w) { Choisit(w, "Jean"); });
        absent.window(QStringLiteral("ChoixDev"), [&](QWidget* w) { Choisit(w, "EUR"); });
        absent.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2002mes")));
        f.btnValider->click();
        EXPECT_TRUE(absent.done());
    }
    EXPECT_TRUE(f.estCharge());
    EXPECT_TRUE(f.btnValider->isEnabled());
    f.Unload();
}

// The file dialog says which way the file goes; the owner's and currency's
// choices are titled in words.
TEST_F(ImpExpTest, DialogsAndChoicesAreTitledInWords)
{
    Titre_Appli();
    ImpExp f;
    f.Load();
    struct Cas {
        QPushButton* sens;
        const char* cle;
    } cas[] = {{f.btnImport, "Import2006tit"}, {f.btnExport, "Import2118tit"}};
    for (const Cas& c : cas) {
        c.sens->click();
        ui::ModalScript script;
        if (c.sens == f.btnImport)
            script.openFile(QString());
        else
            script.saveFile(QString());
        f.btnCSVXML->click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, TitreFenetre(Lire_Lang(QString::fromLatin1(c.cle))));
        // No file named yet: the dialog opens where the export's does, the cellar's folder
        // (the documents for a server's, or for one in the program's own folder).
        EXPECT_EQ(script.shown()[0].defaultText, surServeur ? DossierDocuments() : DossierPropose(fichier));
    }
    f.Unload();
    for (const auto genre : {ChoixImport::Proprietaire, ChoixImport::Monnaie}) {
        ChoixImport choix(genre);
        choix.Load();
        EXPECT_EQ(choix.windowTitle(), TitreFenetre(Lire_Lang(genre == ChoixImport::Proprietaire
                                                                  ? QStringLiteral("Import2098tit")
                                                                  : QStringLiteral("Import2092tit"))));
        choix.Unload();
    }
}

// A second run asks its questions for every line as the first did: without
// the line in hand of the run before, its Abandon cancelling the import.
TEST_F(LibErrTest, EveryRunAsksItsUpFrontQuestionsWithoutALine)
{
    ParametresImport p = Parametres(Csv(kTitres + Ligne("Latour")));
    p.appariement.colonne[6] = -1;  // the colour, asked once for every line
    for (int run = 1; run <= 2; ++run) {
        ui::ModalScript script;
        script.window(QStringLiteral("LibErr"), [](QWidget* w) {
            auto* f = static_cast<LibErr*>(w);
            EXPECT_FALSE(f->lblEnr->isVisibleTo(f));
            EXPECT_EQ(f->btnAbd->text(), Lire_Lang(QStringLiteral("Import2170btn")));
            f->txtLib->setText(QStringLiteral("Rouge"));
            f->btnEnr->click();
        });
        const ResultatImport r = ImporterFichier(p);
        EXPECT_TRUE(script.done()) << run;
        EXPECT_EQ(r.traites, 1) << run;
    }
}

// At a refused line the user may go on being told, have the next ones refused
// without a word, or stop the run there. A stopped run resumes at its line,
// offered by the window, and every line is stored once.
TEST_F(ImpExpTest, ARefusedLineOffersToRefuseTheNextSilentlyOrToStop)
{
    const QString faux = QStringLiteral("a;b\n");
    // Lines: 1 titles, 2 Alpha, 3 wrong, 4 Beta, 5 and 6 wrong, 7 Gamma.
    const QString contenu = kTitres + Ligne("Alpha") + faux + Ligne("Beta") + faux + faux + Ligne("Gamma");
    const QString offre = Lire_Lang(QStringLiteral("Import2300mes"));
    {
        ui::ModalScript script;
        script.message(ui::vbNo, offre);
        const ResultatImport r = Importe(contenu);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(r.rejets, 3);
        EXPECT_EQ(r.reprise, 0);
        EXPECT_EQ(Journal(r).count(QStringLiteral("#-- ")), 4);
    }
    const ParametresImport p = Parametres(Csv(contenu));
    {
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" 3"));
        script.message(ui::vbCancel, Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" 5"));
        const ResultatImport r = ImporterFichier(p);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(r.reprise, 5);
        EXPECT_EQ(r.stockees, 2);
        EXPECT_EQ(r.rejets, 1);
        // Titles note, the refused line, where the run stopped.
        EXPECT_EQ(Journal(r).count(QStringLiteral("#-- ")), 3);
        EXPECT_TRUE(Journal(r).contains(Lire_Lang(QStringLiteral("Import2392mes"), {{"|1", "5"}})));
        int stockees = 0;
        EXPECT_EQ(RepriseImport(p.fichier, &stockees), 5);
        EXPECT_EQ(stockees, 2);
    }
    // The window offers to resume there.
    ImpExp f;
    Ouvre(f, p.fichier);
    {
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2320mes"), {{"|1", "5"}, {"|2", "2"}}));
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbNo, Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" 5"));
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2032mes")) + QStringLiteral(" 2")));
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    f.Unload();
    EXPECT_EQ(RepriseImport(p.fichier), 0);
    // Each wine twice: once by the first run, once by the stopped run and its resumption.
    EXPECT_EQ(Rangees("SELECT trim(CruLib), QtéCnt FROM Solde S JOIN Cru C ON C.Cru_Id = S.Cru_Id ORDER BY CruLib",
                      QStringLiteral(":")),
              QStringLiteral("Alpha:8,Beta:8,Gamma:8"));
}

// On a full disk the import stops, says how far it went with the cellar's
// name, logs the lines refused before; run again, it resumes where it stopped
// and every line is stored once.
TEST_F(ImpExpTest, AFullDiskStopsTheImportWhichResumesWhereItStopped)
{
    VADU_FICHIER_SEUL("a full disk under the cellar file");
    testsupport::DisquePlein disque(folder->file(QStringLiteral("plein")), -1, "16m");
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    DB_Close();
    const QString cave = folder->file(QStringLiteral("plein/cave.mdb"));
    ASSERT_TRUE(QFile::copy(fichier, cave));
    fichier = gFicPath = gFicOuvert = cave;
    Setting_Open();
    // Lines 2 to 6 stored and committed (the refusal's message commits), then
    // more lines than the disk holds.
    constexpr int kVins = 3000;
    QString contenu = kTitres;
    for (int i = 0; i < kVins; ++i) {
        if (i == 5)
            contenu += QStringLiteral("a;b\n");
        contenu += Ligne(qPrintable(QStringLiteral("Vin %1").arg(i)));
    }
    const QString csv = Csv(contenu);
    disque.remplit(400 * 1024);

    ImpExp f;
    Ouvre(f, csv);
    auto choix = [](ui::ModalScript& script) {
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
    };
    {
        ui::ModalScript script;
        choix(script);
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
        script.message(ui::vbOK, QString(), [&](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.startsWith(
                Lire_Lang(QStringLiteral("Import2330mes"), {{"|1", "5"}, {"|2", "8"}, {"|3", cave}})))
                << m.text.toStdString();
            EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2032mes")) + QStringLiteral(" 1")));
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 5);
    EXPECT_EQ(disque.restes().filter(QStringLiteral("cave")),
              (QStringList{QStringLiteral(".cave.mdb.lock"), QStringLiteral("cave.mdb")}));
    QFile log(QFileInfo(csv).absolutePath() + u'/' + Lire_Lang(QStringLiteral("Import2014fic")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString journal = QString::fromUtf8(log.readAll());
    EXPECT_EQ(journal.count(QStringLiteral("#-- ")), 3);
    EXPECT_TRUE(journal.contains(Lire_Lang(QStringLiteral("Import2392mes"), {{"|1", "8"}})));

    // Room again: the window offers to resume at line 8.
    disque.remplit(-1);
    f.btnImport->click();
    {
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2320mes"), {{"|1", "8"}, {"|2", "5"}}));
        choix(script);
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    f.Unload();
    DB_Close();
    EXPECT_EQ(SqlValeur("SELECT count(*) || ' ' || count(DISTINCT Cru_Id) || ' ' || sum(QtéCnt) FROM Solde")
                  .toString(),
              QStringLiteral("%1 %1 %2").arg(kVins).arg(4 * kVins));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), kVins);
}

// What stops the run in the test below, on the second block of lines it stores.
std::function<void()> g_arretImport;
int g_blocsImport = 0;

// A run that refuses nothing stops at a line by the window's Stop, by Escape
// or by the close box, as a refused line's Cancel stops it: every line before
// it stored, none after, the resume offered; the window stays to tell it.
TEST_F(ImpExpTest, AStopEndsTheRunAtALineWhereItResumes)
{
    constexpr int kVins = 3200;  // line i holds "Vin i"
    QString contenu = kTitres;
    for (int i = 2; i <= kVins + 1; ++i)
        contenu += Ligne(qPrintable(QStringLiteral("Vin %1").arg(i)));
    const QString csv = Csv(contenu);
    gAvantBlocImport = [](int) {
        if (++g_blocsImport == 2)
            g_arretImport();
    };
    struct Remet {
        ~Remet() { gAvantBlocImport = nullptr; }
    } remet;
    ImpExp f;
    Ouvre(f, csv);
    f.show();
    EXPECT_FALSE(f.btnArret->isVisible());
    const std::function<void()> gestes[] = {
        [&f] {
            EXPECT_TRUE(f.btnArret->isVisible());
            EXPECT_FALSE(f.btnValider->isVisible());
            EXPECT_FALSE(f.btnFermer->isEnabled());
            f.btnArret->click();
        },
        [&f] {
            QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&f, &echap);
        },
        [&f] {
            QCloseEvent fermeture;
            QCoreApplication::sendEvent(&f, &fermeture);
            EXPECT_FALSE(fermeture.isAccepted());
        },
    };
    // Blocks of 500 lines: each run stops after its second, 1,000 lines on.
    int stockees = 0;
    for (int etape = 0; etape <= 3; ++etape) {
        SCOPED_TRACE(etape);
        const int reprise = 2 + 1000 * (etape + 1);
        g_blocsImport = 0;
        g_arretImport = etape < 3 ? gestes[etape] : [] {};
        f.btnImport->click();
        ui::ModalScript script;
        if (etape > 0)
            script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2320mes"),
                                                {{"|1", QString::number(reprise - 1000)},
                                                 {"|2", QString::number(stockees)}}));
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) {
            // It opens on the owner's currency.
            auto* c = static_cast<ChoixImport*>(w);
            EXPECT_EQ(c->cbb->currentText(), QStringLiteral("EUR Euro"));
            c->btnVal->click();
        });
        stockees = etape < 3 ? reprise - 2 : kVins;
        if (etape < 3)
            script.message(ui::vbOK,
                           Lire_Lang(QStringLiteral("Import2328mes"), {{"|1", QString::number(stockees)},
                                                                       {"|2", QString::number(reprise)},
                                                                       {"|3", gFicOuvert}}));
        else
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(f.estCharge());
        EXPECT_FALSE(f.btnArret->isVisible());
        EXPECT_TRUE(f.btnFermer->isEnabled());
        // Every line before the stop stored once, none after.
        EXPECT_EQ(
            SqlValeur("SELECT count(*) || ' ' || count(DISTINCT Cru_Id) || ' ' || "
                      "max(CAST(substr(trim(CruLib), 5) AS INTEGER)) FROM Solde JOIN Cru USING (Cru_Id)")
                .toString(),
            QStringLiteral("%1 %1 %2").arg(stockees).arg(stockees + 1));
        EXPECT_EQ(RepriseImport(csv), etape < 3 ? reprise : 0);
    }
    f.Unload();
}

// A reject log that no folder can take is reported with the full disk and
// the file's name, and leaves no file behind.
TEST_F(ImpExpTest, AFullDiskRefusingTheLogIsReportedByName)
{
    const QString plein = folder->file(QStringLiteral("plein"));
    testsupport::DisquePlein disque(plein, -1);
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(plein));
    const QString travail = TempPath();
    const QString csv = plein + QStringLiteral("/vins.csv");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((kTitres + Ligne("Latour") + QStringLiteral("a;b\n")).toUtf8());
    f.close();
    disque.remplit(0);
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
    const ResultatImport r = ImporterFichier(Parametres(csv));
    EXPECT_TRUE(script.done());
    qputenv("TMPDIR", tmp);
    EXPECT_TRUE(r.journal.isEmpty());
    const QString nom = Lire_Lang(QStringLiteral("Import2014fic"));
    EXPECT_TRUE(
        r.erreurJournal.contains(DescriptionErreurFichier(61) + QStringLiteral(": ") + plein + u'/' + nom))
        << r.erreurJournal.toStdString();
    EXPECT_TRUE(
        r.erreurJournal.contains(DescriptionErreurFichier(61) + QStringLiteral(": ") + travail + nom));
    EXPECT_EQ(disque.restes(), QStringList{QStringLiteral("vins.csv")});
    EXPECT_TRUE(QDir(travail).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(r.traites, 1);
}

// The window names the separator found and reads the file again with the one
// the user picks; the run uses the same.
TEST_F(ImpExpTest, TheWindowShowsTheSeparatorFoundAndTakesTheOneChosen)
{
    QString contenu = QStringLiteral("pays\tregion\tapp\tfou\tvin\tcoul\tcont\tmil\tcla\tPrice (EUR; incl. VAT)\ts\tst\te\n");
    for (const char* vin : {"Latour", "Margaux"})
        contenu += QString(Ligne(vin)).replace(u';', u'\t');
    const QString chemin = Csv(contenu);
    ImpExp f;
    Ouvre(f, chemin);
    EXPECT_EQ(f.lstData->count(), 13);
    EXPECT_EQ(f.cbbSep->itemText(0), Lire_Lang(QStringLiteral("Import2372lst"),
                                               {{"|1", Lire_Lang(QStringLiteral("Import2364lst"))}}));
    f.cbbSep->setCurrentIndex(2);  // semicolon
    emit f.cbbSep->activated(2);
    EXPECT_EQ(f.lstData->count(), 2);
    EXPECT_EQ(f.Separateur, ';');

    ParametresImport p = Parametres(chemin);
    const ResultatImport r = ImporterFichier(p);
    EXPECT_EQ(r.rejets, 0);
    EXPECT_EQ(r.stockees, 2);
    EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), 8);
}

// Lines of an export with an empty mandatory field.
QString SansClassement(int n, int premier = 1)
{
    QString s;
    for (int i = premier; i < premier + n; ++i)
        s += QStringLiteral("France;Bordeaux;Pauillac;Cave Martin;Vin %1;Rouge;Bouteille;2015;;12,50;0;6;6\n").arg(i);
    return s;
}

// An empty field answered once for every line is asked no more; each line
// gets the value, and the run keeps its pace.
TEST_F(LibErrTest, AnEmptyFieldAnsweredForEveryLineIsAskedOnce)
{
    const int kLignes = 5000;
    ParametresImport p = Parametres(Csv(kTitres + SansClassement(kLignes)));
    ui::ModalScript script;
    script.window(QStringLiteral("LibErr"), [](QWidget* w) {
        auto* f = static_cast<LibErr*>(w);
        EXPECT_TRUE(f->chkTout->isVisibleTo(f));
        EXPECT_TRUE(f->lblEnr->text().contains(QStringLiteral("Vin 1;")));
        f->txtLib->setText(QStringLiteral("Cru bourgeois"));
        f->chkTout->setChecked(true);
        f->btnEnr->click();
    });
    const ResultatImport r = ImporterFichier(p);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(r.stockees, kLignes);
    EXPECT_EQ(r.rejets, 0);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Classement").toInt(), 1);
    EXPECT_EQ(SqlValeur("SELECT count(DISTINCT Cla_Id) FROM ClaVin").toInt(), 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM ClaVin").toInt(), kLignes);
}

// The question can stop the run at its line: the lines before it are stored,
// the log says where it stopped, and the window offers to resume there.
TEST_F(LibErrTest, TheQuestionStopsTheRunAtItsLine)
{
    {
        ParametresImport p = Parametres(Csv(kTitres + SansClassement(150)));
        DialoguesImport d;
        int appels = 0;
        d.question = [&](const QString&) {
            ReponseImport r;
            r.genre = ++appels < 99 ? ReponseImport::Valeur : ReponseImport::Arret;  // line 100: stop
            r.valeur = QStringLiteral("Cru");
            return r;
        };
        const ResultatImport r = ImporterFichier(p, d);
        EXPECT_EQ(appels, 99);
        EXPECT_EQ(r.reprise, 100);
        EXPECT_EQ(r.stockees, 98);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 98);
        EXPECT_TRUE(Journal(r).contains(Lire_Lang(QStringLiteral("Import2392mes"), {{"|1", "100"}})));
        EXPECT_EQ(RepriseImport(p.fichier), 100);
    }
    // The window's own button stops it too.
    Sql(QStringLiteral("DELETE FROM Solde"));
    ParametresImport p = Parametres(Csv(kTitres + SansClassement(3, 200)));
    ui::ModalScript script;
    script.window(QStringLiteral("LibErr"), [](QWidget* w) {
        auto* f = static_cast<LibErr*>(w);
        f->txtLib->setText(QStringLiteral("Cru"));
        f->btnEnr->click();
    });
    script.window(QStringLiteral("LibErr"), [](QWidget* w) { static_cast<LibErr*>(w)->btnArret->click(); });
    const ResultatImport r = ImporterFichier(p);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.reprise, 3);
    EXPECT_EQ(r.stockees, 1);
}

// The closing message counts the lines stored and merged, and names a log
// only when there is one.
TEST_F(ImpExpTest, TheClosingMessageCountsStoredAndMergedLines)
{
    struct Cas {
        const char* nom;
        QString lignes;
        QString stockees, fusionnees;
        bool journal;
    } cas[] = {
        {"clean", Ligne("Latour") + Ligne("Latour") + Ligne("Margaux"), "3", "1", false},
        {"one refused", Ligne("Latour") + QStringLiteral("a;b\n"), "1", "0", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = Csv(kTitres + c.lignes);
        QFile::remove(QFileInfo(csv).absolutePath() + u'/' + Lire_Lang(QStringLiteral("Import2014fic")));
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        if (c.journal)
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [&](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2386mes"),
                                                  {{"|1", c.stockees}, {"|2", c.fusionnees}})))
                << m.text.toStdString();
            const QString log = Lire_Lang(QStringLiteral("Import2164mes"), {{"|1", QString()}});
            EXPECT_EQ(m.text.contains(log), c.journal) << m.text.toStdString();
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        Sql(QStringLiteral("DELETE FROM Solde"));
        OublieLignesStockees();
    }
}

// The same file a second time into the same cellar: asked first, naming when
// it was imported and the lines stored then; No adds nothing, Yes adds the
// bottles again. The same list saved again otherwise (other line ends, as a
// spreadsheet's Unicode text, separated by tabs) is the same file.
TEST_F(ImpExpTest, TheSameFileImportedAgainIsAskedFirst)
{
    const QString lignes = kTitres + Ligne("Latour", "Pauillac", "Bordeaux", 9, 0, 9) +
                           Ligne("Margaux", "Margaux", "Bordeaux", 12, 0, 12);
    const QString csv = Csv(lignes);
    const QString jour = QDate::currentDate().toString(
        gFmtDate == QLatin1String("U") ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy"));
    // The date and time of the first run, and its two lines.
    const QStringList deja =
        Lire_Lang(QStringLiteral("Import2394mes"), {{"|1", QStringLiteral("@")}, {"|2", "2"}}).split(u'@');
    struct Cas {
        const char* quoi;
        int reponse;  // to the question; 0: none asked
        const char* stock;
        int entrees;
        bool copie = false;  // saved again as Unicode text, tabs and CRLF
    } cas[] = {{"first", 0, "9,12", 2},
               {"again, No", ui::vbNo, "9,12", 2},
               {"again, Yes", ui::vbYes, "18,24", 4},
               {"saved again otherwise, No", ui::vbNo, "18,24", 4, true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        if (c.copie)
            CsvOctets(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)
                          .encode(QString(lignes).replace(u';', u'\t').replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        if (c.reponse != 0)
            script.message(c.reponse, deja[0], [&](const ui::ModalCall& m) {
                EXPECT_TRUE(m.text.startsWith(deja[0] + jour)) << m.text.toStdString();
                EXPECT_TRUE(m.text.contains(deja[1])) << m.text.toStdString();
            });
        if (c.reponse != ui::vbNo) {
            script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
            script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        }
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(Rangees("SELECT QtéCnt FROM Solde ORDER BY Sol_Id"), QString::fromLatin1(c.stock));
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), c.entrees);
    }
}

// A list imported, then saved again by a spreadsheet: its prices written as
// it writes them ("385", "385.00"), another separator, quotes, a byte-order
// mark, another encoding. Its lines hold the same values: asked about, and No
// stores nothing. A list whose lines hold other values is another list.
TEST_F(ImpExpTest, AListSavedAgainByASpreadsheetIsAskedAbout)
{
    struct Ecrite {
        const char* quoi;
        const char* prix[2];
        char separateur = ';';
        bool guillemets = false;  // every text between quotes
        QStringConverter::Encoding codage = QStringConverter::Utf8;
        bool marque = false;  // a byte-order mark
        const char* fin = "\n";
        int stock = 9;  // of its first line
        bool demande = true;
    } cas[] = {
        {"as imported", {"385,00", "1.250,50"}, ';', false, QStringConverter::Utf8, false, "\n", 9, false},
        {"prices as a spreadsheet writes them", {"385", "1250,5"}},
        {"an English spreadsheet's", {"385.00", "1250.50"}, ',', true},
        {"a byte-order mark and CRLF",
         {"385,00", "1.250,50"},
         ';',
         false,
         QStringConverter::Utf8,
         true,
         "\r\n"},
        {"in Windows-1252", {"385", "1250,5"}, ';', true, QStringConverter::Latin1},
        {"as Unicode text", {"385.00", "1250.50"}, '\t', false, QStringConverter::Utf16LE, true, "\r\n"},
        {"a bottle more: another list",
         {"385,00", "1.250,50"},
         ';',
         false,
         QStringConverter::Utf8,
         false,
         "\n",
         10,
         false},
    };
    auto octets = [](const Ecrite& e) {
        const QString stock = QString::number(e.stock);
        const QList<QStringList> lignes = {
            kTitres.trimmed().split(u';'),
            {"France", "Bordeaux", "Pauillac", "Cave Martin", "Château Latour", "Rouge", "Bouteille", "2015",
             "Grand cru", e.prix[0], "0", stock, stock},
            {"France", "Bordeaux", "Margaux", "Cave Martin", "Margaux", "Rouge", "Bouteille", "2015",
             "Grand cru", e.prix[1], "0", "12", "12"},
        };
        QString texte;
        for (QStringList l : lignes) {
            for (QString& champ : l)
                if (e.guillemets && !champ.front().isDigit())
                    champ = u'"' + champ + u'"';
            texte += l.join(QLatin1Char(e.separateur)) + QLatin1String(e.fin);
        }
        return QByteArray(QStringEncoder(e.codage, e.marque ? QStringConverter::Flag::WriteBom
                                                            : QStringConverter::Flag::Default)
                              .encode(texte));
    };
    const QString deja =
        Lire_Lang(QStringLiteral("Import2394mes"), {{"|1", QStringLiteral("@")}, {"|2", "2"}})
            .section(u'@', 0, 0);
    for (const Ecrite& e : cas) {
        SCOPED_TRACE(e.quoi);
        ImpExp f;
        Ouvre(f, CsvOctets(octets(e)));
        ui::ModalScript script;
        if (e.demande) {
            script.message(ui::vbNo, deja);
        } else {
            // Another list holding one line of the first: all of it imported.
            if (e.stock != 9)
                script.message(ui::vbNo, Lire_Lang(QStringLiteral("Import2510mes"), {{"|1", "2"}, {"|2", "1"}, {"|3", "1"}}));
            script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
            script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        }
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(Rangees("SELECT QtéCnt FROM Solde ORDER BY Sol_Id"), e.stock == 9 ? "9,12" : "19,24");
    }
}

// Lists as hands and other programs write them, through the window: every
// line is stored as written, refused in words, or named in the closing
// message, whose counts add up to the lines of the file. A stray quote joins
// no lines; rows of empty fields are skipped; names ending in a no-break
// space or written in decomposed accents make no second entry and keep their
// letters; a spreadsheet's "Unicode text" goes in as written.
TEST_F(ImpExpTest, EveryLineOfAListIsStoredRefusedOrNamed)
{
    // The columns the window pairs, then a note the import does not take.
    auto ligne = [](const QString& pays, const QString& region, const char* fou, const QString& vin, int stock,
                    const char* note) {
        return QStringLiteral("%1;%2;Cru;%3;%4;Rouge;Bouteille;2016;Cru;29,00;0;%5;%5;%6\n")
            .arg(pays, region, QString::fromUtf8(fou), vin)
            .arg(stock)
            .arg(QString::fromUtf8(note));
    };
    auto france = [&](const char* fou, const char* vin, int stock, const char* note = "") {
        return ligne(QStringLiteral("France"), QStringLiteral("Bordeaux"), fou, QString::fromUtf8(vin), stock, note);
    };
    const QString titres = QStringLiteral("pays;region;app;fou;vin;coul;cont;mil;cla;prix;s;st;e;notes\n");
    const QString nbsp(QChar(0xA0));
    // 32 letters as written, 35 characters in decomposed accents.
    const QString longNom = QStringLiteral("Ürziger Würzgarten Spätlese Gold");
    const QString nfd = longNom.normalized(QString::NormalizationForm_D);
    const QString rhone = QStringLiteral("Rhône");
    QString unicode = ligne(QStringLiteral("Ελλάδα"), QStringLiteral("Νάουσα"), "Κτήμα Κυρ-Γιάννη",
                            QStringLiteral("Ράμνιστα"), 6, "") +
                      ligne(QStringLiteral("日本"), QStringLiteral("山梨"), "Cave", QStringLiteral("甲州"), 2, "");
    unicode = QString(titres + unicode).replace(u';', u'\t').replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const struct {
        const char* nom;
        QByteArray octets;
        int stockees, fusionnees, refusees, jointes, vides;
        QString raison;  // the first refusal's
        const char* requete;
        QString rangees;
    } cas[] = {
        {"a lone quote for the producer above",
         (titres + france("Cave Martin", "Gloria", 6) + france("\"", "Lagrange", 12) + france("\"", "Talbot", 3) +
          france("Cave Martin", "Latour", 1))
             .toUtf8(),
         2, 0, 2, 0, 0, Lire_Lang(QStringLiteral("Import2438mes"), {{"|1", "4"}}),
         "SELECT trim(c.CruLib), s.QtéCnt, s.PrixUn, trim(f.FouNom) FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id "
         "JOIN Entree e ON e.Cru_Id = c.Cru_Id JOIN Fournisseur f ON f.Fou_Id = e.Fou_Id ORDER BY s.Sol_Id",
         QStringLiteral("Gloria|6|29|Cave Martin,Latour|1|29|Cave Martin")},
        {"a note opening a quote never closed",
         (titres + france("Cave", "Gloria", 6, "Parker 95") + france("Cave", "Lagrange", 12, "\"Decant two hours, then") +
          france("Cave", "Talbot", 3, "fine") + france("Cave", "Latour", 4, "called \"the best\" by him"))
             .toUtf8(),
         3, 0, 1, 0, 0, Lire_Lang(QStringLiteral("Import2438mes"), {{"|1", "5"}}),
         "SELECT trim(c.CruLib), s.QtéCnt FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id ORDER BY s.Sol_Id",
         QStringLiteral("Gloria|6,Talbot|3,Latour|4")},
        {"a note over two lines, as spreadsheets write it",
         (titres + france("Cave", "Gloria", 6, "\"Two\nlines\"") + france("Cave", "Latour", 1)).toUtf8(), 2, 0, 0, 1, 0,
         {}, "SELECT trim(c.CruLib), s.QtéCnt FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id ORDER BY s.Sol_Id",
         QStringLiteral("Gloria|6,Latour|1")},
        {"rows of empty fields at the end",
         (titres + france("Cave", "Gloria", 6) + france("Cave", "Lagrange", 1) + QString(13, u';') + u'\n' +
          QString(13, u';') + u'\n' + QStringLiteral(";;;\n"))
             .toUtf8(),
         2, 0, 0, 0, 3, {}, "SELECT trim(c.CruLib), s.QtéCnt FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id ORDER BY s.Sol_Id",
         QStringLiteral("Gloria|6,Lagrange|1")},
        {"names ending in a no-break space, and in decomposed accents",
         (titres + ligne(QStringLiteral("France") + nbsp, rhone.normalized(QString::NormalizationForm_D), "Cave",
                         QStringLiteral("Gloria"), 6, "") +
          ligne(QStringLiteral("France"), rhone, "Cave", QStringLiteral("Latour"), 1, "") +
          ligne(QStringLiteral("Germany") + nbsp, QStringLiteral("Mosel"), "Cave" "\u00A0", nfd, 3, "") +
          ligne(QStringLiteral("Germany"), QStringLiteral("Mosel"), "Cave", longNom, 2, ""))
             .toUtf8(),
         4, 1, 0, 0, 0, {},
         "SELECT trim(p.PayLib), trim(t.TerLib), trim(c.CruLib), s.QtéCnt FROM Solde s JOIN Cru c ON c.Cru_Id = "
         "s.Cru_Id JOIN Pays p ON p.Pay_Id = s.Pay_Id JOIN Terroir t ON t.Ter_Id = s.Ter_Id ORDER BY s.Sol_Id",
         QStringLiteral("France|Rhône|Gloria|6,France|Rhône|Latour|1,Germany|Mosel|%1|5").arg(longNom)},
        {"a spreadsheet's Unicode text (UTF-16)",
         QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(unicode), 2, 0, 0, 0, 0, {},
         "SELECT trim(p.PayLib), trim(t.TerLib), trim(f.FouNom), trim(c.CruLib), s.QtéCnt FROM Solde s JOIN Cru c "
         "ON c.Cru_Id = s.Cru_Id JOIN Pays p ON p.Pay_Id = s.Pay_Id JOIN Terroir t ON t.Ter_Id = s.Ter_Id "
         "JOIN Entree e ON e.Cru_Id = c.Cru_Id JOIN Fournisseur f ON f.Fou_Id = e.Fou_Id ORDER BY s.Sol_Id",
         QStringLiteral("Ελλάδα|Νάουσα|Κτήμα Κυρ-Γιάννη|Ράμνιστα|6,日本|山梨|Cave|甲州|2")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = CsvOctets(c.octets);
        // Each line, the titles' too, is counted once by the closing message.
        const int lignes = int(c.nom == cas[5].nom ? unicode.count(u'\n') : c.octets.count('\n'));
        EXPECT_EQ(1 + c.stockees + c.refusees + c.jointes + c.vides, lignes);
        ImpExp f;
        Ouvre(f, csv);
        ASSERT_EQ(f.lstData->count(), 14);
        ui::ModalScript script;
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        if (c.refusees > 0)
            script.message(ui::vbNo, c.raison);
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [&](const ui::ModalCall& m) {
            const auto compte = [&m](const char* cle, int n) {
                return m.text.contains(Lire_Lang(QString::fromLatin1(cle), {{"|1", QString::number(n)}}));
            };
            EXPECT_TRUE(m.text.contains(
                Lire_Lang(QStringLiteral("Import2386mes"),
                          {{"|1", QString::number(c.stockees)}, {"|2", QString::number(c.fusionnees)}})))
                << m.text.toStdString();
            EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2032mes")) + u' ' + QString::number(c.refusees)));
            EXPECT_EQ(compte("Import2442mes", c.jointes), c.jointes > 0) << m.text.toStdString();
            EXPECT_EQ(compte("Import2444mes", c.vides), c.vides > 0) << m.text.toStdString();
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
        EXPECT_EQ(Rangees(QString::fromUtf8(c.requete)), c.rangees);
        EXPECT_EQ(Rangees("SELECT count(*) FROM Pays"), Rangees("SELECT count(DISTINCT Pay_Id) FROM Solde"));
        Vide({"Entree", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
        OublieLignesStockees();
    }
}

// A list that is not all UTF-8: its bytes cannot tell its code page. Read
// the header shows its lines (those beyond ASCII first) in the code page
// guessed, chosen first in the list of code pages; each one he chooses shows
// them anew, nothing stored; the run reads the list in the one shown, and
// stores its names as written. Lines a code page leaves undefined are told
// in words, before anything is stored.
TEST_F(ImpExpTest, AListIsReadInTheCodePageItsLinesShowAndWereChosenIn)
{
    const QByteArray titres = kTitres.toUtf8();
    auto ligne = [](const QByteArray& pays, const QByteArray& region, const QByteArray& vin,
                    const QByteArray& prix = "12,50") {
        return pays + ";" + region + ";Cru;Cave;" + vin + ";Rouge;Bouteille;2016;Cru;" + prix + ";0;6;6\n";
    };
    using P = PageDeCode;
    const struct {
        const char* nom;
        QByteArray octets;
        std::optional<P> devinee;  // none: several pages read it, none taken
        P page;
        const char* vins;  // as written, in the file's order
    } cas[] = {
        {"Hungarian, Windows-1250",
         titres + ligne("Magyarorsz\xE1g", "Tokaj", "Tokaji H\xE1rslevel\xFB") +
             ligne("Magyarorsz\xE1g", "Tokaj", "Diszn\xF3k\xF5") +
             ligne("Magyarorsz\xE1g", "Soml\xF3", "T\xFBzk\xF5 Birtok"),
         P::EuropeCentrale, P::EuropeCentrale, "Tokaji Hárslevelű,Disznókő,Tűzkő Birtok"},
        {"Romanian, Windows-1250",
         titres +
             ligne("Rom\xE2nia",
                   "Dr\xE3g\xE3\xBA"
                   "ani",
                   "Cr\xE2mpo\xBAie Selec\xFEionat\xE3") +
             ligne("Rom\xE2nia", "Dealu Mare", "Feteasc\xE3 Neagr\xE3"),
         std::nullopt, P::EuropeCentrale, "Crâmpoşie Selecţionată,Fetească Neagră"},
        {"Latvian and Lithuanian, Windows-1257",
         titres + ligne("Latvija", "Kurzeme", "Sabiles V\xEEna kalns") +
             ligne("Lietuva", "Auk\xF0taitija", "Anyk\xF0\xE8i\xF8 vynas"),
         P::Balte, P::Balte, "Sabiles Vīna kalns,Anykščių vynas"},
        {"Czech without its own letters, Windows-1250",
         titres + ligne("\xC8"
                        "esko",
                        "Morava",
                        "Tram\xEDn \xE8"
                        "erven\xFD"),
         P::EuropeCentrale, P::EuropeCentrale, "Tramín červený"},
        {"Scottish Gaelic, Windows-1252",
         titres + ligne("Scotland", "Jura", "Isle of Jura T\xF9rs") +
             ligne("Scotland", "Mull", "Ledaig S\xECnnsreachd 16"),
         P::EuropeCentrale, P::Occidentale, "Isle of Jura Tùrs,Ledaig Sìnnsreachd 16"},
        {"ISO-8859-15",
         titres + ligne("France", "Loire",
                        "C\xBDur de Cuv\xE9"
                        "e",
                        "12,50 \xA4"),
         P::OccidentaleEuro, P::OccidentaleEuro, "Cœur de Cuvée"},
        {"Cyrillic, Windows-1251",
         titres +
             ligne("\xD0\xEE\xF1\xF1\xE8\xFF", "\xCA\xF0\xFB\xEC", "\xCC\xE0\xF1\xF1\xE0\xED\xE4\xF0\xE0"),
         P::Cyrillique, P::Cyrillique, "Массандра"},
        {"Greek, Windows-1253",
         titres + ligne("\xC5\xEB\xEB\xDC\xE4\xE1", "\xCD\xDC\xEF\xF5\xF3\xE1",
                        "\xD1\xE1\xEC\xED\xDF\xF3\xF4\xE1"),
         P::Grecque, P::Grecque, "Ραμνίστα"},
        {"Mac Roman", titres + ligne("France", "Rh\x99ne", "C\x99te-R\x99tie"), P::MacRoman, P::MacRoman,
         "Côte-Rôtie"},
        {"a line of Windows-1250 pasted in a UTF-8 list",
         titres + ligne("France", "Rh\xC3\xB4ne", "C\xC3\xB4te") +
             ligne("Polska", "Ma\xB3opolska", "Winnica"),
         P::EuropeCentrale, P::EuropeCentrale, "Côte,Winnica"},
        {"UTF-16 without its mark",
         [&] {
             const QString t = QString::fromUtf8(titres + ligne("Österreich", "Wachau", "Grüner Veltliner"));
             return QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
         }(),
         P::Utf16LE, P::Utf16LE, "Grüner Veltliner"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const QStringList vins = QString::fromUtf8(c.vins).split(u',');
        const QString csv = CsvOctets(c.octets);
        ImpExp f;
        {
            ui::ModalScript aucun;
            Ouvre(f, csv);
        }
        ASSERT_TRUE(f.cbbCodage->isEnabled());
        const int devinee = c.devinee ? int(*c.devinee) : -1;
        EXPECT_EQ(f.cbbCodage->currentIndex(), devinee) << f.cbbCodage->currentText().toStdString();
        EXPECT_EQ(f.cbbCodage->count(), kNbPages);
        // Chosen by keyboard: Tab from the separator, then the arrows.
        f.show();
        QApplication::setActiveWindow(&f);
        f.cbbSep->setFocus();
        QTest::keyClick(f.cbbSep, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f.cbbCodage);
        for (int i = devinee; i != int(c.page); i += int(c.page) > devinee ? 1 : -1)
            QTest::keyClick(f.cbbCodage, int(c.page) > devinee ? Qt::Key_Down : Qt::Key_Up);
        // His lines as he wrote them, beyond ASCII first; nothing stored.
        ASSERT_GE(f.lstApercu->count(), 1);
        EXPECT_TRUE(f.lstApercu->item(0)->text().contains(vins.last()) ||
                    f.lstApercu->item(0)->text().contains(vins.first()))
            << f.lstApercu->item(0)->text().toStdString();
        EXPECT_EQ(f.Page, c.page);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 0);
        ui::ModalScript script;
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2032mes")) + QStringLiteral(" 0")))
                << m.text.toStdString();
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
        EXPECT_EQ(Rangees("SELECT trim(CruLib) FROM Cru ORDER BY Cru_Id"), vins.join(u','));
        Vide({"Entree", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
    }

    // A list all in UTF-8 has no code page to choose.
    {
        ImpExp f;
        Ouvre(f, CsvOctets(titres + ligne("France", "Rh\xC3\xB4ne", "C\xC3\xB4te")));
        EXPECT_FALSE(f.cbbCodage->isEnabled());
        EXPECT_EQ(f.cbbCodage->currentText(), Lire_Lang(QStringLiteral("Import2492lst")));
        EXPECT_EQ(f.lstApercu->count(), 0);
        EXPECT_FALSE(f.Page.has_value());
        f.Unload();
    }

    // Bytes no code page offered reads: told when its header is read, and,
    // read in one chosen, when it is run, naming a line and the code page.
    const QString csv = CsvOctets(titres + ligne("France", "Bordeaux", "Ch\x81\x8Dteau"));
    QString lu;
    for (const char o : QByteArray("Ch\x81\x8Dteau"))
        lu += vb::FromCp1252(static_cast<unsigned char>(o));
    const QString raison =
        Lire_Lang(QStringLiteral("Import2432mes"),
                  {{"|1", "2"}, {"|2", lu}, {"|3", Lire_Lang(QStringLiteral("Import2472lst"))}});
    ImpExp f;
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2580mes")));
    Ouvre(f, csv);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(f.lstData->count(), 0);
    f.Unload();
    ParametresImport p = Parametres(csv);
    p.page = PageDeCode::Occidentale;
    const ResultatImport r = ImporterFichier(p);
    EXPECT_FALSE(r.lance);
    EXPECT_TRUE(r.erreur.contains(raison)) << r.erreur.toStdString();
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 0);
}

// One column of the file paired with several fields feeds each of them: the
// bottles entered are the stock and the purchase, the region names the
// appellation too. The window lists every pairing, the run stores and counts
// every line, and the entries report shows the purchases.
TEST_F(ImpExpTest, AColumnPairedWithSeveralFieldsFeedsEachOfThem)
{
    const QString csv = Csv(QStringLiteral("pays;region;fou;vin;coul;cont;mil;cla;prix;Quantité entrée\n"
                                           "France;Chablis;Cave Martin;Montmains;Blanc;Bouteille;2019;Cru;18,50;6\n"
                                           "France;Pauillac;Cave Martin;Latour;Rouge;Bouteille;2015;Cru;95;12\n"
                                           "France;Chinon;Cave Loire;Croix;Rouge;Magnum;2018;Cru;22;3\n"));
    ImpExp f;
    f.Load();
    f.btnImport->click();
    f.txtCSV->setText(csv);
    f.btnAct->click();
    ASSERT_EQ(f.lstData->count(), 10);
    const std::pair<int, int> paires[] = {{1, 0}, {2, 1}, {3, 1},  {4, 2},   {5, 3},  {6, 4},  {7, 5},
                                          {8, 6}, {10, 7}, {11, 8}, {14, 9}, {15, 9}};
    for (const auto& [champ, colonne] : paires) {
        const QList<QListWidgetItem*> nom =
            f.lstNom->findItems(QStringLiteral("%1 ").arg(champ, 2, 10, QChar(u'0')), Qt::MatchStartsWith);
        ASSERT_EQ(nom.size(), 1) << champ;
        f.lstNom->setCurrentItem(nom[0]);
        f.lstData->setCurrentRow(colonne);
        f.btnIn->click();
    }
    ASSERT_EQ(f.lstRes->count(), 12);
    const auto liste = [&f](int rangee) { return f.lstRes->item(rangee)->text(); };
    EXPECT_EQ(liste(10), QStringLiteral("14 ") + Lire_Lang(QStringLiteral("Import0074lst")) +
                             QStringLiteral(" = Quantité entrée"));
    EXPECT_EQ(liste(11), QStringLiteral("15 ") + Lire_Lang(QStringLiteral("Import0486lst")) +
                             QStringLiteral(" = Quantité entrée"));

    ui::ModalScript script;
    script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
    script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [](const ui::ModalCall& m) {
        EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2386mes"), {{"|1", "3"}, {"|2", "0"}})))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2032mes")) + QStringLiteral(" 0")))
            << m.text.toStdString();
    });
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    f.Unload();

    const QString vins = QStringLiteral("Montmains|Chablis|6,Latour|Pauillac|12,Croix|Chinon|3");
    const QString joint = QStringLiteral(" m JOIN Cru c ON c.Cru_Id = m.Cru_Id JOIN App a ON a.App_Id = m.App_Id "
                                         "ORDER BY m.Cru_Id");
    EXPECT_EQ(Rangees("SELECT trim(c.CruLib), trim(a.AppLib), m.QtéCnt FROM Solde" + joint), vins);
    EXPECT_EQ(Rangees("SELECT trim(c.CruLib), trim(a.AppLib), m.QtéCnt FROM Entree" + joint), vins);
    EXPECT_EQ(Rangees("SELECT m.PrixUn, trim(fo.FouNom) FROM Entree m JOIN Fournisseur fo ON fo.Fou_Id = m.Fou_Id "
                      "ORDER BY m.Cru_Id"),
              QStringLiteral("18.5|Cave Martin,95|Cave Martin,22|Cave Loire"));

    // The entries report of the owner's whole period.
    Entree_GetPeriod();
    gModeEtat = QStringLiteral("1");
    gTypeMvt = 7;
    qqEnt_Std(0);
    QStringList rapport;
    for (int32_t i = 1; i <= gNbLignesEtat; ++i) {
        const Rec_Etat& l = gLignesEtat(i);
        rapport << l.CruLib.trimmed() + u'|' + l.AppLib.trimmed() + u'|' + l.QtéCnt.trimmed() + u'|' +
                       l.FouNom.trimmed();
    }
    rapport.sort();
    EXPECT_EQ(rapport, (QStringList{"Croix|Chinon|3|Cave Loire", "Latour|Pauillac|12|Cave Martin",
                                    "Montmains|Chablis|6|Cave Martin"}));
}

// A list without a title line, the box "first line holds the titles" ticked
// as the window opens: its first line holds numbers where the wines have them,
// so the run asks before taking it as titles.
TEST_F(ImpExpTest, AFirstLineHoldingNumbersIsAskedBeforeItIsTakenAsTitles)
{
    const QString csv = Csv(Ligne("Alpha") + Ligne("Beta"));
    QStringList nombres;
    for (const auto& [cle, valeur] : {std::pair{"Import0070lst", "2015"}, {"Import0076lst", "12,50"},
                                      {"Import0488lst", "2"}, {"Import0074lst", "4"}, {"Import0486lst", "6"}})
        nombres << Lire_Lang(QString::fromLatin1(cle)) + QStringLiteral(" \"") + QString::fromLatin1(valeur) + u'"';
    const QString question = Lire_Lang(QStringLiteral("Import2420mes"), {{"|1", nombres.join(QStringLiteral(", "))}});
    const struct {
        int reponse;
        const char* vins;  // stored
    } cas[] = {{ui::vbCancel, ""}, {ui::vbYes, "Alpha,Beta"}, {ui::vbNo, "Beta"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.reponse);
        ImpExp f;
        Ouvre(f, csv);
        EXPECT_TRUE(f.chkTitres->isChecked());
        ui::ModalScript script;
        script.message(c.reponse, question);
        if (c.reponse != ui::vbCancel) {
            // The second run of the file: its bottles again.
            if (c.reponse == ui::vbNo)
                script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2396mes")));
            script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
            script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        }
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(f.chkTitres->isChecked(), c.reponse != ui::vbYes);
        f.Unload();
        EXPECT_EQ(Rangees("SELECT trim(CruLib) FROM Cru C JOIN Solde S ON S.Cru_Id = C.Cru_Id ORDER BY CruLib"),
                  QString::fromLatin1(c.vins));
        Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru"});
    }
}

// A wine lover's list as he wrote it, through the window: a name in its own
// letters keeps them and its apostrophes (its title and article apart only
// where it reads back the same), one written in capitals is capitalised, and
// every change the import makes is named in the log. The second run finds
// every name again; the report shows the country "USA" as written.
TEST_F(ImpExpTest, NamesGoInAsWrittenAndChangesAreLogged)
{
    const struct {
        const char *pays, *fournisseur, *vin;
        const char *fournisseurGarde, *vinAffiche;  // as the program writes them
    } cas[] = {
        {"USA", "Opus One Winery", "Opus One", "Opus One Winery", "Opus One"},
        {"France", "DRC", "Château d'Yquem", "DRC", "Château d'Yquem"},
        {"France", "E. Guigal", "Château l'Évangile", "E. Guigal", "Château l'Évangile"},
        {"Portugal", "Taylor's", "Taylor's 20 Year Old Tawny", "Taylor's", "Taylor's 20 Year Old Tawny"},
        {"Italia", "CA' DEL BOSCO", "Ca' del Bosco", "Ca' del Bosco", "Ca' del Bosco"},
        {"France", "Cave Martin", "CHATEAU LA TOUR BLANCHE", "Cave Martin", "Chateau la Tour Blanche"},
    };
    QString lignes = kTitres;
    for (const auto& c : cas)
        lignes += QStringLiteral("%1;Ouest;Ouest;%2;%3;Rouge;Bouteille;2015;Cru;45;0;6;6\n")
                      .arg(QString::fromUtf8(c.pays), QString::fromUtf8(c.fournisseur), QString::fromUtf8(c.vin));
    // A region and an appellation in capitals, as the wine of their line.
    lignes.replace(QStringLiteral("France;Ouest;Ouest;Cave Martin"),
                   QStringLiteral("France;BORDEAUX;CÔTES DE BOURG;Cave Martin"));
    const QString csv = Csv(lignes);
    for (const bool encore : {false, true}) {
        SCOPED_TRACE(encore ? "again" : "first");
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        if (encore)
            script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2396mes")));
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2386mes"), {{"|1", "6"}, {"|2", encore ? "6" : "0"}}));
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
    }
    // One wine and one supplier a name, each as the program writes it.
    QStringList vins, fournisseurs;
    for (const QVariantList& v : gCnx->Query(QStringLiteral("SELECT T.TitLib, A.ArtLib, C.CruLib FROM Cru C JOIN Titre T "
                                                            "ON T.Tit_Id = C.Tit_Id JOIN Art A ON A.Art_Id = C.Art_Id "
                                                            "ORDER BY C.Cru_Id"))) {
        QStringList t{v[0].toString(), v[1].toString(), v[2].toString()};
        for (QString& x : t)
            RestoreApos(x);
        vins << NomCompletVin(t[0], t[1], t[2]);
    }
    for (const QVariantList& v : gCnx->Query(QStringLiteral("SELECT FouNom FROM Fournisseur ORDER BY Fou_Id"))) {
        QString t = v[0].toString().trimmed();
        RestoreApos(t);
        fournisseurs << t;
    }
    QStringList vinsAttendus, fournisseursAttendus;
    for (const auto& c : cas) {
        vinsAttendus << QString::fromUtf8(c.vinAffiche);
        if (!fournisseursAttendus.contains(QString::fromUtf8(c.fournisseurGarde)))
            fournisseursAttendus << QString::fromUtf8(c.fournisseurGarde);
    }
    EXPECT_EQ(vins, vinsAttendus);
    EXPECT_EQ(fournisseurs, fournisseursAttendus);
    EXPECT_EQ(Rangees("SELECT trim(TerLib) FROM Terroir WHERE trim(TerLib) <> 'Ouest'"),
              QStringLiteral("Bordeaux"));
    EXPECT_EQ(Rangees("SELECT trim(AppLib) FROM App WHERE trim(AppLib) <> 'Ouest'"),
              QString::fromUtf8("Côtes de Bourg"));
    // The log names the names the import changed, and no other.
    QFile log(QFileInfo(csv).absolutePath() + u'/' + Lire_Lang(QStringLiteral("Import2014fic")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString journal = QString::fromUtf8(log.readAll());
    EXPECT_EQ(journal.count(QStringLiteral("#-- ")), 5) << journal.toStdString();
    const auto change = [](int ligne, const char* champ, const char* ecrit, const char* garde) {
        return Lire_Lang(QStringLiteral("Import2158mes"),
                         {{"|1", QString::number(ligne)},
                          {"|2", Lire_Lang(QStringLiteral("Import2400mes"), {{"|1", Lire_Lang(QString::fromLatin1(champ))},
                                                                             {"|2", QString::fromUtf8(ecrit)},
                                                                             {"|3", QString::fromUtf8(garde)}})}});
    };
    EXPECT_TRUE(journal.contains(change(6, "Import0772lst", "CA' DEL BOSCO", "Ca' del Bosco"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(change(7, "Import0064lst", "CHATEAU LA TOUR BLANCHE", "Chateau la Tour Blanche")));
    EXPECT_TRUE(journal.contains(change(7, "Import0786lst", "BORDEAUX", "Bordeaux")));
    EXPECT_TRUE(journal.contains(change(7, "Import0060lst", "CÔTES DE BOURG", "Côtes de Bourg")));

    // The stock report (its printout and workbook write its rows): the country as written.
    gModeEtat = QStringLiteral("0");
    qqEtat_Std(9);
    QStringList pays;
    for (int32_t i = 1; i <= gNbLignesEtat; ++i)
        if (!pays.contains(gLignesEtat(i).PayLib.trimmed()))
            pays << gLignesEtat(i).PayLib.trimmed();
    pays.sort();
    EXPECT_EQ(pays, (QStringList{"France", "Italia", "Portugal", "USA"}));
}

}  // namespace
