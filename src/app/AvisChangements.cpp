#include "app/AvisChangements.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <utility>

#include "app/EcritureReprise.h"
#include "app/FormBase.h"
#include "app/ListesSuivies.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/Etat.h"
#include "platform/adodb/Recordset.h"
#include "platform/vb/Error.h"
#include "db/TableSet.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalDepth.h"

namespace {

QList<QPointer<AvisChangements>>& avis()
{
    static QList<QPointer<AvisChangements>> l;
    return l;
}

// What enAttente holds for a lost connection: every table.
const QString kToutes = QStringLiteral("*");

QStringList& enAttente()
{
    static QStringList l;
    return l;
}

// The notice's texts, the window's text section left as it was.
QString texte(const char* cle)
{
    const QString section = strFormTrt;
    const QString t = Lire_Lang(QStringLiteral("AvisChangements") + QLatin1String(cle));
    strFormTrt = section;
    return t;
}

// A notice's window is open while it is loaded: a window of the program
// closed may stay, hidden, until it is deleted.
bool ouverte(const AvisChangements* a)
{
    const auto* f = qobject_cast<const FormBase*>(a->parentWidget());
    return !f || f->estCharge();
}

// The cellar's connection tells its changes to the notices (on a server; a
// file tells none), while an open window shows one: asked again whenever such
// a window comes to the front (a cellar closed and opened again has a new
// connection), and no more once the last has closed: an idle program then
// asks the server nothing.
void ecouteLaCave()
{
    if (gCnx && gCnx->IsOpen())
        gCnx->SetChangeListener(&AvisChangements::Changees);
}
void arreteDEcouter()
{
    for (const QPointer<AvisChangements>& a : std::as_const(avis()))
        if (a && ouverte(a))
            return;
    if (gCnx)
        gCnx->SetChangeListener(nullptr);
}

}  // namespace

AvisChangements::AvisChangements(QWidget* fenetre, const QStringList& tables, std::function<void()> rafraichir)
    : QFrame(fenetre), m_tables(tables), m_rafraichir(std::move(rafraichir))
{
    setObjectName(QStringLiteral("AvisChangements"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC2));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    auto* ligne = new QHBoxLayout(this);
    ligne->setContentsMargins(8, 3, 3, 3);
    Texte = new QLabel(texte("0010lab"), this);
    Texte->setObjectName(QStringLiteral("Texte"));
    Texte->setTextFormat(Qt::PlainText);
    // A narrow window takes the sentence on two lines rather than cut it.
    Texte->setWordWrap(true);
    Rafraichir = new QPushButton(texte("0020btn"), this);
    Rafraichir->setObjectName(QStringLiteral("Rafraichir"));
    Rafraichir->setAutoDefault(false);
    ligne->addWidget(Texte, 1);
    ligne->addWidget(Rafraichir);
    connect(Rafraichir, &QPushButton::clicked, this, &AvisChangements::Rafraichir_Click);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* avant, QWidget* maintenant) {
        if (maintenant == Rafraichir && avant && avant != Rafraichir && parentWidget()->isAncestorOf(avant))
            m_retour = avant;
    });
    hide();
    if (auto* l = qobject_cast<QBoxLayout*>(fenetre->layout()))
        l->insertWidget(0, this);
    else
        m_superpose = true;
    fenetre->installEventFilter(this);
    // Closed, whatever closes it: its notice no longer listens.
    if (auto* f = qobject_cast<FormBase*>(fenetre))
        connect(f, &FormBase::Dechargee, this, [] { arreteDEcouter(); });
    avis() << this;
    if (ouverte(this))
        ecouteLaCave();
}

AvisChangements::~AvisChangements()
{
    avis().removeAll(this);
    arreteDEcouter();
}

void AvisChangements::place()
{
    // Under the window's menu bar, over its first controls, the whole width.
    QWidget* fenetre = parentWidget();
    int haut = 0;
    for (const QMenuBar* m : fenetre->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
        if (m->isVisible())
            haut = std::max(haut, m->geometry().bottom() + 1);
    const int largeur = fenetre->width();
    setGeometry(0, haut, largeur, hasHeightForWidth() ? heightForWidth(largeur) : sizeHint().height());
    raise();
}

void AvisChangements::reserve(int hauteur, bool tailleFenetre)
{
    const int ecart = hauteur - m_bande;
    if (ecart == 0)
        return;
    m_bande = hauteur;
    QWidget* fenetre = parentWidget();
    // Its resizes reach the notice before the controls are placed again.
    fenetre->removeEventFilter(this);
    fenetre->installEventFilter(this);
    // The controls move down under the notice (up when it goes); those a
    // resizable window places keep below it.
    for (QWidget* w : fenetre->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != this && !w->isWindow() && !qobject_cast<QMenuBar*>(w))
            w->move(w->x(), w->y() + ecart);
    if (auto* f = qobject_cast<FormBase*>(fenetre))
        f->PlacementControles().SetBandeHaut(this, m_bande);
    // The window grows by the notice's height (shrinks back when it goes), and
    // is never made smaller than its controls and the notice need.
    const auto borne = [ecart](int v, int neutre) { return v == neutre ? v : std::max(0, v + ecart); };
    const int minimum = borne(fenetre->minimumHeight(), 0);
    const int maximum = borne(fenetre->maximumHeight(), QWIDGETSIZE_MAX);
    const bool agrandit = tailleFenetre && !(fenetre->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    if (ecart > 0) {
        fenetre->setMaximumHeight(maximum);
        if (agrandit)
            fenetre->resize(fenetre->width(), fenetre->height() + ecart);
        fenetre->setMinimumHeight(minimum);
    } else {
        fenetre->setMinimumHeight(minimum);
        if (agrandit)
            fenetre->resize(fenetre->width(), fenetre->height() + ecart);
        fenetre->setMaximumHeight(maximum);
    }
    // Grown past the bottom of the screen: moved up as far as it can.
    if (agrandit && ecart > 0 && fenetre->isWindow() && fenetre->isVisible() && fenetre->screen()) {
        const QRect ecran = fenetre->screen()->availableGeometry();
        const int deborde = fenetre->frameGeometry().bottom() - ecran.bottom();
        if (deborde > 0)
            fenetre->move(fenetre->x(), std::max(ecran.top(), fenetre->y() - deborde));
    }
}

bool AvisChangements::event(QEvent* e)
{
    // Shown or hidden by the program (not with its window): the room taken or given back.
    if (m_superpose && e->type() == QEvent::ShowToParent) {
        place();
        reserve(height(), true);
    } else if (m_superpose && e->type() == QEvent::HideToParent) {
        reserve(0, true);
    }
    return QFrame::event(e);
}

bool AvisChangements::eventFilter(QObject* o, QEvent* e)
{
    if (o == parentWidget() && e->type() == QEvent::Resize && m_superpose && !isHidden()) {
        // A narrower window may take the sentence on two lines.
        place();
        reserve(height(), false);
    } else if (o == parentWidget() && e->type() == QEvent::WindowActivate && ouverte(this))
        ecouteLaCave();
    return QFrame::eventFilter(o, e);
}

void AvisChangements::Relit()
{
    // One operation of the user: a busy cellar, wherever the reading meets
    // it, ends the whole of it here, after one wait.
    const OuvertureGardee operation;
    // The families of the tables the window reads forget the rows they read:
    // the window reads them as they are now.
    QStringList motifs;
    for (const QString& t : std::as_const(m_tables))
        motifs << QRegularExpression::escape(t);
    const QRegularExpression lue(QStringLiteral("\\b(%1)\\b").arg(motifs.join(u'|')),
                                 QRegularExpression::CaseInsensitiveOption);
    for (Rec_EtatTable* e : Rec_EtatTable::Tous()) {
        if (motifs.isEmpty() || e->Ouvert == 0 || !e->Rs || !lue.match(e->Rs->Source()).hasMatch())
            continue;
        try {
            Recompte(*e);
        } catch (const std::exception& err) {
            // A family that cannot be read again says so when the window reads it.
            if (EstCaveOccupee(err) || EstDesignPlusRecent(err))
                throw;
        }
    }
    if (m_rafraichir)
        m_rafraichir();
}

void AvisChangements::Rafraichir_Click()
{
    const bool depuisLeBouton = Rafraichir->hasFocus();
    const QPointer<QWidget> retour = std::exchange(m_retour, nullptr);
    for (;;) {
        hide();
        try {
            Relit();
            break;
        } catch (const std::exception& e) {
            // Not read again: the notice stays for another try.
            show();
            // Another user holds what the rows come from: the user may try again.
            if (EstCaveOccupee(e)) {
                if (ReessaiApresAttente(e, texte("0040mes")))
                    continue;
                return;
            }
            if (EstDesignPlusRecent(e)) {
                AffMessage(TexteErreurUtilisateur(e), ui::vbExclamation);
                return;
            }
            // A loss the user was asked about, and gave up on, is reported nowhere else.
            const auto* err = dynamic_cast<const vb::Error*>(&e);
            if (err && err->told)
                return;
            throw;
        }
    }
    // The focus never stays with the hidden button: back where the user was.
    if (!depuisLeBouton)
        return;
    QWidget* fenetre = parentWidget();
    if (retour && retour->isVisible() && retour->isEnabled() && retour->window() == fenetre->window())
        retour->setFocus(Qt::OtherFocusReason);
    else if (!fenetre->focusWidget() || !fenetre->focusWidget()->isVisible())
        for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
            if (!isAncestorOf(w) && w->window() == fenetre->window() && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
}

void AvisChangements::RelitCascade(const QList<QComboBox*>& listes, const std::function<void()>& remplirPremiere)
{
    // Each choice by its row (renamed meanwhile, it is chosen under its new
    // name), by its text in a list of names alone.
    QStringList choix;
    QList<int32_t> ids;
    for (const QComboBox* l : listes) {
        choix << (l->currentIndex() >= 0 ? l->currentText() : QString());
        ids << listes::IdChoisi(l);
    }
    remplirPremiere();
    for (qsizetype i = 0; i < listes.size(); ++i) {
        if (choix[i].isNull())
            return;
        const int n = ids[i] != 0 ? listes::IndexDe(listes[i], ids[i]) : listes[i]->findText(choix[i]);
        if (n < 0)
            return;
        // Chosen already: its handler, which empties the lists below, chose it alone in its list.
        if (listes[i]->currentIndex() != n)
            listes[i]->setCurrentIndex(n);
    }
}

void AvisChangements::Changees(const QStringList& tables)
{
    // No table named: the connection was lost, and any of them may have changed.
    const QStringList nommees = tables.isEmpty() ? QStringList{kToutes} : tables;
    for (const QString& t : nommees)
        if (!enAttente().contains(t, Qt::CaseInsensitive))
            enAttente() << t;
    Montre();
}

void AvisChangements::Montre()
{
    const bool perte = enAttente().contains(kToutes);
    // While a modal is open, only the notice of that modal window is shown;
    // those under it are told once it has closed.
    const QWidget* modale = ui::ModalDepth() > 0 ? QApplication::activeModalWidget() : nullptr;
    bool differe = false;
    for (const QPointer<AvisChangements>& a : std::as_const(avis())) {
        if (!a || !ouverte(a) || (!a->isHidden() && !perte))
            continue;
        bool lue = perte;
        for (const QString& t : a->m_tables)
            lue = lue || enAttente().contains(t, Qt::CaseInsensitive);
        if (!lue)
            continue;
        if (ui::ModalDepth() > 0 && a->window() != modale) {
            differe = true;
            continue;
        }
        a->Texte->setText(texte(perte ? "0030lab" : "0010lab"));
        a->show();
    }
    if (!differe) {
        enAttente().clear();
        return;
    }
    // Looked at again a moment later.
    static bool relance = false;
    if (!relance) {
        relance = true;
        QTimer::singleShot(250, [] {
            relance = false;
            Montre();
        });
    }
}
