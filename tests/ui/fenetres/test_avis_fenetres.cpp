// The windows that show the cellar's rows and stay open say when another
// user changed them: the notice shows over the window, whole, in French and
// Spanish; its access key reads the rows again from where the user was, and
// the keyboard stays in the window.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "FenetresProgramme.h"
#include "app/AvisChangements.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Mill.h"
#include "platform/adodb/Connection.h"
#include "ui/movements/Fvadu31.h"

namespace {

// The letter of a caption's access key.
QChar Lettre(const QString& t)
{
    const qsizetype i = t.indexOf(u'&');
    // Gives a null character when there is no mark or nothing follows it. Lower case lets
    // "&Refresh" and "p&rint" be seen as the same key, r.
    return i >= 0 && i + 1 < t.size() ? t[i + 1].toLower() : QChar();
}

class AvisFenetres : public fenetres::Programme {
protected:
    // Another user's statement on the cellar.
    void Ailleurs(const QString& sql, const QVariantList& valeurs = {})
    {
        // A connection of its own on the same cellar file, so the change does not pass through the
        // one the program uses.
        adodb::Connection autre;
        autre.Open(gFicPath);
        autre.Execute(sql, valeurs);
    }
};

TEST_F(AvisFenetres, ShownWholeAndTheAccessKeyRefreshesKeepingTheKeyboardInTheWindow)
{
    ChaqueFenetreAvecAvis([&](QWidget* f, AvisChangements* avis) {
        // The notice is told by table names alone. No row is changed here, so the refresh reads
        // the same cellar again.
        AvisChangements::Changees({QStringLiteral("Solde"), QStringLiteral("Entree")});
        ASSERT_TRUE(avis->isVisible());

        // Within the window, its sentence whole, its key no other command's.
        EXPECT_LE(avis->geometry().right(), f->width() - 1);
        // The height the wrapped sentence needs at the label's present width: if it were more than
        // the label's height, the last line would be cut.
        EXPECT_LE(avis->Texte->heightForWidth(avis->Texte->width()), avis->Texte->height())
            << avis->Texte->text().toStdString();
        const QChar cle = Lettre(avis->Rafraichir->text());
        ASSERT_FALSE(cle.isNull());
        // Buttons and labels with a buddy both answer Alt and a letter, so both are compared with
        // the notice's key. Hidden ones are passed over, and a caption without a key gives a null
        // letter, which cannot equal the one checked above.
        for (QPushButton* b : f->findChildren<QPushButton*>()) {
            if (b != avis->Rafraichir && b->isVisibleTo(f)) {
                EXPECT_NE(Lettre(b->text()), cle) << b->objectName().toStdString();
            }
        }
        for (QLabel* l : f->findChildren<QLabel*>()) {
            if (l->buddy() && l->isVisibleTo(f)) {
                EXPECT_NE(Lettre(l->text()), cle) << l->objectName().toStdString();
            }
        }

        // The notice goes; the keyboard stays on the window's last control, where the user was.
        QWidget* depart = nullptr;
        // The focus chain is a ring, so the walk ends when it comes back to the window. The
        // notice's own controls are left out, as they go away with it.
        for (QWidget* w = f->nextInFocusChain(); w && w != f; w = w->nextInFocusChain())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                !avis->isAncestorOf(w))
                depart = w;  // the last: not where the focus goes by itself
        ASSERT_NE(depart, nullptr);
        // By the access key, then by the mouse, which gives the button the focus.
        for (const bool souris : {false, true}) {
            SCOPED_TRACE(souris ? "mouse" : "key");
            // The refresh of the pass before hid the notice, so it is raised again for each way of
            // pressing the button.
            AvisChangements::Changees({QStringLiteral("Solde"), QStringLiteral("Entree")});
            ASSERT_TRUE(avis->isVisible());
            depart->setFocus();
            if (souris)
                QTest::mouseClick(avis->Rafraichir, Qt::LeftButton);
            else
                QTest::keyClick(depart, cle.toLatin1(), Qt::AltModifier);
            // Gives the refresh about one second, 100 turns of 10 ms, with the event loop running,
            // and stops as soon as the notice is gone.
            for (int n = 0; n < 100 && avis->isVisible(); ++n)
                QTest::qWait(10);
            EXPECT_FALSE(avis->isVisible());
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_EQ(focus, depart) << focus->objectName().toStdString() << " in place of "
                                     << depart->objectName().toStdString();
        }
    });
}

TEST_F(AvisFenetres, TheUndoWindowReadsTheMovementsAgainKeepingTheWineChosen)
{
    Ouvre(fenetres::Une("Fvadu31"), [&](QWidget* w) {
        auto* f = qobject_cast<Fvadu31*>(w);
        ASSERT_NE(f, nullptr);
        // Down to a wine the owner has moved bottles of.
        adodb::Connection c;
        c.Open(gFicPath);
        const std::vector<QVariantList> lignes =
            c.Query(QStringLiteral(
                        "SELECT p.PayLib, t.TerLib, a.AppLib, k.CatLib, m.MilLib, n.CntLib FROM Solde s JOIN Pays p "
                        "ON p.Pay_Id = s.Pay_Id JOIN Terroir t ON t.Ter_Id = s.Ter_Id JOIN App a ON a.App_Id = "
                        "s.App_Id JOIN Cru r ON r.Cru_Id = s.Cru_Id JOIN Categ k ON k.Cat_Id = s.Cat_Id JOIN Mill m "
                        "ON m.Mil_Id = s.Mil_Id JOIN Cont n ON n.Cnt_Id = s.Cnt_Id WHERE s.Cli_Id = ? AND "
                        "r.CruLib = 'Haut-Pradelles' AND m.MilLib = '2016'"),
                    {gCliId});
        // With two lines the names picked below could belong to either, and with none there would
        // be nothing to pick.
        ASSERT_EQ(lignes.size(), 1u);
        const QVariantList& noms = lignes[0];
        // Picks the first entry that holds the text, since an entry may show more than the name.
        // An entry already current is not set again. A failed assert leaves this lambda alone, not
        // the whole test.
        const auto choisit = [](QComboBox* l, const QString& texte) {
            int i = -1;
            for (int n = 0; n < l->count() && i < 0; ++n)
                if (l->itemText(n).contains(texte.trimmed()))
                    i = n;
            ASSERT_GE(i, 0) << l->objectName().toStdString() << ": " << texte.toStdString();
            if (l->currentIndex() != i)
                l->setCurrentIndex(i);
        };
        // The order matters: each name is looked for in its list as it stands after the choices
        // made before it.
        choisit(f->LPays, noms[0].toString());
        choisit(f->LTer, noms[1].toString());
        choisit(f->LApp, noms[2].toString());
        choisit(f->LCru, QStringLiteral("Haut-Pradelles"));
        choisit(f->LCat, noms[3].toString());
        choisit(f->LMil, noms[4].toString());
        choisit(f->LCnt, noms[5].toString());
        ASSERT_GE(f->LMvt->count(), 1);
        auto* avis = f->findChild<AvisChangements*>();
        ASSERT_NE(avis, nullptr);
        QStringList choix;
        for (QComboBox* l : {f->LPays, f->LTer, f->LApp, f->LCru, f->LCat, f->LMil, f->LCnt})
            choix << l->currentText();
        const int mouvements = f->LMvt->count();

        // Another user's entry of that wine.
        QStringList colonnes;
        // Takes the column names from the schema, so the copy follows the table if it gains a
        // column. The id is left out so that the new row gets one of its own.
        for (const db::TableDef& t : db::tableDefs())
            if (t.name == u"Entree")
                for (const db::ColumnDef& col : t.columns)
                    if (col.name != t.idColumn())
                        colonnes << u'"' + col.name + u'"';
        // Copies the latest entry of the wine now chosen. The list is used twice, for the columns
        // written and for those read, so the values line up. If no entry matched, nothing would be
        // inserted and the last count would fail.
        Ailleurs(QStringLiteral("INSERT INTO Entree (%1) SELECT %1 FROM Entree WHERE MvE_Id = (SELECT max(MvE_Id) "
                                "FROM Entree WHERE Cli_Id = ? AND Cru_Id = ? AND Mil_Id = ? AND Cnt_Id = ? AND "
                                "Cat_Id = ?)")
                     .arg(colonnes.join(u',')),
                 {gClient.Cli_Id, gCru.Cru_Id, gMill.Mil_Id, gCont.Cnt_Id, gCateg.Cat_Id});
        AvisChangements::Changees({QStringLiteral("Entree")});
        ASSERT_TRUE(avis->isVisible());
        // The notice alone must not touch the list: the new movement appears once the user asks
        // for it.
        EXPECT_EQ(f->LMvt->count(), mouvements);
        avis->Rafraichir->click();
        EXPECT_FALSE(avis->isVisible());
        QStringList ensuite;
        for (QComboBox* l : {f->LPays, f->LTer, f->LApp, f->LCru, f->LCat, f->LMil, f->LCnt})
            ensuite << l->currentText();
        // The seven choices must survive the reading, and the list then holds one movement more,
        // the row just copied.
        EXPECT_EQ(ensuite, choix);
        EXPECT_EQ(f->LMvt->count(), mouvements + 1);
    });
}

}  // namespace
