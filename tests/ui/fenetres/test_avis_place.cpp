// The notice of another user's changes takes its own room in the window:
// no control under it while it shows, in French and Spanish, after a resize
// too; a window without a layout grows by its height and is as it was once
// the notice goes.
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>
#include <gtest/gtest.h>

#include <map>

#include "FenetresProgramme.h"
#include "app/AvisChangements.h"
#include "db/access/Setting.h"
#include "platform/ui/Twips.h"

namespace {

// The window's named controls (all but the notice's own and a menu bar), where each stands in its parent.
QString NomDansLaFenetre(const QWidget* w)
{
    return w->parentWidget()->objectName() + u'/' + w->objectName();
}

std::map<QString, QRect> PlaceDesControles(const QWidget* f, const AvisChangements* avis)
{
    std::map<QString, QRect> r;
    for (QWidget* w : f->findChildren<QWidget*>())
        if (w != avis && !avis->isAncestorOf(w) && !w->isWindow() && !qobject_cast<QMenuBar*>(w) &&
            !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            r[NomDansLaFenetre(w)] = w->geometry();
    return r;
}

// The shown controls the notice lies over.
QStringList SousLAvis(const QWidget* f, const AvisChangements* avis)
{
    QStringList sous;
    for (QWidget* w : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != avis && w->isVisible() && !qobject_cast<QMenuBar*>(w) && w->geometry().intersects(avis->geometry()))
            sous << w->objectName();
    return sous;
}

// Where the controls stand with the notice shown: the window's own ones that much lower, those in a
// frame where they were in it.
std::map<QString, QRect> SousLaBande(const QWidget* f, const AvisChangements* avis, std::map<QString, QRect> r)
{
    for (QWidget* w : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (const auto it = r.find(NomDansLaFenetre(w)); it != r.end())
            it->second.translate(0, avis->height());
    return r;
}

// The controls that do not stand where expected, said.
std::string Ecarts(const std::map<QString, QRect>& vues, const std::map<QString, QRect>& attendues)
{
    std::string r;
    for (const auto& [nom, g] : attendues) {
        const auto it = vues.find(nom);
        if (it == vues.end() || it->second != g)
            r += QStringLiteral("%1 at %2,%3 %4x%5 in place of %6,%7 %8x%9; ")
                     .arg(nom)
                     .arg(it == vues.end() ? -1 : it->second.x())
                     .arg(it == vues.end() ? -1 : it->second.y())
                     .arg(it == vues.end() ? -1 : it->second.width())
                     .arg(it == vues.end() ? -1 : it->second.height())
                     .arg(g.x())
                     .arg(g.y())
                     .arg(g.width())
                     .arg(g.height())
                     .toStdString();
    }
    return r;
}

class AvisPlace : public fenetres::Programme {};

TEST_F(AvisPlace, NoControlLiesUnderTheNoticeAndTheWindowIsAsBeforeOnceItGoes)
{
    ChaqueFenetreAvecAvis([&](QWidget* f, AvisChangements* avis) {
        const QSize taille = f->size();
        const auto avant = PlaceDesControles(f, avis);

        AvisChangements::Changees({QStringLiteral("Solde"), QStringLiteral("Entree")});
        QApplication::processEvents();
        ASSERT_TRUE(avis->isVisible());
        EXPECT_EQ(SousLAvis(f, avis).join(u' ').toStdString(), "");
        EXPECT_EQ(avis->width(), f->width());
        if (!f->layout()) {
            EXPECT_EQ(f->height(), taille.height() + avis->height());
            EXPECT_EQ(Ecarts(PlaceDesControles(f, avis), SousLaBande(f, avis, avant)), "");
        }

        // Resized by the user, wider then back to its base width.
        f->resize(f->width() + 120, f->height() + 60);
        QApplication::processEvents();
        EXPECT_EQ(SousLAvis(f, avis).join(u' ').toStdString(), "");
        f->resize(taille.width(), f->height() - 60);
        QApplication::processEvents();
        EXPECT_EQ(SousLAvis(f, avis).join(u' ').toStdString(), "");

        // Gone (reading the rows again may move what they fill, as a label's picture).
        avis->hide();
        QApplication::processEvents();
        EXPECT_FALSE(avis->isVisible());
        EXPECT_EQ(f->size(), taille);
        EXPECT_EQ(Ecarts(PlaceDesControles(f, avis), avant), "");
    });
}

TEST_F(AvisPlace, AWindowClosedWithTheNoticeKeepsItsOwnHeight)
{
    // The cellar book keeps its size when it closes.
    int hauteur = 0;
    Ouvre(fenetres::Une("FvaduM"), [&](QWidget* f) {
        f->show();
        QApplication::processEvents();
        hauteur = ui::WindowHeightTw(f);
        AvisChangements::Changees({QStringLiteral("Solde"), QStringLiteral("Entree")});
        QApplication::processEvents();
        ASSERT_TRUE(f->findChild<AvisChangements*>()->isVisible());
        ASSERT_GT(ui::WindowHeightTw(f), hauteur);
    });
    EXPECT_EQ(Setting_Get(gSetting, QStringLiteral("FvaduMH"), QString()), QString::number(hauteur));
}

}  // namespace
