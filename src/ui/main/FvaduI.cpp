/*
 * Shows a window with a message and a link to a page of the web site. Affiche opens it without
 * waiting: the form is created on the heap and deletes itself once unloaded. The link's address is
 * put together by Adresse, for the tooltip and again at each click. Loading underlines the link,
 * and mouse moves that reach the window remove the underline.
 */
#include "ui/main/FvaduI.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Twips.h"
#include "ui/main/Lien.h"

namespace {
constexpr int kLargeurFvaduI = 8805;
constexpr int kHauteurFvaduI = 3705;
}  // namespace

FvaduI::FvaduI(QWidget* parent) : FormBase(QStringLiteral("FvaduI"), QStringLiteral("I"), parent)
{
    // Without tracking, Qt sends mouse moves only while a button is held, and mouseMoveEvent would
    // not see a plain move.
    setMouseTracking(true);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(p);
    ui::SetGeometryTw(Label1, 240, 240, 8160, 1320);
    Label2 = new Lien(this, QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    ui::SetGeometryTw(Label2, 240, 1800, 8160, 360);
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    ui::SetGeometryTw(Fermer, 3480, 2520, 1695, 450);
    // The one button serves as both the default and the cancel button.
    setBoutonDefaut(Fermer);
    setBoutonAnnuler(Fermer);
    connect(Fermer, &QPushButton::clicked, this, &FvaduI::Fermer_Click);
    connect(Label2, &Lien::Click, this, &FvaduI::Label2_Click);
    TailleParDoubleClic();
}

// Reads a language text, so callers save strFormTrt before the call and restore it after.
QString FvaduI::Adresse()
{
    return gSiteWeb + Lire_Lang(QStringLiteral("Lang0348lnk")).trimmed();
}

void FvaduI::Form_Load()
{
    setHelpContextID(1007);
    Fermer->setText(Lire_Lang(QStringLiteral("FvaduI0090btn")));
    Label1->setText(Lire_Lang(QStringLiteral("FvaduI0716lab")));
    Label2->setText(Lire_Lang(QStringLiteral("FvaduI0720lab")));
    // The link is fitted to its text, so this has to follow setText.
    Label2->ajusteAuTexte();
    Intitule(this, Lire_Lang(QStringLiteral("FvaduI0720tit")));
    const QString section = strFormTrt;
    Label2->setToolTip(Adresse());
    strFormTrt = section;
    Fermer->setToolTip(gInfoBulles ? Lire_Lang(QStringLiteral("FvaduI0906tip")) : QString());
    Label2->souligne(true);
    ui::SetWindowSizeTw(this, kLargeurFvaduI, kHauteurFvaduI);
    m_ControlPos.Init(this);
    m_ControlPos.AddProp(Label1);
    m_ControlPos.AddProp(Fermer);
    m_ControlPos.AddProp(Label2);
    Redimensionnable(kLargeurFvaduI, kHauteurFvaduI);
    ChargeGeometrie(kHauteurFvaduI, kLargeurFvaduI);
}

void FvaduI::Label2_Click()
{
    const QString section = strFormTrt;
    const QString adresse = Adresse();
    strFormTrt = section;
    ui::ShellOpen(adresse);
}

void FvaduI::Fermer_Click()
{
    Unload();
}

bool FvaduI::Form_QueryUnload()
{
    SauveGeometrie();
    return true;
}

// Only a form opened by Affiche carries this property; any other stays with whoever created it.
// deleteLater waits for the event loop, because the unload may come from a click on the form's own
// button.
void FvaduI::Form_Unload()
{
    if (property("detruire").toBool())
        deleteLater();
}

void FvaduI::Form_Activate()
{
    RetablitPlace();
}

void FvaduI::mouseMoveEvent(QMouseEvent* e)
{
    Label2->souligne(false);
    FormBase::mouseMoveEvent(e);
}

void FvaduI::Affiche()
{
    auto* f = new FvaduI;
    // Set before Load so that the form is freed however it is unloaded afterwards.
    f->setProperty("detruire", true);
    f->Load();
    f->show();
}
