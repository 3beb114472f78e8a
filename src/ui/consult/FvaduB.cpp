/*
 * Shows the notes of one wine and lets a user with write access change them. Charger_VinCourant
 * settles the wine key and leaves the stored text both in the box and in gComLib. Each edit is
 * compared with gComLib, which decides whether saving is possible and how the Abandon button
 * reads. A save passes the text through gCmntTexte and, once stored, makes it the new gComLib. The
 * key has to be loaded before the labels and buttons are filled, since they depend on what it
 * brings in.
 */
#include "ui/consult/FvaduB.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "app/EcritureReprise.h"
#include "base/Langue.h"
#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "base/AdresseCave.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Mill.h"
#include "db/access/Solde.h"
#include "db/access/Titre.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/consult/Consultation.h"
#include "db/access/Vin.h"

using ui::SetGeometryTw;

namespace {
QString texteFvaduB(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}
constexpr int kAideFvaduB = 1043;
}  // namespace

FvaduB::FvaduB(QWidget* parent) : FormBase(QStringLiteral("FvaduB"), QStringLiteral("B"), parent)
{
    // Its place is kept under "NotesTop" and "NotesLeft".
    m_clePosition = QStringLiteral("Notes");
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    setHelpContextID(kAideFvaduB);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 20.25, true, true));
    Label1->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    SetGeometryTw(Label1, 60, 30, 2175, 585);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75, true));
    ui::TextePropre(Label2, QColor(192, 64, 0));
    SetGeometryTw(Label2, 2250, 210, 1740, 240);
    TailleParDoubleClic({Label1, Label2});
    Txt = new QPlainTextEdit(this);
    Txt->setObjectName(QStringLiteral("Txt"));
    ui::FondPropre(Txt, Qt::white);
    Txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetGeometryTw(Txt, 30, 810, 9915, 3375);
    Enre = new QPushButton(this);
    Enre->setObjectName(QStringLiteral("Enre"));
    Enre->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    SetGeometryTw(Enre, 5610, 4410, 1905, 465);
    LectureSeule = new QLabel(this);
    LectureSeule->setObjectName(QStringLiteral("LectureSeule"));
    LectureSeule->setWordWrap(true);
    LectureSeule->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetGeometryTw(LectureSeule, 60, 4290, 5430, 705);
    Abandon = new QPushButton(this);
    Abandon->setObjectName(QStringLiteral("Abandon"));
    Abandon->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    SetGeometryTw(Abandon, 7770, 4410, 1905, 465);
    connect(Txt, &QPlainTextEdit::textChanged, this, &FvaduB::Txt_Change);
    connect(Enre, &QPushButton::clicked, this, &FvaduB::Enregistrer_Notes);
    // Emptying the box fires Txt_Change, which only touches the buttons; the stored notes are not
    // written on this path.
    connect(Abandon, &QPushButton::clicked, this, [this] {
        Txt->clear();
        Unload();
    });
    setBoutonDefaut(Enre);
    setBoutonAnnuler(Abandon);
}

void FvaduB::Form_Load()
{
    Intitule(this, NomFenetre(nom()), Client_Noms());
    Label1->setText(texteFvaduB("FvaduB0814tit"));
    // Must come before the title and the Enre caption below: both read what it loads.
    Charger_VinCourant();
    // The wine label.
    QString t = NomCompletVin(gTitre.TitLib, gArt.ArtLib, gCru.CruLib) + u' ' + gApp.AppLib.trimmed() + u' ' +
                gCateg.CatLib.trimmed() + u' ';
    // A vintage stored as a lone "." is left out of the title.
    if (gMill.MilLib.trimmed() != QLatin1String("."))
        t += u' ' + gMill.MilLib.str();
    Label2->setText(t);
    Label2->adjustSize();
    Enre->setVisible(true);
    // The caption depends on whether notes exist when the window loads; Txt_Change enables or
    // disables this button but leaves its words alone.
    Enre->setText(texteFvaduB(Txt->toPlainText().trimmed().isEmpty() ? "FvaduB0088btn" : "FvaduB0330btn"));
    Abandon->setText(texteFvaduB("FvaduB0090btn"));
    if (gInfoBulles) {
        Txt->setToolTip(texteFvaduB("FvaduB1014tip"));
        Enre->setToolTip(texteFvaduB("FvaduB0914tip"));
        Abandon->setToolTip(texteFvaduB("FvaduB1002tip"));
    }
    // Set after the load, which fires no Txt_Change; only a text differing from gComLib enables it
    // later.
    Enre->setEnabled(false);
    // Whoever may not change the cellar reads the notes, and is told why.
    const bool ecriture = EcritureCave();
    Txt->setReadOnly(!ecriture);
    // The first reason that applies wins: a damaged cellar is told before a file that is not a
    // data file, and the last text covers the rest.
    LectureSeule->setText(ecriture                         ? QString()
                          : CaveEndommagee()               ? texteFvaduB("FvaduB1704lab")
                          : !EstFichierDonnees(gFicOuvert) ? texteFvaduB("FvaduB1702lab")
                                                           : texteFvaduB("FvaduB1700lab"));
    LectureSeule->setVisible(!ecriture);
    ui::SetWindowSizeTw(this, kLargeur, kHauteur);
    m_ControlPos.Init(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Abandon, Label1, Label2, LectureSeule, Enre, Txt})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeur, kHauteur);
    setWindowState(Qt::WindowNoState);
    // Height goes before width here, the reverse of SetWindowSizeTw and Redimensionnable above.
    consult::LitPlace(this, QStringLiteral("NotesTop"), QStringLiteral("NotesLeft"), QStringLiteral("NotesH"),
                      QStringLiteral("NotesW"), kHauteur, kLargeur);
}

// Fills m_cle from the stock line gSolId, or from the selection ids when it is 0, then loads the
// notes under that key. Both branches list the ids in the same order: Pay, Ter, Cat, App, Cru,
// Mil.
void FvaduB::Charger_VinCourant()
{
    {
        // Blocked so that Txt_Change does not compare an empty box with the previous wine's
        // gComLib and offer to save it.
        const QSignalBlocker b(Txt);
        Txt->clear();
    }
    gComLib.clear();
    if (gSolId == 0) {
        // No stock line yet: the wine of the selection ids.
        m_cle = {{gPayId, gTerId, gCatId, gAppId, gCruId, gMilId}};
    } else {
        gSolde.Sol_Id = gSolId;
        Solde_FindById(gSolde);
        Vin_Charge(gSolde, VinNom | VinMill | VinApp | VinCateg);
        gCont.Cnt_Id = gSolde.Cnt_Id;
        Cont_FindById(gCont);
        // Container and vintage of the selection follow the stock line; the other selection ids
        // are left as they were.
        gCntId = gSolde.Cnt_Id;
        gMilId = gSolde.Mil_Id;
        m_cle = {{gSolde.Pay_Id, gSolde.Ter_Id, gSolde.Cat_Id, gSolde.App_Id, gSolde.Cru_Id, gSolde.Mil_Id}};
    }
    // The box then stays empty.
    if (!m_cle.Charge())
        return;
    // Loaded text is not an edit: without the blocker Txt_Change would run for it.
    const QSignalBlocker b(Txt);
    Txt->setPlainText(gComLib);
}

// Both sides are trimmed, so blanks or line ends around the text are no change: with "Fruity"
// stored, typing "Fruity " keeps Enre disabled.
void FvaduB::Txt_Change()
{
    if (Txt->toPlainText().trimmed() != gComLib.trimmed()) {
        // Without write access or a complete key only the Abandon caption changes.
        if (EcritureCave() && m_cle.complete())
            Enre->setEnabled(true);
        Abandon->setText(texteFvaduB("FvaduB0322btn"));
    } else {
        Enre->setEnabled(false);
        Abandon->setText(texteFvaduB("FvaduB0090btn"));
    }
}

// Saves the box under m_cle. Only a save that went through moves gComLib; after the other outcomes
// the button stays enabled, so the same text can be sent again.
void FvaduB::Enregistrer_Notes()
{
    if (!m_cle.complete() || !EcritureCave())
        return;
    const QString t = Txt->toPlainText();
    // The single word "abandon", in any case and with blanks around it, is not stored as a note;
    // the box keeps it.
    if (t.trimmed().toLower() == QLatin1String("abandon"))
        return;
    // Sauve() takes no text, so it is handed over in this global.
    gCmntTexte = t;
    try {
        switch (m_cle.Sauve()) {
        case consult::CleNotes::Sauvegarde::Faite:
            // The stored text is now the one compared with.
            gComLib = t;
            // Called by hand because saving does not alter the box and so fires no signal; the
            // texts now match and Enre is disabled.
            Txt_Change();
            break;
        case consult::CleNotes::Sauvegarde::ChangeeAilleurs:
            // Not saved: the notes stay as typed, to be saved over the other's.
            DitChangeesAilleurs({{texteFvaduB("FvaduB0814tit"), gComLib}});
            break;
        case consult::CleNotes::Sauvegarde::Abandonnee:
            // Given up at the question: the notes stay as typed.
            break;
        }
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("FvaduB"), QStringLiteral("Enregistrer_Notes"), gFicPath,
                       QStringLiteral("Cmnt"), {}, 0, {});
    }
    // Reached after an exception too, so the text handed over does not linger for a later save.
    gCmntTexte.clear();
}

void FvaduB::Form_Activate()
{
    setHelpContextID(kAideFvaduB);
    RetablitPlace();
}

bool FvaduB::Form_QueryUnload()
{
    try {
        const Qt::WindowStates s = windowState();
        // Top, left, height and width are the keys Form_Load reads back. NotesS codes the state as
        // 1 minimized, 2 maximized, 0 otherwise; a window with both flags counts as minimized.
        consult::SauveCles({{QStringLiteral("NotesTop"), ui::WindowTopTw(this)},
                            {QStringLiteral("NotesW"), ui::WindowWidthTw(this)},
                            {QStringLiteral("NotesH"), ui::WindowHeightTw(this)},
                            {QStringLiteral("NotesLeft"), ui::WindowLeftTw(this)},
                            {QStringLiteral("NotesS"), s & Qt::WindowMinimized   ? 1
                                                       : s & Qt::WindowMaximized ? 2
                                                                                 : 0}});
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

void FvaduB::Ouvre(QWidget* appelant)
{
    consult::Montre<FvaduB>(appelant, false);
}
