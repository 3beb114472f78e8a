// A run stopped (a refused line, a full disk, the window's Stop) and resumed
// where it stopped, every line stored once.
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
    // The first run's lines forgotten, as if stored into another cellar (else
    // the resume below would ask about them first).
    OublieLignesStockees();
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

}  // namespace
