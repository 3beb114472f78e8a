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

namespace {

// The window's controls (its direct children but the notice and a menu bar), by name, where they stand.
std::map<QString, QRect> PlaceDesControles(const QWidget* f, const AvisChangements* avis)
{
    std::map<QString, QRect> r;
    int sansNom = 0;
    for (QWidget* w : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != avis && !w->isWindow() && !qobject_cast<QMenuBar*>(w))
            r[w->objectName().isEmpty() ? QStringLiteral("#%1").arg(++sansNom) : w->objectName()] = w->geometry();
    return r;
}

// The shown controls the notice lies over.
QStringList SousLAvis(const QWidget* f, const AvisChangements* avis)
{
    QStringList sous;
    for (const auto& [nom, g] : PlaceDesControles(f, avis))
        if (f->findChild<QWidget*>(nom, Qt::FindDirectChildrenOnly) &&
            f->findChild<QWidget*>(nom, Qt::FindDirectChildrenOnly)->isVisible() && g.intersects(avis->geometry()))
            sous << nom;
    return sous;
}

class AvisPlace : public fenetres::Programme {};

TEST_F(AvisPlace, NoControlLiesUnderTheNoticeAndTheWindowIsAsBeforeOnceItGoes)
{
    for (const char* langue : {"French", "Spanish"}) {
        SCOPED_TRACE(langue);
        Langue(langue);
        for (const char* nom : {"Fvadu4", "Fvadu41", "FvaduM", "Fvadu31", "Fvadu40", "Fvadu5"}) {
            SCOPED_TRACE(nom);
            bool vue = false;
            Ouvre(fenetres::Une(nom), [&](QWidget* f) {
                vue = true;
                auto* avis = f->findChild<AvisChangements*>();
                ASSERT_NE(avis, nullptr);
                f->show();
                QApplication::processEvents();
                const QSize taille = f->size();
                const auto avant = PlaceDesControles(f, avis);

                AvisChangements::Changees({QStringLiteral("Solde"), QStringLiteral("Entree")});
                QApplication::processEvents();
                ASSERT_TRUE(avis->isVisible());
                EXPECT_EQ(SousLAvis(f, avis), QStringList());
                EXPECT_EQ(avis->width(), f->width());
                if (!f->layout())
                    EXPECT_EQ(f->height(), taille.height() + avis->height());

                // Resized by the user, wider then back to its base width.
                f->resize(f->width() + 120, f->height() + 60);
                QApplication::processEvents();
                EXPECT_EQ(SousLAvis(f, avis), QStringList());
                f->resize(taille.width(), f->height() - 60);
                QApplication::processEvents();
                EXPECT_EQ(SousLAvis(f, avis), QStringList());

                // Gone (reading the rows again may move what they fill, as a label's picture).
                avis->hide();
                QApplication::processEvents();
                EXPECT_FALSE(avis->isVisible());
                EXPECT_EQ(f->size(), taille);
                EXPECT_EQ(PlaceDesControles(f, avis), avant);
            });
            EXPECT_TRUE(vue) << "not opened";
        }
    }
}

}  // namespace
