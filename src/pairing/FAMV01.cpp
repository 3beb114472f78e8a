/*
 * Builds a modal window that lists the existing dish types and adds one new type at a time.
 * Form_Load fills the texts and the list, typing in NTypM decides whether Valider is enabled, and
 * Valider_Click checks the name against the list before storing it through the shared record
 * gTypMet. The shared gEtatTypMet serves both to cancel a failed insert and to tell whether a
 * lookup found a row. After an insert the window stays open for another name.
 */
#include "pairing/FAMV01.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "db/Connexion.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/access/Client.h"
#include "db/access/TypMet.h"
#include "platform/adodb/Recordset.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"

FAMV01::FAMV01(QWidget* parent) : FenetreAccord(QStringLiteral("FAMV01"), kLargeur, kHauteur, parent)
{
    creeControles();
}

void FAMV01::creeControles()
{
    const QFont police = ui::Police(QStringLiteral("Tahoma"), 9.75);
    // Positions and sizes are in twips. Labels come out right-aligned against their field, so the
    // title and FormName set their own alignment afterwards.
    auto label = [this, &police](const char* nom, const char* texte, int l, int t, int w, int h) {
        auto* lab = new QLabel(QString::fromUtf8(texte), this);
        lab->setObjectName(QString::fromUtf8(nom));
        lab->setFont(police);
        lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::SetGeometryTw(lab, l, t, w, h);
        return lab;
    };
    Label1 = label("Label1", "Nouveau Type de Mets", 30, 30, 5955, 555);
    Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 24, true, true));
    Label1->setAlignment(Qt::AlignCenter);
    QPalette rouge = Label1->palette();
    rouge.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(rouge);
    Label2 = label("Label2", "Nouveau Type :", 60, 1050, 1875, 255);
    NTypM = new QLineEdit(this);
    NTypM->setObjectName(QStringLiteral("NTypM"));
    NTypM->setFont(police);
    ui::SetGeometryTw(NTypM, 1980, 1020, 4275, 360);
    Label3 = label("Label3", "Existant :", 60, 1680, 1865, 255);
    LTypM = new QComboBox(this);
    LTypM->setObjectName(QStringLiteral("LTypM"));
    LTypM->setFont(police);
    ui::SetGeometryTw(LTypM, 1980, 1620, 4485, 360);
    const QFont boutons = ui::Police(QStringLiteral("Tahoma"), 11.25);
    Valider = new QPushButton(QStringLiteral("&Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Valider->setFont(boutons);
    Valider->setDefault(true);
    ui::SetGeometryTw(Valider, 3120, 3360, 1605, 465);
    Fermer = new QPushButton(QStringLiteral("&Fermer"), this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    Fermer->setFont(boutons);
    ui::SetGeometryTw(Fermer, 4830, 3360, 1605, 465);
    FormName = label("FormName", "FAMV01", 60, 3600, 1305, 225);
    FormName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FormName->hide();
    setTabOrder(NTypM, LTypM);
    setTabOrder(LTypM, Valider);
    setTabOrder(Valider, Fermer);

    connect(NTypM, &QLineEdit::textChanged, this, &FAMV01::NTypM_Change);
    connect(Valider, &QPushButton::clicked, this, &FAMV01::Valider_Click);
    connect(Fermer, &QPushButton::clicked, this, &FAMV01::Fermer_Click);
    TailleParDoubleClic({Label1});
    setBoutonDefaut(Valider);
    setBoutonAnnuler(Fermer);
}

void FAMV01::Form_Load()
{
    Titre();
    Label1->setText(Lire_Lang(QStringLiteral("FAMV010742tit")));
    Label2->setText(Lire_Lang(QStringLiteral("FAMV010818lab")));
    Label3->setText(Lire_Lang(QStringLiteral("FAMV010822lab")));
    Valider->setText(Lire_Lang(QStringLiteral("FAMV010088btn")));
    Fermer->setText(Lire_Lang(QStringLiteral("FAMV010090btn")));
    FormName->setVisible(gModeDev);
    if (gInfoBulles) {
        NTypM->setToolTip(Lire_Lang(QStringLiteral("FAMV010858tip")));
        LTypM->setToolTip(Lire_Lang(QStringLiteral("FAMV010878tip")));
        Valider->setToolTip(Lire_Lang(QStringLiteral("FAMV010914tip")));
        Fermer->setToolTip(Lire_Lang(QStringLiteral("FAMV010906tip")));
    }
    Valider->setEnabled(false);
    // A failure to read the types is reported here and goes no further: the window still gets its
    // geometry and focus.
    try {
        ui::ComboSink liste(LTypM);
        ListeTMt(liste);
    } catch (const std::exception& e) {
        Rapport_Erreur(e, nom(), QStringLiteral("Form_Load"), {}, QStringLiteral("TypMet"), {}, 0, {});
    }
    // Filling an empty combo box selects its first entry; -1 shows the list with nothing chosen.
    LTypM->setCurrentIndex(-1);
    Geometrie({Label1, Label2, Label3, FormName, NTypM, LTypM, Valider, Fermer});
    NTypM->setFocus();
}

void FAMV01::NTypM_Change()
{
    // Runs at each change of the text, including the clear() after an insert, which turns Valider
    // off again. A name made only of blanks counts as empty.
    Valider->setEnabled(EcritureCave() && !NTypM->text().trimmed().isEmpty());
}

// Leaves the typed text in place, so that the user can correct it.
void FAMV01::Refuse(const char* cle)
{
    ui::Beep();
    AffMessage(Lire_Lang(QLatin1String(cle)));
    NTypM->setFocus();
}

void FAMV01::Valider_Click()
{
    const QString entree = NTypM->text().trimmed();
    if (entree.isEmpty()) {
        Refuse("FAMV010880mes");
        return;
    }
    // The name as the table keeps it: its first 32 characters.
    const QString nomType = entree.left(gTypMet.TMtLib.largeur()).trimmed();
    // Case is ignored: with "Fromage" listed, "fromage" is refused. The cut name is compared, not
    // the full entry, because two long entries that differ only after the cut would be stored
    // alike.
    for (int i = 0; i < LTypM->count(); ++i)
        if (LTypM->itemText(i).toLower() == nomType.toLower()) {
            Refuse("FAMV010898mes");
            return;
        }
    gTypMet.TMtLib = nomType;
    try {
        TypMet_AddNew(gTypMet);
    } catch (const std::exception& e) {
        // A failed insert can leave the recordset in edit mode, so the pending row is dropped
        // before the lookup below. An error while cancelling is swallowed so that the first one,
        // e, is still the one told.
        try {
            if (gEtatTypMet.Rs && gEtatTypMet.Rs->Mode() != adodb::EditMode::None)
                gEtatTypMet.Rs->CancelUpdate();
        } catch (...) {
        }
        // Stored meanwhile by another user (the table keeps one row per name),
        // or not stored at all: each told as it is.
        bool existe = false;
        // The lookup uses its own record and leaves gTypMet alone. Fin at 0 means a row was found;
        // if the lookup itself fails, existe stays false and the insert's error is shown.
        try {
            Rec_TypMet autre;
            autre.TMtLib = nomType;
            TypMet_FindByLib(autre);
            existe = gEtatTypMet.Fin == 0;
        } catch (...) {
        }
        if (existe) {
            Refuse("FAMV010898mes");
        } else {
            AffMessage(TexteErreurUtilisateur(e), ui::vbExclamation);
            NTypM->setFocus();
        }
        return;
    }
    // Finds the place that keeps the list in order without reloading it, provided it is already
    // sorted regardless of case. With "Dessert", "Poisson" and "Viande", the name "Fromage" passes
    // "Dessert", stops at "Poisson" and goes in at 1.
    int position = 0;
    while (position < LTypM->count() &&
           QString::compare(LTypM->itemText(position), nomType, Qt::CaseInsensitive) <= 0)
        ++position;
    const QSignalBlocker bloque(LTypM);
    LTypM->insertItem(position, nomType);
    LTypM->setCurrentIndex(-1);
    NTypM->clear();
    NTypM->setFocus();
}

void FAMV01::Fermer_Click()
{
    Unload();
}

void Ouvrir_FAMV01(QWidget* parent)
{
    // Clears the shared selection before the window is shown, so that no earlier value is carried
    // into it.
    gSolIdSel = 0;
    MontreModale<FAMV01>(parent);
}
