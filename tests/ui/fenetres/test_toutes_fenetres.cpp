// Every window of the program, opened through its opener in French, English
// and Spanish: Escape presses its cancel or close button, F1 asks for its own
// help page, no two of its commands that show together (now or once the
// window shows more) share an access key, every caption and
// column title fits its control and no label reads its text as rich text.
#include "ToutesFenetres.h"
#include "db/TableSet.h"

using namespace toutes;

namespace {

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
        if (b->window() == f && b->text().contains(lettre)) {
            EXPECT_FALSE(Mnemonique(b->text()).isNull())
                << f->objectName().toStdString() << "/" << b->objectName().toStdString() << ": \""
                << b->text().toStdString() << "\" has no access key";
        }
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

}  // namespace

namespace toutes {

void ToutesFenetres::Verifie(const fenetres::Fenetre& w)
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

}  // namespace toutes

namespace {

TEST_F(ToutesFenetres, KeysHelpAccessKeysAndCaptionsInTheThreeLanguages)
{
    for (const char* langue : {"French", "English", "Spanish"}) {
        SCOPED_TRACE(langue);
        Langue(langue);
        for (const fenetres::Fenetre& w : fenetres::Toutes())
            Verifie(w);
    }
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
