// Names are shown as written: a name holding markup is never read as rich
// text by a label, a list or a tool tip of any window.
#include <QtGui/QHelpEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/access/Solde.h"
#include "labels/FvaduH.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/PlainText.h"
#include "platform/vb/Vb.h"
#include "ui/consult/Fvadu4.h"
#include "ui/consult/FvaduB.h"
#include "ui/consult/FvaduM.h"
#include "ui/main/Fvadu1.h"
#include "ui/movements/Fvadu2.h"
#include "ui/movements/Fvadu9.h"
#include "ui/refdata/Fvadu3.h"
#include "ui/refdata/Fvadu32.h"
#include "ui/refdata/ListesRef.h"

namespace {

// The names given to the wine, its classification and its region.
const QString kVin = QStringLiteral("<b>Haut</b>-Pradelles");
const QString kClassement = QStringLiteral("<img src=absent.png>");
const QString kRegion = QStringLiteral("Bordeaux &amp; <i>co</i>");

class TexteBrutTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        OuvreExempleDe(QStringLiteral("Claire"), [](adodb::Connection& c) {
            c.Execute(QStringLiteral("UPDATE Cru SET CruLib = ? WHERE CruLib = 'Haut-Pradelles'"), {kVin});
            c.Execute(QStringLiteral("UPDATE Terroir SET TerLib = ? WHERE TerLib = 'Bordeaux'"), {kRegion});
            c.Execute(QStringLiteral("UPDATE Classement SET ClaLib = ? WHERE Cla_Id IN (SELECT v.Cla_Id FROM "
                                     "ClaVin v JOIN Cru c ON c.Cru_Id = v.Cru_Id WHERE c.CruLib = ?)"),
                      {kClassement, kVin});
        });
        adodb::Connection c;
        c.Open(gFicPath);
        ligne = c.Scalar(QStringLiteral("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id "
                                        "WHERE s.Cli_Id = ? AND c.CruLib = ?"),
                         {gCliId, kVin})
                    .toInt();
        ASSERT_NE(ligne, 0);
    }
    // The line the windows open on, as the report window hands it over.
    void SurLaLigne()
    {
        gSolIdSel = ligne;
        gSolId = ligne;
        gSolde.Sol_Id = ligne;
        Solde_FindById(gSolde);
    }
    int32_t ligne = 0;
};

// Every text a window shows in its labels, lists, trees and tables.
QStringList Textes(const QWidget* w)
{
    QStringList t;
    for (const QLabel* l : w->findChildren<QLabel*>())
        t << l->text();
    for (const QComboBox* c : w->findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            t << c->itemText(i);
    for (const QListWidget* l : w->findChildren<QListWidget*>())
        for (int i = 0; i < l->count(); ++i)
            t << l->item(i)->text();
    for (const QTreeWidget* a : w->findChildren<QTreeWidget*>())
        for (QTreeWidgetItemIterator i(const_cast<QTreeWidget*>(a)); *i; ++i)
            for (int c = 0; c < (*i)->columnCount(); ++c)
                t << (*i)->text(c);
    for (const QTableWidget* g : w->findChildren<QTableWidget*>())
        for (int r = 0; r < g->rowCount(); ++r)
            for (int c = 0; c < g->columnCount(); ++c)
                if (g->item(r, c))
                    t << g->item(r, c)->text();
    return t;
}

TEST_F(TexteBrutTest, EveryWindowShowsNamesAsWritten)
{
    struct Cas {
        const char* fenetre;
        std::function<FormBase*()> ouvre;
        bool surLigne;     // opened on the line, as from the report window
        QStringList noms;  // the names the window shows
    } cas[] = {
        {"Fvadu1", [] { return new Fvadu1; }, false, {}},
        {"Fvadu9", [] { return new Fvadu9; }, true, {kVin, kClassement, kRegion}},
        {"Fvadu2", [] { return new Fvadu2; }, true, {kVin, kRegion}},
        {"Fvadu41", [] { return new Fvadu4(true); }, true, {kVin, kRegion}},
        {"FvaduM", [] { return new FvaduM; }, true, {kVin, kClassement, kRegion}},
        {"FvaduB", [] { return new FvaduB; }, true, {kVin}},
        {"FvaduH", [] { return new FvaduH; }, true, {kVin, kRegion}},
        {"Fvadu3", [] { return new Fvadu3; }, false, {}},
        {"Fvadu32", [] { return new Fvadu32; }, false, {kVin, kRegion}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.fenetre);
        if (c.surLigne)
            SurLaLigne();
        std::unique_ptr<FormBase> f(c.ouvre());
        f->Load();
        if (auto* s = dynamic_cast<Fvadu32*>(f.get())) {
            // The wine chosen: its appellation, country and region in the labels.
            s->Lst1->setCurrentRow(int(GenreListe::Cru) - 1);
            for (int i = 0; i < s->Lst2->count(); ++i)
                if (vb::Trim(s->Lst2->item(i)->text()) == kVin)
                    s->Lst2->setCurrentRow(i);
        }
        f->show();
        QApplication::processEvents();
        const QStringList textes = Textes(f.get());
        for (const QString& nom : c.noms)
            EXPECT_TRUE(std::any_of(textes.begin(), textes.end(), [&nom](const QString& t) {
                return vb::Trim(t).contains(nom);
            })) << nom.toStdString();
        // What a label shows is its text itself.
        for (const QLabel* l : f->findChildren<QLabel*>())
            EXPECT_EQ(l->textFormat(), Qt::PlainText)
                << l->objectName().toStdString() << ": " << l->text().toStdString();
        f->Unload();
        gSolIdSel = 0;
    }
}

// A tool tip holding a name is shown as the name; a label made later plain
// too, once it is shown.
TEST_F(TexteBrutTest, ToolTipsAndLaterLabelsArePlain)
{
    Fvadu1 f;
    f.Load();
    f.show();
    auto* bouton = new QPushButton(&f);
    bouton->setToolTip(kVin);
    bouton->show();
    QHelpEvent bulle(QEvent::ToolTip, QPoint(1, 1), bouton->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(bouton, &bulle);
    EXPECT_EQ(QToolTip::text(), ui::PlainToolTip(kVin));
    EXPECT_NE(QToolTip::text(), kVin);
    auto* l = new QLabel(kClassement, &f);
    l->show();
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    QToolTip::hideText();
    f.Unload();
}

}  // namespace
