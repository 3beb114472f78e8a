// Pictures of the windows for a visual check, taken only when VADU_SHOTS names
// a folder and a display is available (run under Xvfb with a window manager).
#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include "../EntreeTest.h"
#include "base/Langue.h"
#include "platform/print/PaintPrinter.h"
#include "ui/main/Commandes.h"
#include "db/access/Solde.h"
#include "ui/movements/Dialogues.h"
#include "ui/movements/Fvadu31.h"
#include "ui/movements/Fvadu9.h"
#include "ui/movements/Mouvements.h"

using entree::EntreeTest;

namespace {

// Twenty rounds of handling events and sleeping 25 ms, about half a second, so that the display
// and its window manager can map and paint between rounds.
void Attend()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

// Window 0 is the whole screen, so a picker and the window under it land in one picture; so does
// anything left shown from an earlier step.
void Photo(const QString& nom)
{
    Attend();
    const QString dossier = QString::fromLocal8Bit(qgetenv("VADU_SHOTS"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dossier).filePath(nom + QStringLiteral(".png")));
}

// Nothing compares the pictures. An assertion failing inside Choisit or Clic only leaves that
// helper, so the test goes on and later pictures may show an incomplete choice.
TEST_F(EntreeTest, Screenshots)
{
    if (qgetenv("VADU_SHOTS").isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "pictures only under a display";
    const QString langue = QString::fromLocal8Bit(qgetenv("VADU_SHOTS_LANG"));
    if (!langue.isEmpty()) {
        gFicLang = folder->file(langue + QStringLiteral(".lang"));
        gLangue = langue;
        // SetUp has already opened the cellar with gLangue at English, so the title is built again
        // after the switch.
        gTitreCli = TitreProprietaire(gClient);
    }
    gTitreAppli = QStringLiteral("Vadu");
    // Prefix of each file name, so runs in several languages can share a folder: unset gives
    // English-entry-blank.png, French gives French-entry-blank.png.
    const QString l = langue.isEmpty() ? QStringLiteral("English") : langue;
    gPlan = true;
    Fvadu2& f = Ouvre();
    Photo(l + QStringLiteral("-entry-blank"));
    ChoisitHautPradelles();
    Choisit(f.LCla, QStringLiteral("Grand cru classé"));
    Photo(l + QStringLiteral("-entry-chosen"));
    f.Qté->setText(QStringLiteral("2"));
    {
        // The picker open over the entry window, two cells taken.
        ui::ModalScript s;
        // Scripted before Empl is chosen, because that choice opens the picker and runs this
        // lambda before it returns.
        s.window(QStringLiteral("FvaduZ"), [l](QWidget* p) {
            // Libres is read once, before the first click, so the clicks cannot change which cells
            // are taken; two of them match the quantity typed above.
            for (const QString& c : Libres(2))
                Clic(p, Qt::LeftButton, c);
            p->show();
            p->raise();
            Photo(l + QStringLiteral("-entry-picker"));
            static_cast<FenetreCasier*>(p)->Valider->click();
        });
        Choisit(f.Empl, QStringLiteral("Main rack"));
    }
    Photo(l + QStringLiteral("-entry-rack"));
    f.hide();
    // f refers to the window destroyed here. Without the reset, Ouvre would build the second
    // window while the first still existed.
    w.reset();
    Fvadu2& p = Ouvre(LigneHP());
    Photo(l + QStringLiteral("-entry-preselected"));
    p.hide();

    gLibSaisie = Lire_Lang("Fvadu20594lab") + QStringLiteral(" Chateau Beta");
    {
        // Each dialog lives in its own block, so it is gone from the screen before the next
        // picture.
        FvaduL d;
        d.Load();
        d.show();
        Photo(l + QStringLiteral("-FvaduL"));
    }
    gLibContenant = Lire_Lang("Fvadu22170lab") + QStringLiteral(" Jeroboam");
    {
        FvaduL1 d;
        d.Load();
        d.show();
        Photo(l + QStringLiteral("-FvaduL1"));
    }
    gSolId = LigneHP();
    {
        FvaduB1 d;
        d.Load();
        d.show();
        Photo(l + QStringLiteral("-FvaduB1"));
    }
    // The key goes in first: Solde_FindById looks the record up by it.
    gSolde.Sol_Id = LigneHP();
    Solde_FindById(gSolde);
    {
        FvaduW3 d;
        d.Load();
        d.show();
        Photo(l + QStringLiteral("-FvaduW3"));
    }
    {
        Fvadu31 d;
        d.Load();
        d.show();
        Choisit(d.LPays, QStringLiteral("France"));
        Choisit(d.LTer, QStringLiteral("Bordeaux"));
        Choisit(d.LApp, QStringLiteral("Bordeaux supérieur"));
        d.LCru->setCurrentIndex(mvt::Cherche(d.LCru, QStringLiteral("Chateau Moulin de Peyrac"), true));
        Choisit(d.LCat, QStringLiteral("Red"));
        Choisit(d.LMil, QStringLiteral("2019"));
        d.LMvt->setCurrentIndex(1);
        // The list is held open so that its entries are in the picture.
        d.LMvt->showPopup();
        Photo(l + QStringLiteral("-Fvadu31"));
        d.LMvt->hidePopup();
    }
    {
        gSolIdSel = LigneHP();
        Fvadu9 d;
        d.Load();
        d.show();
        Photo(l + QStringLiteral("-Fvadu9"));
        // The exit picker over the exit window, one cell taken.
        d.Qté->setText(QStringLiteral("2"));
        const QStringList cases = CasesLigne(LigneHP(), "Main rack");
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ4"), [l, cases](QWidget* z) {
            // value(0) gives an empty text, not a read past the end, if the line has no cell in
            // the rack.
            Clic(z, Qt::LeftButton, cases.value(0));
            z->show();
            z->raise();
            Photo(l + QStringLiteral("-exit-picker"));
            static_cast<FenetreCasier*>(z)->Annul->click();
        });
        // A combo box signals only a change of index: if it already stood at 0, setting 0 would do
        // nothing, so it goes through -1 first.
        d.Empl->setCurrentIndex(-1);
        d.Empl->setCurrentIndex(0);
        gSolIdSel = 0;
    }
    {
        // Four storage tickets of Haut-Pradelles as a PDF, to look at.
        gSolIdSel = 0;
        Fvadu2& t = Ouvre();
        ChoisitHautPradelles();
        const QString dossier = QString::fromLocal8Bit(qgetenv("VADU_SHOTS"));
        print::SetPrinter(std::make_unique<print::PdfPrinter>(QDir(dossier).filePath(l + QStringLiteral("-tickets.pdf"))));
        // The wine is not among the arguments, hence the choice made in the entry window
        // beforehand. The count of 4 matches the four cells listed.
        Imprimer_Coupon(QStringLiteral("4"), t.Achat->text(),
                        {{QStringLiteral("Main rack"), QStringLiteral("A, 11")},
                         {QStringLiteral("Main rack"), QStringLiteral("A, 12")},
                         {QStringLiteral("Main rack"), QStringLiteral("B, 1")},
                         {QStringLiteral("Main rack"), QStringLiteral("B, 2")}});
        print::SetPrinter(nullptr);
    }
}

}  // namespace
