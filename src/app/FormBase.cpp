#include "app/FormBase.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QResizeEvent>
#include <cmath>

#include "app/MVadu1.h"
#include "db/Setting.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

namespace {
QList<FormBase*>& formes()
{
    static QList<FormBase*> l;
    return l;
}
FormBase* g_derniereActive = nullptr;
}  // namespace

FormBase::FormBase(const QString& nom, const QString& codePile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_codePile(codePile)
{
    setObjectName(nom);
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
    Form_Load();
}

bool FormBase::Unload()
{
    if (!m_charge || m_dechargement)
        return true;
    if (!Form_QueryUnload())
        return false;
    m_dechargement = true;
    Form_Unload();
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
    return true;
}

void FormBase::MontreFenetreDessous()
{
    const QString code = gPile[gNivPile];
    for (FormBase* f : formes())
        if (f != this && f->codePile() == code) {
            f->show();
            f->raise();
            f->activateWindow();
            return;
        }
}

void FormBase::ChargeGeometrie(int hauteurMin, int largeurMin, const char* cleH, const char* cleW)
{
    auto lit = [](const QString& cle, int defaut) {
        return vb::CLng(vb::Val(Setting_Get(gSetting, cle, QString::number(defaut))));
    };
    const QString pos = m_clePosition.isEmpty() ? nom() : m_clePosition;
    const int haut = qMax(0, lit(pos + QStringLiteral("Top"), ui::WindowTopTw(this)));
    const int gauche = qMax(0, lit(pos + QStringLiteral("Left"), ui::WindowLeftTw(this)));
    const QString taille = m_cleTaille.isEmpty() ? nom() : m_cleTaille;
    const int hauteur = qMax(hauteurMin, lit(taille + QLatin1String(cleH), hauteurMin));
    const int largeur = qMax(largeurMin, lit(taille + QLatin1String(cleW), largeurMin));
    ui::SetWindowSizeTw(this, largeur, hauteur);
    ui::MoveWindowTw(this, gauche, haut);
}

void FormBase::SauveGeometrie(const char* cleH, const char* cleW)
{
    const QString pos = m_clePosition.isEmpty() ? nom() : m_clePosition;
    Setting_Save(gSetting, pos + QStringLiteral("Top"), QString::number(ui::WindowTopTw(this)));
    const QString taille = m_cleTaille.isEmpty() ? nom() : m_cleTaille;
    Setting_Save(gSetting, taille + QLatin1String(cleW), QString::number(ui::WindowWidthTw(this)));
    Setting_Save(gSetting, taille + QLatin1String(cleH), QString::number(ui::WindowHeightTw(this)));
    Setting_Save(gSetting, pos + QStringLiteral("Left"), QString::number(ui::WindowLeftTw(this)));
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
    if (e->type() == QEvent::WindowActivate && g_derniereActive != this) {
        g_derniereActive = this;
        if (m_charge)
            Form_Activate();
    }
    return QWidget::event(e);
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
