#include "ui/movements/FenetreMvt.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "app/EtatRapport.h"
#include "app/Langue.h"
#include "app/MVadu1.h"
#include "app/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/movements/Mouvements.h"

void FenetreMvt::RetientPlace()
{
    m_haut = ui::WindowTopTw(this);
    m_gauche = ui::WindowLeftTw(this);
}

void FenetreMvt::RevientPlace()
{
    if (windowState() == Qt::WindowNoState)
        ui::MoveWindowTw(this, m_gauche, m_haut);
}

void FenetreMvt::RetientEtSauve()
{
    if (windowState() == Qt::WindowNoState)
        RetientPlace();
    SauveGeometrie();
}

void FenetreMvt::MontreFenetreDessous()
{
    if (gPile[gNivPile] == QLatin1String("5")) {
        gSolIdSel = 0;
        gLVActif = true;
    }
    FormBase::MontreFenetreDessous();
}

void FenetreMvt::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
    if (m_fond)
        m_fond->setGeometry(rect());
}

void FenetreMvt::Entete(QLabel*& titre, QLabel*& notice, const QFont& police)
{
    titre = Etiquette("Etiquette9", 5600, 30, 5620, 420);
    titre->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = police;
    f.setUnderline(true);
    titre->setFont(f);
    QPalette p = titre->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    titre->setPalette(p);
    notice = Etiquette("Etiquette10", 5600, 450, 5620, 240);
    notice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    notice->setFont(ui::Police(QStringLiteral("Tahoma"), 6.75));
}

bool FenetreMvt::ControleDates(const ChampsDates& c)
{
    auto texte = [&c](const char* cle) { return Lire_Lang(c.section + QLatin1String(cle)); };
    double date = 0;
    if (!mvt::DateMouvementValide(c.Achat->text(), gFmtDate, date)) {
        c.Achat->setSelection(0, 10);
        c.Achat->setFocus();
        AffMessage(texte("0270mes"), c.iconeDate, QString());
        return false;
    }
    gDateDebut = date;
    for (QLineEdit* b : {c.Apres, c.Avant}) {
        int32_t m = 0;
        if (!mvt::MoisSaisi(b->text(), m)) {
            AffMessage(texte("0352mes"), 48, QString());
            b->setSelection(0, 7);
            b->setFocus();
            return false;
        }
    }
    QLineEdit* annees[] = {c.Garde, c.Apo1, c.Apo2};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* b = annees[i];
        *c.suspension = true;
        b->setText(vb::Trim(b->text()));
        *c.suspension = false;
        if (!mvt::AnneeValide(b->text())) {
            ui::Beep();
            AffMessage(Lire_Lang(QString::fromLatin1(c.cles[i])), 48, QString());
            b->selectAll();
            b->setFocus();
            return false;
        }
    }
    // A peak of one year given: both years are that one.
    *c.suspension = true;
    if (c.Apo1->text().isEmpty() && !c.Apo2->text().isEmpty())
        c.Apo1->setText(c.Apo2->text());
    else if (!c.Apo1->text().isEmpty() && c.Apo2->text().isEmpty())
        c.Apo2->setText(c.Apo1->text());
    *c.suspension = false;
    return true;
}

QLabel* FenetreMvt::Etiquette(const char* nom, int x, int y, int w, int h)
{
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(nom));
    ui::SetGeometryTw(l, x, y, w, h);
    return l;
}

void FenetreMvt::Principal(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 225));
    w->setPalette(p);
}

QComboBox* FenetreMvt::Liste(const char* nom, int x, int y, int w, bool saisie, bool principal)
{
    auto* l = new QComboBox(this);
    l->setObjectName(QString::fromUtf8(nom));
    if (saisie)
        mvt::RendSaisissable(l);
    else
        l->setPlaceholderText(QStringLiteral(" "));
    if (principal)
        Principal(l);
    l->setMaxVisibleItems(20);
    ui::SetGeometryTw(l, x, y, w, 330);
    l->installEventFilter(this);
    return l;
}

QLineEdit* FenetreMvt::Texte(const char* nom, int x, int y, int w)
{
    auto* t = new QLineEdit(this);
    t->setObjectName(QString::fromUtf8(nom));
    ui::SetGeometryTw(t, x, y, w, 330);
    t->installEventFilter(this);
    return t;
}

QPushButton* FenetreMvt::Bouton(const char* nom, int x, int y, int w)
{
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(nom));
    ui::SetGeometryTw(b, x, y, w, 420);
    return b;
}
