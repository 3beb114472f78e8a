/*
 * Extends the backup window into a question asked before going on: an icon, four labels and a
 * third button are added, and the inherited controls are moved down to make room. The constructor
 * builds everything without text; the two overrides then supply the captions and hand the added
 * controls to the resizing. Abandonner leaves "0" in gModifBase, the same mark as after a copy, so
 * a caller that reads it goes on in both cases.
 */
#include "ui/database/FvaduCQ.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

using ui::SetGeometryTw;

FvaduCQ::FvaduCQ(QWidget* parent)
    : FvaduC(QStringLiteral("FvaduCQ"), QStringLiteral("FvaduCQ"), QStringLiteral("FvaduCq"), 7770, 6015,
             parent)
{
    const int icone = vb::twipsToPx(480);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(icone, icone));
    SetGeometryTw(Image1, 240, 240, 480, 480);
    // Left 960 clears the icon (240 + 480) by 240, and 960 + 6480 = 7440 is also the right edge of
    // the controls below (240 + 7200).
    auto etiquette = [this](const char* nom, int haut, int hauteur) {
        auto* l = ui::NouveauControle<QLabel>(this, nom, 960, haut, 6480, hauteur);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    Etiq2 = etiquette("Etiq2", 240, 495);
    Etiq5 = etiquette("Etiq5", 840, 285);
    Etiq3 = etiquette("Etiq3", 1140, 495);
    Etiq3->setFont(ui::Police(QStringLiteral("Tahoma"), 9, true));
    Etiq4 = etiquette("Etiq4", 1740, 495);

    // The base constructor must already have made these controls; here they only change place.
    SetGeometryTw(Etiq1, 240, 2400, 7200, 285);
    SetGeometryTw(Text1, 240, 2760, 7200, 735);
    SetGeometryTw(Rappel, 240, 3660, 5520, 285);
    SetGeometryTw(Changer, 6000, 3615, 1440, 375);
    SetGeometryTw(Progress, 240, 4200, 7200, 300);
    SetGeometryTw(Sauvegarder, 840, 4740, 1920, 435);
    Abandonner = new QPushButton(this);
    Abandonner->setObjectName(QStringLiteral("Abandonner"));
    SetGeometryTw(Abandonner, 2880, 4740, 1920, 435);
    SetGeometryTw(Annuler, 4920, 4740, 1920, 435);
    SetGeometryTw(FormName, 6480, 5280, 975, 225);
    connect(Abandonner, &QPushButton::clicked, this, &FvaduCQ::Abandonner_Click);
}

void FvaduCQ::ChargeTextesPropres()
{
    Etiq2->setText(Lire_Lang(QStringLiteral("FvaduCQ0292lab")));
    Etiq4->setText(Lire_Lang(QStringLiteral("FvaduCQ0294lab")));
    Etiq5->setText(Lire_Lang(QStringLiteral("FvaduCQ0296lab")));
    // In its real case: on this system another case names another file.
    Etiq3->setText(gFicPath);
    Abandonner->setText(Lire_Lang(QStringLiteral("FvaduCQ0152btn")));
    if (gInfoBulles)
        Abandonner->setToolTip(Lire_Lang(QStringLiteral("FvaduCQ1000tip")));
}

void FvaduCQ::EnregistreControlesPropres()
{
    // Controls of this class only; one added to the constructor must be added here too, or
    // m_ControlPos does not know it.
    for (QWidget* w : std::initializer_list<QWidget*>{Etiq2, Etiq3, Etiq4, Etiq5, Image1, Abandonner})
        m_ControlPos.AddProp(w);
}

// The reminder box and the mark are dealt with before Unload, so that closing finds the answer
// already given.
void FvaduCQ::Abandonner_Click()
{
    MajRappel();
    gModifBase = QStringLiteral("0");
    Unload();
}

void FvaduCQ::Affiche()
{
    // The window lives on the stack, so it must not delete itself; Unload is called here even when
    // a button has already unloaded it.
    FvaduCQ fenetre;
    fenetre.Load();
    ui::ShowModal(&fenetre);
    fenetre.Unload();
}
