// Every window that keeps its place and size, opened again over values that
// are no place at all (beyond 32 bits, beyond any screen, not a number):
// it opens as the first time, at its design size and place, without a word.
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "FenetresProgramme.h"
#include "app/FormBase.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "platform/ui/Modal.h"
#include "ui/main/Fvadu1.h"

namespace {

// A window frame's margins, at most.
constexpr int kCadre = 16;

std::string Texte(const QRect& r)
{
    return QStringLiteral("%1x%2 at %3,%4")
        .arg(r.width())
        .arg(r.height())
        .arg(r.x())
        .arg(r.y())
        .toStdString();
}

class GeometrieGardee : public fenetres::Programme {
protected:
    // The place and size keys of the settings, with their values.
    static std::map<QString, QString> Geometrie()
    {
        static const QRegularExpression cle(QStringLiteral("(Top|Left|W|H|Width|Height)$"));
        std::map<QString, QString> m;
        for (const QVariantList& r :
             gCnx->Query(QStringLiteral("SELECT trim(SetCle), SetLib FROM main.Setting")))
            if (cle.match(r.value(0).toString()).hasMatch())
                m[r.value(0).toString()] = r.value(1).toString();
        return m;
    }
    static void Oublie(const std::vector<QString>& cles)
    {
        for (const QString& c : cles)
            gCnx->Execute(QStringLiteral("DELETE FROM main.Setting WHERE trim(SetCle) = ?"), {c});
        if (gEtatSetting.Ouvert != 0)
            gEtatSetting.Rs->Requery();
    }
};

TEST_F(GeometrieGardee, EveryWindowOpensAtItsDesignSizeAndPlaceOverHostileValues)
{
    Langue("English");
    const QString valeurs[] = {QStringLiteral("1e10"),       QStringLiteral("-1e10"),
                               QStringLiteral("abc"),        QStringLiteral("NaN"),
                               QStringLiteral("2147483647"), QStringLiteral("-2147483648")};
    int gardees = 0;
    for (const fenetres::Fenetre& w : fenetres::Toutes()) {
        // The fixture's main window is the owner of the others (its own table is test_geometrie).
        if (qstrcmp(w.nom, "Fvadu1") == 0)
            continue;
        SCOPED_TRACE(w.nom);
        // A first opening stores its keys: those are the window's.
        const std::map<QString, QString> avant = Geometrie();
        OublieGeometrie(QLatin1String(w.nom));
        QRect premiere;
        Ouvre(w, [&premiere](QWidget* f) {
            f->show();
            QApplication::processEvents();
            premiere = f->geometry();
        });
        ASSERT_TRUE(premiere.isValid());
        std::vector<QString> cles;
        for (const auto& [cle, valeur] : Geometrie())
            if (!avant.count(cle) || avant.at(cle) != valeur)
                cles.push_back(cle);
        if (cles.empty())
            continue;
        ++gardees;
        for (const QString& valeur : valeurs) {
            SCOPED_TRACE(valeur.toStdString());
            for (const QString& c : cles)
                Setting_Save(gSetting, c, valeur);
            if (gEtatSetting.Ouvert != 0)
                gEtatSetting.Rs->Requery();
            QRect vue;
            QRect proprietaire;
            Ouvre(w, [&](QWidget* f) {
                f->show();
                QApplication::processEvents();
                vue = f->geometry();
                if (QWidget* p = ui::Proprietaire(f))
                    proprietaire = p->frameGeometry();
            });
            // At the place of its first opening, give or take its frame, or centred
            // on its owner (whose own place may have been as hostile).
            auto pres = [](const QPoint& a, const QPoint& b) {
                return std::abs(a.x() - b.x()) <= kCadre && std::abs(a.y() - b.y()) <= kCadre;
            };
            // A report sizes itself to its columns, whose widths round through twips: a pixel either way.
            const bool taille = std::abs(vue.width() - premiere.width()) <= 1 &&
                                std::abs(vue.height() - premiere.height()) <= 1;
            EXPECT_TRUE(taille && (pres(vue.topLeft(), premiere.topLeft()) ||
                                   (proprietaire.isValid() && pres(vue.center(), proprietaire.center()))))
                << Texte(vue) << " instead of " << Texte(premiere);
        }
        Oublie(cles);
    }
    EXPECT_GT(gardees, 30);
}

}  // namespace
