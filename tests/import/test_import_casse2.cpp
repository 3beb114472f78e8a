// Lists coming back otherwise, a second round: a newcomer wholly by keyboard,
// his list edited line by line, month lists of corrections only, a household
// upgrading from 8.6.3 on two computers, short lists in the Far East's pages
// and in Western ones.
#include <QtCore/QStringEncoder>
#include <QtTest/QTest>

#include "Casse.h"
#include "import/Vraisemblance.h"

using namespace importtest;

namespace {

class ImpExpCasse2 : public ImpExpCasse {
protected:
    // Tab from the widget that has the focus until `cible` has it.
    static void TabJusqua(QWidget* cible)
    {
        QStringList vus;
        for (int i = 0; i < 40 && QApplication::focusWidget() != cible; ++i) {
            vus << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("-"));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : cible->window(), Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), cible) << vus.join(u' ').toStdString();
    }
    // Alt and a letter, where the focus is: the button shows itself down a
    // moment, then clicks.
    static void Alt(QWidget* f, char lettre)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : f, lettre, Qt::AltModifier);
        const auto enfonce = [f] {
            const auto boutons = f->findChildren<QAbstractButton*>();
            return std::any_of(boutons.cbegin(), boutons.cend(), [](QAbstractButton* b) { return b->isDown(); });
        };
        for (int n = 0; n < 100 && enfonce(); ++n)
            QTest::qWait(10);
    }
    // The entry starting so chosen by its arrows, then Tab to the button and Space.
    static void ChoisitAuClavier(QWidget* w, const char* debut)
    {
        auto* c = static_cast<ChoixImport*>(w);
        c->show();
        QApplication::setActiveWindow(c);
        c->cbb->setFocus();
        QTest::keyClick(c->cbb, Qt::Key_Home);
        for (int i = 0; i < c->cbb->count() && !c->cbb->currentText().startsWith(QString::fromUtf8(debut)); ++i)
            QTest::keyClick(c->cbb, Qt::Key_Down);
        EXPECT_TRUE(c->cbb->currentText().startsWith(QString::fromUtf8(debut))) << c->cbb->currentText().toStdString();
        TabJusqua(c->btnVal);
        QTest::keyClick(c->btnVal, Qt::Key_Space);
    }
    // The window by keyboard alone: Alt+I, Tab to the file's field and its
    // path typed, Alt+R, each field paired with its column by the arrows, Tab
    // and Space, then Alt+O.
    static void AuClavier(ImpExp& f, const QString& csv, ui::ModalScript& script)
    {
        f.Load();
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        Alt(&f, 'i');
        TabJusqua(f.txtCSV);
        QTest::keyClicks(f.txtCSV, csv);
        Alt(&f, 'r');
        ASSERT_EQ(f.lstData->count(), 13);
        for (int i = 0; i < 13; ++i) {
            TabJusqua(f.lstNom);
            QTest::keyClick(f.lstNom, Qt::Key_Home);
            const QString champ = QStringLiteral("%1 ").arg(kChamps[i], 2, 10, QChar(u'0'));
            for (int n = 0; n < 17 && !f.lstNom->currentItem()->text().startsWith(champ); ++n)
                QTest::keyClick(f.lstNom, Qt::Key_Down);
            ASSERT_TRUE(f.lstNom->currentItem()->text().startsWith(champ));
            QTest::keyClick(f.lstNom, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), f.lstData);
            QTest::keyClick(f.lstData, Qt::Key_Home);
            for (int n = 0; n < i; ++n)
                QTest::keyClick(f.lstData, Qt::Key_Down);
            QTest::keyClick(f.lstData, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), f.btnIn);
            QTest::keyClick(f.btnIn, Qt::Key_Space);
        }
        for (int i = 0; i < 13; ++i)
            ASSERT_EQ(f.appariement.colonne[kChamps[i]], i) << kChamps[i];
        Alt(&f, 'o');
        EXPECT_TRUE(script.done());
    }
    static void OuiJeanEuros(ui::ModalScript& script)
    {
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { ChoisitAuClavier(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { ChoisitAuClavier(w, "EUR"); });
    }
};

// A newcomer's lists, the whole import by keyboard: his list with a byte
// order mark, with a blank last line, of titles only, of one line. The
// header reads its titles as written; every wine comes in once; the same
// lines brought back (the mark or blank line gone, or a line added to the
// titles) are asked about, or imported unasked where none is stored.
TEST_F(ImpExpCasse2, ANewcomerByKeyboardImportsHisListOnceAndIsAskedTheSecondTime)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const struct Cas {
        const char* nom;
        QByteArray premiere;  // the list he imports by keyboard
        QString ensuite;      // the list he brings back
        bool demande;         // asked about as the same list
        const char* stock1;   // stock lines, bottles, entries, wines after each
        const char* stock2;
    } cas[] = {
        {"a byte order mark", bom + Mois(3).toUtf8(), Mois(3), true, "3 18 3 3", "3 18 3 3"},
        {"a blank last line", (Mois(3) + u'\n').toUtf8(), Mois(3), true, "3 18 3 3", "3 18 3 3"},
        {"blank lines and rows of empty fields at the end", (Mois(3) + "\n;;;;;;;;;;;;\n\n").toUtf8(), Mois(3), true,
         "3 18 3 3", "3 18 3 3"},
        {"titles only, then a wine under them", kTitres.toUtf8(), Mois(1), false, "0 0 0 0", "1 6 1 1"},
        {"one line", Mois(1).toUtf8(), Mois(1), true, "1 6 1 1", "1 6 1 1"},
        {"one line with a mark and no line end", bom + Mois(1).chopped(1).toUtf8(), Mois(1), true, "1 6 1 1",
         "1 6 1 1"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = CsvOctets(c.premiere);
        {
            ImpExp f;
            ui::ModalScript script;
            OuiJeanEuros(script);
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
            AuClavier(f, csv, script);
            EXPECT_EQ(f.lstData->item(0)->text(), QStringLiteral("pays"));
            f.Unload();
        }
        EXPECT_EQ(Stock(), QLatin1String(c.stock1));
        Csv(c.ensuite);
        Passe(csv, c.demande ? Deja() : QString(), ui::vbNo, !c.demande);
        EXPECT_EQ(Stock(), QLatin1String(c.stock2));
        Efface();
    }
}

}  // namespace
