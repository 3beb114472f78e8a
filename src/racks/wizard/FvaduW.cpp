/*
 * Asks for a rack's name, shape and size, checks them and writes the layout file that the next
 * wizard step reads. Form_Load fills the controls from the shared header gRngEntete, and the click
 * handlers keep the dependent boxes in step with the chosen options. Suivant_Click checks the name
 * and both counts, writes the file from a copy of the header, and only then updates gRngEntete and
 * sets m_suivante to 2. Leaving the form another way keeps m_suivante at 0, which Affiche returns
 * to its caller.
 */
#include "racks/wizard/FvaduW.h"

#include <QtCore/QFile>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <cmath>

#include "base/Aides.h"
#include "base/Nombres.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/access/Client.h"
#include "db/access/Rng.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/wizard/Assistant.h"

using ui::SetGeometryTw;

namespace {
// Design size in twips, 15 to a pixel at 96 dpi, so 10275 by 4080 is 685 by 272 pixels. The
// control positions in the constructor are laid out for it.
constexpr int kLargeurFvaduW = 10275;
constexpr int kHauteurFvaduW = 4080;

QString texteFvaduW(const char* cle)
{
    return TexteCasier(QString::fromLatin1(cle));
}

// A whole number typed in a box; 0 for anything else, which the range check refuses.
double nombre(const QString& t)
{
    const NombreLu lu = LitNombre(t, FormeNombre{0, 1e9, 0, true, false, false}, MarqueUtilisateur());
    return lu.ok() ? lu.valeur : 0;
}

}  // namespace

FvaduW::FvaduW(QWidget* parent) : FormBase(QStringLiteral("FvaduW"), QString(), parent)
{
    setHelpContextID(kAideAssistantCasier);
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    SetGeometryTw(Label1, 240, 180, 2400, 330);
    Rngmnt = new QLineEdit(this);
    Rngmnt->setObjectName(QStringLiteral("Rngmnt"));
    Rngmnt->setMaxLength(32);
    SetGeometryTw(Rngmnt, 2700, 150, 4800, 330);

    auto cadre = [this](QGroupBox*& g, const char* n, int x) {
        g = ui::NouveauControle<QGroupBox>(this, n, x, 600, 3240, 2340);
    };
    // The parent matters: Qt makes radio buttons with the same parent exclude each other, so each
    // group box holds its own independent choice.
    auto option = [](QRadioButton*& o, QWidget* p, const char* n, int y) {
        o = ui::NouveauControle<QRadioButton>(p, n, 180, y, 2940, 300);
    };
    auto coche = [](QCheckBox*& c, QWidget* p, const char* n, int y) {
        c = ui::NouveauControle<QCheckBox>(p, n, 180, y, 2940, 300);
    };
    auto etiquette = [](QLabel*& l, QWidget* p, const char* n, int y, int w) {
        l = ui::NouveauControle<QLabel>(p, n, 180, y, w, 300);
    };
    cadre(Frame1, "Frame1", 120);
    option(Option1, Frame1, "Option1", 330);
    option(Option3, Frame1, "Option3", 690);
    Option3->setEnabled(false);
    coche(Check1, Frame1, "Check1", 1140);
    coche(Check3, Frame1, "Check3", 1500);
    coche(Check4, Frame1, "Check4", 1860);

    cadre(Frame2, "Frame2", 3510);
    etiquette(Label2, Frame2, "Label2", 360, 1860);
    NbLig = new QLineEdit(Frame2);
    NbLig->setObjectName(QStringLiteral("NbLig"));
    SetGeometryTw(NbLig, 2100, 330, 900, 330);
    etiquette(Label3, Frame2, "Label3", 840, 2880);
    option(Option4, Frame2, "Option4", 1170);
    // Disabled, yet Form_Load still checks it for a header with NumLig 1, so that value survives a
    // pass through this step. Option7 works the same way for NumCol 2.
    Option4->setEnabled(false);
    option(Option5, Frame2, "Option5", 1500);
    coche(Check2, Frame2, "Check2", 1860);

    cadre(Frame3, "Frame3", 6900);
    etiquette(Label4, Frame3, "Label4", 360, 1860);
    NbCol = new QLineEdit(Frame3);
    NbCol->setObjectName(QStringLiteral("NbCol"));
    SetGeometryTw(NbCol, 2100, 330, 900, 330);
    etiquette(Label5, Frame3, "Label5", 840, 2880);
    option(Option6, Frame3, "Option6", 1170);
    option(Option7, Frame3, "Option7", 1500);
    Option7->setEnabled(false);

    auto bouton = [this](QPushButton*& b, const char* n, int x) {
        b = ui::NouveauControle<QPushButton>(this, n, x, 3060, 1680, 420);
    };
    bouton(Precedent, "Precedent", 3060);
    Precedent->setEnabled(false);
    bouton(Suivant, "Suivant", 4860);
    Suivant->setDefault(true);
    bouton(Annul, "Annul", 6660);
    setBoutonDefaut(Suivant);
    setBoutonAnnuler(Annul);

    connect(Suivant, &QPushButton::clicked, this, &FvaduW::Suivant_Click);
    // m_suivante is left at 0, so cancelling ends in the "leave" result.
    connect(Annul, &QPushButton::clicked, this, [this] { Unload(); });
    // clicked fires for the user's clicks but not for setChecked, so code that ticks a box or
    // option has to refresh the dependent controls itself, as Form_Load does.
    connect(Check1, &QCheckBox::clicked, this, &FvaduW::Check1_Click);
    connect(Option1, &QRadioButton::clicked, this, &FvaduW::Option1_Click);
    connect(Option3, &QRadioButton::clicked, this, &FvaduW::Option3_Click);
    connect(Option4, &QRadioButton::clicked, this, &FvaduW::Option4_Click);
    connect(Option5, &QRadioButton::clicked, this, &FvaduW::Option5_Click);
    TailleParDoubleClic();
}

void FvaduW::Form_Load()
{
    Intitule(this, NomFenetre(nom()), Client_Noms());
    Label1->setText(texteFvaduW("FvaduW1148lab"));
    Frame1->setTitle(texteFvaduW("FvaduW1150lab"));
    Option1->setText(texteFvaduW("FvaduW1152lab"));
    Option3->setText(texteFvaduW("FvaduW1156lab"));
    Check1->setText(texteFvaduW("FvaduW1158lab"));
    Check3->setText(texteFvaduW("FvaduW1332lab"));
    Check4->setText(texteFvaduW("FvaduW1334lab"));
    Frame2->setTitle(texteFvaduW("FvaduW1160lab"));
    Label2->setText(texteFvaduW("FvaduW1162lab"));
    Label3->setText(texteFvaduW("FvaduW1164lab"));
    Option4->setText(texteFvaduW("FvaduW1166lab"));
    Option5->setText(texteFvaduW("FvaduW1168lab"));
    Check2->setText(texteFvaduW("FvaduW1170lab"));
    Frame3->setTitle(texteFvaduW("FvaduW1172lab"));
    Label4->setText(Label2->text());
    Label5->setText(Label3->text());
    Option6->setText(Option4->text());
    Option7->setText(Option5->text());
    Precedent->setText(texteFvaduW("FvaduW1174btn"));
    Suivant->setText(texteFvaduW("FvaduW1176btn"));
    Annul->setText(texteFvaduW("FvaduW0302btn"));
    // Needs the final texts, and has to come before m_ControlPos records the controls below.
    for (QWidget* w :
         {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Check1), static_cast<QWidget*>(Check3),
          static_cast<QWidget*>(Check4), static_cast<QWidget*>(Check2)})
        ElargitSelonTexte(w);

    Rngmnt->clear();
    NbLig->clear();
    NbCol->clear();
    // A reference, not a copy: the reset of NbLig below changes the shared header itself.
    Rec_RngEntete& e = gRngEntete;
    // Zero rows means the header describes no rack yet, and the three boxes stay empty.
    if (e.NbLig != 0) {
        // The name as typed, without the blanks that fill its width.
        Rngmnt->setText(e.Nom.trimmed());
        // 9999 is treated as "named but not sized". The name is shown, the rows box reads 0 and
        // the next test falls to the default options. Suivant_Click refuses 0, so a real count has
        // to be typed.
        if (e.NbLig == 9999)
            e.NbLig = 0;
        NbLig->setText(QString::number(e.NbLig));
        NbCol->setText(QString::number(e.NbCol));
    }
    if (e.NbLig != 0) {
        Check1->setChecked(e.Quinconce != 0);
        // Any value from 1 to 10 ticks the box, so 5 does while 0 and 11 do not. Suivant_Click
        // writes back only 1 or 0.
        Check3->setChecked(e.Decalee > 0 && e.Decalee <= 10);
        Check2->setChecked(e.Minuscules != 0);
        Check4->setChecked(e.TeteBeche.trimmed() == QLatin1String("1"));
        Option1->setChecked(true);
        (e.NumLig == 1 ? Option4 : Option5)->setChecked(true);
        (e.NumCol == 2 ? Option7 : Option6)->setChecked(true);
    } else {
        for (QCheckBox* c : {Check1, Check2, Check3, Check4})
            c->setChecked(false);
        Option1->setChecked(true);
        Option5->setChecked(true);
        Option6->setChecked(true);
    }
    // Repeats what Option4_Click and Option5_Click do, because checking the options above by code
    // did not run them.
    Check2->setEnabled(!Option4->isChecked());
    Check1_Click();

    // The window takes its design size before the controls are registered, so their recorded
    // positions match that size; ChargeGeometrie comes last because it may change it.
    ui::SetWindowSizeTw(this, kLargeurFvaduW, kHauteurFvaduW);
    m_ControlPos.Init(this);
    for (QWidget* w : findChildren<QWidget*>())
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvaduW, kHauteurFvaduW);
    setWindowState(Qt::WindowNoState);
    ChargeGeometrie(kHauteurFvaduW, kLargeurFvaduW);
}

// Lets the unload go on whether or not the geometry could be saved.
bool FvaduW::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

// Check3 can be used only while Check1 is ticked, and Check4 also needs Option3 to be off. A box
// that is greyed keeps its tick, and Suivant_Click still stores it; step 2 allows for this by
// giving the first row no offset when Quinconce is 0.
void FvaduW::Check1_Click()
{
    if (Option3->isChecked())
        Check1->setChecked(true);
    Check3->setEnabled(Check1->isChecked());
    Check4->setEnabled(Check1->isChecked() && !Option3->isChecked());
}

// The boxes are unticked before Check1_Click runs, since it reads Check1 to decide what to enable.
// Both Check3 and Check4 end up greyed.
void FvaduW::Option1_Click()
{
    Check1->setChecked(false);
    Check3->setChecked(false);
    Label2->setText(texteFvaduW("FvaduW1162lab"));
    Label4->setText(Label2->text());
    Check1_Click();
}

// Ends with Check3 enabled and Check4 greyed, because Check1_Click tests Option3 as well as
// Check1.
void FvaduW::Option3_Click()
{
    Check1->setChecked(true);
    Check3->setChecked(true);
    Label2->setText(texteFvaduW("FvaduW0186lab"));
    Label4->setText(Label2->text());
    Check1_Click();
}

void FvaduW::Option4_Click()
{
    Check2->setEnabled(false);
}

void FvaduW::Option5_Click()
{
    Check2->setEnabled(true);
}

// The checks run in the order name, rows, columns, name already taken. The first failure shows its
// message, puts the focus on the box concerned and leaves the form open with the shared header
// untouched.
void FvaduW::Suivant_Click()
{
    const QString nom = vb::Trim(Rngmnt->text());
    if (nom.isEmpty()) {
        ui::Beep();
        AffMessage(texteFvaduW("FvaduW1340mes"));
        Rngmnt->setFocus();
        return;
    }
    const double lig = nombre(NbLig->text());
    // The test is made on the double, before the value is narrowed to int16_t further down. An
    // unreadable entry arrives as 0 and fails the lower bound.
    if (!(lig >= 1 && lig <= kMaxLignes)) {
        ui::Beep();
        AffMessage(texteFvaduW("FvaduW1336mes"));
        NbLig->setFocus();
        return;
    }
    const double col = nombre(NbCol->text());
    if (!(col >= 1 && col <= kMaxColonnes)) {
        ui::Beep();
        AffMessage(texteFvaduW("FvaduW1338mes"));
        NbCol->setFocus();
        return;
    }
    {
        // In a change, only another rack's name is refused.
        const QString fichier = gFicRngmnt;
        Rec_Rng r;
        r.Nom = nom;
        Rng_FindByNom(r, false);
        // Put back whatever the lookup did to this global, so that the layout is written to the
        // wizard's own file and not to that of a rack just found.
        gFicRngmnt = fichier;
        // Fin is 0 when a row was found. While rack 12 is being changed, finding row 12 is
        // accepted and finding row 15 is refused; for a new rack any row found is refused.
        if (gEtatRng.Fin == 0 && !(gRngModif && r.Rng_Id == gRngModifId)) {
            AffMessage(texteFvaduW("FvaduW1210mes"));
            Rngmnt->setFocus();
            return;
        }
    }
    // Work on a copy: if the write fails, gRngEntete still holds the previous values.
    Rec_RngEntete e = gRngEntete;
    e.Format = Option1->isChecked() ? 1 : 3;
    e.NumLig = Option4->isChecked() ? 1 : 2;
    e.NumCol = Option6->isChecked() ? 1 : 2;
    // The layout keeps the name the rack's row is stored under.
    e.Nom = nom;
    e.Etat = 1;
    e.Quinconce = Check1->isChecked() ? 1 : 0;
    e.Minuscules = Check2->isChecked() ? 1 : 0;
    e.Decalee = Check3->isChecked() ? 1 : 0;
    e.TeteBeche = Check4->isChecked() ? "1" : "0";
    e.NbLig = int16_t(lig);
    e.NbCol = int16_t(col);
    // A path already set is kept, so coming back to this step rewrites the same file.
    if (gFicRngmnt.isEmpty())
        gFicRngmnt = FichierAssistant();
    // With no earlier file, remove just returns false, which does not matter here.
    QFile::remove(gFicRngmnt);
    // The row list is passed empty, as this step settles only the header. Only NomRefuse gets a
    // message here; any other failure just returns to the form.
    if (const EcritureRangement r = Ecrire_RangementDit(gFicRngmnt, e, {}, false, 1);
        r != EcritureRangement::Faite) {
        // A name the layout file cannot hold.
        if (r == EcritureRangement::NomRefuse) {
            ui::Beep();
            AffMessage(texteFvaduW("FvaduW1342mes"));
        }
        Rngmnt->setFocus();
        return;
    }
    // The file now holds this header, so the shared copy can follow it.
    gRngEntete = e;
    // Set before Unload so that Affiche finds it once the modal loop ends.
    m_suivante = 2;
    Unload();
}

int FvaduW::Affiche(QWidget* parent)
{
    FvaduW f(parent);
    f.Load();
    ui::ShowModal(&f);
    // Suivant_Click and Annul have already unloaded the form; this covers a modal loop that ended
    // with it still loaded.
    if (f.estCharge())
        f.Unload();
    return f.suivante();
}
