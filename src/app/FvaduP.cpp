/*
 * Lets the user pick one of the *.lang files of gRepAppli and makes it the program's language
 * through gLangueChoix, gLangue and gFicLang. The constructor builds the controls without their
 * texts; Form_Load gives them texts and sizes, then fills List1, each entry carrying its file
 * path. Valider_Click reads the current entry back and writes the globals, while Fermer_Click
 * leaves them as they were. ChoixLangueFichier runs the whole sequence: load, modal display,
 * unload.
 */
#include "app/FvaduP.h"

#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

namespace {
constexpr int kHauteurFvaduP = 4230;
constexpr int kLargeurFvaduP = 6705;
}  // namespace

// The controls must be created before TailleParDoubleClic, which is given the Label2 pointer.
FvaduP::FvaduP(QWidget* parent) : FormBase(QStringLiteral("FvaduP"), QString(), parent)
{
    setHelpContextID(1103);
    creeControles();
    TailleParDoubleClic({Label2});
}

void FvaduP::creeControles()
{
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    QFont titre = ui::Police(QStringLiteral("Tahoma"), 20.25, true, true);
    Label2->setFont(titre);
    Label2->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    ui::SetGeometryTw(Label2, 120, 120, 6315, 600);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    ui::SetGeometryTw(Label1, 120, 960, 2175, 285);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setStyleSheet(QStringLiteral("background-color: palette(tool-tip-base);"));
    ui::SetGeometryTw(List1, 2400, 900, 3975, 2040);
    Valider = new QPushButton(this);
    Valider->setObjectName(QStringLiteral("Valider"));
    ui::SetGeometryTw(Valider, 2400, 3120, 1815, 420);
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    ui::SetGeometryTw(Fermer, 4560, 3120, 1815, 420);
    FormName = new QLabel(QStringLiteral("FvaduP"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    ui::SetGeometryTw(FormName, 120, 3240, 975, 225);
    // Stays hidden until Form_Load, which shows it when gModeDev is set.
    FormName->hide();
    setBoutonDefaut(Valider);
    setBoutonAnnuler(Fermer);
    connect(Valider, &QPushButton::clicked, this, &FvaduP::Valider_Click);
    connect(Fermer, &QPushButton::clicked, this, &FvaduP::Fermer_Click);
    // The slot drops the item sent by the signal and works on List1's current item, as a click on
    // Valider does.
    connect(List1, &QListWidget::itemDoubleClicked, this, &FvaduP::Valider_Click);
}

void FvaduP::Form_Load()
{
    Intitule(this, NomFenetre(nom()));
    Label2->setText(Lire_Lang(QStringLiteral("FvaduP1620lab")));
    Label1->setText(Lire_Lang(QStringLiteral("FvaduP1618lab")));
    Valider->setText(Lire_Lang(QStringLiteral("FvaduP0150btn")));
    Fermer->setText(Lire_Lang(QStringLiteral("FvaduP0090btn")));
    if (gInfoBulles) {
        List1->setToolTip(Lire_Lang(QStringLiteral("FvaduP1622tip")));
        Valider->setToolTip(Lire_Lang(QStringLiteral("FvaduP1624tip")));
        Fermer->setToolTip(Lire_Lang(QStringLiteral("FvaduP0906tip")));
    }
    ui::SetWindowSizeTw(this, kLargeurFvaduP, kHauteurFvaduP);
    FormName->setVisible(gModeDev);
    m_ControlPos.Init(this);
    for (QWidget* w :
         {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(FormName),
          static_cast<QWidget*>(List1), static_cast<QWidget*>(Fermer), static_cast<QWidget*>(Valider)})
        m_ControlPos.AddProp(w);
    // These two calls take the same sizes in opposite orders: width then height here, height then
    // width in ChargeGeometrie.
    Redimensionnable(kLargeurFvaduP, kHauteurFvaduP);
    ChargeGeometrie(kHauteurFvaduP, kLargeurFvaduP);
    // The language files, shown by their name; the file itself is kept with
    // each entry (its extension may have any letter case).
    QDir d(gRepAppli);
    d.setNameFilters({QStringLiteral("*.lang")});
    d.setFilter(QDir::Files);
    // Dropping five characters removes the extension: "French.lang" is listed as "French". Passing
    // List1 as parent adds the entry to the list, which then owns it.
    for (const QString& f : d.entryList()) {
        auto* item = new QListWidgetItem(f.left(f.size() - 5), List1);
        // Joined without a separator, so gRepAppli has to end with one.
        item->setData(Qt::UserRole, gRepAppli + f);
    }
}

void FvaduP::Valider_Click()
{
    // With no current entry the window stays open and the language globals keep their values.
    QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    QString nom = item->text();
    QString fichier = item->data(Qt::UserRole).toString();
    // These two entries stand for another file: "Français" becomes "French" and "Castellano"
    // becomes "Spanish".
    if (nom == QStringLiteral("Français") || nom == QLatin1String("Castellano")) {
        nom = nom == QLatin1String("Castellano") ? QStringLiteral("Spanish") : QStringLiteral("French");
        // The translated name names its own file.
        fichier.clear();
        // The listed file is preferred because its real letter case is kept: "FRENCH.lang" matches
        // "French". Without a break, the last match wins.
        for (int i = 0; i < List1->count(); ++i)
            if (List1->item(i)->text().compare(nom, Qt::CaseInsensitive) == 0)
                fichier = List1->item(i)->data(Qt::UserRole).toString();
        // With no such entry, the path is built from the name, as gRepAppli + "French.lang",
        // without checking that the file exists.
        if (fichier.isEmpty())
            fichier = gRepAppli + vb::Trim(nom) + QStringLiteral(".lang");
    }
    // Set after the replacement above, so that the name and the file designate the same language.
    gLangueChoix = gLangue = nom;
    gFicLang = fichier;
    if (LangBool(Lire_Lang(QStringLiteral("Lang0410boo")))) {
        ui::Beep();
        strFormTrt = QStringLiteral("FvaduP");
        AffMessage(Lire_Lang(QStringLiteral("FvaduP0650mes")) + QStringLiteral("\r\n") +
                       Lire_Lang(QStringLiteral("FvaduP0652mes")) + QStringLiteral("\r\n") +
                       Lire_Lang(QStringLiteral("FvaduP0688mes")),
                   48, Lire_Lang(QStringLiteral("FvaduP0718tit")));
    }
    strFormTrt = QStringLiteral("FvaduP");
    Unload();
}

void FvaduP::Fermer_Click()
{
    Unload();
}

// Returns true in every case, so no condition here holds the window back.
bool FvaduP::Form_QueryUnload()
{
    SauveGeometrie();
    return true;
}

void ChoixLangueFichier()
{
    FvaduP choix;
    choix.Load();
    ui::ShowModal(&choix);
    // Valider_Click and Fermer_Click have already called Unload when they end the display, so it
    // must accept a second call.
    choix.Unload();
}
