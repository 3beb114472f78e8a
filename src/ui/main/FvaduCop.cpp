/*
 * Runs the copy of one cellar to a target address and shows its progress and result. Affiche is
 * the way in: it loads the form, runs it modally and returns m_faite, which Copier_Click sets only
 * after a successful copy. The kind of target, worked out once in the constructor, decides whether
 * the administrator fields are shown, checked and used. While the copy runs, m_enCours blocks a
 * second start and the closing of the window.
 */
#include "ui/main/FvaduCop.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Sauvegarde.h"
#include "db/cellar/Copie.h"
#include "platform/adodb/Login.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"

namespace {
constexpr int kLargeurFvaduCop = 7560;
constexpr int kAideFvaduCop = 1221;
constexpr int kSablier = 11;

// The key is the form's name followed by the suffix given, so "0010tit" reads "FvaduCop0010tit".
// The pairs replace marks such as |1 and |2 in the text.
QString TFvaduCop(const char* cle, std::initializer_list<Paire> paires = {})
{
    return Lire_Lang(QStringLiteral("FvaduCop") + QLatin1String(cle), paires);
}
}  // namespace

// Any target without the LocalFile feature counts as a server. m_serveur has to be set before
// creeControles runs, because the layout depends on it.
FvaduCop::FvaduCop(const QString& de, const QString& vers, QWidget* parent)
    : FormBase(QStringLiteral("FvaduCop"), QString(), parent), m_de(de), m_vers(vers),
      m_serveur(!adodb::AddressHas(vers, adodb::Feature::LocalFile))
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    creeControles();
    TailleParDoubleClic();
}

// Stacks the controls downwards with haut as the running position in twips. For a file, haut ends
// at 240 + 450 + 570 + 420 + 1320 = 3000; for a server the frame adds 1980, which gives 4980. The
// buttons sit there and m_hauteur is worked out from it, so a row added above moves all that
// follows.
void FvaduCop::creeControles()
{
    using ui::NouveauControle;
    int haut = 240;
    // Creates a label and its box and stores both through the references passed, so the members
    // are set here. The label sits 45 twips lower than the box to line up with its text.
    auto ligne = [](QWidget* parent, QLabel*& etiquette, QLineEdit*& boite, const char* nomEtiquette,
                    const char* nomBoite, int gauche, int y, int largeur) {
        etiquette = NouveauControle<QLabel>(parent, nomEtiquette, gauche, y + 45, 1800, 285);
        boite = NouveauControle<QLineEdit>(parent, nomBoite, gauche + 1920, y, largeur, 345);
        etiquette->setBuddy(boite);
    };
    ligne(this, LSource, Source, "LSource", "Source", 240, haut, 5160);
    haut += 450;
    ligne(this, LCible, Cible, "LCible", "Cible", 240, haut, 5160);
    haut += 570;
    for (QLineEdit* e : {Source, Cible})
        e->setReadOnly(true);

    // The rows inside the frame are placed relative to the frame, not to the window.
    CadreAdmin = NouveauControle<QGroupBox>(this, "CadreAdmin", 120, haut, 7320, 1860);
    ligne(CadreAdmin, LAdmin, Admin, "LAdmin", "Admin", 120, 360, 4920);
    ligne(CadreAdmin, LMdp, MotDePasse, "LMdp", "MotDePasse", 120, 840, 4920);
    ligne(CadreAdmin, LMdp2, Confirme, "LMdp2", "Confirme", 120, 1320, 4920);
    MotDePasse->setEchoMode(QLineEdit::Password);
    Confirme->setEchoMode(QLineEdit::Password);
    // The frame is created in both cases and only hidden for a file, so Form_Load can fill its
    // controls without testing for null. Its height is then not counted, and the controls below
    // move up.
    if (m_serveur)
        haut += 1980;
    else
        CadreAdmin->hide();

    Progress = NouveauControle<QProgressBar>(this, "Progress", 240, haut, 7080, 300);
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    haut += 420;
    Etat = NouveauControle<QLabel>(this, "Etat", 240, haut, 7080, 1200);
    Etat->setWordWrap(true);
    // Plain text keeps Qt from reading a path or a message as rich text.
    Etat->setTextFormat(Qt::PlainText);
    Etat->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Etat->setTextInteractionFlags(Qt::TextSelectableByMouse);
    haut += 1320;

    Copier = NouveauControle<QPushButton>(this, "Copier", 3720, haut, 1680, 435);
    Annuler = NouveauControle<QPushButton>(this, "Annuler", 5640, haut, 1680, 435);
    setBoutonDefaut(Copier);
    setBoutonAnnuler(Annuler);
    Copier->setDefault(true);
    m_hauteur = haut + 435 + 240 + ui::kCadreHauteurTw;
    connect(Copier, &QPushButton::clicked, this, &FvaduCop::Copier_Click);
    connect(Annuler, &QPushButton::clicked, this, &FvaduCop::Annuler_Click);
}

void FvaduCop::Form_Load()
{
    setHelpContextID(kAideFvaduCop);
    Intitule(this, TFvaduCop("0010tit"));
    LSource->setText(TFvaduCop("0020lab"));
    LCible->setText(TFvaduCop("0030lab"));
    CadreAdmin->setTitle(TFvaduCop("0040lab"));
    LAdmin->setText(TFvaduCop("0050lab"));
    LMdp->setText(TFvaduCop("0060lab"));
    LMdp2->setText(TFvaduCop("0070lab"));
    Copier->setText(TFvaduCop("0080btn"));
    Annuler->setText(TFvaduCop("0090btn"));
    Source->setText(LieuAffiche(m_de));
    Cible->setText(LieuAffiche(m_vers));
    for (QLineEdit* e : {Source, Cible})
        e->setCursorPosition(0);
    // If the address cannot be read the name stays empty, and the focus then goes to that box
    // instead of the password.
    if (m_serveur) {
        // The owner of the database is the first administrator unless the user says otherwise.
        const auto a = adodb::ReadServerAddress(m_vers);
        Admin->setText(a ? a->user : QString());
    }
    strFormTrt = QStringLiteral("FvaduCop");
    for (QWidget* w : std::initializer_list<QWidget*>{LSource, LCible, LAdmin, LMdp, LMdp2})
        ElargitSelonTexte(w);
    ui::SetWindowSizeTw(this, kLargeurFvaduCop, m_hauteur);
    // The controls are registered once the labels are widened and the window has its design size,
    // so those are the positions recorded.
    m_ControlPos.Init(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{LSource, Source, LCible, Cible, CadreAdmin, LAdmin, Admin, LMdp,
                                         MotDePasse, LMdp2, Confirme, Progress, Etat, Copier, Annuler})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvaduCop, m_hauteur);
    if (m_serveur)
        (Admin->text().isEmpty() ? Admin : MotDePasse)->setFocus();
    else
        Copier->setFocus();
}

bool FvaduCop::Form_QueryUnload()
{
    // A copy under way goes to its end: it is whole or leaves nothing.
    return !m_enCours;
}

void FvaduCop::Copier_Click()
{
    // The progress callback runs the event loop while the copy is still on the stack, so this
    // handler must not start a second one.
    if (m_enCours)
        return;
    OptionsCopie options;
    if (m_serveur) {
        // The name is trimmed but the password is taken as typed: spaces at its ends count.
        options.administrateur = Admin->text().trimmed();
        options.motDePasse = MotDePasse->text();
        // Only the first problem is reported, in the order name, password, confirmation, and the
        // focus goes to the box concerned. Nothing has been started or disabled yet, so the user
        // can correct it and press again.
        QLineEdit* champ = nullptr;
        const char* cle = nullptr;
        if (options.administrateur.isEmpty())
            champ = Admin, cle = "0300mes";
        else if (options.motDePasse.isEmpty())
            champ = MotDePasse, cle = "0310mes";
        else if (Confirme->text() != options.motDePasse)
            champ = Confirme, cle = "0320mes";
        if (champ) {
            ui::Beep();
            Etat->setText(TFvaduCop(cle));
            champ->setFocus();
            return;
        }
    }
    // The cellar file the program has open is read beside its own connection.
    options.sourceOuverteIci = adodb::AddressHas(m_de, adodb::Feature::LocalFile);

    m_enCours = true;
    // Disabling the frame also disables the boxes within it.
    for (QWidget* w : std::initializer_list<QWidget*>{CadreAdmin, Copier, Annuler})
        w->setEnabled(false);
    const int souris = ui::MousePointer();
    ui::SetMousePointer(kSablier);
    const int total = TablesDUneCave();
    int faites = 0;
    Progress->setValue(0);
    // The callback captures local variables by reference, so it is valid only during this call. A
    // table counts as done when fin is true; other calls only refresh the row count shown.
    const ResultatCopie r = CopieCave(
        m_de, m_vers,
        [&](const QString& table, qint64 lignes, bool fin) {
            if (fin)
                ++faites;
            Progress->setValue(Progression(total, faites));
            Etat->setText(TFvaduCop(
                "0100lab", {{QStringLiteral("|1"), table}, {QStringLiteral("|2"), QString::number(lignes)}}));
            // Lets the window repaint during the copy while clicks and keys are held back.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        options);
    ui::SetMousePointer(souris);
    // Must be cleared before the Unload below, which Form_QueryUnload would otherwise refuse.
    m_enCours = false;
    for (QWidget* w : std::initializer_list<QWidget*>{CadreAdmin, Copier, Annuler})
        w->setEnabled(true);

    QString texte = TexteResultatCopie(r, m_de, m_vers, TexteCopieProgramme);
    Etat->setText(texte);
    // After a failure the window stays open with its entries kept, so the copy can be tried again,
    // and m_faite stays false.
    if (r.issue != ResultatCopie::Issue::Faite) {
        Progress->setValue(0);
        AffMessage(texte, ui::vbExclamation);
        return;
    }
    Progress->setValue(100);
    // For a server, the message box also gives the administrator's name and the login that goes
    // with it; Etat keeps the shorter text.
    if (m_serveur)
        texte += QStringLiteral("\r\n\r\n") +
                 TFvaduCop("0110lab", {{QStringLiteral("|1"), options.administrateur},
                                       {QStringLiteral("|2"), adodb::AccountLogin(m_vers, options.administrateur)}});
    m_faite = true;
    AffMessage(texte, ui::vbInformation);
    Unload();
}

void FvaduCop::Annuler_Click()
{
    Unload();
}

bool FvaduCop::Affiche(const QString& de, const QString& vers)
{
    FvaduCop f(de, vers);
    f.Load();
    ui::ShowModal(&f);
    if (f.estCharge())
        f.Unload();
    // The form is unloaded by now, but the object lives until the function returns, so its result
    // can still be read.
    return f.faite();
}
