// Routes between windows, through the program's own opener table, on the
// sample cellar: each window opens on the line its caller shows and gives the
// caller back, showing the same line, however it is closed.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>
#include <functional>
#include <memory>

#include "CaveExemple.h"
#include "app/EtatRapport.h"
#include "app/Langue.h"
#include "app/MVadu1.h"
#include "app/OuvreFenetres.h"
#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/Exemple.h"
#include "db/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/RDt.h"
#include "db/access/Solde.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Fin.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Fvadu5.h"
#include "reports/Requetes.h"
#include "ui/refdata/FvaduF.h"
#include "ui/main/Commandes.h"
#include "ui/consult/Fvadu4.h"
#include "ui/consult/FvaduM.h"
#include "labels/Fvadu52.h"
#include "racks/wizard/Assistant.h"
#include "racks/wizard/FvaduW.h"
#include "racks/wizard/FvaduX.h"
#include "racks/wizard/FvaduY.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/FvaduQ.h"
#include "ui/main/TableCommandes.h"
#include "ui/refdata/Fvadu3.h"
#include "ui/refdata/FvaduK.h"
#include "ui/movements/Fvadu2.h"
#include "RangeeRapport.h"

namespace {

// How a window is closed.
enum class Fermeture { Bouton, Echap, Croix };
const Fermeture kFermetures[] = {Fermeture::Bouton, Fermeture::Echap, Fermeture::Croix};

const char* Nom(Fermeture f)
{
    return f == Fermeture::Bouton ? "its close button" : f == Fermeture::Echap ? "Escape" : "the close box";
}

// What a window shows: the texts of its visible controls, in creation order.
std::string Vue(const QWidget* w)
{
    QStringList v{w->windowTitle()};
    for (const QWidget* c : w->findChildren<QWidget*>()) {
        if (c->isWindow() || !c->isVisibleTo(w))
            continue;
        const QString n = c->objectName() + u'=';
        if (auto* l = qobject_cast<const QComboBox*>(c))
            v << n + l->currentText();
        else if (auto* e = qobject_cast<const QLineEdit*>(c))
            v << n + e->text() + (e->isEnabled() ? QString() : QStringLiteral(" (off)"));
        else if (auto* t = qobject_cast<const QLabel*>(c))
            v << n + (t->pixmap().isNull() ? t->text() : QStringLiteral("<picture>"));
        else if (auto* b = qobject_cast<const QAbstractButton*>(c))
            v << n + b->text() + (b->isEnabled() ? QString() : QStringLiteral(" (off)"));
        else if (auto* a = qobject_cast<const QTreeWidget*>(c))
            v << n +
                     (a->currentItem() ? a->currentItem()->text(0) + u'/' + a->currentItem()->text(1)
                                       : QString()) +
                     u'#' + QString::number(a->topLevelItemCount());
        else if (auto* s = qobject_cast<const QListWidget*>(c)) {
            QStringList choisies;
            for (const QListWidgetItem* it : s->selectedItems())
                choisies << it->text();
            v << n + QString::number(s->count()) + u'/' + choisies.join(u'|');
        } else if (auto* g = qobject_cast<const QTableWidget*>(c))
            v << n + QString::number(g->rowCount());
        else if (auto* p = qobject_cast<const QPlainTextEdit*>(c))
            v << n + p->toPlainText();
        else if (auto* r = qobject_cast<const QTextEdit*>(c))
            v << n + r->toPlainText();
    }
    return v.join(u'\n').toStdString();
}

// Every text a window shows, in one piece (to look a wine's name up in it).
QString Textes(const QWidget* w)
{
    QString t = w->windowTitle();
    for (const QWidget* c : w->findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<const QComboBox*>(c))
            t += u'\n' + l->currentText();
        else if (auto* e = qobject_cast<const QLineEdit*>(c))
            t += u'\n' + e->text();
        else if (auto* b = qobject_cast<const QLabel*>(c))
            t += u'\n' + b->text();
        else if (auto* a = qobject_cast<const QTreeWidget*>(c)) {
            for (int i = 0; i < a->topLevelItemCount(); ++i)
                for (int k = 0; k < a->columnCount(); ++k)
                    t += u'\n' + a->topLevelItem(i)->text(k);
        } else if (auto* s = qobject_cast<const QListWidget*>(c)) {
            for (int i = 0; i < s->count(); ++i)
                t += u'\n' + s->item(i)->text();
        } else if (auto* g = qobject_cast<const QTableWidget*>(c)) {
            for (int i = 0; i < g->rowCount(); ++i)
                for (int k = 0; k < g->columnCount(); ++k)
                    if (g->item(i, k))
                        t += u'\n' + g->item(i, k)->text();
        }
    }
    return t;
}

// The button that closes a window: its cancel button, else its Close button.
QAbstractButton* BoutonFermer(FormBase* f)
{
    if (QAbstractButton* b = f->boutonAnnuler())
        return b;
    for (const char* nom : {"Fermer", "Abandon", "Annuler", "OK"})
        if (auto* b = f->findChild<QAbstractButton*>(QLatin1String(nom)))
            return b;
    return nullptr;
}

// Closes a window as the user would.
void Ferme(FormBase* f, Fermeture comment)
{
    switch (comment) {
    case Fermeture::Bouton: {
        // The report closes by its menu's Close.
        if (auto* fin = f->findChild<QAction*>(QStringLiteral("MFin"))) {
            fin->trigger();
            break;
        }
        QAbstractButton* b = BoutonFermer(f);
        ASSERT_NE(b, nullptr) << f->nom().toStdString() << " has no close button";
        b->click();
        break;
    }
    case Fermeture::Echap: {
        // Every window with a close button or command takes Escape.
        EXPECT_TRUE(f->boutonAnnuler() || f->findChild<QAction*>(QStringLiteral("MFin")))
            << f->nom().toStdString() << " takes no Escape";
        QWidget* focus = QApplication::focusWidget();
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus && f->isAncestorOf(focus) ? focus : f, &appui);
        break;
    }
    case Fermeture::Croix:
        f->close();
        break;
    }
    QApplication::processEvents();
}

class Routes : public CaveExemple {
protected:
    void SetUp() override
    {
        CaveExemple::SetUp();
        gFmtDate = QStringLiteral("E");
        vb::setSeparators(u'.', u',');
        gPlan = true;
        gDroits = QStringLiteral("ALL");
        gInfoBulles = gCoupon = gMesCnf = gAbrege = false;
        gCliId = gClient.Cli_Id;
        gDeviseCli.Dev_Id = gClient.Monnaie;
        Devise_FindById(gDeviseCli);
        Solde_Close();
        Solde_Open();
        // The version check never reaches the web while its window is open here.
        m_delaiVersion = FvaduQ::Delai;
        FvaduQ::Delai = 600000;
        // Any modal the test did not script fails it instead of waiting.
        m_garde = std::make_unique<ui::ModalScript>();
        // The program's own table of windows, as the program starts with it.
        Ouvreur_ToutRetirer();
        Fvadu1_BrancheTout();
        principale = new Fvadu1;
        principale->Load();
        principale->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        for (FormBase* f : FormBase::Formes())
            if (f != principale) {
                f->Unload();
                if (f->testAttribute(Qt::WA_DeleteOnClose))
                    delete f;
            }
        gFinProg = true;
        gModifBase = QStringLiteral("0");  // no backup offered
        principale->Unload();
        delete principale;
        QApplication::processEvents();
        gModeEtat.clear();
        Selection_Clear();
        gSolIdSel = 0;
        m_garde.reset();
        FvaduQ::Delai = m_delaiVersion;
        CaveExemple::TearDown();
    }
    // The stock line of a wine of the current owner, by wine name and vintage.
    int32_t Ligne(const QString& vin, const QString& mil)
    {
        return Valeur(
                   "SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = "
                   "s.Mil_Id WHERE s.Cli_Id = ? AND c.CruLib = ? AND m.MilLib = ?",
                   {gCliId, vin, mil})
            .toInt();
    }

    // The report of a mode, as the main window opens it (the report by
    // criteria with seven criteria, one row per stock line).
    Fvadu5* Rapport(const char* mode)
    {
        gModeEtat = QLatin1String(mode);
        if (QByteArrayLiteral("345ABC").contains(mode)) {
            static const char* const cles[] = {"Mdbvadu1992lab", "Mdbvadu0786lab", "Mdbvadu0058lab",
                                               "Mdbvadu0060lab", "Mdbvadu0064lab", "Mdbvadu0070lab",
                                               "Mdbvadu0068lab"};
            int i = 0;
            for (QString& c : gCriteres)
                c.clear();
            for (const char* k : cles)
                gCriteres[i++] = vb::Fixed(Lire_Lang(QLatin1String(k)), 14) + QStringLiteral(": ");
            gNbCriteres = int16_t(i);
            gTypeMvt = QByteArrayLiteral("3A").contains(mode) ? 7 : 8;
            gRefDebut = int32_t(gDateDebut);
            gRefFin = int32_t(gDateFin);
            qqEtat_Sp();
            gLignesDetail = true;
        }
        principale->hide();
        Ouvreur_Ouvre(QStringLiteral("Fvadu5"));
        // Shown and active before the user clicks a row.
        QApplication::processEvents();
        return qobject_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
    }
    static int Rangee(Fvadu5* r, int32_t solId) { return RangeeRapport(r, solId); }
    static QPoint Centre(Fvadu5* r, int rangee)
    {
        return r->ListView1->visualItemRect(r->ListView1->topLevelItem(rangee)).center();
    }

    Fvadu1* principale = nullptr;
    std::unique_ptr<ui::ModalScript> m_garde;
    int m_delaiVersion = 0;
};

// What a target must show: a text, or a check of its own; and the answers
// to the modal windows the route meets before the target shows.
struct Attendu {
    QString texte;
    std::function<void(FormBase*)> verifie;
    std::function<void(ui::ModalScript&)> enRoute;
    QString puis;  // a window the route leaves open under its target, closed the same way
};

// A desktop without a window manager activates the program's first window
// while another one is open over it.
void ActivePrincipale(FormBase* ouverte)
{
    FormBase* principale = FormBase::Forme(QStringLiteral("Fvadu1"));
    ASSERT_NE(principale, nullptr);
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(ouverte, &activation);
    QApplication::sendEvent(principale, &activation);
}

// Runs one route closed by each of its ways, with and without the main
// window activated while the target is open: prepare puts the caller on its
// line (once per way), declenche takes the route; the target opens (modal or
// not) showing what it must, and closing it gives the caller back as it was.
void Parcourt(const std::string& route, FormBase* appelant, const QString& cible, bool modale,
              const std::function<void()>& prepare, const std::function<void()>& declenche,
              const Attendu& attendu)
{
    for (const bool activee : {false, true})
    for (Fermeture comment : kFermetures) {
        SCOPED_TRACE(route + " -> " + cible.toStdString() + ", closed by " + Nom(comment) +
                     (activee ? ", the main window activated meanwhile" : ""));
        prepare();
        const std::string avant = Vue(appelant);
        bool vue = false;
        auto surCible = [&](QWidget* w) {
            auto* f = qobject_cast<FormBase*>(w);
            ASSERT_NE(f, nullptr);
            const QPointer<FormBase> garde(f);
            vue = true;
            if (modale)
                f->show();
            EXPECT_TRUE(f->isVisible());
            if (!attendu.texte.isEmpty()) {
                EXPECT_TRUE(Textes(f).contains(attendu.texte)) << attendu.texte.toStdString() << " not in:\n"
                                                               << Textes(f).toStdString();
            }
            if (attendu.verifie)
                attendu.verifie(f);
            if (activee)
                ActivePrincipale(f);
            Ferme(f, comment);
            EXPECT_TRUE(!garde || !garde->isVisible());
        };
        {
            ui::ModalScript script;
            if (attendu.enRoute)
                attendu.enRoute(script);
            if (modale)
                script.window(cible, surCible);
            declenche();
            QApplication::processEvents();
            if (!modale) {
                FormBase* f = FormBase::Forme(cible);
                if (f && f->estCharge())
                    surCible(f);
            }
            EXPECT_TRUE(script.done());
        }
        if (!attendu.puis.isEmpty()) {
            FormBase* f = FormBase::Forme(attendu.puis);
            EXPECT_TRUE(f && f->isVisible()) << attendu.puis.toStdString();
            if (f && f->isVisible())
                Ferme(f, comment);
        }
        EXPECT_TRUE(vue) << "not opened";
        QApplication::processEvents();
        const FormBase* reste = FormBase::Forme(cible);
        EXPECT_TRUE(!reste || !reste->isVisible());
        EXPECT_TRUE(appelant->isVisible());
        EXPECT_EQ(Vue(appelant), avant);
        EXPECT_TRUE(FenetreVisible());
        // Windows left open by a failure do not spoil the next case.
        for (FormBase* f : FormBase::Formes())
            if (f != appelant && f->nom() != QLatin1String("Fvadu1") && f->isVisible() && f->nom() == cible)
                f->Unload();
        if (!appelant->isVisible())
            appelant->show();
    }
}

// The commands of the report row popup, with the window each opens.
struct ItemRapport {
    const char* nom;
    QAction* Fvadu5::*action;
    const char* cible;
    bool modale;
};
const ItemRapport kItemsRapport[] = {
    {"MPEnt", &Fvadu5::MPEnt, "Fvadu2", false},       {"MPSor", &Fvadu5::MPSor, "Fvadu9", false},
    {"MPFou", &Fvadu5::MPFou, "FvaduO", false},       {"MPRng", &Fvadu5::MPRng, "FvaduW2", false},
    {"MPPrix", &Fvadu5::MPPrix, "FvaduB1", false},    {"MPChMil", &Fvadu5::MPChMil, "FvaduF", false},
    {"MPChCnt", &Fvadu5::MPChCnt, "FvaduF", false},   {"MPChCru", &Fvadu5::MPChCru, "FvaduF", false},
    {"MPChApp", &Fvadu5::MPChApp, "FvaduF", false},   {"MPChCat", &Fvadu5::MPChCat, "FvaduF", false},
    {"MPChFou", &Fvadu5::MPChFou, "FvaduF", false},   {"MPChPU", &Fvadu5::MPChPU, "FvaduF", false},
    {"MPChCla", &Fvadu5::MPChCla, "FvaduF", false},   {"MPChTer", &Fvadu5::MPChTer, "FvaduF", false},
    {"MPChPays", &Fvadu5::MPChPays, "FvaduF", false}, {"MPChRng", &Fvadu5::MPChRng, "FvaduF", false},
    {"MPCon", &Fvadu5::MPCon, "Fvadu41", false},      {"MPHis", &Fvadu5::MPHis, "Fvadu40", false},
    {"MPEti", &Fvadu5::MPEti, "FvaduH", false},       {"MPLVadu", &Fvadu5::MPLVadu, "FvaduM", false},
    {"MPNot", &Fvadu5::MPNot, "FvaduB", false},       {"MPVad", &Fvadu5::MPVad, "FvaduZ1", true},
    {"MPCol", &Fvadu5::MPCol, "Fvadu52", false},
};

// The change items, by the kind each hands to the change window.
QAction* Fvadu5::*const kChangements[] = {&Fvadu5::MPChMil, &Fvadu5::MPChCnt, &Fvadu5::MPChCru,
                                          &Fvadu5::MPChApp, &Fvadu5::MPChCat, &Fvadu5::MPChFou,
                                          &Fvadu5::MPChPU,  &Fvadu5::MPChCla, &Fvadu5::MPChTer,
                                          &Fvadu5::MPChRng, &Fvadu5::MPChPays};

TEST_F(Routes, ReportRowCommandsOpenOnTheRowAndGiveTheReportBack)
{
    const int32_t haut = Ligne("Haut-Pradelles", "2016");
    ASSERT_NE(haut, 0);
    gDateDebut = vb::DateSerial(2023, 1, 1);
    gDateFin = vb::DateSerial(2025, 12, 31);
    const char* modes[] = {"0", "1", "2", "6", "7", "8", "9", "3", "4", "5", "A", "B", "C"};
    for (const char* mode : modes) {
        if (QByteArray(mode) == "9") {
            // A line with more bottles in its rack than in stock, to take out.
            gCnx->Execute(QStringLiteral("UPDATE Solde SET QtéCnt = 4 WHERE Sol_Id = ?"), {haut});
            gEtatSolde.Rs->Requery();
        }
        Fvadu5* r = Rapport(mode);
        ASSERT_NE(r, nullptr) << mode;
        int rangee = Rangee(r, haut);
        if (rangee < 0)
            rangee = 0;
        ASSERT_GT(r->ListView1->topLevelItemCount(), rangee) << mode;
        const int index = r->ListView1->topLevelItem(rangee)->data(0, Qt::UserRole).toInt();
        const Rec_Etat ligne = gLignesEtat(index);
        const QString vin =
            Valeur("SELECT c.CruLib FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE s.Sol_Id = ?",
                   {ligne.Sol_Id})
                .toString()
                .trimmed();
        const QString pays =
            Valeur("SELECT p.PayLib FROM Solde s JOIN Pays p ON p.Pay_Id = s.Pay_Id WHERE s.Sol_Id = ?",
                   {ligne.Sol_Id})
                .toString()
                .trimmed();
        const QString fournisseur =
            Valeur("SELECT FouNom FROM Fournisseur WHERE Fou_Id = ?", {ligne.Fou_Id}).toString().trimmed();
        auto clicDroit = [&] {
            r->ListView1_MouseMove(Centre(r, rangee));
            ui::ModalScript popup;
            popup.window("PopMnu", [](QWidget*) {});
            r->ListView1_MouseDown(Qt::RightButton, Centre(r, rangee));
        };
        for (const ItemRapport& it : kItemsRapport) {
            clicDroit();
            QAction* a = r->*it.action;
            const bool change = QByteArray(it.nom).startsWith("MPCh");
            if (!a->isEnabled() || !a->isVisible() || (change && !r->MPCh->menuAction()->isEnabled()))
                continue;
            QLatin1String cible(it.cible);
            bool modale = it.modale;
            const int horsCasier = gSolde.QtéCnt - gEtatRngSol.Nb;
            if (cible == QLatin1String("FvaduZ1") && r->LC.Count() == 0)
                continue;  // no rack holds the line: no plan to show
            Attendu attendu;
            attendu.texte = vin;
            if (cible == QLatin1String("FvaduO")) {
                attendu.texte = fournisseur;
            } else if (cible == QLatin1String("FvaduZ1")) {
                attendu.texte = QStringLiteral("Main rack");
            } else if (cible == QLatin1String("FvaduW2")) {
                attendu.texte.clear();
                attendu.verifie = [ligne](FormBase*) { EXPECT_EQ(gSolde.Sol_Id, ligne.Sol_Id); };
                if (horsCasier <= 0) {
                    // Bottles all in their rack: the cells to take them out from, at once.
                    cible = QLatin1String("FvaduZ5");
                    modale = true;
                    attendu.texte = QStringLiteral("Main rack");
                    if (QByteArray(mode) != "9")
                        attendu.puis = QStringLiteral("FvaduW2");
                }
            } else if (cible == QLatin1String("FvaduF")) {
                const int genre = int(std::find(std::begin(kChangements), std::end(kChangements), it.action) -
                                      std::begin(kChangements));
                attendu.texte = genre == ModPays        ? pays
                                : genre == ModRangement ? QStringLiteral("Main rack")
                                                        : vin;
                attendu.verifie = [genre](FormBase* f) {
                    EXPECT_TRUE(static_cast<FvaduF*>(f)->Opt_Maj[genre]->isChecked()) << genre;
                };
            }
            Parcourt(
                std::string("mode ") + mode + " " + it.nom, r, cible, modale, clicDroit,
                [&] { a->trigger(); }, attendu);
        }
        // A left click opens the row's stock sheet.
        Parcourt(
            std::string("mode ") + mode + " left click", r, QStringLiteral("Fvadu41"), false,
            [&] { r->ListView1_MouseMove(Centre(r, rangee)); },
            [&] { r->ListView1_MouseUp(Qt::LeftButton, Centre(r, rangee)); }, Attendu{vin, {}, {}, {}});
        r->Unload();
        QApplication::processEvents();
    }
}

// The user chooses the entry of a list that holds texte.
void Choisit(FormBase* f, const char* liste, const QString& texte)
{
    auto* l = f->findChild<QComboBox*>(QLatin1String(liste));
    ASSERT_NE(l, nullptr) << liste;
    int i = l->findText(texte, Qt::MatchFixedString);
    if (i < 0)
        i = l->findText(texte, Qt::MatchContains);
    ASSERT_GE(i, 0) << liste << " " << texte.toStdString();
    l->setCurrentIndex(i);
    emit l->activated(i);
}

// A double click on a control.
void DoubleClic(QWidget* w)
{
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(QEvent::MouseButtonDblClick, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Every command of the main window that opens a window, by its menu item or
// its big button: the window opens, and closing it shows the main window again.
TEST_F(Routes, MainWindowCommandsGiveTheMainWindowBack)
{
    struct Cas {
        const char* commande;
        const char* cible;
        bool modale;
        int bouton = -1;  // the big button that runs it too
    };
    const Cas cas[] = {
        {"MFCpte", "FvaduG", false},   {"MFEtiq", "FvaduH", false},   {"MFImpExp", "ImpExp", true},
        {"MSEnt", "Fvadu2", false, 0}, {"MSSor", "Fvadu9", false, 1}, {"MSSup", "Fvadu31", false},
        {"MTypMet", "FAMV01", true},   {"MMets", "FAMV02", true},     {"MAccVM", "FAMV04", true},
        {"MFDeg", "Fvadu21", true},    {"MEStd", "Fvadu5", false, 2}, {"MESp", "Fvadu6", false, 3},
        {"MEaCo", "FvaduA", false, 4}, {"MEsz", "Fvadu5", false},     {"MEvar", "Fvadu5", false},
        {"MEPU0", "Fvadu5", false},    {"LMESt", "Fvadu8", false},    {"LMESp", "Fvadu8", false},
        {"LMSSt", "Fvadu8", false},    {"LMSSp", "Fvadu8", false},    {"LInv", "FInvt01", true},
        {"MECo", "Fvadu4", false, 5},  {"MECCa", "FvaduW1", false},   {"MECFo", "FvaduO", false},
        {"MECHi", "Fvadu40", false},   {"MCAMV", "FAMV06", true},     {"MCDeg", "Fvadu42", true},
        {"MMLib", "Fvadu3", false},    {"MMSElm", "Fvadu32", false},  {"MMDep", "FvaduF", true},
        {"MFDev", "FvaduJ", false},    {"MMMaJ", "FvaduQ", false},    {"MFRIm", "FvaduD", false},
        {"MAhl", "BteHotLin", true},   {"MPageWeb", "FvaduI", false}, {"MAApr", "BteAprop", false},
        {"MFSauv", "FvaduC", true},    {"MFNRg", "FvaduW", true},     {"MFPOpt", "FvaduE", true},
        {"MFPLng", "FvaduP", true},    {"MAdwnl", "FvaduS", true},
    };
    auto rien = [] {};
    for (const Cas& c : cas) {
        ASSERT_TRUE(principale->isVisible()) << c.commande;
        const Commande* commande = Commande_ParNom(QLatin1String(c.commande));
        ASSERT_NE(commande, nullptr) << c.commande;
        EXPECT_TRUE(principale->MnuLIt[commande->groupe][commande->item]->isEnabled()) << c.commande;
        Attendu attendu;
        // Without a printer the printer window says so first.
        if (QByteArray(c.commande) == "MFRIm")
            attendu.enRoute = [](ui::ModalScript& s) {
                s.message(ui::vbOK, QStringLiteral("No usable printer"));
            };
        Parcourt(
            c.commande, principale, QLatin1String(c.cible), c.modale, rien,
            [&] { principale->Commande_Click(QLatin1String(c.commande)); }, attendu);
        if (c.bouton >= 0)
            Parcourt(
                "MCde(" + std::to_string(c.bouton) + ")", principale, QLatin1String(c.cible), c.modale, rien,
                [&] { principale->MCde[c.bouton]->click(); }, attendu);
    }
}

// The buttons of the stock sheets, the history, the cellar book, the entry
// and exit windows: each opens its window on the line its caller shows.
TEST_F(Routes, ConsultationAndMovementButtonsOpenOnTheLineAndGiveTheirCallerBack)
{
    const int32_t haut = Ligne("Haut-Pradelles", "2016");
    const QString vin = QStringLiteral("Haut-Pradelles");
    const QString casier = QStringLiteral("Main rack");
    Fvadu5* r = Rapport("0");
    ASSERT_NE(r, nullptr);
    const int rangee = Rangee(r, haut);
    ASSERT_GE(rangee, 0);
    auto rien = [] {};
    struct Bouton {
        const char* nom;
        std::function<void(FormBase*)> clic;
        const char* cible;
        bool modale;
        QString texte;
    };
    auto bouton = [](const char* nom) {
        return [nom](FormBase* f) { f->findChild<QAbstractButton*>(QLatin1String(nom))->click(); };
    };
    auto image = [](FormBase* f) { DoubleClic(f->findChild<QWidget*>(QStringLiteral("Im1"))); };
    auto parcourt = [&](FormBase* appelant, const std::vector<Bouton>& boutons) {
        ASSERT_NE(appelant, nullptr);
        ASSERT_TRUE(appelant->isVisible()) << appelant->nom().toStdString();
        for (const Bouton& b : boutons) {
            const std::string route = appelant->nom().toStdString() + " " + b.nom;
            if (auto* c = appelant->findChild<QAbstractButton*>(QLatin1String(b.nom))) {
                EXPECT_TRUE(c->isEnabled() && c->isVisible()) << route;
            }
            Parcourt(
                route, appelant, QLatin1String(b.cible), b.modale, rien, [&] { b.clic(appelant); },
                Attendu{b.texte, {}, {}, {}});
        }
    };
    auto ouverte = [](const char* nom) { return FormBase::Forme(QLatin1String(nom)); };

    // The sheet of the row, from the report's left click.
    r->ListView1_MouseMove(Centre(r, rangee));
    r->ListView1_MouseUp(Qt::LeftButton, Centre(r, rangee));
    QApplication::processEvents();
    FormBase* fiche = ouverte("Fvadu41");
    parcourt(fiche, {{"AffRng", bouton("AffRng"), "FvaduZ1", true, casier},
                     {"Degust", bouton("Degust"), "Fvadu42", true, vin},
                     {"Histo", bouton("Histo"), "Fvadu40", false, vin},
                     {"LdVadu", bouton("LdVadu"), "FvaduM", false, vin},
                     {"Im1", image, "FvaduN", false, vin}});

    // The cellar book of the sheet.
    fiche->findChild<QAbstractButton*>(QStringLiteral("LdVadu"))->click();
    QApplication::processEvents();
    FormBase* livre = ouverte("FvaduM");
    parcourt(livre,
             {{"PlVad", bouton("PlVad"), "FvaduZ1", true, casier}, {"Im1", image, "FvaduN", false, vin}});
    Ferme(livre, Fermeture::Croix);
    Ferme(fiche, Fermeture::Croix);
    ASSERT_TRUE(r->isVisible());

    // The entry and exit windows of the row.
    for (QAction* Fvadu5::*item : {&Fvadu5::MPEnt, &Fvadu5::MPSor}) {
        r->ListView1_MouseMove(Centre(r, rangee));
        {
            ui::ModalScript popup;
            popup.window("PopMnu", [](QWidget*) {});
            r->ListView1_MouseDown(Qt::RightButton, Centre(r, rangee));
        }
        (r->*item)->trigger();
        QApplication::processEvents();
        const bool entree = item == &Fvadu5::MPEnt;
        FormBase* mvt = ouverte(entree ? "Fvadu2" : "Fvadu9");
        std::vector<Bouton> boutons{{"btnCns", bouton("btnCns"), "Fvadu41", false, vin},
                                    {"Notes", bouton("Notes"), "FvaduB", false, vin}};
        if (entree)
            boutons.push_back({"Etiq", bouton("Etiq"), "FvaduN", false, vin});
        parcourt(mvt, boutons);
        Ferme(mvt, Fermeture::Croix);
        ASSERT_TRUE(r->isVisible());
    }
    r->Unload();
    QApplication::processEvents();

    // The sheet and the history of the main window, on the line chosen in their lists.
    auto surLigne = [&](FormBase* f) {
        ASSERT_NE(f, nullptr);
        Choisit(f, "LPays", QStringLiteral("France"));
        Choisit(f, "LTer", QStringLiteral("Bordeaux"));
        Choisit(f, "LApp", QStringLiteral("Pauillac"));
        Choisit(f, "LCru", vin);
        Choisit(f, "LMil", QStringLiteral("2016"));
    };
    ASSERT_TRUE(principale->isVisible());
    principale->Commande_Click(QStringLiteral("MECo"));
    fiche = ouverte("Fvadu4");
    surLigne(fiche);
    parcourt(fiche, {{"AffRng", bouton("AffRng"), "FvaduZ1", true, casier},
                     {"Degust", bouton("Degust"), "Fvadu42", true, vin},
                     {"Histo", bouton("Histo"), "Fvadu40", true, vin},
                     {"Notes", bouton("Notes"), "FvaduM", false, vin},
                     {"Im1", image, "FvaduN", false, vin}});
    Ferme(fiche, Fermeture::Croix);
    ASSERT_TRUE(principale->isVisible());
    principale->Commande_Click(QStringLiteral("MECHi"));
    FormBase* histoire = ouverte("Fvadu40");
    surLigne(histoire);
    parcourt(histoire, {{"LdCCmd", bouton("LdCCmd"), "FvaduM", true, vin}});
    Ferme(histoire, Fermeture::Croix);
    EXPECT_TRUE(principale->isVisible());
}

// The list editor's entries that open a window of their own: a supplier's
// card, a dish's recipe, the change of a rack; each gives the editor back.
TEST_F(Routes, ListEditorEntriesOpenTheirWindowsAndGiveTheEditorBack)
{
    principale->Commande_Click(QStringLiteral("MMLib"));
    auto* f = qobject_cast<Fvadu3*>(FormBase::Forme(QStringLiteral("Fvadu3")));
    ASSERT_NE(f, nullptr);
    struct Cas {
        GenreListe genre;
        const char* entree;
        const char* cible;
        const char* montre;
    };
    const Cas cas[] = {
        {GenreListe::Fournisseur, "Les Caves du Port", "Fvadu71", "La Rochelle"},
        {GenreListe::Recette, "Roast leg of lamb", "FAMV03", "lamb"},
        {GenreListe::Rng, "Main rack", "FvaduX", "Main rack"},
    };
    for (const Cas& c : cas) {
        int rangee = -1;
        // The user's click on the entry, its list already showing it.
        auto prepare = [&] {
            f->Lst1->setCurrentRow(int(c.genre) - 1);
            const QList<QListWidgetItem*> l =
                f->Lst2->findItems(QLatin1String(c.entree), Qt::MatchStartsWith);
            ASSERT_EQ(l.size(), 1) << c.entree;
            rangee = f->Lst2->row(l.first());
            const QSignalBlocker b(f->Lst2);
            f->Lst2->setCurrentRow(rangee);
        };
        Parcourt(
            std::string("Fvadu3 ") + c.entree, f, QLatin1String(c.cible), true, prepare,
            [&] { emit f->Lst2->currentRowChanged(rangee); },
            Attendu{QString::fromUtf8(c.montre), {}, {}, {}});
    }
}

// The neck-collar selection goes back and forth between the entries report
// and the collar window; closing it gives the report back.
TEST_F(Routes, CollarSelectionGoesBackAndForthWithTheReport)
{
    gDateDebut = vb::DateSerial(2023, 1, 1);
    gDateFin = vb::DateSerial(2025, 12, 31);
    Fvadu5* r = Rapport("1");
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->ListView1->topLevelItemCount(), 2);
    auto collerette = [&](int rangee) {
        r->ListView1_MouseMove(Centre(r, rangee));
        {
            ui::ModalScript popup;
            popup.window("PopMnu", [](QWidget*) {});
            r->ListView1_MouseDown(Qt::RightButton, Centre(r, rangee));
        }
        ASSERT_TRUE(r->MPCol->isVisible() && r->MPCol->isEnabled());
        r->MPCol->trigger();
        QApplication::processEvents();
    };
    collerette(0);
    auto* c = qobject_cast<Fvadu52*>(FormBase::Forme(QStringLiteral("Fvadu52")));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(c->Flex1->rowCount(), 1);
    // Another line: back to the report, which offers the end of the selection.
    c->Rajout->click();
    QApplication::processEvents();
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(r->FSelcol->isVisible());
    collerette(1);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->Flex1->rowCount(), 2);
    c->Rajout->click();
    QApplication::processEvents();
    // The end of the selection comes back to the collar window, adding nothing.
    r->FSelcol->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(c->Flex1->rowCount(), 2);
    Ferme(c, Fermeture::Echap);
    EXPECT_TRUE(r->isVisible());
    EXPECT_FALSE(r->FSelcol->isVisible());
    EXPECT_TRUE(FenetreVisible());
}

// A report resized just before a row command lays itself out again only once
// it is shown again, with its own texts, never under the opened window's.
TEST_F(Routes, ReportRelayoutWaitsUntilTheReportIsBack)
{
    gDelaiRelayoutMs = 1;
    gDateDebut = vb::DateSerial(2023, 1, 1);
    gDateFin = vb::DateSerial(2025, 12, 31);
    Fvadu5* r = Rapport("1");
    ASSERT_NE(r, nullptr);
    auto attend = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    attend();
    const int avant = r->nbRelayouts();
    r->resize(r->width() + 120, r->height());
    r->ListView1_MouseMove(Centre(r, 0));
    {
        ui::ModalScript popup;
        popup.window("PopMnu", [](QWidget*) {});
        r->ListView1_MouseDown(Qt::RightButton, Centre(r, 0));
    }
    r->MPCol->trigger();
    FormBase* c = FormBase::Forme(QStringLiteral("Fvadu52"));
    ASSERT_NE(c, nullptr);
    {
        // Any missing text would be told in a message.
        ui::ModalScript rien;
        attend();
        EXPECT_TRUE(rien.shown().empty());
    }
    EXPECT_EQ(r->nbRelayouts(), avant);
    EXPECT_EQ(strFormTrt, QStringLiteral("Fvadu52"));
    Ferme(c, Fermeture::Bouton);
    ASSERT_TRUE(r->isVisible());
    {
        ui::ModalScript rien;
        attend();
        EXPECT_TRUE(rien.shown().empty());
    }
    EXPECT_EQ(r->nbRelayouts(), avant + 1);
    gDelaiRelayoutMs = 300;
}

// Modify list entries, racks, a rack: the change of that stored rack, not a
// new rack of the same name; the main window's new rack is never a change.
TEST_F(Routes, ListEditorChangesAStoredRack)
{
    const int rng = Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'").toInt();
    const int cellules = Valeur("SELECT count(*) FROM RDt").toInt();
    principale->Commande_Click(QStringLiteral("MMLib"));
    auto* f = qobject_cast<Fvadu3*>(FormBase::Forme(QStringLiteral("Fvadu3")));
    ASSERT_NE(f, nullptr);
    f->Lst1->setCurrentRow(int(GenreListe::Rng) - 1);
    const QList<QListWidgetItem*> casiers =
        f->Lst2->findItems(QStringLiteral("Main rack"), Qt::MatchStartsWith);
    ASSERT_EQ(casiers.size(), 1);
    {
        ui::ModalScript script;
        script.window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Suivant->click(); })
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); })
            .message(ui::vbNo, Lire_Lang(QStringLiteral("FvaduY1360mes")));
        f->Lst2->setCurrentItem(casiers.first());
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'").toInt(), rng);
    EXPECT_EQ(Valeur("SELECT count(*) FROM Rng").toInt(), 1);
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt").toInt(), cellules);
    // A new name given at step 1: the same rack and its bottles, under that
    // name in the list at once.
    {
        ui::ModalScript script;
        script.window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Precedent->click(); })
            .window("FvaduW",
                    [](QWidget* w) {
                        auto* e = static_cast<FvaduW*>(w);
                        e->Rngmnt->setText(QStringLiteral("Cellar door"));
                        e->Suivant->click();
                    })
            .window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Suivant->click(); })
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); })
            .message(ui::vbYes, Lire_Lang(QStringLiteral("FvaduY1360mes")));
        // The entry stays chosen after the first change: chosen again.
        ASSERT_NE(f->Lst2->currentItem(), nullptr);
        EXPECT_TRUE(f->Lst2->currentItem()->text().startsWith(QStringLiteral("Main rack")));
        f->Lst2->setCurrentRow(-1);
        f->Lst2->setCurrentItem(f->Lst2->findItems(QStringLiteral("Main rack"), Qt::MatchStartsWith).first());
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Cellar door'").toInt(), rng);
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt").toInt(), cellules);
    EXPECT_TRUE(f->Lst2->findItems(QStringLiteral("Main rack"), Qt::MatchStartsWith).isEmpty());
    EXPECT_EQ(f->Lst2->findItems(QStringLiteral("Cellar door"), Qt::MatchStartsWith).size(), 1);
    EXPECT_TRUE(f->isVisible());
    Ferme(f, Fermeture::Bouton);
    ASSERT_TRUE(principale->isVisible());

    // A change left behind does not make the next new rack one.
    gRngModif = true;
    gRngModifNom = QStringLiteral("Main rack");
    {
        ui::ModalScript script;
        script.window("FvaduW", [](QWidget* w) {
            EXPECT_FALSE(gRngModif);
            EXPECT_TRUE(gRngModifNom.isEmpty());
            w->close();
        });
        principale->Commande_Click(QStringLiteral("MFNRg"));
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(principale->isVisible());
}

// A new cellar left without an account, or a cellar that failed to open,
// shows no caption or owner of the cellar closed before.
TEST_F(Routes, NewOrFailedCellarShowsNoFormerOwner)
{
    gModifBase = QStringLiteral("0");
    ASSERT_TRUE(principale->windowTitle().contains(QStringLiteral("Claire Durand")));
    {
        ui::ModalScript script;
        script.saveFile(folder->file("neuve"));
        script.message(ui::vbNo, Lire_Lang(QStringLiteral("Fvadu11962mes")).left(20));
        script.window("FvaduK", [](QWidget* w) { static_cast<FvaduK*>(w)->USD->click(); });
        script.message(ui::vbOK, QStringLiteral("No account exists yet"));
        principale->MFNou_Click();
        FormBase* comptes = FormBase::Forme(QStringLiteral("FvaduG"));
        ASSERT_NE(comptes, nullptr);
        Ferme(comptes, Fermeture::Croix);
        EXPECT_TRUE(script.done());
    }
    QApplication::processEvents();
    ASSERT_TRUE(principale->isVisible());
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_FALSE(principale->windowTitle().contains(QStringLiteral("Claire")))
        << principale->windowTitle().toStdString();
    EXPECT_TRUE(principale->windowTitle().contains(QStringLiteral("neuve.mdb")));
    EXPECT_TRUE(gClient.Nom.trimmed().isEmpty());
    EXPECT_FALSE(principale->MnuLIt[2][0]->isEnabled()) << "entries without an account";

    // A file that is no cellar: nothing open, no former name.
    folder->write("x.mdb", "not a database\n");
    {
        ui::ModalScript script;
        script.openFile(folder->file("x.mdb"));
        script.message(ui::vbOK, QStringLiteral("not a cellar"));
        principale->MFOuv_Click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_EQ(principale->windowTitle().toStdString(), gTitreAppli.toStdString());
}

// A purchase typed in the entry window, its stock line consulted on the way,
// is stored on the wine the window shows; a wine without a stock line offers
// no sheet to consult.
TEST_F(Routes, EntrySavedAfterConsultationStoresTheWineShown)
{
    gPlan = true;
    principale->Commande_Click(QStringLiteral("MSEnt"));
    auto* f = qobject_cast<Fvadu2*>(FormBase::Forme(QStringLiteral("Fvadu2")));
    ASSERT_NE(f, nullptr);
    Choisit(f, "LPays", QStringLiteral("France"));
    Choisit(f, "LTer", QStringLiteral("Rhône valley"));
    Choisit(f, "LApp", QStringLiteral("Châteauneuf-du-Pape"));
    Choisit(f, "LCru", QStringLiteral("Mas des Garrigues"));
    Choisit(f, "LFou", QStringLiteral("Les Caves du Port"));
    Choisit(f, "LCou", QStringLiteral("Red"));
    Choisit(f, "LCnt", QStringLiteral("Bottle"));
    Choisit(f, "LMil", QStringLiteral("2012"));
    f->Qté->setText(QStringLiteral("1"));
    f->Qté_LostFocus();
    EXPECT_FALSE(f->btnCns->isVisible()) << "no stock line of 2012";
    Choisit(f, "LMil", QStringLiteral("2017"));
    f->Qté->setText(QStringLiteral("1"));
    f->Qté_LostFocus();
    const int32_t ligne = Ligne("Mas des Garrigues", "2017");
    ASSERT_TRUE(f->btnCns->isVisible());
    const std::string avant = Vue(f);

    f->btnCns->click();
    QApplication::processEvents();
    FormBase* fiche = FormBase::Forme(QStringLiteral("Fvadu41"));
    ASSERT_NE(fiche, nullptr);
    EXPECT_TRUE(Textes(fiche).contains(QStringLiteral("Mas des Garrigues")));
    Ferme(fiche, Fermeture::Bouton);
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(Vue(f), avant);

    const int entrees = Valeur("SELECT count(*) FROM Entree").toInt();
    {
        ui::ModalScript script;
        script.message(ui::vbNo, QStringLiteral("Not every bottle is placed"));
        f->Enre->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT count(*) FROM Entree").toInt(), entrees + 1);
    EXPECT_EQ(Valeur("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}).toInt(), 7);
    // The entry has the ids of its stock line, owner included.
    EXPECT_EQ(
        Valeur("SELECT count(*) FROM Entree e JOIN Solde s ON s.Cli_Id = e.Cli_Id AND s.Pay_Id = e.Pay_Id "
               "AND s.Ter_Id = e.Ter_Id AND s.Cat_Id = e.Cat_Id AND s.App_Id = e.App_Id AND s.Cru_Id = "
               "e.Cru_Id AND s.Mil_Id = e.Mil_Id AND s.Cnt_Id = e.Cnt_Id WHERE s.Sol_Id = ? AND e.QtéCnt = 1",
               {ligne})
            .toInt(),
        1);
    EXPECT_TRUE(f->isVisible());
}

// After the tasting viewer the stock sheet still shows and edits its line:
// its label, the keeping year asked and stored, the cellar book of the line.
TEST_F(Routes, StockSheetAfterTheTastingViewerStillWorksOnItsLine)
{
    const int32_t ligne = Ligne("Haut-Pradelles", "2016");
    Fvadu5* r = Rapport("0");
    ASSERT_NE(r, nullptr);
    const int rangee = Rangee(r, ligne);
    ASSERT_GE(rangee, 0);
    r->ListView1_MouseMove(Centre(r, rangee));
    r->ListView1_MouseUp(Qt::LeftButton, Centre(r, rangee));
    QApplication::processEvents();
    auto* fiche = qobject_cast<Fvadu4*>(FormBase::Forme(QStringLiteral("Fvadu41")));
    ASSERT_NE(fiche, nullptr);
    {
        ui::ModalScript script;
        script.window("Fvadu42", [](QWidget* w) {
            EXPECT_TRUE(Textes(w).contains(QStringLiteral("Haut-Pradelles")));
            w->close();
        });
        fiche->Degust->click();
        EXPECT_TRUE(script.done());
    }
    QApplication::processEvents();
    EXPECT_FALSE(fiche->Im1->pixmap().isNull());
    ASSERT_TRUE(fiche->Garde->isEnabled());
    {
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu412200mes")));
        fiche->Garde->setText(QStringLiteral("2041"));
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {ligne}).toInt(), 2041);
    fiche->Notes->click();
    QApplication::processEvents();
    auto* livre = qobject_cast<FvaduM*>(FormBase::Forme(QStringLiteral("FvaduM")));
    ASSERT_NE(livre, nullptr);
    EXPECT_TRUE(livre->Solde->text().contains(QStringLiteral(": 5 "))) << livre->Solde->text().toStdString();
    EXPECT_EQ(livre->ListView1->topLevelItemCount(), 4);
}

}  // namespace

namespace {

// A change made from a report row shows in the report when it comes back,
// and the row's stock sheet names the supplier of its owner's own entry.
TEST_F(Routes, TheReportShowsAChangeMadeFromItsRow)
{
    const int32_t ligne = Valeur("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE "
                                 "s.Cli_Id = ? AND c.CruLib LIKE 'Várhegy%'",
                                 {gCliId})
                              .toInt();
    ASSERT_NE(ligne, 0);
    Fvadu5* r = Rapport("0");
    ASSERT_NE(r, nullptr);
    auto rangee = [&] { return Rangee(r, ligne); };
    auto texteRangee = [&] {
        QStringList t;
        if (const QTreeWidgetItem* it = r->ListView1->topLevelItem(rangee()))
            for (int k = 0; k < r->ListView1->columnCount(); ++k)
                t << it->text(k);
        return t.join(u'|');
    };
    ASSERT_GE(rangee(), 0);
    ASSERT_TRUE(texteRangee().contains(QStringLiteral("Hungary"))) << texteRangee().toStdString();

    r->ListView1_MouseMove(Centre(r, rangee()));
    r->ListView1_MouseUp(Qt::LeftButton, Centre(r, rangee()));
    QApplication::processEvents();
    auto* fiche = qobject_cast<Fvadu4*>(FormBase::Forme(QStringLiteral("Fvadu41")));
    ASSERT_NE(fiche, nullptr);
    EXPECT_TRUE(fiche->LFou->currentText().startsWith(QStringLiteral("Friends and family")))
        << fiche->LFou->currentText().toStdString();
    Ferme(fiche, Fermeture::Bouton);
    ASSERT_TRUE(r->isVisible());

    r->ListView1_MouseMove(Centre(r, rangee()));
    {
        ui::ModalScript popup;
        popup.window("PopMnu", [](QWidget*) {});
        r->ListView1_MouseDown(Qt::RightButton, Centre(r, rangee()));
    }
    r->MPChPays->trigger();
    QApplication::processEvents();
    auto* f = qobject_cast<FvaduF*>(FormBase::Forme(QStringLiteral("FvaduF")));
    ASSERT_NE(f, nullptr);
    Choisit(f, "LNPays", QStringLiteral("Austria"));
    ASSERT_FALSE(f->Valider->isHidden());
    f->Valider->click();
    QApplication::processEvents();
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(texteRangee().contains(QStringLiteral("Austria"))) << texteRangee().toStdString();
    EXPECT_FALSE(texteRangee().contains(QStringLiteral("Hungary")));
}

}  // namespace
