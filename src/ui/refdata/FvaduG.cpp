/*
 * Runs the window where an owner's account is created, edited or made the current one. The boxes
 * work in two modes held by m_modif: Remplir_Comptes resets them to creation, LCli_Click loads an
 * account and switches to modification, and CreCli_Click saves in both modes before
 * finEnregistrement rebuilds the list. The globals gClient, gCliId and gDeviseCli outlive the
 * window, so the order in which methods overwrite them matters. ValCli_Click records the chosen
 * owner and closes, and Form_Unload then reopens the tables for that owner. The background picture
 * and the caption colour are handled apart and kept as settings.
 */
#include "ui/refdata/FvaduG.h"

#include <QtCore/QEvent>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include "app/EcritureReprise.h"
#include "base/EtatRapport.h"
#include "app/Images.h"
#include "base/Langue.h"
#include "base/Saisie.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Solde.h"
#include "platform/print/Printer.h"
#include "platform/ui/ListeEntiere.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "base/EtatCommandes.h"
#include "db/access/Comptes.h"
#include "ui/refdata/FenetreRef.h"
#include "ui/refdata/FvaduJ.h"
#include "ui/refdata/FvaduJ.h"

using refdata::texte;
using ui::SetGeometryTw;

namespace {
// Outer size in twips, frame included. At 15 twips to the pixel it is 632 x 270 pixels, the size
// ChargeImage asks of the built-in picture.
constexpr int kLargeurFvaduG = 9480;
constexpr int kHauteurFvaduG = 4050;
constexpr int kAideFvaduG = 1018;

// The list keeps no account id, so this text is also the key by which LCli_Click finds the row
// again. texteCompte must build its text in the same form, or the duplicate checks in CreCli_Click
// stop matching.
QString Affichage(const Rec_Client& c)
{
    return c.Nom.trimmed() + u' ' + c.Prénom.trimmed() + u' ' + c.Adr1.trimmed();
}

// Recognises the placeholder account by its exact, case-sensitive texts. Remplir_Comptes keeps
// such a row out of the list, and CreCli_Click overwrites it on a new file's first save instead of
// adding a second account.
bool CompteParDefaut(const Rec_Client& c)
{
    return c.Nom.trimmed() == QLatin1String("Moi") && c.Prénom.trimmed() == QLatin1String("x") &&
           c.Adr1.trimmed() == QLatin1String("y");
}
}  // namespace

FvaduG::FvaduG(QWidget* parent)
    : FenetreRef(QStringLiteral("FvaduG"), QStringLiteral("G"), parent, kLargeurFvaduG, kHauteurFvaduG)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    // Created before the other controls so that it lies beneath them: Qt stacks later siblings on
    // top.
    Im1 = new QLabel(this);
    Im1->setObjectName(QStringLiteral("Im1"));
    Im1->setScaledContents(true);
    SetGeometryTw(Im1, 0, 0, kLargeurFvaduG - ui::kCadreLargeurTw, kHauteurFvaduG - ui::kCadreHauteurTw);
    // A QLabel has no click signals, so the right click and the double click on the picture reach
    // the window through eventFilter.
    Im1->installEventFilter(this);
    auto etiquette = [this](QLabel*& l, const char* n, int g, int t, int w) {
        l = Etiquette(n, g, t, w, 330);
        l->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75, true));
    };
    auto boite = [this](QLineEdit*& b, const char* n, int t) { b = Boite(n, 2400, t, 4200, 330); };
    etiquette(Label1, "Label1", 120, 240, 2160);
    LCli = new QComboBox(this);
    LCli->setObjectName(QStringLiteral("LCli"));
    SetGeometryTw(LCli, 2400, 240, 4200, 330);
    etiquette(Label2, "Label2", 120, 660, 2160);
    boite(CNom, "CNom", 660);
    etiquette(Label3, "Label3", 120, 1050, 2160);
    boite(CPre, "CPre", 1050);
    etiquette(Label4, "Label4", 120, 1440, 2160);
    boite(CAdr, "CAdr", 1440);
    // The present currency above the list of the new one, so that the
    // longer caption of the new one has the width of the others.
    etiquette(Label6, "Label6", 120, 1860, 2160);
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setFrameShape(QFrame::Box);
    Label7->setAutoFillBackground(true);
    SetGeometryTw(Label7, 2400, 1860, 720, 330);
    etiquette(Label5, "Label5", 120, 2280, 2160);
    LMon = new QComboBox(this);
    LMon->setObjectName(QStringLiteral("LMon"));
    SetGeometryTw(LMon, 2400, 2280, 2400, 330);
    for (QWidget* w : std::initializer_list<QWidget*>{LCli, CNom, LMon})
        w->setStyleSheet(QStringLiteral("background-color: palette(tool-tip-base);"));
    RajDev = new QPushButton(this);
    RajDev->setObjectName(QStringLiteral("RajDev"));
    SetGeometryTw(RajDev, 4920, 2280, 2400, 330);
    auto bouton = [this](QPushButton*& b, const char* n, int g) {
        b = ui::NouveauControle<QPushButton>(this, n, g, 2880, 1980, 480);
        b->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    };
    bouton(CreCli, "CreCli", 2400);
    bouton(ValCli, "ValCli", 4560);
    bouton(CanCli, "CanCli", 6720);
    FormName = new QLabel(QStringLiteral("FvaduG"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    SetGeometryTw(FormName, 120, 3000, 975, 225);
    FormName->hide();
    PopMnu2 = new QMenu(this);
    MPINou = PopMnu2->addAction(QString(), this, &FvaduG::MPINou_Click);
    MPISup = PopMnu2->addAction(QString(), this, &FvaduG::MPISup_Click);
    MPCoul = PopMnu2->addAction(QString(), this, &FvaduG::MPCoul_Click);
    setBoutonAnnuler(CanCli);

    // activated fires on the user's choice and not on setCurrentIndex, so the refills can move the
    // selection without loading an account. Code that selects an entry itself must call
    // LCli_Click, as finEnregistrement does.
    connect(LCli, &QComboBox::activated, this, [this] { LCli_Click(); });
    // textChanged also fires when code changes the text, which is why Remplir_Comptes and
    // LCli_Click block the signals of the three boxes while they fill them.
    connect(CNom, &QLineEdit::textChanged, this, &FvaduG::CNom_Change);
    connect(CPre, &QLineEdit::textChanged, this, &FvaduG::Autre_Change);
    connect(CAdr, &QLineEdit::textChanged, this, &FvaduG::Autre_Change);
    connect(LMon, &QComboBox::activated, this, [this] { LMon_Click(); });
    connect(CreCli, &QPushButton::clicked, this, &FvaduG::CreCli_Click);
    connect(ValCli, &QPushButton::clicked, this, &FvaduG::ValCli_Click);
    connect(CanCli, &QPushButton::clicked, this, &QWidget::close);
    connect(RajDev, &QPushButton::clicked, this, &FvaduG::RajDev_Click);
}

void FvaduG::Form_Load()
{
    Intitule(this, texte("FVaduG0380tit"),
             (gNouvBase ? QString() : Client_Noms() + QStringLiteral("   ")) + gDeviseCli.DevCod.str());
    // Must be read before Remplir_Comptes below, which overwrites gClient. Form_Unload goes back
    // to this account if none is current by then.
    m_compteOuverture = gClient.Cli_Id;
    Label1->setText(texte("FVaduG0378lab") + DeuxPoints());
    Label2->setText(texte("FVaduG0552lab"));
    Label3->setText(texte("FVaduG0554lab"));
    Label4->setText(texte("FVaduG0556lab"));
    Label5->setText(texte("FVaduG0558lab"));
    Label6->setText(Label5->text());
    RajDev->setText(texte("FVaduG0610btn"));
    CreCli->setText(texte("FVaduG0560btn"));
    ValCli->setText(texte("FVaduG0150btn"));
    CanCli->setText(texte("FVaduG0090btn"));
    MPINou->setText(texte("FVaduG1220mnu"));
    MPISup->setText(texte("FVaduG1222mnu"));
    MPCoul->setText(texte("FVaduG1224mnu"));
    if (gInfoBulles) {
        const std::pair<QWidget*, const char*> bulles[] = {
            {LCli, "FVaduG1020tip"}, {CNom, "FVaduG0930tip"},   {CPre, "FVaduG1022tip"},
            {CAdr, "FVaduG1024tip"}, {LMon, "FVaduG1026tip"},   {RajDev, "FVaduG1028tip"},
            {CreCli, "FVaduG1030tip"}, {ValCli, "FVaduG1032tip"}, {CanCli, "FVaduG0906tip"}};
        for (const auto& [w, k] : bulles)
            w->setToolTip(texte(k));
    }
    Label6->hide();
    Label7->hide();
    RajDev->setEnabled(false);
    m_image = Setting_Get(gSetting, QStringLiteral("BmpVadG"), QString());
    m_couleur = static_cast<int32_t>(vb::Val(Setting_Get(gSetting, QStringLiteral("ColVadG"), QStringLiteral("0"))));
    const bool image = ChargeImage();
    MPISup->setEnabled(image);
    MPCoul->setEnabled(image);
    if (!image)
        m_couleur = 0;
    // Comes after ChargeImage because the colour used depends on whether Im1 holds a picture.
    Couleur_Titres();
    FormName->setVisible(gModeDev);
    setHelpContextID(kAideFvaduG);
    Dimensionne();
    Remplir_Devises();
    Remplir_Comptes();
    if (LCli->count() > 0 && vb::Trim(LCli->itemText(0)) != QLatin1String("Moi")) {
        setBoutonDefaut(ValCli);
        LCli->setFocus();
    } else {
        AffMessage(texte("FVaduG0808mes"), 48);
        setBoutonDefaut(CreCli);
        // The name the message asks for, not the empty list of accounts.
        CNom->setFocus();
    }
}

// The picture chosen by the user, else the built-in one; false when the
// chosen one cannot be read.
bool FvaduG::ChargeImage()
{
    // A blank path, or a file that gives a null image, falls through to the built-in picture.
    if (!vb::Trim(m_image).isEmpty()) {
        QImageReader lecteur(m_image);
        const QImage image = lecteur.read();
        if (!image.isNull()) {
            Im1->setPixmap(QPixmap::fromImage(image));
            return true;
        }
    }
    // The built-in picture is veiled, so that the captions read over it.
    QImage image = DessineChateau(632, 270);
    {
        // The inner block ends the painter before the image is turned into a pixmap. The white
        // veil has an alpha of 120 out of 255, a little under half opaque.
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(255, 255, 255, 120));
    }
    Im1->setPixmap(QPixmap::fromImage(image));
    return !Im1->pixmap().isNull();
}

// Without a picture the captions are black whatever m_couleur holds; the chosen colour is kept and
// comes back with the next picture. Label7 is left out because it paints its own background.
void FvaduG::Couleur_Titres()
{
    const QColor c = Im1->pixmap().isNull() ? QColor(Qt::black) : print::ColorFromLong(m_couleur);
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5, Label6})
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.name()));
}

void FvaduG::Remplir_Devises()
{
    // m_devises and LMon are filled in the same order and must stay so: CreCli_Click uses the list
    // index directly as an index into m_devises.
    LMon->clear();
    m_devises.clear();
    m_devises = Devise_Toutes();
    // A code of several rows shows each one's date of effect.
    for (const Rec_Devise& d : m_devises) {
        // This local name hides the texte() caption function until the end of the loop body.
        QString texte = d.DevLib.trimmed();
        if (Devise_CodeRepete(m_devises, d))
            texte += QStringLiteral(" (") + DateEffetAffichee(d.DatEff.str(), gFmtDate) + u')';
        LMon->addItem(texte);
    }
    ui::ListeOuverteEntiere(LMon);
    // Qt selects the first entry added to an empty combo box. Clearing that makes the user pick a
    // currency, which CreCli_Click insists on.
    LMon->setCurrentIndex(-1);
}

// Puts the window back in creation mode with nothing chosen. It also replaces gClient, so a caller
// that still needs the saved account must use it first, as finEnregistrement does.
void FvaduG::Remplir_Comptes()
{
    CreCli->setEnabled(false);
    ValCli->setEnabled(false);
    // No account chosen any more: names typed now make a new one, never rewrite one.
    m_modif = false;
    CreCli->setText(texte("FVaduG0560btn"));
    LCli->clear();
    Client_Close();
    Rec_Client defaut;
    Rec_Client c;
    for (Client_MoveFirst(c); gEtatClient.Fin == 0; Client_MoveNext(c)) {
        // The placeholder is remembered but not listed, so a file holding nothing else shows an
        // empty list and Form_Load asks for a name.
        if (CompteParDefaut(c)) {
            defaut = c;
            continue;
        }
        LCli->addItem(Affichage(c));
    }
    // gClient becomes the placeholder row if the walk met one, else a fresh record. CreCli_Click
    // relies on this to choose between rewriting the placeholder and adding an account.
    gClient = defaut;
    LCli->setCurrentIndex(-1);
    // Emptying the boxes must not pass for typing: CNom_Change would run in creation mode and
    // disable RajDev.
    const QSignalBlocker b1(CNom), b2(CPre), b3(CAdr);
    CNom->clear();
    CPre->clear();
    CAdr->clear();
    LMon->setCurrentIndex(-1);
    Label5->setText(texte("FVaduG0558lab"));
    Label6->hide();
    Label7->hide();
}

// Loads the chosen account into the boxes and enters modification mode. The row is found by its
// displayed text, so of two accounts with the same text the first one met is loaded.
void FvaduG::LCli_Click()
{
    if (LCli->currentIndex() < 0)
        return;
    LMon->setCurrentIndex(-1);
    const QString choix = vb::Trim(LCli->currentText());
    Rec_Client c;
    for (Client_MoveFirst(c); gEtatClient.Fin == 0; Client_MoveNext(c))
        if (vb::Trim(Affichage(c)) == choix)
            break;
    // Two copies with different roles: gClient is the working account, while m_lu stays as read,
    // so that CreCli_Click can tell the user's changes from those another user saved since.
    gClient = c;
    m_lu = c;
    {
        // m_modif may still be true from an account chosen earlier; unblocked, setText would reach
        // Autre_Change and disturb the buttons.
        const QSignalBlocker b1(CNom), b2(CPre), b3(CAdr);
        CNom->setText(c.Nom.trimmed());
        CPre->setText(c.Prénom.trimmed());
        CAdr->setText(c.Adr1.trimmed());
    }
    gDeviseCli.Dev_Id = c.Monnaie;
    Devise_FindById(gDeviseCli);
    // More than a display: CreCli_Click compares this text with the new currency's code to decide
    // whether prices must be converted.
    Label7->setText(gDeviseCli.DevCod.str());
    Label5->setText(texte("FVaduG0559lab"));
    Label6->show();
    Label7->show();
    m_modif = true;
    CreCli->setText(texte("FVaduG0330btn"));
    // Nothing has been edited yet, so there is nothing to save and the account can be chosen as it
    // stands.
    CreCli->setEnabled(false);
    ValCli->setEnabled(true);
}

void FvaduG::CNom_Change()
{
    // In creation mode a name that is not blank is what opens the buttons. In modification mode
    // the name counts like the other boxes.
    if (!m_modif) {
        const bool nom = !vb::Trim(CNom->text()).isEmpty();
        CreCli->setEnabled(nom);
        RajDev->setEnabled(nom);
        return;
    }
    Autre_Change();
}

// An edit to a loaded account turns saving on and choosing off, so that ValCli cannot close the
// window over unsaved text. In creation mode the name alone decides, hence the early return.
void FvaduG::Autre_Change()
{
    if (!m_modif)
        return;
    if (gClient.Cli_Id == gCliId || LMon->currentIndex() < 0) {
        CreCli->setEnabled(true);
        ValCli->setEnabled(false);
    }
}

// Picking a currency for a loaded account allows a save only if that account is the current owner.
// With gCliId at 3, account 3 enables CreCli and account 7 disables it.
void FvaduG::LMon_Click()
{
    if (LMon->currentIndex() < 0)
        return;
    ValCli->setEnabled(false);
    CreCli->setEnabled(!m_modif || gClient.Cli_Id == gCliId);
}

// The typed account in the form Affichage gives a stored one, each part cut to the 32 characters
// that are saved: a 40-character name is compared by its first 32.
QString FvaduG::texteCompte() const
{
    return vb::Trim(CNom->text()).left(32) + u' ' + vb::Trim(CPre->text()).left(32) + u' ' +
           vb::Trim(CAdr->text()).left(32);
}

// Another account of the same name and first name, in any case.
bool FvaduG::nomsPris(int32_t sauf) const
{
    // The address plays no part: "DUPONT Jean" clashes with a stored "Dupont jean" at another
    // address. Passing 0 as sauf excludes no account, as creation needs. The walk moves the
    // table's current row, so a caller must find its own row again before writing.
    const QString nom = vb::Trim(CNom->text()).left(32), prenom = vb::Trim(CPre->text()).left(32);
    Rec_Client c;
    for (Client_MoveFirst(c); gEtatClient.Fin == 0; Client_MoveNext(c))
        if (c.Cli_Id != sauf && c.Nom.trimmed().compare(nom, Qt::CaseInsensitive) == 0 &&
            c.Prénom.trimmed().compare(prenom, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Saves the boxes, either as a new account or over an existing one. Checks and questions come
// first, then one transaction covers the account row and any price conversion, and the window's
// state is brought up to date last.
void FvaduG::CreCli_Click()
{
    if (vb::Trim(CNom->text()).isEmpty()) {
        AffMessage(texte("FVaduG1010mes"));
        CNom->setFocus();
        return;
    }
    const int i = LMon->currentIndex();
    if (i < 0) {
        AffMessage(texte("FVaduG1118mes"));
        LMon->setFocus();
        return;
    }
    // The row chosen, whose rate converts the prices, even where its code has several.
    const Rec_Devise devise = m_devises[static_cast<size_t>(i)];
    // Kept because gClient is reread and then overwritten below; it is put back when the
    // conversion is refused or the write does not go through.
    const Rec_Client avant = gClient;
    if (gClient.Cli_Id != 0)
        Client_FindById(gClient);
    // A new file's first save rewrites the default account it came with; a
    // file without one (built empty, or a template lacking it) gets a new account.
    const bool defaut = gNouvBase && gClient.Cli_Id != 0 && CompteParDefaut(gClient);
    // Starting from the whole record keeps the columns this window does not show.
    Rec_Client compte = gClient;
    compte.Nom = NomCoupe(CNom->text(), 32);
    compte.Prénom = NomCoupe(CPre->text(), 32);
    compte.Adr1 = NomCoupe(CAdr->text(), 32);
    // The placeholder is not in the list, so LCli_Click never filled Label7 for it. Its present
    // currency has to be loaded here, before compte.Monnaie takes the new one.
    if (defaut) {
        gDeviseCli.Dev_Id = compte.Monnaie;
        Devise_FindById(gDeviseCli);
        Label7->setText(gDeviseCli.DevCod.str());
    }
    const QString affichage = texteCompte();
    compte.Monnaie = devise.Dev_Id;
    const bool modifie = m_modif || defaut;

    if (!modifie) {
        // Refuses the exact text of a listed account, and also the same name and first name in any
        // case.
        if (LCli->findText(affichage, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0 || nomsPris(0)) {
            AffMessage(texte("FVaduG1012mes"));
            CNom->setFocus();
            return;
        }
        // gClient may carry the id of an existing row; zero marks this one as new. Its real id is
        // read from compte after the insertion.
        compte.Cli_Id = 0;
        try {
            Client_AddNew(compte);
        } catch (const vb::Error& e) {
            AffMessage(TexteErreurUtilisateur(e));
            CNom->setFocus();
            return;
        }
        gClient = compte;
        // A count of 1 means the account just added is the only one, so it becomes the current
        // owner.
        if (gEtatClient.Nb == 1)
            gCliId = compte.Cli_Id;
        finEnregistrement(devise);
        return;
    }

    // The account's own id is excluded, otherwise saving it under an unchanged name would be
    // refused.
    if (nomsPris(compte.Cli_Id)) {
        AffMessage(texte("FVaduG1012mes"));
        CNom->setFocus();
        return;
    }
    // Asked before anything is written: no question while the cellar is held.
    const bool convertir = devise.DevCod.str().toUpper() != Label7->text().toUpper() && gEtatSolde.Nb >= 1;
    // convertir compares codes, not rows: going from one EUR row to another with a later date
    // converts nothing, and neither does a new code while gEtatSolde.Nb is 0.
    if (convertir && !TauxUtilisable(devise.Taux)) {
        // Such a rate would make every price 0 or negative: nothing is written.
        AffMessage(Lire_Lang(QStringLiteral("FVaduG2002mes"), {{QStringLiteral("|1"), devise.DevCod.str()},
                                                               {QStringLiteral("|2"), devise.DevLib.str().trimmed()},
                                                               {QStringLiteral("|3"), TauxAffiche(devise.Taux)}}),
                   ui::vbExclamation);
        gClient = avant;
        LMon->setFocus();
        return;
    }
    if (convertir) {
        const QString date = DateEffetAffichee(devise.DatEff.str(), gFmtDate);
        const QString taux = Lire_Lang(QStringLiteral("FVaduG2000mes"),
                                       {{QStringLiteral("|1"), TauxAffiche(devise.Taux)},
                                        {QStringLiteral("|2"), devise.DevCod.str()},
                                        {QStringLiteral("|3"), devise.DevLib.str().trimmed()},
                                        {QStringLiteral("|4"), date}});
        const QString question = texte("FVaduG0604mes") + QStringLiteral("\r\n") + texte("FVaduG0606mes") +
                                 QStringLiteral("\r\n") + taux + QStringLiteral("\r\n") + texte("FVaduG0608mes");
        if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, TitreMessage()) != ui::vbYes) {
            // Nothing of the save is written: the account keeps its names and currency.
            gClient = avant;
            return;
        }
    }
    // These live outside the lambda because it may run several times and its results are read
    // afterwards: etape goes to the error report, changees and stocke to the conflict message.
    QString etape;
    bool sablier = false;
    QStringList changees;
    Rec_Client stocke;
    try {
        // Run again when another user's save won; a lost connection is told,
        // connected again and offered again; the token keeps a retry from
        // converting the prices twice.
        const bool ecrit = EcritAvecReprise([&] {
            Transaction t;
            // A run that is repeated must not inherit the conflicts found by the one before.
            changees.clear();
            // The walks above moved the family: back on the account's row,
            // as stored now. Only what the user changed in the window is
            // written over it; a value another user changed too since is told.
            Recompte(gEtatClient);
            Rec_Client ligne;
            ligne.Cli_Id = compte.Cli_Id;
            Client_FindById(ligne);
            // Copied before the merge alters ligne, so the message can show what the other user
            // stored.
            stocke = ligne;
            Rec_Client ecrit = compte;
            // The merge compares three states: m_lu as read, compte as wanted, ligne as stored. If
            // the user changed the name while someone else changed the address, ligne ends with
            // both. The placeholder was never read into m_lu, so compte is then written whole.
            if (m_modif && m_lu.Cli_Id == ligne.Cli_Id) {
                Rec_Client lu = m_lu;
                changees = Client_Fusionne(lu, compte, ligne);
                if (!changees.isEmpty()) {
                    // m_lu takes lu as Client_Fusionne left it, so the next save is compared from
                    // there. Returning before Commit leaves the row unwritten.
                    m_lu = lu;
                    return;
                }
                ecrit = ligne;
            }
            Client_Update(ecrit);
            gClient = ecrit;
            if (convertir) {
                // The pointer is saved once only: a second run would otherwise save the hourglass
                // itself as the pointer to restore.
                if (!sablier) {
                    gSourisAvant = static_cast<int16_t>(ui::MousePointer());
                    ui::SetMousePointer(13);
                    sablier = true;
                }
                // Done inside the same transaction as the account's update, so the new currency
                // and the converted prices are stored together or not at all.
                Convertir_Compte(compte.Cli_Id, devise, etape);
            }
            t.Commit();
        });
        if (!ecrit) {
            gClient = avant;
            if (sablier)
                ui::SetMousePointer(gSourisAvant);
            return;
        }
    } catch (const std::exception& e) {
        // The lambda may already have set gClient to values that were not committed.
        gClient = avant;
        if (sablier)
            ui::SetMousePointer(gSourisAvant);
        Rapport_Erreur(e, QStringLiteral("FVaduG"), QStringLiteral("CreCli_Click"), {}, {},
                       QStringLiteral("Transaction_Erreur"), 0, etape);
        return;
    }
    if (sablier)
        ui::SetMousePointer(gSourisAvant);
    // The write was given up because of another user's change. Each value concerned is listed
    // under its caption on screen, and the boxes keep what was typed.
    if (!changees.isEmpty()) {
        gClient = avant;
        std::vector<std::pair<QString, QString>> valeurs;
        const std::pair<const char*, std::pair<QLabel*, const vb::TexteFixe*>> textes[] = {
            {"Nom", {Label2, &stocke.Nom}}, {"Prénom", {Label3, &stocke.Prénom}}, {"Adr1", {Label4, &stocke.Adr1}}};
        for (const auto& [colonne, champ] : textes)
            if (changees.contains(QString::fromUtf8(colonne)))
                valeurs.emplace_back(champ.first->text(), champ.second->trimmed());
        // The stored currency is only an id, so its code and name are looked up in m_devises; an
        // id not found there adds no line.
        if (changees.contains(QStringLiteral("Monnaie")))
            for (const Rec_Devise& d : m_devises)
                if (d.Dev_Id == stocke.Monnaie)
                    valeurs.emplace_back(Label6->text(), d.DevCod.trimmed() + u' ' + d.DevLib.trimmed());
        DitChangeesAilleurs(valeurs);
        return;
    }
    // gClient holds the merged row, including columns another user changed, so the title shows
    // what was really stored.
    compte = gClient;
    // The caption follows the saved account; a save given up leaves it as it was.
    Intitule(this, texte("FVaduG0380tit"), Client_Noms(compte) + QStringLiteral("   ") + devise.DevCod.str());
    gNouvBase = false;
    const int choisi = LCli->currentIndex();
    for (int k = 0; k < LCli->count(); ++k)
        if (k != choisi && LCli->itemText(k) == affichage) {
            AffMessage(texte("FVaduG1012mes"));
            CNom->setFocus();
            return;
        }
    finEnregistrement(devise);
}

// Closes a successful save: refreshes the list and makes the current owner the working account
// again.
void FvaduG::finEnregistrement(const Rec_Devise& devise)
{
    gNouvBase = false;
    // Has to be tested before Remplir_Comptes, which replaces the saved account in gClient.
    if (gCliId == gClient.Cli_Id)
        gDeviseCli = devise;
    Remplir_Comptes();
    gClient.Cli_Id = gCliId;
    Client_FindById(gClient);
    // With a single account there is nothing to choose: it is selected, loaded and validated at
    // once, which closes the window.
    if (LCli->count() == 1) {
        LCli->setCurrentIndex(0);
        LCli_Click();
        ValCli_Click();
    }
}

// Makes the loaded account the current owner for the whole program and remembers it for later
// sessions. The id is stored padded to eight digits, so 12 becomes "00000012". The globals are set
// before close() because Form_Unload reopens the tables for that owner.
void FvaduG::ValCli_Click()
{
    gCliId = gClient.Cli_Id;
    gTitreCli = TitreProprietaire(gClient);
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    Setting_Save(gSetting, QStringLiteral("Owner"), vb::Format(static_cast<qint64>(gCliId), QStringLiteral("00000000")));
    gRafMenu = true;
    close();
}

void FvaduG::RajDev_Click()
{
    FvaduJ::Ouvre(this);
}

// Rereads the currencies, so rows saved meanwhile in FvaduJ appear. A currency picked in LMon but
// not yet saved is deselected by this.
void FvaduG::Form_Activate()
{
    Remplir_Devises();
    Couleur_Titres();
}

// Right click on the picture opens its menu, double click restores the base size. Returning true
// keeps these events from the label; the others go on to FormBase.
bool FvaduG::eventFilter(QObject* o, QEvent* e)
{
    if (o == Im1 && e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        PopMnu2->popup(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        return true;
    }
    if (o == Im1 && e->type() == QEvent::MouseButtonDblClick) {
        TailleDeBase();
        return true;
    }
    return FormBase::eventFilter(o, e);
}

void FvaduG::MPINou_Click()
{
    const QString choix =
        ui::GetOpenFileName(TitreFenetre(texte("FVaduG0328tit")), m_image, texte("FVaduG0728mes"));
    const QString ancien = m_image;
    // A cancelled dialog gives an empty path and leaves m_image alone. The picture is still
    // reloaded, so after MPISup_Click a cancel brings back the built-in one.
    if (!choix.isEmpty())
        m_image = choix;
    if (!ChargeImage()) {
        // A file that cannot be read keeps the former picture.
        m_image = ancien;
        ChargeImage();
    }
    Setting_Save(gSetting, QStringLiteral("BmpVadG"), m_image);
    const bool image = !Im1->pixmap().isNull();
    MPISup->setEnabled(image);
    MPCoul->setEnabled(image);
    // 0 is what Form_Load reads when no colour was saved; white replaces it as soon as there is a
    // picture.
    if (image && m_couleur == 0)
        m_couleur = print::RGB(255, 255, 255);
    Couleur_Titres();
}

// Removes the picture for this session. The blank path saved makes ChargeImage use the built-in
// one at the next opening.
void FvaduG::MPISup_Click()
{
    Im1->clear();
    m_image.clear();
    MPISup->setEnabled(false);
    MPCoul->setEnabled(false);
    Setting_Save(gSetting, QStringLiteral("BmpVadG"), QString());
    Couleur_Titres();
}

// The colour is kept as a decimal number, the form Form_Load reads back. Cancelling saves the
// unchanged value again.
void FvaduG::MPCoul_Click()
{
    QColorDialog dial(print::ColorFromLong(m_couleur), this);
    dial.setObjectName(QStringLiteral("Dial1"));
    dial.setWindowTitle(TitreFenetre(texte("FVaduG0328tit")));
    ui::ShowModal(&dial);
    if (dial.result() == QDialog::Accepted)
        m_couleur = print::LongFromColor(dial.selectedColor());
    Couleur_Titres();
    Setting_Save(gSetting, QStringLiteral("ColVadG"), QString::number(m_couleur));
}

void FvaduG::Form_Unload()
{
    // An id of 0 means the window closes with no stored account in gClient, for instance when
    // nothing was chosen in a file without a placeholder. The account from opening time is then
    // reloaded, unless there was none.
    if (gClient.Cli_Id == 0) {
        gClient.Cli_Id = m_compteOuverture;
        if (m_compteOuverture != 0)
            Client_FindById(gClient);
    }
    ui::SetMousePointer(gSourisAvant);
    // Every family holds the rows of the owner now current.
    DB_Close();
    Ouvrir_Tables();
}

FvaduG* FvaduG::Ouvre(QWidget* appelant)
{
    if (appelant)
        appelant->hide();
    return OuvreFenetre<FvaduG>();
}
