#include "app/FormBase.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>

#include "base/EtatCommandes.h"
#include "base/MVadu1.h"
#include "db/access/Setting.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

namespace {
QList<FormBase*>& formes()
{
    static QList<FormBase*> l;
    return l;
}
FormBase* g_derniereActive = nullptr;

// Keys of every window of the program. A letter or digit held with Alt is an
// access key: when no enabled command took it (its button disabled, or none),
// it is typed in no field and takes no part in a list's search; only an open
// menu picks its item by it. Escape in a list that takes typed text goes to
// its window, as from any other field, once its drop-down and its text box
// have not used it.
class ClavierFenetres : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !o->isWidgetType())
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() & Qt::AltModifier) {
            // Alt+Down and Alt+Up still open and close a drop-down.
            const bool caractere = (!k->text().isEmpty() && k->text().front().isPrint()) ||
                                   (k->key() >= Qt::Key_Space && k->key() <= Qt::Key_ydiaeresis);
            if (!caractere || qobject_cast<QMenu*>(o))
                return false;
            k->accept();
            return true;
        }
        auto* liste = qobject_cast<QComboBox*>(o);
        if (!liste)
            if (auto* texte = qobject_cast<QLineEdit*>(o))
                if (auto* l = qobject_cast<QComboBox*>(texte->parent()); l && l->lineEdit() == texte)
                    liste = l;
        if (!liste)
            return false;
        // A space typed amid a search is part of the name sought ("Moulin de
        // Peyrac"), not the key that opens the drop-down.
        if (o == liste && !liste->isEditable() && k->modifiers() == Qt::NoModifier) {
            if (k->key() == Qt::Key_Space && m_recherche == liste && m_tape.isValid() &&
                m_tape.elapsed() < QApplication::keyboardInputInterval()) {
                QKeyEvent espace(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, k->text());
                QApplication::sendEvent(liste, &espace);
                m_tape.start();
                return true;
            }
            if (!k->text().isEmpty() && k->text().front().isLetterOrNumber()) {
                m_recherche = liste;
                m_tape.start();
            }
        }
        // The text box had it first and left it: the list would keep it.
        if (k->key() != Qt::Key_Escape || o != liste || !liste->isEditable() ||
            (k->modifiers() & ~Qt::KeypadModifier) || (liste->view() && liste->view()->isVisible()))
            return false;
        QKeyEvent copie(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
        QApplication::sendEvent(liste->window(), &copie);
        return true;
    }

private:
    // The list a search is being typed in, and since its last letter.
    QPointer<QComboBox> m_recherche;
    QElapsedTimer m_tape;
};

void InstalleClavierFenetres()
{
    static ClavierFenetres* filtre = nullptr;
    if (filtre || !qApp)
        return;
    filtre = new ClavierFenetres(qApp);
    qApp->installEventFilter(filtre);
}
}  // namespace

FormBase::FormBase(const QString& nom, const QString& codePile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_codePile(codePile)
{
    setObjectName(nom);
    ui::InstallPlainText();
    InstalleClavierFenetres();
}

FormBase::~FormBase()
{
    formes().removeAll(this);
    if (g_derniereActive == this)
        g_derniereActive = nullptr;
}

QList<FormBase*> FormBase::Formes()
{
    return formes();
}

FormBase* FormBase::Forme(const QString& nom)
{
    for (FormBase* f : formes())
        if (f->nom().compare(nom, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

void FormBase::Load()
{
    if (m_charge)
        return;
    m_charge = true;
    formes().append(this);
    if (m_gerePile && !m_codePile.isEmpty() && gNivPile + 1 < kPileTaille) {
        ++gNivPile;
        gPile[gNivPile] = m_codePile;
    }
    m_sectionSauvee = strFormTrt;
    strFormTrt = nom();
    bool placeSauvee = false;
    try {
        const QString pos = m_clePosition.isEmpty() ? nom() : m_clePosition;
        // A stored place that is no place at all (not a number, beyond any
        // screen) counts as none: the window opens as the first time.
        const QString cles[] = {pos + QLatin1String(m_cleLeft), pos + QLatin1String(m_cleTop)};
        bool lisible = true;
        for (const QString& cle : cles)
            if (Setting_Existe(cle)) {
                placeSauvee = true;
                lisible =
                    lisible && Setting_LitEntier(gSetting, cle, 0, -kPlaceMaxTw, kPlaceMaxTw).has_value();
            }
        placeSauvee = placeSauvee && lisible;
    } catch (const std::exception&) {
        // No settings to read: a first opening.
    }
    // Names are shown as written: no label of a window reads them as rich text.
    ui::MakeLabelsPlain(this);
    try {
        Form_Load();
    } catch (...) {
        // A load that failed leaves no trace: not loaded, off the stack, the
        // caller's text section back; the caller reports the error.
        hide();
        if (m_gerePile && !m_codePile.isEmpty() && gNivPile > 0 && gPile[gNivPile] == m_codePile)
            --gNivPile;
        strFormTrt = m_sectionSauvee;
        m_charge = false;
        formes().removeAll(this);
        emit Dechargee();
        throw;
    }
    ui::MakeLabelsPlain(this);
    PlaceFenetre(placeSauvee);
    if (!placeSauvee)
        GardePlaceOuverture();
}

void FormBase::GardePlaceOuverture()
{
    // Reading the place may have stored the unplaced window's corner as its
    // default: the place given at this first opening replaces it, so a
    // program that ends without closing the window does not reopen it there.
    const QString pos = m_clePosition.isEmpty() ? nom() : m_clePosition;
    const QString haut = pos + QLatin1String(m_cleTop);
    const QString gauche = pos + QLatin1String(m_cleLeft);
    try {
        if (!Setting_Existe(haut) && !Setting_Existe(gauche))
            return;
        Setting_Save(gSetting, haut, QString::number(ui::WindowTopTw(this)));
        Setting_Save(gSetting, gauche, QString::number(ui::WindowLeftTw(this)));
    } catch (const std::exception&) {
        // A read-only cellar keeps no place.
    }
}

bool FormBase::Unload()
{
    if (!m_charge || m_dechargement)
        return true;
    if (!Form_QueryUnload())
        return false;
    m_dechargement = true;
    Form_Unload();
    // The window filled or emptied a table the main window's commands follow:
    // they are enabled again as soon as it is active.
    if (gCommandesPerimees && gCommandesPerimees())
        gRafMenu = true;
    hide();
    if (m_gerePile && !m_codePile.isEmpty() && gNivPile > 0) {
        --gNivPile;
        if (!m_modaleSurFenetre)
            MontreFenetreDessous();
    }
    strFormTrt = m_sectionSauvee;
    m_charge = false;
    m_dechargement = false;
    formes().removeAll(this);
    emit Dechargee();
    return true;
}

void FormBase::MontreFenetreDessous()
{
    auto montre = [this](const QString& code) {
        if (code.isEmpty())
            return false;
        for (FormBase* f : formes())
            if (f != this && f->estCharge() && f->codePile() == code) {
                f->show();
                f->raise();
                f->activateWindow();
                return true;
            }
        return false;
    };
    // The window below, else the main window: the user is never left without one.
    if (!montre(gPile[gNivPile]) && gNivPile > 0)
        montre(gPile[0]);
}

QRect PlaceGardee(QWidget* w, const QString& cleHaut, const QString& cleGauche, const QString& cleH,
                  const QString& cleW, int hauteurMin, int largeurMin, bool* gardee)
{
    // The design size, centred on the screen the window opens on.
    const QRect zone = FormBase::ZoneEcran(w);
    const int ecranX = vb::pxToTwips(zone.x());
    const int ecranY = vb::pxToTwips(zone.y());
    const int ecranL = vb::pxToTwips(zone.width());
    const int ecranH = vb::pxToTwips(zone.height());
    // A place from a larger screen is brought onto this one when the window
    // shows; beyond any screen it is no place at all.
    auto lit = [](const QString& cle, int defaut, int min) {
        return Setting_LitEntier(gSetting, cle, defaut, min, kPlaceMaxTw);
    };
    const auto haut = lit(cleHaut, ui::WindowTopTw(w), -kPlaceMaxTw);
    const auto gauche = lit(cleGauche, ui::WindowLeftTw(w), -kPlaceMaxTw);
    const auto hauteur = lit(cleH, hauteurMin, 0);
    const auto largeur = lit(cleW, largeurMin, 0);
    const bool utilisable = haut && gauche && hauteur && largeur;
    if (gardee)
        *gardee = utilisable;
    const QRect r = utilisable ? QRect(std::max(0, *gauche), std::max(0, *haut),
                                       std::max(largeurMin, *largeur), std::max(hauteurMin, *hauteur))
                               : QRect(ecranX + (ecranL - largeurMin) / 2, ecranY + (ecranH - hauteurMin) / 2,
                                       largeurMin, hauteurMin);
    ui::SetWindowSizeTw(w, r.width(), r.height());
    ui::MoveWindowTw(w, r.left(), r.top());
    return r;
}

bool FormBase::ChargeGeometrie(int hauteurMin, int largeurMin, const char* cleH, const char* cleW)
{
    const QString pos = m_clePosition.isEmpty() ? nom() : m_clePosition;
    const QString taille = m_cleTaille.isEmpty() ? nom() : m_cleTaille;
    bool gardee = false;
    PlaceGardee(this, pos + QLatin1String(m_cleTop), pos + QLatin1String(m_cleLeft),
                taille + QLatin1String(cleH), taille + QLatin1String(cleW), hauteurMin, largeurMin, &gardee);
    return gardee;
}

void FormBase::SauveGeometrie(const char* cleH, const char* cleW)
{
    // A window never shown (its load refused to go on) has no place of its own.
    if (!m_montree)
        return;
    const QString pos = m_clePosition.isEmpty() ? nom() : m_clePosition;
    Setting_Save(gSetting, pos + QLatin1String(m_cleTop), QString::number(ui::WindowTopTw(this)));
    const QString taille = m_cleTaille.isEmpty() ? nom() : m_cleTaille;
    Setting_Save(gSetting, taille + QLatin1String(cleW), QString::number(ui::WindowWidthTw(this)));
    // A notice shown over the window grew it: its own height is kept without it.
    const int hauteur = ui::WindowHeightTw(this) - vb::pxToTwips(m_ControlPos.BandeHaut());
    Setting_Save(gSetting, taille + QLatin1String(cleH), QString::number(hauteur));
    Setting_Save(gSetting, pos + QLatin1String(m_cleLeft), QString::number(ui::WindowLeftTw(this)));
    if (gEtatSetting.Ouvert != 0)
        gEtatSetting.Rs->Requery();
}

void FormBase::TailleDeBase()
{
    if (m_largeurBase <= 0)
        return;
    ui::SetWindowSizeTw(this, m_largeurBase, m_hauteurBase);
    ui::MoveWindowTw(this, (ui::ScreenWidthTwips() - m_largeurBase) / 2,
                     (ui::ScreenHeightTwips() - m_hauteurBase) / 2);
}

void FormBase::closeEvent(QCloseEvent* e)
{
    if (m_charge && !Unload()) {
        e->ignore();
        return;
    }
    e->accept();
}

bool FormBase::event(QEvent* e)
{
    // Activate fires when another window of this program gave way to this one,
    // not when the user comes back from another program.
    if (e->type() == QEvent::WindowActivate)
        RetientFenetreActive(this);
    if (e->type() == QEvent::WindowActivate && g_derniereActive != this) {
        g_derniereActive = this;
        if (m_charge)
            Form_Activate();
    }
    // A window that puts itself back where its load left it goes to the
    // place it was given instead.
    if (e->type() == QEvent::WindowActivate && m_placeOuverture && pos() == m_placeChargee)
        RetablitPlace();
    if (e->type() == QEvent::Show)
        m_montree = true;
    return QWidget::event(e);
}

void FormBase::setBoutonAnnuler(QAbstractButton* bouton)
{
    m_annuler = bouton;
}

QAbstractButton* FormBase::boutonAnnuler() const
{
    if (m_annuler && m_annuler->isEnabled() && m_annuler->isVisible())
        return m_annuler;
    return BoutonFermeture(this);
}

void FormBase::setBoutonDefaut(QAbstractButton* bouton)
{
    m_defaut = bouton;
    if (auto* b = qobject_cast<QPushButton*>(bouton))
        b->setDefault(true);
}

void FormBase::setCommandeAnnuler(QAction* commande)
{
    m_commandeAnnuler = commande;
}

namespace {
bool utilisable(const QAbstractButton* b)
{
    return b && b->isEnabled() && b->isVisible();
}
}  // namespace

QAbstractButton* FormBase::BoutonFermeture(const QWidget* fenetre)
{
    // The names the windows give their cancel and close buttons, cancel first:
    // a window busy with a run shows its cancel button beside a close button.
    static const char* const noms[] = {"Annul",  "Annuler", "Ann",    "Abandon",   "Abandonner",
                                       "btnAbd", "CanCli",  "Fermer", "btnFermer", "cmdClose"};
    const QList<QPushButton*> boutons = fenetre->findChildren<QPushButton*>();
    for (const char* nom : noms)
        for (QPushButton* b : boutons)
            if (b->objectName() == QLatin1String(nom) && b->window() == fenetre && utilisable(b))
                return b;
    return nullptr;
}

bool FormBase::ToucheBouton(QKeyEvent* e, QAbstractButton* annuler, QAbstractButton* defaut)
{
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false;
    auto presse = [e](QAbstractButton* b) {
        if (!utilisable(b))
            return false;
        e->accept();
        b->click();
        return true;
    };
    switch (e->key()) {
    case Qt::Key_Escape:
        return presse(annuler);
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Keys reach the window only when the focused control did not use them.
        auto* focus = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (focus && presse(focus))
            return true;
        return presse(defaut);
    }
    default:
        return false;
    }
}

bool FormBase::ToucheFenetre(QWidget* fenetre, QKeyEvent* e, int aide, QAbstractButton* annuler,
                             QAbstractButton* defaut)
{
    if (e->key() == Qt::Key_F1 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        e->accept();
        if (AfficheAide)
            AfficheAide(aide);
        return true;
    }
    if (!utilisable(annuler))
        annuler = BoutonFermeture(fenetre);
    if (!defaut) {
        for (QPushButton* b : fenetre->findChildren<QPushButton*>())
            if (b->isDefault() && b->window() == fenetre && utilisable(b)) {
                defaut = b;
                break;
            }
    }
    return ToucheBouton(e, annuler, defaut);
}

void FormBase::ElargitSelonTexte(QWidget* controle)
{
    const int besoin = controle->sizeHint().width();
    if (besoin > controle->width())
        controle->resize(besoin, controle->height());
}

std::function<void(int)> FormBase::AfficheAide;

void FormBase::keyPressEvent(QKeyEvent* e)
{
    if (ToucheFenetre(this, e, m_HelpContextID, m_annuler, m_defaut))
        return;
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && m_commandeAnnuler &&
        m_commandeAnnuler->isEnabled()) {
        m_commandeAnnuler->trigger();
        return;
    }
    QWidget::keyPressEvent(e);
}

void FormBase::TailleParDoubleClic(std::initializer_list<QWidget*> controles, bool surLaFenetre)
{
    m_tailleParDoubleClic = m_tailleParDoubleClic || surLaFenetre;
    for (QWidget* w : controles) {
        m_controlesTaille.append(w);
        w->installEventFilter(this);
    }
}

void FormBase::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (m_tailleParDoubleClic)
        TailleDeBase();
    QWidget::mouseDoubleClickEvent(e);
}

bool FormBase::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && o->isWidgetType() &&
        m_controlesTaille.contains(static_cast<QWidget*>(o))) {
        TailleDeBase();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

QPoint FormBase::PlaceOuverture(const QSize& taille, const std::optional<QPoint>& placeSauvee,
                                const QRect& ecran, const QRect& proprietaire)
{
    QPoint p;
    if (placeSauvee) {
        p = *placeSauvee;
    } else {
        const QRect centre = proprietaire.isValid() ? proprietaire : ecran;
        p = QPoint(centre.x() + (centre.width() - taille.width()) / 2,
                   centre.y() + (centre.height() - taille.height()) / 2);
    }
    // Whole on the screen; a window larger than the screen shows its top-left corner.
    p.setX(std::max(ecran.left(), std::min(p.x(), ecran.left() + ecran.width() - taille.width())));
    p.setY(std::max(ecran.top(), std::min(p.y(), ecran.top() + ecran.height() - taille.height())));
    return p;
}

std::function<QRect(const QWidget*)> FormBase::ZoneEcran = [](const QWidget* fenetre) {
    QWidget* proprietaire = fenetre ? ui::Proprietaire(fenetre) : nullptr;
    QScreen* ecran = proprietaire ? proprietaire->screen()
                     : fenetre    ? QGuiApplication::screenAt(fenetre->pos())
                                  : nullptr;
    if (!ecran)
        ecran = QGuiApplication::primaryScreen();
    return ecran ? ecran->availableGeometry() : QRect(0, 0, 1024, 768);
};

QSize FormBase::TailleOuverture(const QSize& voulue, const QSize& minimum, const QRect& ecran)
{
    const int cadreL = vb::twipsToPx(ui::kCadreLargeurTw);
    const int cadreH = vb::twipsToPx(ui::kCadreHauteurTw);
    const int largeur = std::min(voulue.width(), ecran.width() - cadreL);
    const int hauteur = std::min(voulue.height(), ecran.height() - cadreH);
    return {std::max({largeur, std::min(minimum.width(), ecran.width() - cadreL), 1}),
            std::max({hauteur, std::min(minimum.height(), ecran.height() - cadreH), 1})};
}

void FormBase::PlaceFenetre(bool placeSauvee)
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    std::optional<QPoint> sauvee;
    if (placeSauvee)
        sauvee = pos();
    QWidget* proprietaire = ui::Proprietaire(this);
    const QRect zone = ZoneEcran(this);
    // A size kept from a larger screen is brought within this one.
    const QSize interieur = TailleOuverture(size(), minimumSize(), zone);
    if (interieur.width() < width() || interieur.height() < height())
        resize(interieur);
    const QSize taille(vb::twipsToPx(ui::WindowWidthTw(this)), vb::twipsToPx(ui::WindowHeightTw(this)));
    m_placeChargee = pos();
    m_placeOuverture =
        PlaceOuverture(taille, sauvee, zone, proprietaire ? proprietaire->frameGeometry() : QRect());
    move(*m_placeOuverture);
}

void FormBase::RetablitPlace()
{
    if (m_placeOuverture && controlpos::EtatFenetre(this) == 0 && pos() != *m_placeOuverture)
        move(*m_placeOuverture);
}

QRect FormBase::GeometrieMaximisee(const QSize& ecranTw, int largeurBase, int hauteurBase,
                                   bool centreHorizontal)
{
    const double rapport = double(largeurBase) / double(hauteurBase);
    const int h = static_cast<int>(std::lround(ecranTw.width() / rapport));
    QRect r;
    if (ecranTw.height() >= h) {
        r = QRect(0, (ecranTw.height() - h) / 2, ecranTw.width(), h);
    } else {
        const int w = static_cast<int>(std::lround(ecranTw.height() * rapport));
        r = QRect(centreHorizontal ? (ecranTw.width() - w) / 2 : 0, 0, w, ecranTw.height());
    }
    // Never below the base size.
    r.setWidth(std::max(r.width(), largeurBase));
    r.setHeight(std::max(r.height(), hauteurBase));
    return r;
}

void FormBase::Redimensionnable(int largeurBase, int hauteurBase, bool centreHorizontal)
{
    m_largeurBase = largeurBase;
    m_hauteurBase = hauteurBase;
    m_centreHorizontal = centreHorizontal;
    setMinimumSize(vb::twipsToPx(largeurBase - ui::kCadreLargeurTw),
                   vb::twipsToPx(hauteurBase - ui::kCadreHauteurTw));
}

void FormBase::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || m_largeurBase <= 0 || m_enRedim)
        return;
    if (windowState() & Qt::WindowMaximized) {
        m_enRedim = true;
        gRedimActif = false;
        setWindowState(windowState() & ~Qt::WindowMaximized);
        const QRect r = GeometrieMaximisee(QSize(ui::ScreenWidthTwips(), ui::ScreenHeightTwips()),
                                           m_largeurBase, m_hauteurBase, m_centreHorizontal);
        gRedimActif = true;
        ui::SetWindowSizeTw(this, r.width(), r.height());
        ui::MoveWindowTw(this, r.left(), r.top());
        m_enRedim = false;
    }
}

void FormBase::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (m_largeurBase > 0 && !m_enRedim)
        gRedimActif = true;
}
