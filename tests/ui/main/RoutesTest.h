#pragma once
// Routes between windows: the fixture with the program's own opener table on
// the sample cellar, the ways to close a window and the run of a route.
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
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "app/OuvreFenetres.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/cellar/Exemple.h"
#include "db/cellar/Ouverture.h"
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

namespace routes {

// How a window is closed.
enum class Fermeture { Bouton, Echap, Croix };
const Fermeture kFermetures[] = {Fermeture::Bouton, Fermeture::Echap, Fermeture::Croix};

inline const char* Nom(Fermeture f)
{
    return f == Fermeture::Bouton ? "its close button" : f == Fermeture::Echap ? "Escape" : "the close box";
}

// What a window shows: the texts of its visible controls, in creation order.
inline std::string Vue(const QWidget* w)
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
inline QString Textes(const QWidget* w)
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
inline QAbstractButton* BoutonFermer(FormBase* f)
{
    if (QAbstractButton* b = f->boutonAnnuler())
        return b;
    for (const char* nom : {"Fermer", "Abandon", "Annuler", "OK"})
        if (auto* b = f->findChild<QAbstractButton*>(QLatin1String(nom)))
            return b;
    return nullptr;
}

// Closes a window as the user would.
inline void Ferme(FormBase* f, Fermeture comment)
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
inline void ActivePrincipale(FormBase* ouverte)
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
inline void Parcourt(const std::string& route, FormBase* appelant, const QString& cible, bool modale,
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

// The user chooses the entry of a list that holds texte.
inline void Choisit(FormBase* f, const char* liste, const QString& texte)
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

}  // namespace routes
