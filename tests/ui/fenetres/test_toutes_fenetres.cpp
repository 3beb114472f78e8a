// Every window of the program, opened through its opener in French, English
// and Spanish: Escape presses its cancel or close button, F1 asks for its own
// help page, no two of its commands that show together (now or once the
// window shows more) share an access key, every caption and
// column title fits its control and no label reads its text as rich text.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QProcess>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "DbSupport.h"
#include "EcranX.h"
#include "../../racks/CaveTest.h"
#include "FenetresProgramme.h"
#include "base/Aides.h"
#include "app/AvisChangements.h"
#include "app/FormBase.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/access/Client.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Rng.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ.h"
#include "racks/plans/FvaduZ2.h"
#include "racks/wizard/Assistant.h"
#include "ui/main/Fvadu1.h"
#include "ui/refdata/FvaduJ.h"

namespace {

// The mnemonic letter of a caption ("&Fermer" gives 'f'), none when it has none.
QChar Mnemonique(const QString& t)
{
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (t[i] == u'&') {
            if (t[i + 1] != u'&')
                return t[i + 1].toLower();
            ++i;
        }
    return {};
}

// A caption as it shows: mnemonics gone, "&&" a single "&".
QString Affiche(QString t)
{
    QString r;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'&' && i + 1 < t.size())
            ++i;
        r += t[i];
    }
    return r;
}

// The width of the widest line of a text.
int Largeur(const QFontMetrics& fm, const QString& t)
{
    int l = 0;
    for (const QString& ligne : t.split(u'\n'))
        l = std::max(l, fm.horizontalAdvance(ligne));
    return l;
}

// A text compared with the language files' texts: no mnemonic, no colon after it.
QString Normalise(const QString& t)
{
    QString r = Affiche(t).simplified();
    while (r.endsWith(u':'))
        r = r.left(r.size() - 1).trimmed();
    return r;
}

// Every text the three language files give.
const QSet<QString>& Legendes()
{
    static const QSet<QString> legendes = [] {
        QSet<QString> s;
        for (const char* l : {"French", "English", "Spanish"}) {
            QFile f(testsupport::dataDir() + u'/' + QLatin1String(l) + QStringLiteral(".lang"));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QString& ligne : QString::fromUtf8(f.readAll()).split(u'\n')) {
                const qsizetype egal = ligne.indexOf(u'=');
                if (egal > 0 && !ligne.startsWith(u'['))
                    s.insert(Normalise(ligne.mid(egal + 1)));
            }
        }
        s.remove(QString());
        return s;
    }();
    return legendes;
}

bool Montre(const QWidget* w, const QWidget* fenetre)
{
    return w->window() == fenetre && w->isVisibleTo(fenetre);
}

// A command with an access key, and the pages it lies on: two commands on
// different pages of one tab or stack, or of panels laid at one place that
// the window shows in turn, never show together.
struct Commande {
    QString nom;
    QString texte;
    QList<std::pair<const QWidget*, const QWidget*>> pages = {};
};

QList<std::pair<const QWidget*, const QWidget*>> Pages(const QWidget* w, const QWidget* fenetre)
{
    QList<std::pair<const QWidget*, const QWidget*>> l;
    for (const QWidget* p = w->parentWidget(); p && p != fenetre; p = p->parentWidget()) {
        const QWidget* parent = p->parentWidget();
        bool page = qobject_cast<const QStackedWidget*>(parent) != nullptr;
        for (const QObject* o : parent->children())
            if (o != p && o->isWidgetType() && static_cast<const QWidget*>(o)->geometry() == p->geometry())
                page = true;
        if (page)
            l.append(std::make_pair(parent, p));
    }
    return l;
}

bool Ensemble(const Commande& a, const Commande& b)
{
    for (const auto& [pile, page] : a.pages)
        for (const auto& [autrePile, autrePage] : b.pages)
            if (pile == autrePile && page != autrePage)
                return false;
    return true;
}

// Access keys sharing a letter among commands shown together.
void AccesUniques(const QList<Commande>& commandes, const QString& ou)
{
    for (qsizetype i = 0; i < commandes.size(); ++i) {
        const QChar m = Mnemonique(commandes[i].texte);
        if (m.isNull())
            continue;
        for (qsizetype j = 0; j < i; ++j)
            if (Mnemonique(commandes[j].texte) == m && Ensemble(commandes[i], commandes[j]))
                ADD_FAILURE() << ou.toStdString() << ": \"" << Affiche(commandes[i].texte).toStdString()
                              << "\" and \"" << Affiche(commandes[j].texte).toStdString() << "\" share Alt+"
                              << QString(m).toStdString();
    }
}

// The window's commands: those shown and those it shows at other times (a
// button that appears once a wine is chosen), in the texts of the language.
void VerifieAcces(QWidget* f)
{
    QList<Commande> commandes;
    auto ajoute = [&](const QWidget* w, const QString& texte) {
        if (w->window() == f)
            commandes.append({w->objectName(), texte, Pages(w, f)});
    };
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
        ajoute(b, b->text());
    for (QLabel* l : f->findChildren<QLabel*>())
        if (l->buddy())
            ajoute(l, l->text());
    for (QGroupBox* g : f->findChildren<QGroupBox*>())
        if (g->isCheckable())
            ajoute(g, g->title());
    for (QTabWidget* t : f->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            ajoute(t, t->tabText(i));
    for (QMenuBar* m : f->findChildren<QMenuBar*>())
        for (QAction* a : m->actions())
            if (a->isVisible())
                commandes.append({a->objectName(), a->text()});
    AccesUniques(commandes, f->objectName());
    // Every button with a word on it has its access key.
    static const QRegularExpression lettre(QStringLiteral("\\w"));
    for (QPushButton* b : f->findChildren<QPushButton*>())
        if (b->window() == f && b->text().contains(lettre))
            EXPECT_FALSE(Mnemonique(b->text()).isNull())
                << f->objectName().toStdString() << "/" << b->objectName().toStdString() << ": \""
                << b->text().toStdString() << "\" has no access key";
    // A menu's items shown in one report mode and hidden in another count alike.
    for (QMenu* m : f->findChildren<QMenu*>()) {
        QList<Commande> items;
        for (QAction* a : m->actions())
            if (!a->isSeparator())
                items.append({a->objectName(), a->text()});
        AccesUniques(items, f->objectName() + u'/' + m->objectName());
    }
}

void VerifieLargeurs(QWidget* f)
{
    const QSet<QString>& legendes = Legendes();
    auto manque = [f](const QWidget* w, const QString& texte, int besoin, int place) {
        EXPECT_LE(besoin, place) << f->objectName().toStdString() << "/" << w->objectName().toStdString()
                                 << ": \"" << Affiche(texte).toStdString() << "\" needs " << besoin
                                 << " pixels, has " << place;
    };
    for (QLabel* l : f->findChildren<QLabel*>()) {
        if (!Montre(l, f) || l->text().isEmpty() || !legendes.contains(Normalise(l->text())))
            continue;
        const QRect r = l->contentsRect();
        if (l->wordWrap())
            manque(l, l->text(), l->heightForWidth(l->width()), l->height());
        else
            manque(l, l->text(), Largeur(l->fontMetrics(), Affiche(l->text()).trimmed()),
                   r.width() - 2 * l->margin());
    }
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>()) {
        if (!Montre(b, f) || b->text().isEmpty() || b->width() == 0)
            continue;
        // A tool button showing its picture only keeps its text for the tip.
        if (auto* o = qobject_cast<QToolButton*>(b); o && o->toolButtonStyle() == Qt::ToolButtonIconOnly)
            continue;
        int besoin = Largeur(b->fontMetrics(), Affiche(b->text()));
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            besoin += b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                      b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
        else
            besoin += 8;
        manque(b, b->text(), besoin, b->width());
    }
    for (QGroupBox* g : f->findChildren<QGroupBox*>())
        if (Montre(g, f) && !g->title().isEmpty())
            manque(g, g->title(), Largeur(g->fontMetrics(), Affiche(g->title())) + 16, g->width());
    for (QHeaderView* h : f->findChildren<QHeaderView*>()) {
        if (!Montre(h, f) || !h->model())
            continue;
        const int marge = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c) || h->sectionSize(c) == 0)
                continue;
            const QString titre = h->model()->headerData(c, h->orientation()).toString();
            if (!titre.isEmpty())
                manque(h, titre, Largeur(h->fontMetrics(), titre) + marge, h->sectionSize(c));
        }
    }
}

// A window's title leads with its name, a text of the language (a report's
// followed by its layout), then names the open cellar as its file is named,
// and ends with the program's name and version; its message boxes take that name.
void VerifieTitre(const QWidget* f)
{
    const QString titre = f->windowTitle();
    const QString nom = NomIntitule(f);
    SCOPED_TRACE("title \"" + titre.toStdString() + "\"");
    ASSERT_FALSE(nom.isEmpty());
    EXPECT_TRUE(titre.startsWith(nom + u' ')) << nom.toStdString();
    const QString sansDisposition =
        Normalise(nom).remove(QRegularExpression(QStringLiteral("\\s*\\(.*\\)$")));
    EXPECT_TRUE(Legendes().contains(sansDisposition)) << nom.toStdString();
    EXPECT_TRUE(titre.contains(QStringLiteral(" '") + gBaseLib + QStringLiteral("'")));
    EXPECT_TRUE(titre.endsWith(QStringLiteral(" - ") + vb::Trim(gTitreAppli)));
    EXPECT_EQ(TitreMessage(f), TitreFenetre(nom));
}

// A key as the keyboard gives it: the focused control first, then its parents.
void ToucheToutes(QWidget* f, int touche)
{
    // The focus where the window gives it first, as on its opening.
    if (!f->focusWidget())
        for (QWidget* w = f->nextInFocusChain(); w && w != f; w = w->nextInFocusChain())
            if (w->isVisibleTo(f) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus();
                break;
            }
    QWidget* cible = f->focusWidget() ? f->focusWidget() : f;
    QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier);
    QApplication::sendEvent(cible, &appui);
}

class ToutesFenetres : public fenetres::Programme {
protected:
    // Under the dark theme this run was started with: every window readable.
    void LisibleSousThemeSombre();
    // Opens a window in the current language and checks it; fermeture is
    // where Escape must lead: closed, or left open when it has no button for it.
    void Verifie(const fenetres::Fenetre& w)
    {
        SCOPED_TRACE(w.nom);
        // Each language as on a first start: no size kept from another.
        OublieGeometrie(QLatin1String(w.nom));
        bool vue = false;
        auto controle = [&](QWidget* f) {
            vue = true;
            f->show();
            QApplication::processEvents();
            VerifieAcces(f);
            VerifieLargeurs(f);
            if (f != principale.get())
                VerifieTitre(f);
            // A window with a notice listens to a server cellar: test_avis_serveur checks each.
            const bool avis = f->findChild<AvisChangements*>(QString(), Qt::FindDirectChildrenOnly);
            const std::vector<const char*>& avecAvis = fenetres::AvecAvis();
            EXPECT_EQ(avis, std::any_of(avecAvis.begin(), avecAvis.end(),
                                        [&](const char* n) { return qstrcmp(n, w.nom) == 0; }))
                << "notice";
            // Data shown in labels is never read as rich text.
            for (const QLabel* l : f->findChildren<QLabel*>())
                EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
            // The colon as the language writes it: a space before it in French alone.
            if (gLangue != u"French") {
                static const QRegularExpression francais(QStringLiteral("\\S :(\\s|$)"));
                for (const QWidget* c : f->findChildren<QWidget*>()) {
                    QString t;
                    if (const auto* l = qobject_cast<const QLabel*>(c))
                        t = l->text();
                    else if (const auto* b = qobject_cast<const QAbstractButton*>(c))
                        t = b->text();
                    else if (const auto* g = qobject_cast<const QGroupBox*>(c))
                        t = g->title();
                    if (Montre(c, f) && francais.match(t).hasMatch())
                        ADD_FAILURE() << c->objectName().toStdString() << ": " << t.toStdString();
                }
            }
            demandes.clear();
            ToucheToutes(f, Qt::Key_F1);
            ASSERT_EQ(demandes.size(), 1) << "F1";
            // The page shown in each language: the window's own, else the index.
            for (const char* d : {"en", "fr", "es"}) {
                const QString dossier = folder->file(QStringLiteral("help/") + QLatin1String(d) + u'/');
                const QString demandee = FichierAide(demandes.front());
                const QString attendue = FichierAide(w.aide);
                const QString montree = QFile::exists(dossier + demandee) && !demandee.isEmpty()
                                            ? demandee
                                            : QStringLiteral("index.html");
                EXPECT_EQ(montree.toStdString(),
                          (attendue.isEmpty() ? QStringLiteral("index.html") : attendue).toStdString())
                    << d << ", F1 asked for " << demandes.front();
                EXPECT_TRUE(QFile::exists(dossier + montree)) << d << "/" << montree.toStdString();
            }
            // Escape on the main window is the quit command: told elsewhere.
            if (f == principale.get())
                return;
            QPointer<QWidget> garde(f);
            ToucheToutes(f, Qt::Key_Escape);
            QApplication::processEvents();
            const bool fermee = !garde || !garde->isVisible();
            EXPECT_EQ(fermee, w.echap) << "Escape";
            if (garde && garde->isVisible()) {
                if (auto* fb = qobject_cast<FormBase*>(garde.data()))
                    fb->Unload();
                garde->close();
            }
        };
        Ouvre(w, controle);
        EXPECT_TRUE(vue) << "not opened";
    }
};

TEST_F(ToutesFenetres, KeysHelpAccessKeysAndCaptionsInTheThreeLanguages)
{
    for (const char* langue : {"French", "English", "Spanish"}) {
        SCOPED_TRACE(langue);
        Langue(langue);
        for (const fenetres::Fenetre& w : fenetres::Toutes())
            Verifie(w);
    }
}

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

}  // namespace

namespace {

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

}  // namespace

namespace {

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

namespace {

// What a list, a field or a table shows: a list's choice, a field's text, a
// table's current cell and whether it is being edited.
QString Contenu(const QWidget* w)
{
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return QString::number(c->currentIndex()) + u'|' + c->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* b = qobject_cast<const QAbstractSpinBox*>(w))
        return b->text();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return t->toPlainText();
    if (auto* v = qobject_cast<const QAbstractItemView*>(w)) {
        QString r = QString::number(v->currentIndex().row()) + u'|' +
                    QString::number(v->currentIndex().column()) + u'|' + v->currentIndex().data().toString();
        // A cell's editor opened by the key.
        for (const QWidget* editeur : v->viewport()->findChildren<QWidget*>())
            if (editeur->isVisibleTo(v))
                r += u'|' + editeur->objectName();
        return r;
    }
    return {};
}

// Where a list takes its keys: the text box of a list that takes typed text.
QWidget* Clavier(QWidget* liste)
{
    auto* c = qobject_cast<QComboBox*>(liste);
    if (c && c->lineEdit())
        return c->lineEdit();
    return liste;
}

// The lists, fields and tables of a window that take typed keys (a list's or
// a date's own text box is theirs).
QList<QWidget*> Saisies(QWidget* f)
{
    QList<QWidget*> l;
    for (QWidget* w : f->findChildren<QWidget*>()) {
        if (w->window() != f || !w->isVisibleTo(f) || !w->isEnabled())
            continue;
        const bool propre = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                            qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                            qobject_cast<QAbstractItemView*>(w);
        const bool texte = qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
                           !qobject_cast<QAbstractSpinBox*>(w->parentWidget());
        if (propre || texte)
            l << w;
    }
    return l;
}

bool Montree(const QWidget* c, const QWidget* f)
{
    return c->window() == f && c->isVisibleTo(f) && c->isEnabled();
}

// The access keys an enabled command of the window takes: pressed with Alt,
// they run it, as the user meant.
QSet<QChar> AccesActifs(QWidget* f)
{
    QSet<QChar> l;
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
        if (Montree(b, f))
            l << Mnemonique(b->text());
    for (QLabel* e : f->findChildren<QLabel*>())
        if (Montree(e, f) && e->buddy())
            l << Mnemonique(e->text());
    for (QGroupBox* g : f->findChildren<QGroupBox*>())
        if (Montree(g, f) && g->isCheckable())
            l << Mnemonique(g->title());
    for (QTabWidget* t : f->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            l << Mnemonique(t->tabText(i));
    for (QTabBar* t : f->findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i)
            l << Mnemonique(t->tabText(i));
    for (QMenuBar* m : f->findChildren<QMenuBar*>())
        for (QAction* a : m->actions())
            if (a->isVisible() && a->isEnabled())
                l << Mnemonique(a->text());
    return l;
}

// Every list, field and table of every window (where a letter would be typed or
// searched): a key held with Alt (an access key no enabled command took: its
// button disabled, or none) leaves its choice or its text as it was; Escape in
// a list that takes typed text closes the window, or first the list's open
// drop-down.
TEST_F(ToutesFenetres, AltLettersNeverChangeAListOrAFieldAndEscapeLeavesTypedLists)
{
    Langue("Spanish");
    int listes = 0, champs = 0;
    for (const fenetres::Fenetre& w : fenetres::Toutes()) {
        SCOPED_TRACE(w.nom);
        QStringList saisissables;
        Ouvre(w, [&](QWidget* f) {
            f->show();
            QApplication::processEvents();
            for (QWidget* saisie : Saisies(f)) {
                SCOPED_TRACE(saisie->objectName().toStdString());
                ++(qobject_cast<QComboBox*>(saisie) ? listes : champs);
                saisie->setFocus();
                const QString avant = Contenu(saisie);
                const QSet<QChar> prises = AccesActifs(f);
                for (int k = 0; k < 36; ++k) {
                    const int touche = k < 26 ? Qt::Key_A + k : Qt::Key_0 + (k - 26);
                    const QString texte(QChar(k < 26 ? u'a' + k : u'0' + (k - 26)));
                    if (prises.contains(texte.front()))
                        continue;
                    QKeyEvent appui(QEvent::KeyPress, touche, Qt::AltModifier, texte);
                    QApplication::sendEvent(Clavier(saisie), &appui);
                    const QString apres = Contenu(saisie);
                    EXPECT_EQ(apres.toStdString(), avant.toStdString()) << "Alt+" << texte.toStdString();
                    if (apres != avant)
                        break;
                }
                auto* c = qobject_cast<QComboBox*>(saisie);
                if (c && c->isEditable())
                    saisissables << c->objectName();
            }
            // Closed as the other checks close it.
            if (f != principale.get() && f->isVisible()) {
                if (auto* fb = qobject_cast<FormBase*>(f))
                    fb->Unload();
                f->close();
            }
        });
        if (!w.echap)
            continue;
        for (const QString& nom : saisissables)
            for (const bool deroulee : {false, true}) {
                SCOPED_TRACE(nom.toStdString() + (deroulee ? ", drop-down open" : ""));
                bool fermee = false;
                Ouvre(w, [&](QWidget* f) {
                    f->show();
                    QApplication::processEvents();
                    auto* c = f->findChild<QComboBox*>(nom);
                    ASSERT_NE(c, nullptr);
                    c->setFocus();
                    QPointer<QWidget> garde(f);
                    if (deroulee && c->count() > 0) {
                        c->showPopup();
                        QApplication::processEvents();
                        ASSERT_TRUE(c->view()->isVisible());
                        QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QApplication::sendEvent(c->view(), &echap);
                        QApplication::processEvents();
                        EXPECT_FALSE(c->view()->isVisible());
                        ASSERT_TRUE(garde && garde->isVisible()) << "closed with its drop-down";
                    }
                    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(c->lineEdit(), &echap);
                    QApplication::processEvents();
                    fermee = !garde || !garde->isVisible();
                });
                EXPECT_TRUE(fermee);
            }
    }
    EXPECT_GT(listes, 0);
    EXPECT_GT(champs, 0);
}

}  // namespace

namespace {

using ui::Contraste;

// The colour most of a region of a picture shows: what lies behind a text.
QColor Dominante(const QImage& image, const QRect& r)
{
    QHash<QRgb, int> compte;
    const QRect dans = r.intersected(image.rect());
    for (int y = dans.top(); y <= dans.bottom(); ++y)
        for (int x = dans.left(); x <= dans.right(); ++x)
            ++compte[image.pixel(x, y) & 0xF0F0F0];
    QRgb meilleure = 0;
    int n = -1;
    for (auto it = compte.cbegin(); it != compte.cend(); ++it)
        if (it.value() > n) {
            n = it.value();
            meilleure = it.key();
        }
    return QColor(meilleure);
}

// A dark palette, as a dark desktop theme gives.
QPalette PaletteSombre()
{
    QPalette p;
    for (auto [role, couleur] : {std::pair{QPalette::Window, QColor(53, 53, 53)},
                                 {QPalette::WindowText, QColor(Qt::white)},
                                 {QPalette::Base, QColor(35, 35, 35)},
                                 {QPalette::AlternateBase, QColor(53, 53, 53)},
                                 {QPalette::Text, QColor(Qt::white)},
                                 {QPalette::Button, QColor(53, 53, 53)},
                                 {QPalette::ButtonText, QColor(Qt::white)},
                                 {QPalette::ToolTipBase, QColor(25, 25, 25)},
                                 {QPalette::ToolTipText, QColor(Qt::white)},
                                 {QPalette::PlaceholderText, QColor(160, 160, 160)},
                                 {QPalette::Highlight, QColor(42, 130, 218)},
                                 {QPalette::HighlightedText, QColor(Qt::black)}})
        p.setColor(role, couleur);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return p;
}

// A dark desktop theme: the style's own colours are the dark ones, and each
// kind of control has a palette of its own, as the desktop's themes give.
class StyleSombre : public QProxyStyle {
public:
    StyleSombre() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QPalette standardPalette() const override { return PaletteSombre(); }
};

void ThemeSombre()
{
    QApplication::setStyle(new StyleSombre);
    QApplication::setPalette(PaletteSombre());
    QPalette champs = PaletteSombre();
    champs.setColor(QPalette::Base, QColor(45, 45, 45));
    for (const char* classe :
         {"QLabel", "QLineEdit", "QTextEdit", "QAbstractButton", "QAbstractItemView", "QHeaderView",
          "QGroupBox", "QTabBar", "QMenu", "QComboBox", "QAbstractSpinBox"})
        QApplication::setPalette(champs, classe);
}

// A text a window shows and what it is drawn on (the colour most of its
// place shows in the window's picture).
struct TexteVu {
    QString quoi;
    QColor couleur;
    QColor fond;
    bool actif;
};

QColor Couleur(const QWidget* w, QPalette::ColorRole role)
{
    return w->palette().color(w->isEnabled() ? QPalette::Active : QPalette::Disabled, role);
}

// Every text of the window, with the colour its control draws it in: labels
// and titles, typed text of fields (a list's, a date's), lists' choices,
// buttons, tables' cells and headers.
QList<TexteVu> TextesVus(QWidget* f, const QImage& vue)
{
    QList<TexteVu> l;
    auto ajoute = [&](const QWidget* w, const QString& quoi, QPalette::ColorRole role, QRect r = {}) {
        if (r.isNull())
            r = w->rect().adjusted(2, 2, -2, -2);
        l.append({w->objectName() + u' ' + quoi, Couleur(w, role),
                  Dominante(vue, r.translated(w->mapTo(f, QPoint()))), w->isEnabled()});
    };
    for (QWidget* w : f->findChildren<QWidget*>()) {
        if (!Montre(w, f))
            continue;
        if (auto* e = qobject_cast<QLabel*>(w)) {
            if (!Affiche(e->text()).trimmed().isEmpty() && e->pixmap().isNull())
                ajoute(e, u'"' + Affiche(e->text()).trimmed() + u'"', e->foregroundRole(), e->rect());
        } else if (qobject_cast<QLineEdit*>(w)) {
            ajoute(w, QStringLiteral("(typed text)"), QPalette::Text);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (!c->isEditable())
                ajoute(c, QStringLiteral("(choice)"), QPalette::ButtonText);
        } else if (auto* t = qobject_cast<QAbstractScrollArea*>(w);
                   t && (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))) {
            ajoute(t->viewport(), QStringLiteral("(text of ") + w->objectName() + u')', QPalette::Text);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!b->text().isEmpty())
                ajoute(b, u'"' + Affiche(b->text()) + u'"',
                       qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b) ? b->foregroundRole()
                                                                                     : QPalette::ButtonText);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (!g->title().isEmpty())
                ajoute(g, u'"' + Affiche(g->title()) + u'"', QPalette::WindowText,
                       QRect(0, 0, g->width(), g->fontMetrics().height()));
        } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
            if (h->model() && h->count() > 0)
                ajoute(h, QStringLiteral("(titles)"), QPalette::ButtonText);
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            // The cells in view, in their own colours when they have some.
            QAbstractItemModel* m = v->model();
            for (int ligne = 0; ligne < std::min(m->rowCount(v->rootIndex()), 40); ++ligne)
                for (int col = 0; col < m->columnCount(v->rootIndex()); ++col) {
                    const QModelIndex i = m->index(ligne, col, v->rootIndex());
                    const QRect ou = v->visualRect(i).intersected(v->viewport()->rect());
                    if (m->data(i).toString().trimmed().isEmpty() || ou.width() < 4 || ou.height() < 4)
                        continue;
                    const QVariant propre = m->data(i, Qt::ForegroundRole);
                    const bool choisie = v->selectionModel() && v->selectionModel()->isSelected(i);
                    const QColor texte =
                        propre.isValid() ? propre.value<QBrush>().color()
                                         : Couleur(v, choisie ? QPalette::HighlightedText : QPalette::Text);
                    l.append(
                        {v->objectName() + QStringLiteral(" (cell \"") + m->data(i).toString() + u'"' + u')',
                         texte, Dominante(vue, ou.translated(v->viewport()->mapTo(f, QPoint()))),
                         v->isEnabled()});
                }
        }
    }
    return l;
}

// How a run of this program shows its windows under a dark theme (set by the
// run that starts it): "palette", the dark palette alone; "theme", a dark
// theme as the desktops' give (the style's and each control's colours);
// "desktop", the desktop's theme as it is.
const char* const kThemeSombre = "VADU_TEST_THEME_SOMBRE";

// Runs this test in a program of its own under the theme (a theme stays with
// the application): its failures are this test's.
void LanceSousTheme(const char* theme, QProcessEnvironment env)
{
    SCOPED_TRACE(theme);
    env.insert(QLatin1String(kThemeSombre), QLatin1String(theme));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=%1.%2")
                 .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    ASSERT_TRUE(p.waitForStarted());
    const bool fini = p.waitForFinished(400'000);
    const QString sortie = QString::fromLocal8Bit(p.readAll());
    ASSERT_TRUE(fini) << "still running";
    EXPECT_TRUE(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(QLatin1String("[  PASSED  ] 1 test"))) << sortie.toStdString();
}

// Every window, opened under a dark theme, stays readable: every text is of
// another colour than what lies behind it, whether the window draws it on the
// theme's colours or on its own (the movement windows' picture and cream
// fields, a field or label with its own background). A disabled control is
// faint by design, yet not blank.
void ToutesFenetres::LisibleSousThemeSombre()
{
    const QByteArray theme = qgetenv(kThemeSombre);
    if (theme == "palette")
        QApplication::setPalette(PaletteSombre());
    else if (theme == "theme")
        ThemeSombre();
    // The run that started this one asked for a dark theme: the desktop's is one.
    ASSERT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128)
        << "not a dark theme: " << QApplication::palette().color(QPalette::Window).name().toStdString();
    // The entry window over the picture the sample's owner chose: a light one.
    const QString image = folder->file(QStringLiteral("fond-clair.png"));
    {
        QImage clair(64, 64, QImage::Format_RGB32);
        clair.fill(QColor(255, 250, 235));
        ASSERT_TRUE(clair.save(image));
    }
    for (const char* code : {"2", "9"})
        Setting_Save(gSetting, QStringLiteral("BmpVad") + QLatin1String(code), image);
    Langue("French");
    const QString photos = QString::fromLocal8Bit(qgetenv("VADU_SHOTS"));
    for (const fenetres::Fenetre& w : fenetres::Toutes()) {
        SCOPED_TRACE(w.nom);
        Ouvre(w, [&](QWidget* f) {
            f->show();
            QApplication::processEvents();
            // A label that shows its data later (a balance, a rack's cell)
            // shows some now, on the background it has then.
            QList<std::pair<QLabel*, QString>> vides;
            for (QLabel* l : f->findChildren<QLabel*>())
                if (Montre(l, f) && Affiche(l->text()).trimmed().isEmpty() && l->pixmap().isNull()) {
                    vides.append({l, l->text()});
                    l->setText(QStringLiteral("A2"));
                }
            QApplication::processEvents();
            const QImage vue = f->grab().toImage();
            const QList<TexteVu> textes = TextesVus(f, vue);
            for (const auto& [l, texte] : vides)
                l->setText(texte);
            if (!photos.isEmpty())
                vue.save(QDir(photos).filePath(
                    QStringLiteral("%1-%2.png").arg(QLatin1String(w.nom), QLatin1String(theme))));
            for (const TexteVu& t : textes)
                EXPECT_GE(Contraste(t.couleur, t.fond), t.actif ? 3.0 : 1.3)
                    << t.quoi.toStdString() << " in " << t.couleur.name().toStdString() << " on "
                    << t.fond.name().toStdString() << (t.actif ? "" : " (disabled)");
        });
    }
}

// Under a dark palette and under a dark theme.
TEST_F(ToutesFenetres, ReadableUnderADarkTheme)
{
    if (qEnvironmentVariableIsSet(kThemeSombre))
        return LisibleSousThemeSombre();
    for (const char* theme : {"palette", "theme"})
        LanceSousTheme(theme, QProcessEnvironment::systemEnvironment());
}

// Under the desktop's dark GTK theme (Debian's qt6-gtk-platformtheme, which
// needs a display).
TEST_F(ToutesFenetres, ReadableUnderTheGtkDarkTheme)
{
    if (qEnvironmentVariableIsSet(kThemeSombre))
        return LisibleSousThemeSombre();
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platformthemes/libqgtk3.so")))
        GTEST_SKIP() << "needs the GTK theme of Qt (qt6-gtk-platformtheme)";
    if (const QString manque = testsupport::EcranX::Manque({}); !manque.isEmpty())
        GTEST_SKIP() << manque.toStdString();
    testsupport::EcranX ecran;
    ASSERT_TRUE(ecran.Demarre({}));
    ecran.env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    ecran.env.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));
    LanceSousTheme("desktop", ecran.env);
}

}  // namespace

// A cellar whose file's name has capitals: every title names it so; a box a
// window shows is titled after that window.
TEST_F(ToutesFenetres, TitlesNameTheCellarAsItsFileIsNamedAndBoxesTheirWindow)
{
    const QString chemin = folder->file(QStringLiteral("MaCave.Mdb"));
    const QString exemple = gFicOuvert;
    DB_Close();
    ASSERT_TRUE(QFile::copy(exemple, chemin));
    gFicPath = chemin;
    Ouvrir_Base();
    ASSERT_NE(gBaseOuverte, 0) << gErreur.Description.toStdString();
    ProprietaireCourant(QStringLiteral("Claire"));
    Langue("French");
    principale->Aff_Fvadu1_Init();
    ASSERT_EQ(gBaseLib, QStringLiteral("MaCave.Mdb"));
    // The main window's boxes: the program, whose window it is, and the cellar.
    EXPECT_EQ(TitreMessage(principale.get()), vb::Trim(gTitreAppli) + QStringLiteral(" 'MaCave.Mdb'"));
    for (const fenetres::Fenetre& w : fenetres::Toutes()) {
        SCOPED_TRACE(w.nom);
        Ouvre(w, [&](QWidget* f) {
            f->show();
            QApplication::processEvents();
            if (f != principale.get())
                VerifieTitre(f);
        });
    }
    // The currencies refuse a save without a code.
    Ouvre(fenetres::Une("FvaduJ"), [&](QWidget* f) {
        auto* j = static_cast<FvaduJ*>(f);
        j->activateWindow();
        QApplication::setActiveWindow(j);
        QApplication::processEvents();
        j->CDev->setCurrentIndex(-1);
        j->CDev->setEditText(QString());
        ui::ModalScript script;
        script.message(ui::vbOK, {}, [](const ui::ModalCall& c) {
            EXPECT_TRUE(c.title.startsWith(Lire_Lang(QStringLiteral("FvaduJ0500tit")) +
                                           QStringLiteral(" 'MaCave.Mdb'")))
                << c.title.toStdString();
        });
        j->Enreg->click();
        EXPECT_TRUE(script.done());
        // A box shown while no window is active (a question just closed, the
        // desktop not yet back to the window): still titled after the window.
        QApplication::setActiveWindow(nullptr);
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        ui::ModalScript apres;
        apres.message(ui::vbOK, {}, [](const ui::ModalCall& c) {
            EXPECT_TRUE(c.title.startsWith(Lire_Lang(QStringLiteral("FvaduJ0500tit")) + u' ')) << c.title.toStdString();
        });
        AffMessage(QStringLiteral("..."));
        EXPECT_TRUE(apres.done());
    });
}
