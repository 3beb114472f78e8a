// An owner's year through the windows: a new cellar's first account typed
// where the message says, a currency added in the middle of the year, the
// first stock report, the import's code page told for each list read.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <iconv.h>

#include "../../import/ImportBase.h"
#include "CaveExemple.h"
#include "NouvelleCave.h"
#include "db/cellar/Ouverture.h"
#include "platform/settings/Settings.h"
#include "reports/Fvadu5.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/refdata/FvaduG.h"
#include "ui/refdata/FvaduJ.h"

namespace {

using AnneeTest = testsupport::NouvelleCaveTest;

// A new cellar has no account: the message asks for the owner's name, and
// the name he then types lands in the Name field, not in the empty list of
// accounts.
TEST_F(AnneeTest, TheFirstAccountsNameIsTypedWhereTheMessageSays)
{
    ui::ModalScript script;
    script.saveFile(folder->file("annee.mdb"));
    script.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu11962mes")));
    script.message(ui::vbOK, Lire_Lang("FVaduG0808mes"));
    principale->MFNou_Click();
    ASSERT_TRUE(script.done());
    FvaduG* g = testsupport::FenetreComptes();
    ASSERT_TRUE(g);
    QApplication::setActiveWindow(g);
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Martin"));
    EXPECT_EQ(g->CNom->text(), QStringLiteral("Martin"));
}

class AnneeTestDevises : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        OuvreExemple();
    }
};

// A currency added in the middle of the year, its code typed after the
// dollar's row was looked at: the boxes keep nothing of the dollar, whose
// name and rate the new code would otherwise be saved with, and the rate's
// line names no dollar.
TEST_F(AnneeTestDevises, ACodeTypedAfterARowWasShownKeepsNothingOfThatRow)
{
    FvaduJ f;
    f.Load();
    f.show();
    const int dollar = f.CDev->findText(QStringLiteral("USD"));
    ASSERT_GE(dollar, 0);
    f.CDev->setCurrentIndex(dollar);
    emit f.CDev->activated(dollar);
    ASSERT_FALSE(f.LDev->text().isEmpty());
    f.CDev->lineEdit()->selectAll();
    QTest::keyClicks(f.CDev->lineEdit(), QStringLiteral("ZAR"));
    emit f.CDev->lineEdit()->editingFinished();
    EXPECT_EQ(f.CDev->currentText(), QStringLiteral("ZAR"));
    EXPECT_EQ(f.LDev->text(), QString());
    EXPECT_EQ(f.Taux->text(), QString());
    EXPECT_EQ(f.DVal->text(), QString());
    EXPECT_FALSE(f.Label4->text().contains(QStringLiteral("USD"))) << f.Label4->text().toStdString();
    f.Unload();
}

// The stock report of a new cellar's first purchases, opened the first time:
// its columns, fitted to their short texts, stand inside the list, the last
// one (the price) whole, with no scrolling sideways.
// Fails: the columns pass the list by a price column's width; not mended yet.
TEST_F(AnneeTestDevises, DISABLED_AFirstReportOfAFewShortLinesShowsEveryColumnWhole)
{
    Sql("DELETE FROM Solde WHERE Sol_Id NOT IN (SELECT Sol_Id FROM Solde ORDER BY Sol_Id LIMIT 2)");
    Sql("UPDATE Cru SET CruLib = 'Essai'");
    Sql("UPDATE App SET AppLib = 'Pauillac'");
    gModeEtat = QStringLiteral("0");
    auto f = std::make_unique<Fvadu5>();
    f->Load();
    f->show();
    f->Form_Activate();
    QApplication::processEvents();
    QTreeWidget* l = f->ListView1;
    int total = 0, derniere = -1;
    for (int c = 0; c < l->columnCount(); ++c)
        if (!l->header()->isSectionHidden(c) && l->header()->sectionSize(c) > 0) {
            total += l->header()->sectionSize(c);
            derniere = c;
        }
    ASSERT_GE(derniere, 0);
    EXPECT_LE(total, l->viewport()->width()) << l->headerItem()->text(derniere).toStdString();
    EXPECT_FALSE(l->horizontalScrollBar()->isVisible());
    f->Unload();
}

}  // namespace

namespace {

using importtest::ImportBaseTest;

// The text in a code page, through the system's converter.
QByteArray EnPage(const char* page, const QString& texte)
{
    iconv_t cd = iconv_open(page, "UTF-8");
    EXPECT_NE(cd, iconv_t(-1)) << page;
    QByteArray entree = texte.toUtf8();
    QByteArray sortie(entree.size() * 4 + 16, '\0');
    char* e = entree.data();
    char* s = sortie.data();
    size_t ne = size_t(entree.size()), ns = size_t(sortie.size());
    EXPECT_NE(iconv(cd, &e, &ne, &s, &ns), size_t(-1)) << page;
    iconv_close(cd);
    sortie.resize(sortie.size() - qsizetype(ns));
    return sortie;
}

class AnneeTestImport : public ImportBaseTest {};

// The code-page box says what each list read in the same window holds: after a
// list several pages read (none chosen yet), a list in UTF-8 shows UTF-8,
// greyed, and a list in one page shows that page, to be changed.
TEST_F(AnneeTestImport, TheCodePageBoxTellsEachListReadInTurn)
{
    const QString titres = QStringLiteral("Country;Region;Wine\n");
    const QByteArray roumaine =
        EnPage("CP1250", titres + QString::fromUtf8("România;Drăgăşani;Crâmpoşie Selecţionată\n"));
    const QByteArray utf8 = (titres + QString::fromUtf8("France;Rhône;Côte-Rôtie\n")).toUtf8();
    ImpExp f;
    {
        ui::ModalScript aucun;
        Ouvre(f, CsvOctets(roumaine));
        EXPECT_TRUE(aucun.done());
    }
    ASSERT_EQ(f.cbbCodage->currentIndex(), -1);
    ASSERT_TRUE(f.cbbCodage->isEnabled());
    {
        ui::ModalScript aucun;
        const QString autre = folder->file(QStringLiteral("vins-utf8.csv"));
        QFile fichier(autre);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(utf8);
        fichier.close();
        f.txtCSV->setText(autre);
        f.btnAct->click();
        EXPECT_TRUE(aucun.done());
    }
    EXPECT_FALSE(f.cbbCodage->isEnabled());
    EXPECT_EQ(f.cbbCodage->currentText(), Lire_Lang(QStringLiteral("Import2492lst")));
    EXPECT_TRUE(f.btnValider->isEnabled());
    f.Unload();
}

}  // namespace
