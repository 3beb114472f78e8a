// Every window on the screen: opened the first time within it, whole, its
// columns whole; a double-click on its title brings back its base size.
#include "ToutesFenetres.h"

using namespace toutes;

namespace {

// A window wholly on a screen, with every shown control of it inside the
// window and the columns of its lists whole.
void DansEcran(QWidget* f, const QRect& ecran)
{
    const QRect cadre(f->pos(),
                      QSize(vb::twipsToPx(ui::WindowWidthTw(f)), vb::twipsToPx(ui::WindowHeightTw(f))));
    EXPECT_TRUE(ecran.contains(cadre)) << f->objectName().toStdString() << " at " << cadre.x() << ","
                                       << cadre.y() << " " << cadre.width() << "x" << cadre.height();
    for (QWidget* c : f->findChildren<QWidget*>()) {
        if (!Montre(c, f) || !(qobject_cast<QAbstractButton*>(c) || qobject_cast<QLabel*>(c)))
            continue;
        const QRect r(c->mapTo(f, QPoint(0, 0)), c->size());
        EXPECT_TRUE(f->rect().contains(r))
            << f->objectName().toStdString() << "/" << c->objectName().toStdString() << " at " << r.x() << ","
            << r.y() << " " << r.width() << "x" << r.height() << " in " << f->width() << "x" << f->height();
    }
    // Titles and captions followed by a name whole.
    for (QLabel* l : f->findChildren<QLabel*>()) {
        if (Montre(l, f) && !l->wordWrap() && !l->text().isEmpty()) {
            EXPECT_LE(Largeur(l->fontMetrics(), Affiche(l->text()).trimmed()), l->contentsRect().width())
                << f->objectName().toStdString() << "/" << l->objectName().toStdString() << ": "
                << l->text().toStdString();
        }
    }
    for (QTreeWidget* l : f->findChildren<QTreeWidget*>()) {
        if (!Montre(l, f))
            continue;
        QHeaderView* h = l->header();
        const int marge = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        int fin = 0;
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c) || h->sectionSize(c) == 0)
                continue;
            fin = std::max(fin, h->sectionViewportPosition(c) + h->sectionSize(c));
            // The rows shown whole, as the titles.
            int besoin = Largeur(h->fontMetrics(), l->headerItem()->text(c)) + marge;
            for (int r = 0; r < std::min(l->topLevelItemCount(), 200); ++r)
                besoin = std::max(besoin, Largeur(l->fontMetrics(), l->topLevelItem(r)->text(c)) + marge);
            EXPECT_LE(besoin, h->sectionSize(c))
                << l->objectName().toStdString() << " column " << l->headerItem()->text(c).toStdString();
        }
        EXPECT_LE(fin, l->viewport()->width())
            << l->objectName().toStdString() << ": a column beyond the list";
    }
}

// The windows that size themselves to what they show, opened the first time
// on two screens: the report window, the rack wizard's steps 2 and 3 and the
// two-rack window, over racks of 32 rows.
TEST_F(ToutesFenetres, FirstOpeningsWithinTheScreen)
{
    racktest::AjouteCasier(QStringLiteral("Grand casier"), 32, 40);
    racktest::AjouteCasier(QStringLiteral("Casier voisin"), 30, 24);
    racktest::AjouteCasier(QStringLiteral("Petit casier"), 12, 16);
    // A name of the longest a rack may bear, in the title of a small picker.
    racktest::AjouteCasier(QStringLiteral("Casier du fond, rangée de gauche"), 4, 6);
    Langue("French");
    struct Cas {
        const char* nom;
        std::function<void(QWidget*)> ouvre;
        std::function<void(ui::ModalScript&)> avant = {};
    };
    // The two-rack window shows one rack, after its message, when both do not fit.
    const auto deuxCasiers = [](const char* courant, const char* nouveau) {
        return [courant, nouveau](QWidget*) {
            FvaduZ2::Affiche(QLatin1String(courant), QLatin1String(nouveau));
        };
    };
    const Cas cas[] = {
        {"Fvadu5", fenetres::Une("Fvadu5").ouvre},
        {"FvaduX", [](QWidget* p) { Assistant_ModifieCasier(QStringLiteral("Grand casier"), p); }},
        {"FvaduY", [](QWidget* p) { Assistant_ModifieCasier(QStringLiteral("Grand casier"), p); },
         [](ui::ModalScript& s) {
             s.window(QStringLiteral("FvaduX"),
                      [](QWidget* w) { w->findChild<QPushButton*>("Suivant")->click(); });
         }},
        {"FvaduZ2", deuxCasiers("Casier voisin", "Petit casier")},
        {"FvaduZ",
         [](QWidget* p) {
             gRng.Nom = QStringLiteral("Casier du fond, rangée de gauche");
             gFicRngmnt = CheminRngmnt();
             Rng_FindByNom(gRng, true);
             gFicRngmnt = CheminRngmnt();
             Lire_Rangement(LecteurRangement::Fenetre);
             QStringList lc;
             FvaduZ::Choisit(lc, 1, 0, 1, p);
         }},
        {"FvaduZ2", deuxCasiers("Grand casier", "Casier voisin"),
         [](ui::ModalScript& s) { s.message(ui::vbOK, QStringLiteral("côte à côte")); }},
    };
    for (const QRect& ecran : {QRect(0, 0, 1280, 1024), QRect(0, 0, 1024, 768)}) {
        SCOPED_TRACE(ecran.width());
        FormBase::ZoneEcran = [ecran](const QWidget*) { return ecran; };
        for (const Cas& c : cas) {
            SCOPED_TRACE(c.nom);
            OublieGeometrie(c.nom);
            fenetres::Fenetre w = fenetres::Une(c.nom);
            w.ouvre = c.ouvre;
            w.avant = c.avant;
            bool vue = false;
            Ouvre(w, [&](QWidget* f) {
                vue = true;
                f->show();
                QApplication::processEvents();
                DansEcran(f, ecran);
            });
            EXPECT_TRUE(vue);
        }
    }
}

// A double-click on a window's title (or on the window itself) brings it back
// to its base size, the size it first opens at on a large screen.
TEST_F(ToutesFenetres, DoubleClickGivesTheBaseSize)
{
    Langue("English");
    const std::vector<std::pair<const char*, const char*>> cas = {
        {"Fvadu2", "Label13"}, {"Fvadu9", "Label12"}, {"Fvadu31", "Label1"}, {"Fvadu40", "Label9"},
        {"FvaduR", "Label1"},  {"Fvadu3", "Label12"}, {"Fvadu32", "Label7"}, {"FvaduF", nullptr},
        {"Fvadu7", nullptr}};
    for (const auto& [nom, titre] : cas) {
        SCOPED_TRACE(nom);
        OublieGeometrie(QLatin1String(nom));
        bool vue = false;
        Ouvre(fenetres::Une(nom), [&, titre = titre](QWidget* f) {
            vue = true;
            f->show();
            QApplication::processEvents();
            const int largeur = ui::WindowWidthTw(f), hauteur = ui::WindowHeightTw(f);
            ui::SetWindowSizeTw(f, largeur + 900, hauteur + 600);
            QWidget* cible = titre ? f->findChild<QWidget*>(QLatin1String(titre)) : f;
            ASSERT_NE(cible, nullptr);
            QMouseEvent clic(QEvent::MouseButtonDblClick, QPointF(2, 2), cible->mapToGlobal(QPointF(2, 2)),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(cible, &clic);
            EXPECT_EQ(ui::WindowWidthTw(f), largeur);
            EXPECT_EQ(ui::WindowHeightTw(f), hauteur);
            if (auto* fb = qobject_cast<FormBase*>(f))
                fb->Unload();
            f->close();
        });
        EXPECT_TRUE(vue);
    }
}

}  // namespace
