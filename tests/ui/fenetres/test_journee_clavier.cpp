// A day of cellar work with the keyboard alone, as a user without a mouse
// does it: three purchases (one placed in the rack), two exits, a look-up,
// the stock report printed to a PDF file, a bottle moved in the rack and a
// tasting note changed. Each key goes where the keyboard is (the open menu or
// drop-down, else the focused control), never to a handler; the data file is
// read after each save.
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "FenetresProgramme.h"
#include "app/FormBase.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "platform/adodb/Connection.h"
#include "platform/print/PaintPrinter.h"
#include "racks/pickers/FenetreCasier.h"
#include "racks/plans/FvaduZ1.h"
#include "racks/view/CasierVue.h"
#include "reports/BteAvert.h"
#include "tasting/Fvadu21.h"
#include "tasting/GrilleDegust.h"
#include "ui/consult/Fvadu4.h"
#include "ui/main/Fvadu1.h"
#include "ui/movements/Fvadu2.h"
#include "ui/movements/Fvadu9.h"

namespace {

// The keys of the main window's menu that differ by language: Ctrl with the
// letter of a group, then with the letter of its command.
struct LangueJour {
    const char* nom;
    char consultation, plans;  // group of the look-ups, then the rack plans
    char saisie, fiche;        // group of the entries, then the tasting sheet
};

const LangueJour kLangues[] = {{"French", 'C', 'A', 'S', 'F'}, {"Spanish", 'V', 'B', 'D', 'H'}};

// The wines of the day, by their names as a user types them in each list.
struct Vin {
    const char* pays;
    const char* region;
    const char* appellation;
    const char* nom;
    const char* couleur;
    const char* contenant;
    const char* millesime;
};
const Vin kPauillac{"France", "Bordeaux", "Pauillac", "Haut-Pradelles", "Red", "Bottle", "2016"};
const Vin kBordeaux{"France", "Bordeaux", "Bordeaux supérieur", "Moulin de Peyrac", "Red", "Bottle", "2019"};
const Vin kChablis{"France", "Burgundy", "Chablis premier cru", "Vaillon-Gautheron", "White",
                   "Bottle", "2022"};

class Journee : public fenetres::Programme, public ::testing::WithParamInterface<LangueJour> {
protected:
    void SetUp() override
    {
        fenetres::Programme::SetUp();
        Langue(GetParam().nom);
        principale->ChargeTextesMenu();
        pdf = folder->file(QStringLiteral("stock.pdf"));
        // The printer chosen earlier writes PDF files.
        print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
        QApplication::setActiveWindow(principale.get());
        QApplication::processEvents();
        intervalle = QApplication::keyboardInputInterval();
    }
    void TearDown() override
    {
        QApplication::setKeyboardInputInterval(intervalle);
        fenetres::Programme::TearDown();
    }

    // Where the keyboard is: an open menu or drop-down, else the focused control.
    QWidget* Clavier()
    {
        if (QWidget* p = QApplication::activePopupWidget())
            return p;
        return QApplication::focusWidget();
    }
    // Once the keyboard is lost, no key is sent: the first loss is the fault told.
    bool Perdu(const char* quoi)
    {
        if (perdu)
            return true;
        // A window given the keyboard back gets it from the system a moment later.
        for (int n = 0; n < 50 && !Clavier(); ++n)
            QTest::qWait(10);
        if (Clavier())
            return false;
        perdu = true;
        ADD_FAILURE() << "no control has the keyboard for " << quoi << " (active window: "
                      << (QApplication::activeWindow()
                              ? QApplication::activeWindow()->objectName().toStdString()
                              : std::string("none"))
                      << ")";
        return true;
    }
    void Touche(int cle, Qt::KeyboardModifiers etat = Qt::NoModifier)
    {
        if (Perdu(QKeySequence(cle | etat).toString().toUtf8().constData()))
            return;
        QTest::keyClick(Clavier(), Qt::Key(cle), etat);
        QApplication::processEvents();
    }
    // A word typed as a typist does: after a pause (a list's search starts
    // afresh), its letters close together (the list searches them as one
    // name). On a busy machine the test's letters may come further apart than
    // a typist's: the interval a list allows is stretched within a word.
    void Tape(const QString& texte)
    {
        QApplication::setKeyboardInputInterval(1);
        QTest::qWait(5);
        TapeLettres(texte.left(1));
        QApplication::setKeyboardInputInterval(10000);
        TapeLettres(texte.mid(1));
        QApplication::setKeyboardInputInterval(intervalle);
    }
    void TapeLettres(const QString& texte)
    {
        for (const QChar c : texte) {
            if (Perdu(qPrintable(texte)))
                return;
            if (c.unicode() < 0x80)
                QTest::keyClicks(Clavier(), QString(c));
            else  // a letter of a Latin keyboard beyond ASCII: its key and its text
                QTest::sendKeyEvent(QTest::Click, Clavier(),
                                    c.unicode() < 0x100 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                                    QString(c), Qt::NoModifier);
            QApplication::processEvents();
        }
    }
    // Ctrl with a letter, as the main window's menu takes it.
    void Ctrl(char lettre) { Touche(Qt::Key_A + (lettre - 'A'), Qt::ControlModifier); }
    // Alt with the access letter of a command's caption.
    void Acces(const QWidget* commande)
    {
        QString texte;
        if (auto* b = qobject_cast<const QAbstractButton*>(commande))
            texte = b->text();
        const qsizetype i = texte.indexOf(u'&');
        ASSERT_GE(i, 0) << commande->objectName().toStdString()
                        << " has no access key: " << texte.toStdString();
        const char32_t l = texte.at(i + 1).toUpper().unicode();
        ASSERT_TRUE(l >= U'A' && l <= U'Z') << texte.toStdString();
        Touche(Qt::Key_A + int(l - U'A'), Qt::AltModifier);
        // A button pressed by its access key shows itself down a moment, then clicks.
        if (auto* b = qobject_cast<const QAbstractButton*>(commande))
            for (int n = 0; n < 100 && b->isDown(); ++n)
                QTest::qWait(10);
    }
    // Tab until the keyboard is in a control (a list's text box counts).
    void TabVers(const QWidget* cible)
    {
        for (int n = 0; n < 60; ++n) {
            QWidget* f = QApplication::focusWidget();
            if (f && (f == cible || cible->isAncestorOf(f)))
                return;
            Touche(Qt::Key_Tab);
            if (perdu)
                return;
        }
        ADD_FAILURE() << "Tab never reaches " << cible->objectName().toStdString();
        perdu = true;
    }
    // A list's choice typed over what it shows, then Tab out of it: the list
    // has chosen it. A list showing it chosen already is left as it is.
    void Choisit(QComboBox* liste, const char* nom)
    {
        if (liste->currentIndex() < 0 || liste->currentText() != QString::fromUtf8(nom)) {
            TabVers(liste);
            if (liste->lineEdit() && !liste->lineEdit()->text().isEmpty())
                Touche(Qt::Key_A, Qt::ControlModifier);
            Tape(QString::fromUtf8(nom));
            Touche(Qt::Key_Tab);
        }
        EXPECT_EQ(liste->currentIndex() >= 0 ? liste->itemText(liste->currentIndex()).toStdString() : "",
                  std::string(nom))
            << liste->objectName().toStdString();
    }
    // Waits for a window to be shown and to hold the keyboard.
    template <class F> F* Fenetre(const char* nom)
    {
        for (int n = 0; n < 50; ++n) {
            QApplication::processEvents();
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == QLatin1String(nom) && t->isVisible() && t->isActiveWindow() &&
                    QApplication::focusWidget() && QApplication::focusWidget()->window() == t)
                    return qobject_cast<F*>(t);
            QTest::qWait(10);
        }
        ADD_FAILURE() << nom << " is not shown with the keyboard";
        perdu = true;
        return nullptr;
    }
    // A modal window as the runner hands it over: shown, it must take the keyboard.
    template <class F> F* Montre(QWidget* w)
    {
        w->show();
        return Fenetre<F>(qPrintable(w->objectName()));
    }

    QVariant Valeur(const QString& sql, const QVariantList& p = {})
    {
        adodb::Connection c;
        c.Open(gFicPath);
        return c.Scalar(sql, p);
    }
    // The quantity of a stock line of Claire's, by wine and vintage.
    long long Stock(const char* vin, const char* millesime)
    {
        return Valeur(
                   QStringLiteral("SELECT sum(s.QtéCnt) FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN "
                                  "Mill m ON m.Mil_Id = s.Mil_Id WHERE s.Cli_Id = ? AND c.CruLib = ? AND "
                                  "m.MilLib = ?"),
                   {gCliId, QString::fromUtf8(vin), QLatin1String(millesime)})
            .toLongLong();
    }
    // The wine whose bottle a cell of the main rack holds ("" when free).
    QString Case(const char* lig, const char* col)
    {
        return Valeur(
                   QStringLiteral("SELECT c.CruLib FROM RDt d JOIN Rng g ON g.Rng_Id = d.Rng_Id JOIN Solde s "
                                  "ON s.Sol_Id = d.Sol_Id JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE g.Nom = "
                                  "'Main rack' AND trim(d.Lig) = ? AND trim(d.Col) = ?"),
                   {QLatin1String(lig), QLatin1String(col)})
            .toString();
    }
    long long N(const char* table)
    {
        return Valeur(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toLongLong();
    }

    // A purchase in the entry window: the wine, its quantity and price, saved
    // by its access key; the question of the racks answered by the script.
    void Achat(Fvadu2* f, const Vin& v, const char* quantite, const char* prix, const char* fournisseur)
    {
        Choisit(f->LPays, v.pays);
        Choisit(f->LTer, v.region);
        Choisit(f->LApp, v.appellation);
        Choisit(f->LCru, v.nom);
        Choisit(f->LFou, fournisseur);
        Choisit(f->LCou, v.couleur);
        Choisit(f->LCnt, v.contenant);
        Choisit(f->LMil, v.millesime);
        TabVers(f->Qté);
        Tape(QLatin1String(quantite));
        TabVers(f->PUA);
        Tape(QLatin1String(prix));
    }

    // An exit in the exit window: the wine, its quantity, saved by its access key.
    void Sortie(Fvadu9* s, const Vin& v, const char* quantite)
    {
        Choisit(s->LPays, v.pays);
        Choisit(s->LTer, v.region);
        Choisit(s->LApp, v.appellation);
        Choisit(s->LCru, v.nom);
        Choisit(s->LCou, v.couleur);
        Choisit(s->LCnt, v.contenant);
        Choisit(s->LMil, v.millesime);
        TabVers(s->Qté);
        Tape(QLatin1String(quantite));
        Acces(s->Enre);
    }

    // A picker's cells by the keyboard: Tab onto the picture, then for each
    // cell the arrows from where the focus is and Space.
    void Cases(FenetreCasier* p, const QList<std::pair<int, int>>& cases)
    {
        CasierVue* v = p->Picture1;
        TabVers(v);
        for (const auto& [ligne, colonne] : cases) {
            while (!perdu && v->ligneFocus() < ligne)
                Touche(Qt::Key_Down);
            while (!perdu && v->ligneFocus() > ligne)
                Touche(Qt::Key_Up);
            while (!perdu && v->caseFocus() < colonne)
                Touche(Qt::Key_Right);
            while (!perdu && v->caseFocus() > colonne)
                Touche(Qt::Key_Left);
            Touche(Qt::Key_Space);
        }
    }

    QString pdf;
    bool perdu = false;
    int intervalle = 0;
};

TEST_P(Journee, ADayOfCellarWorkByKeysAlone)
{
    const LangueJour& l = GetParam();
    ui::ModalScript garde;  // any modal the day does not expect fails it
    ASSERT_EQ(Clavier() ? Clavier()->window() : nullptr, principale.get())
        << "the main window has no keyboard";

    // Three purchases in one visit of the entry window.
    const long long pauillac = Stock("Haut-Pradelles", "2016"), bordeaux = Stock("Moulin de Peyrac", "2019"),
                    chablis = Stock("Vaillon-Gautheron", "2022"), entrees = N("Entree");
    Acces(principale->MCde[0]);
    Fvadu2* e = Fenetre<Fvadu2>("Fvadu2");
    ASSERT_NE(e, nullptr);
    {
        ui::ModalScript m;
        m.message(ui::vbNo, Lire_Lang(QStringLiteral("Fvadu21318mes")));  // not placed in a rack now
        Achat(e, kPauillac, "6", "62", "Les Caves du Port");
        Acces(e->Enre);
        EXPECT_TRUE(m.done());
    }
    EXPECT_EQ(Stock("Haut-Pradelles", "2016"), pauillac + 6);
    EXPECT_EQ(N("Entree"), entrees + 1);
    {
        ui::ModalScript m;
        m.message(ui::vbNo, Lire_Lang(QStringLiteral("Fvadu21318mes")));
        Achat(e, kBordeaux, "12", "11", "Les Caves du Port");
        Acces(e->Enre);
        EXPECT_TRUE(m.done());
    }
    EXPECT_EQ(Stock("Moulin de Peyrac", "2019"), bordeaux + 12);
    EXPECT_EQ(N("Entree"), entrees + 2);
    {
        // Two bottles placed in the rack's free A11 and A12 through its picker.
        ui::ModalScript m;
        m.window(QStringLiteral("FvaduZ"), [&](QWidget* w) {
            auto* p = Montre<FenetreCasier>(w);
            if (!p)
                return;
            Cases(p, {{0, 10}, {0, 11}});
            Acces(p->Valider);
        });
        Achat(e, kChablis, "2", "27", "Bought at the estate");
        TabVers(e->Empl);
        Tape(QStringLiteral("Main rack"));
        Touche(Qt::Key_Tab);
        Acces(e->Enre);
        EXPECT_TRUE(m.done());
    }
    EXPECT_EQ(Stock("Vaillon-Gautheron", "2022"), chablis + 2);
    EXPECT_EQ(N("Entree"), entrees + 3);
    EXPECT_EQ(Case("A", "11"), QStringLiteral("Vaillon-Gautheron"));
    EXPECT_EQ(Case("A", "12"), QStringLiteral("Vaillon-Gautheron"));
    Touche(Qt::Key_Escape);
    ASSERT_FALSE(perdu);

    // Two exits: one from the rack (its cell freed by the picker), one from a shelf.
    const long long sorties = N("Sortie");
    ASSERT_EQ(Clavier() ? Clavier()->window() : nullptr, principale.get()) << "back to the main window";
    Acces(principale->MCde[1]);
    Fvadu9* s = Fenetre<Fvadu9>("Fvadu9");
    ASSERT_NE(s, nullptr);
    const QString a2 = Case("A", "2");
    ASSERT_EQ(a2, QStringLiteral("Haut-Pradelles"));
    {
        ui::ModalScript m;
        m.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu91212mes")));  // cells chosen in the picker
        m.window(QStringLiteral("FvaduZ4"), [&](QWidget* w) {
            auto* p = Montre<FenetreCasier>(w);
            if (!p)
                return;
            Cases(p, {{0, 1}});
            Acces(p->Valider);
        });
        Sortie(s, kPauillac, "1");
        EXPECT_TRUE(m.done());
    }
    EXPECT_EQ(Stock("Haut-Pradelles", "2016"), pauillac + 5);
    EXPECT_EQ(Case("A", "2"), QString());
    {
        ui::ModalScript m;
        Sortie(s, kBordeaux, "2");
    }
    EXPECT_EQ(Stock("Moulin de Peyrac", "2019"), bordeaux + 10);
    EXPECT_EQ(N("Sortie"), sorties + 2);
    Touche(Qt::Key_Escape);
    ASSERT_FALSE(perdu);

    // A look-up: the stock sheet of the Pauillac shows the day's quantity.
    ASSERT_EQ(Clavier() ? Clavier()->window() : nullptr, principale.get());
    Acces(principale->MCde[5]);
    Fvadu4* c = Fenetre<Fvadu4>("Fvadu4");
    ASSERT_NE(c, nullptr);
    Choisit(c->LPays, kPauillac.pays);
    Choisit(c->LTer, kPauillac.region);
    Choisit(c->LApp, kPauillac.appellation);
    Choisit(c->LCru, kPauillac.nom);
    Choisit(c->LCat, kPauillac.couleur);
    Choisit(c->LMil, kPauillac.millesime);
    Choisit(c->LCnt, kPauillac.contenant);
    bool vu = false;
    for (QLabel* lab : c->findChildren<QLabel*>())
        vu = vu || (lab->isVisible() && lab->text().trimmed() == QString::number(pauillac + 5));
    EXPECT_TRUE(vu) << "the sheet shows the quantity";
    Touche(Qt::Key_Escape);
    ASSERT_FALSE(perdu);

    // The stock report printed to the PDF file: its print menu, then Continue.
    ASSERT_EQ(Clavier() ? Clavier()->window() : nullptr, principale.get());
    Acces(principale->MCde[2]);
    QWidget* r = Fenetre<QWidget>("Fvadu5");
    ASSERT_NE(r, nullptr);
    {
        ui::ModalScript m;
        m.window(QStringLiteral("BteAvert"), [&](QWidget* w) {
            if (auto* b = Montre<BteAvert>(w))
                Acces(b->findChild<QPushButton*>(QStringLiteral("Continuer")));
        });
        // The menu of the print commands by its access key, then its first command.
        const QString impression = r->findChild<QMenu*>(QStringLiteral("MImpr"))->title();
        Touche(Qt::Key_A + (impression.at(impression.indexOf(u'&') + 1).toUpper().unicode() - u'A'),
               Qt::AltModifier);
        Touche(Qt::Key_Return);
        EXPECT_TRUE(m.done());
    }
    ASSERT_TRUE(QFile::exists(pdf));
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess t;
        t.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(t.waitForFinished());
        const QString texte = QString::fromUtf8(t.readAllStandardOutput());
        EXPECT_TRUE(texte.contains(QStringLiteral("Haut-Pradelles")));
        EXPECT_TRUE(texte.contains(QStringLiteral("Vaillon-Gautheron")));
    }
    Touche(Qt::Key_Escape);
    ASSERT_FALSE(perdu);

    // A bottle moved in the rack: A3 to A2, freed by the exit.
    ASSERT_EQ(Clavier() ? Clavier()->window() : nullptr, principale.get());
    Ctrl(l.consultation);
    Ctrl(l.plans);
    QWidget* w1 = Fenetre<QWidget>("FvaduW1");
    ASSERT_NE(w1, nullptr);
    {
        ui::ModalScript m;
        m.window(QStringLiteral("FvaduZ1"), [&](QWidget* w) {
            auto* z = Montre<FvaduZ1>(w);
            if (!z)
                return;
            Cases(z, {{0, 2}, {0, 1}});
            EXPECT_EQ(Case("A", "2"), QStringLiteral("Haut-Pradelles"));
            Touche(Qt::Key_Escape);
        });
        // The rack by its first letter in the list of racks.
        Tape(QStringLiteral("M"));
        EXPECT_TRUE(m.done());
    }
    EXPECT_EQ(Case("A", "3"), QString());
    Touche(Qt::Key_Escape);
    Ctrl(l.consultation);
    ASSERT_FALSE(perdu);

    // A tasting note of the Pauillac, which has one: a mark added and saved.
    ASSERT_EQ(Clavier() ? Clavier()->window() : nullptr, principale.get());
    const QString marques = QStringLiteral(
        "SELECT d.Check01 || d.Check02 || d.Check03 FROM Deg d JOIN Cru c ON c.Cru_Id = d.Cru_Id JOIN Mill m "
        "ON "
        "m.Mil_Id = d.Mil_Id WHERE d.Cli_Id = ? AND c.CruLib = 'Haut-Pradelles' AND m.MilLib = '2016'");
    const QString avant = Valeur(marques, {gCliId}).toString();
    ASSERT_FALSE(avant.isEmpty());
    {
        ui::ModalScript m;
        m.window(QStringLiteral("Fvadu21"), [&](QWidget* w) {
            auto* d = Montre<Fvadu21>(w);
            if (!d)
                return;
            Choisit(d->LPays, kPauillac.pays);
            Choisit(d->LTer, kPauillac.region);
            Choisit(d->LApp, kPauillac.appellation);
            Choisit(d->LCru, "Chateau Haut-Pradelles");  // the sheet names wines with their title
            Choisit(d->LCou, kPauillac.couleur);
            TabVers(d->LMil);
            Tape(QLatin1String(kPauillac.millesime));
            // The note read, the first mark of its grid takes the keyboard by Tab.
            Touche(Qt::Key_Tab);
            QWidget* marque = Clavier();
            ASSERT_NE(marque, nullptr);
            EXPECT_TRUE(d->Frame2->isAncestorOf(marque)) << "Tab leads into the grid";
            Touche(Qt::Key_Space);
            Acces(d->Enreg);
            EXPECT_NE(Valeur(marques, {gCliId}).toString(), avant) << "the note is saved";
            QPointer<QWidget> g(d);
            Touche(Qt::Key_Escape);
            EXPECT_TRUE(!g || !g->isVisible()) << "Escape closes the sheet";
        });
        Ctrl(l.saisie);
        Ctrl(l.fiche);
        EXPECT_TRUE(m.done());
    }
    Ctrl(l.saisie);
    EXPECT_EQ(Clavier() ? Clavier()->window() : nullptr, principale.get())
        << "the day ends on the main window";
}

INSTANTIATE_TEST_SUITE_P(DeuxLangues, Journee, ::testing::ValuesIn(kLangues),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
