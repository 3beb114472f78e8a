/*
 * Builds a modal window that adds a dish under a chosen dish type and opens the recipe of a new or
 * existing dish. Choosing a type loads its dishes into LMets; choosing a dish copies its name into
 * NMet, whose text decides which of Recette and Valider is enabled. The current type and dish live
 * in the shared gTypMet and gMet, so a type has to be chosen before a dish is stored, and gMet
 * filled before the recipe opens. Handlers that reach the database run inside Protege.
 */
#include "pairing/FAMV02.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "db/Connexion.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/access/Met.h"
#include "db/access/TypMet.h"
#include "pairing/Recette.h"
#include "platform/adodb/Recordset.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"

FAMV02::FAMV02(QWidget* parent) : FenetreAccord(QStringLiteral("FAMV02"), kLargeur, kHauteur, parent)
{
    const QFont police = ui::Police(QStringLiteral("Tahoma"), 9.75);
    auto label = [this, &police](const char* nom, const char* texte, int t) {
        auto* lab = new QLabel(QString::fromUtf8(texte), this);
        lab->setObjectName(QString::fromUtf8(nom));
        lab->setFont(police);
        lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::SetGeometryTw(lab, 60, t, 2415, 255);
        return lab;
    };
    auto liste = [this, &police](const char* nom, int t) {
        auto* c = ui::NouveauControle<QComboBox>(this, nom, 2490, t, 4485, 360);
        c->setFont(police);
        return c;
    };
    const QFont boutons = ui::Police(QStringLiteral("Tahoma"), 11.25);
    auto bouton = [this, &boutons](const char* nom, const char* texte, int l) {
        auto* b = new QPushButton(QString::fromUtf8(texte), this);
        b->setObjectName(QString::fromUtf8(nom));
        b->setFont(boutons);
        ui::SetGeometryTw(b, l, 3360, 1605, 465);
        return b;
    };
    Label1 = new QLabel(QStringLiteral("Nouveaux Mets"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 24, true, true));
    Label1->setAlignment(Qt::AlignCenter);
    QPalette rouge = Label1->palette();
    rouge.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(rouge);
    ui::SetGeometryTw(Label1, 30, 30, 7035, 555);
    Label4 = label("Label4", "Types de Mets :", 1050);
    LTypM = liste("LTypM", 990);
    Label2 = label("Label2", "Nouveau Met:", 1650);
    NMet = new QLineEdit(this);
    NMet->setObjectName(QStringLiteral("NMet"));
    NMet->setFont(police);
    ui::SetGeometryTw(NMet, 2490, 1620, 4275, 330);
    Label3 = label("Label3", "Existant :", 2250);
    LMets = liste("LMets", 2190);
    Recette = bouton("Recette", "&Recette", 810);
    Valider = bouton("Valider", "&Valider", 2970);
    Valider->setDefault(true);
    Fermer = bouton("Fermer", "&Fermer", 5100);
    FormName = new QLabel(QStringLiteral("FAMV02"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    ui::SetGeometryTw(FormName, 30, 3585, 825, 255);
    FormName->hide();
    setTabOrder(LTypM, NMet);
    setTabOrder(NMet, LMets);
    setTabOrder(LMets, Recette);
    setTabOrder(Recette, Valider);
    setTabOrder(Valider, Fermer);
    TailleParDoubleClic({Label1});
    setBoutonDefaut(Valider);
    setBoutonAnnuler(Fermer);

    // currentIndexChanged also fires when the index becomes -1, which is why both list handlers
    // return at once on a negative index.
    connect(LTypM, &QComboBox::currentIndexChanged, this,
            [this] { Protege("LTypM_Click", [this] { LTypM_Click(); }); });
    connect(LMets, &QComboBox::currentIndexChanged, this,
            [this] { Protege("LMets_Click", [this] { LMets_Click(); }); });
    connect(NMet, &QLineEdit::textChanged, this, &FAMV02::NMet_Change);
    connect(Recette, &QPushButton::clicked, this,
            [this] { Protege("Ecrire_Recette", [this] { Ecrire_Recette(); }); });
    connect(Valider, &QPushButton::clicked, this,
            [this] { Protege("Valider_Click", [this] { Valider_Click(); }); });
    connect(Fermer, &QPushButton::clicked, this, [this] { Unload(); });
}

// Reports a std::exception under the handler's name instead of letting it escape from a Qt slot.
// The steps left in f are skipped, so f must leave the shared state usable wherever it can throw.
void FAMV02::Protege(const char* procedure, const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        Rapport_Erreur(e, nom(), QLatin1String(procedure), {}, QStringLiteral("Met"), {}, 0, {});
    }
}

void FAMV02::Form_Load()
{
    Titre();
    // Each key is completed with the window's name: "1394tit" is looked up as "FAMV021394tit".
    const struct {
        QWidget* w;
        const char* cle;
    } textes[] = {{Label1, "1394tit"},  {Label2, "1396lab"},  {Label3, "0822lab"}, {Label4, "1408lab"},
                  {Recette, "1398btn"}, {Valider, "0088btn"}, {Fermer, "0090btn"}};
    for (const auto& t : textes) {
        const QString texte = Lire_Lang(QStringLiteral("FAMV02") + QLatin1String(t.cle));
        // Anything that is not a QLabel is cast unchecked to QPushButton, so the table may hold
        // only these two kinds of widget.
        if (auto* l = qobject_cast<QLabel*>(t.w))
            l->setText(texte);
        else
            static_cast<QPushButton*>(t.w)->setText(texte);
    }
    if (gInfoBulles) {
        const struct {
            QWidget* w;
            const char* cle;
        } tips[] = {{NMet, "1400tip"},    {LTypM, "1402tip"},   {LMets, "1404tip"},
                    {Recette, "1406tip"}, {Valider, "0914tip"}, {Fermer, "0906tip"}};
        for (const auto& t : tips)
            t.w->setToolTip(Lire_Lang(QStringLiteral("FAMV02") + QLatin1String(t.cle)));
    }
    FormName->setVisible(gModeDev);
    Protege("Form_Load", [this] {
        // The first entry added to an empty combo box becomes current; unblocked, that would run
        // LTypM_Click and load dishes for a type nobody chose.
        const QSignalBlocker bloque(LTypM);
        ui::ComboSink liste(LTypM);
        ListeTMt(liste);
        LTypM->setCurrentIndex(-1);
    });
    Geometrie({Label1, Label2, Label3, Label4, FormName, LMets, NMet, LTypM, Recette, Valider, Fermer});
    Recette->setEnabled(false);
    Valider->setEnabled(false);
    LTypM->setFocus();
}

void FAMV02::LTypM_Click()
{
    if (LTypM->currentIndex() < 0)
        return;
    gTypMet.TMtLib = LTypM->currentText();
    TypMet_FindByLib(gTypMet);
    // Without the blocker, refilling the list would select its first dish and LMets_Click would
    // overwrite the name typed in NMet.
    const QSignalBlocker bloque(LMets);
    LMets->clear();
    // ListeMetTMt is given only the sink, so the type's id is put in gMet before the call.
    gMet.TMt_Id = gTypMet.TMt_Id;
    ui::ComboSink liste(LMets);
    ListeMetTMt(liste);
    LMets->setCurrentIndex(-1);
}

void FAMV02::LMets_Click()
{
    if (LMets->currentIndex() < 0)
        return;
    // A changed text runs NMet_Change, but setText emits nothing when the text is already the
    // same; Recette is therefore enabled explicitly below.
    NMet->setText(LMets->currentText());
    gMet.MetLib = NMet->text();
    Met_FindByLib(gMet);
    Recette->setEnabled(EcritureCave());
}

void FAMV02::NMet_Change()
{
    const QString entree = NMet->text().trimmed();
    if (entree.isEmpty() || LTypM->currentIndex() < 0) {
        Recette->setEnabled(false);
        Valider->setEnabled(false);
        return;
    }
    // At most one of the two buttons is enabled. With "Gigot" chosen and unchanged, Recette is on;
    // once the text becomes "Gigot froid", it is a new name and Valider takes over.
    const bool choisi = LMets->currentIndex() >= 0 && entree == LMets->currentText().trimmed();
    // Written only by whoever may change the cellar.
    Recette->setEnabled(EcritureCave() && choisi);
    Valider->setEnabled(EcritureCave() && !choisi);
}

// No dish is passed on: LMets_Click or Valider_Click must have set gMet first.
void FAMV02::Ecrire_Recette()
{
    Ouvrir_FAMV03(this);
}

void FAMV02::Refuse(const QString& texte)
{
    ui::Beep();
    AffMessage(texte);
    NMet->setFocus();
}

void FAMV02::Valider_Click()
{
    const QString entree = NMet->text().trimmed();
    if (entree.isEmpty()) {
        Refuse(Lire_Lang(QStringLiteral("FAMV021402mes")));
        return;
    }
    // The name as the column keeps it: its first 32 characters.
    const QString nomMet = entree.left(32).trimmed();
    // A name already listed under this type is not an error: typing "gigot" when "Gigot" is listed
    // loads the stored dish, in the list's spelling, and opens its recipe without adding anything.
    for (int i = 0; i < LMets->count(); ++i)
        if (LMets->itemText(i).toLower() == nomMet.toLower()) {
            gMet.MetLib = LMets->itemText(i);
            Met_FindByLib(gMet);
            Ecrire_Recette();
            NMet->setFocus();
            return;
        }
    // A dish name is unique over every type.
    Rec_Met existant;
    // Searched through a separate record, so that a refusal leaves gMet as it was.
    existant.MetLib = nomMet;
    Met_FindByLib(existant);
    if (gEtatMet.Fin == 0) {
        // The dish belongs to another type, whose name is looked up to replace "|1" in the
        // message.
        if (existant.TMt_Id != gTypMet.TMt_Id) {
            Rec_TypMet autre;
            autre.TMt_Id = existant.TMt_Id;
            TypMet_FindById(autre);
            Refuse(
                Lire_Lang(QStringLiteral("FAMV021416mes"), {{QStringLiteral("|1"), autre.TMtLib.trimmed()}}));
            return;
        }
        gMet = existant;  // stored meanwhile under this type: its recipe opens
    } else {
        gMet.MetLib = nomMet;
        gMet.TMt_Id = gTypMet.TMt_Id;
        try {
            Met_AddNew(gMet);
        } catch (...) {
            // Drops the pending row, swallowing any error from the cancel so that the rethrow
            // below passes on the insert's own exception. Protege reports it, and neither the list
            // nor the recipe step runs.
            try {
                if (gEtatMet.Rs && gEtatMet.Rs->Mode() != adodb::EditMode::None)
                    gEtatMet.Rs->CancelUpdate();
            } catch (...) {
            }
            throw;
        }
    }
    {
        const QSignalBlocker bloque(LMets);
        // Adding to an empty list would select the new entry, so the earlier choice, possibly -1,
        // is put back, with signals blocked to keep LMets_Click from running.
        const int choix = LMets->currentIndex();
        LMets->addItem(gMet.MetLib.trimmed());
        LMets->setCurrentIndex(choix);
    }
    Ecrire_Recette();
    // Clearing the name runs NMet_Change, which disables both buttons until another name is
    // entered.
    NMet->clear();
    LTypM->setFocus();
}

void Ouvrir_FAMV02(QWidget* parent)
{
    // Resets the shared selection before the window is shown.
    gSolIdSel = 0;
    MontreModale<FAMV02>(parent);
}
