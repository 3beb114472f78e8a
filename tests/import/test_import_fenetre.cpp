// The import window: pairing of fields, the questions of a run, its choices,
// its dialogs, the separator, the closing message.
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
            if (!nom.trimmed().isEmpty()) {
                EXPECT_TRUE(m.text.contains(nom)) << m.text.toStdString();
            }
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

}  // namespace
