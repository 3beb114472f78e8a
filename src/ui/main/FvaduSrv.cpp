/*
 * Asks for the address of a database on a server and returns it, or an empty string when
 * cancelled. Demande loads the form, fills the fields from the initial address and runs it
 * modally. AdresseSaisie is the one place where the fields are checked and turned into an address;
 * the displayed address, the login test and OK all use it. The host decides whether encryption can
 * be chosen and, until the user picks a mode, which one is proposed; the mode in turn decides
 * whether a certificate authority can be given. The password travels apart from the address.
 */
#include "ui/main/FvaduSrv.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Nombres.h"
#include "db/Connexion.h"
#include "platform/adodb/Login.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"

namespace {
constexpr int kLargeurFvaduSrv = 8400;
constexpr int kHauteurFvaduSrv = 7320;
constexpr int kAideFvaduSrv = 1221;
// The encryption modes offered, strongest first, with the key of their caption.
const std::pair<const char*, const char*> kModes[] = {
    {"verify-full", "FvaduSrv0201lab"}, {"verify-ca", "FvaduSrv0202lab"}, {"require", "FvaduSrv0203lab"},
    {"prefer", "FvaduSrv0204lab"},      {"disable", "FvaduSrv0205lab"},
};
constexpr FormeNombre kFormePort{1, 65535, 0, true, false, false, true};

QString TFvaduSrv(const char* cle, std::initializer_list<Paire> paires = {})
{
    return Lire_Lang(QStringLiteral("FvaduSrv") + QLatin1String(cle), paires);
}

}  // namespace

FvaduSrv::FvaduSrv(QWidget* parent) : FormBase(QStringLiteral("FvaduSrv"), QString(), parent)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    creeControles();
    TailleParDoubleClic();
}

void FvaduSrv::creeControles()
{
    using ui::NouveauControle;
    // haut runs down the form in twips: five rows of 450 from 240 bring the check box to 2490,
    // then the frame comes at 2940, the address at 4440 and the buttons at 6210. A row inserted
    // shifts all that follows, and kHauteurFvaduSrv must still hold it.
    int haut = 240;
    auto ligne = [this, &haut](QLabel*& etiquette, QLineEdit*& boite, const char* nomEtiquette,
                               const char* nomBoite, int largeur = 5520) {
        etiquette = NouveauControle<QLabel>(this, nomEtiquette, 240, haut + 45, 2400, 285);
        boite = NouveauControle<QLineEdit>(this, nomBoite, 2640, haut, largeur, 345);
        etiquette->setBuddy(boite);
        haut += 450;
    };
    ligne(LHote, Hote, "LHote", "Hote");
    ligne(LPort, Port, "LPort", "Port", 1200);
    Port->setPlaceholderText(QStringLiteral("5432"));
    ligne(LBase, Base, "LBase", "Base");
    ligne(LUtil, Utilisateur, "LUtil", "Utilisateur");
    ligne(LMdp, MotDePasse, "LMdp", "MotDePasse");
    MotDePasse->setEchoMode(QLineEdit::Password);
    Retenir = NouveauControle<QCheckBox>(this, "Retenir", 2640, haut, 5520, 300);
    haut += 450;

    CadreTls = NouveauControle<QGroupBox>(this, "CadreTls", 120, haut, 8160, 1380);
    LSsl = NouveauControle<QLabel>(CadreTls, "LSsl", 120, 405, 2400, 285);
    Ssl = NouveauControle<QComboBox>(CadreTls, "Ssl", 2520, 360, 5520, 345);
    LSsl->setBuddy(Ssl);
    LCa = NouveauControle<QLabel>(CadreTls, "LCa", 120, 885, 2400, 285);
    Ca = NouveauControle<QLineEdit>(CadreTls, "Ca", 2520, 840, 5040, 345);
    LCa->setBuddy(Ca);
    ChoixCa = NouveauControle<QPushButton>(CadreTls, "ChoixCa", 7620, 840, 420, 345);
    ChoixCa->setText(QStringLiteral("..."));
    haut += 1500;

    ligne(LAdresse, Adresse, "LAdresse", "Adresse");
    Adresse->setReadOnly(true);
    Resultat = NouveauControle<QLabel>(this, "Resultat", 240, haut, 7920, 1200);
    Resultat->setWordWrap(true);
    // The outcome can hold names typed by the user; as plain text, none of it is taken for markup.
    Resultat->setTextFormat(Qt::PlainText);
    Resultat->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Resultat->setTextInteractionFlags(Qt::TextSelectableByMouse);
    haut += 1320;

    Tester = NouveauControle<QPushButton>(this, "Tester", 240, haut, 1800, 435);
    OK = NouveauControle<QPushButton>(this, "OK", 4560, haut, 1680, 435);
    Annuler = NouveauControle<QPushButton>(this, "Annuler", 6480, haut, 1680, 435);
    setBoutonDefaut(OK);
    setBoutonAnnuler(Annuler);
    OK->setDefault(true);

    // textEdited comes only from typing, so filling these boxes by code does not emit it. The
    // password is not listed because the address does not hold it.
    for (QLineEdit* e : {Hote, Port, Base, Utilisateur, Ca})
        connect(e, &QLineEdit::textEdited, this, [this] { MontreAdresse(); });
    connect(Hote, &QLineEdit::textChanged, this, &FvaduSrv::Hote_Change);
    // activated comes only from the user's pick, not from setCurrentIndex, so a mode proposed by
    // Ssl_Choisit is not mistaken for a choice.
    connect(Ssl, &QComboBox::activated, this, [this] {
        m_sslChoisi = true;
        Ssl_Click();
    });
    connect(ChoixCa, &QPushButton::clicked, this, &FvaduSrv::ChoixCa_Click);
    connect(Tester, &QPushButton::clicked, this, &FvaduSrv::Tester_Click);
    connect(OK, &QPushButton::clicked, this, &FvaduSrv::OK_Click);
    connect(Annuler, &QPushButton::clicked, this, &FvaduSrv::Annuler_Click);
}

void FvaduSrv::Form_Load()
{
    setHelpContextID(kAideFvaduSrv);
    Intitule(this, TFvaduSrv("0010tit"));
    LHote->setText(TFvaduSrv("0020lab"));
    LPort->setText(TFvaduSrv("0030lab"));
    LBase->setText(TFvaduSrv("0040lab"));
    LUtil->setText(TFvaduSrv("0050lab"));
    LMdp->setText(TFvaduSrv("0060lab"));
    Retenir->setText(TFvaduSrv("0070lab"));
    CadreTls->setTitle(TFvaduSrv("0080lab"));
    LSsl->setText(TFvaduSrv("0090lab"));
    LCa->setText(TFvaduSrv("0110lab"));
    LAdresse->setText(TFvaduSrv("0120lab"));
    Tester->setText(TFvaduSrv("0130btn"));
    OK->setText(TFvaduSrv("0140btn"));
    Annuler->setText(TFvaduSrv("0150btn"));
    ChoixCa->setToolTip(gInfoBulles ? TFvaduSrv("0160tip") : QString());
    {
        const QSignalBlocker b(Ssl);
        Ssl->clear();
        // The mode is stored as item data, so looking it up and writing the address do not depend
        // on the caption's language.
        for (const auto& [mode, cle] : kModes)
            Ssl->addItem(Lire_Lang(QLatin1String(cle)), QLatin1String(mode));
    }
    strFormTrt = QStringLiteral("FvaduSrv");
    for (QWidget* w : std::initializer_list<QWidget*>{LHote, LPort, LBase, LUtil, LMdp, LSsl, LCa, LAdresse})
        ElargitSelonTexte(w);
    ui::SetWindowSizeTw(this, kLargeurFvaduSrv, kHauteurFvaduSrv);
    m_ControlPos.Init(this);
    for (QWidget* w : std::initializer_list<QWidget*>{
             LHote,   Hote,       LPort,   Port,     LBase,  Base, LUtil,  Utilisateur,
             LMdp,    MotDePasse, Retenir, CadreTls, LSsl,   Ssl,  LCa,    Ca,
             ChoixCa, LAdresse,   Adresse, Resultat, Tester, OK,   Annuler})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvaduSrv, kHauteurFvaduSrv);
    // Settles the proposed mode and the enabled fields even when Remplit later gets an address it
    // cannot read and changes nothing.
    Hote_Change();
}

void FvaduSrv::Remplit(const QString& adresse)
{
    const auto a = adodb::ReadServerAddress(adresse);
    if (!a)
        return;
    // One box serves for both; AdresseSaisie tells them apart by the leading slash.
    Hote->setText(a->socketFolder.isEmpty() ? a->host : a->socketFolder);
    Port->setText(a->port > 0 ? QString::number(a->port) : QString());
    Base->setText(a->database);
    Utilisateur->setText(a->user);
    Ca->setText(a->sslrootcert);
    // A mode written in the address counts as a choice and survives a change of host; without one,
    // the default follows the host.
    m_sslChoisi = !a->sslmode.isEmpty();
    Ssl_Choisit(a->sslmode.isEmpty() ? adodb::DefaultSslMode(*a) : a->sslmode);
    // A change of the host's text already ran this, but before the other fields were filled; this
    // run settles the mode and the address on complete fields.
    Hote_Change();
}

std::optional<adodb::ServerAddress> FvaduSrv::AdresseSaisie(QString* refus, QWidget** champ) const
{
    // Both outputs are optional: MontreAdresse asks without them and turns a refusal into a blank
    // address.
    auto non = [&](const char* cle, QWidget* w) -> std::optional<adodb::ServerAddress> {
        if (refus)
            *refus = TFvaduSrv(cle);
        if (champ)
            *champ = w;
        return std::nullopt;
    };
    adodb::ServerAddress a;
    const QString hote = Hote->text().trimmed();
    if (hote.isEmpty())
        return non("0300mes", Hote);
    // "/tmp" is taken as a socket folder; "[::1]" gives the host ::1, its brackets dropped.
    if (hote.startsWith(u'/'))
        a.socketFolder = hote;
    else
        a.host = hote.startsWith(u'[') && hote.endsWith(u']') ? hote.mid(1, hote.size() - 2) : hote;
    const NombreLu port = LitNombre(Port->text(), kFormePort);
    // A blank port is accepted and becomes 0, which Remplit shows as blank again; other text that
    // does not read as a port is refused.
    if (!port.ok() && !port.vide)
        return non("0330mes", Port);
    a.port = port.vide ? 0 : int(port.valeur);
    a.database = Base->text().trimmed();
    if (a.database.isEmpty())
        return non("0310mes", Base);
    a.user = Utilisateur->text().trimmed();
    if (a.user.isEmpty())
        return non("0320mes", Utilisateur);
    // A socket address carries no encryption settings. Ca is enabled only in the verify modes, so
    // a path left in the greyed box stays out of the address.
    if (a.socketFolder.isEmpty()) {
        a.sslmode = Ssl->currentData().toString();
        if (Ca->isEnabled())
            a.sslrootcert = Ca->text().trimmed();
    }
    return a;
}

void FvaduSrv::MontreAdresse()
{
    const auto a = AdresseSaisie();
    Adresse->setText(a ? adodb::WriteServerAddress(*a) : QString());
    Adresse->setCursorPosition(0);
}

void FvaduSrv::Ssl_Choisit(const QString& mode)
{
    const int i = Ssl->findData(mode);
    if (i >= 0)
        Ssl->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, so the dependent fields are updated by hand; a mode
    // missing from kModes leaves the selection as it was.
    Ssl_Click();
}

void FvaduSrv::Hote_Change()
{
    adodb::ServerAddress a;
    const QString hote = Hote->text().trimmed();
    (hote.startsWith(u'/') ? a.socketFolder : a.host) = hote;
    // A socket on this machine is never encrypted: nothing to choose then.
    const bool socket = !a.socketFolder.isEmpty();
    // Must come before Ssl_Click, which both branches below reach and which reads whether Ssl is
    // enabled.
    LSsl->setEnabled(!socket);
    Ssl->setEnabled(!socket);
    if (!m_sslChoisi)
        Ssl_Choisit(adodb::DefaultSslMode(a));
    else
        Ssl_Click();
}

void FvaduSrv::Ssl_Click()
{
    // The certificate authority serves only where the certificate is checked.
    const QString mode = Ssl->currentData().toString();
    const bool verifie = Ssl->isEnabled() && mode.startsWith(QLatin1String("verify"));
    LCa->setEnabled(verifie);
    Ca->setEnabled(verifie);
    ChoixCa->setEnabled(verifie);
    MontreAdresse();
}

void FvaduSrv::ChoixCa_Click()
{
    const QString choisi =
        ui::GetOpenFileName(TitreFenetre(TFvaduSrv("0160tip")), Ca->text(), TFvaduSrv("0170lab"));
    if (choisi.isEmpty())
        return;
    // setText does not emit textEdited, hence the explicit refresh that follows.
    Ca->setText(choisi);
    MontreAdresse();
}

void FvaduSrv::Tester_Click()
{
    QString refus;
    QWidget* champ = nullptr;
    const auto a = AdresseSaisie(&refus, &champ);
    if (!a) {
        Resultat->setText(refus);
        if (champ)
            champ->setFocus();
        return;
    }
    const QString adresse = adodb::WriteServerAddress(*a);
    Resultat->setText(TFvaduSrv("0500lab"));
    // The login runs inside this handler, before the event loop could paint the message.
    Resultat->repaint();
    const int souris = ui::MousePointer();
    ui::SetMousePointer(11);
    // The login, then the program's own connection, must go through.
    const adodb::LoginCheck essai = adodb::TryLogin(adresse, MotDePasse->text());
    ui::SetMousePointer(souris);
    if (essai.failure == adodb::LoginFailure::None) {
        // A version of 160003 gives 160003 / 10000 = 16 and a remainder of 3, shown as "16.3".
        const int v = essai.serverVersion;
        Resultat->setText(
            TFvaduSrv("0400lab", {{QStringLiteral("|1"), QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000)},
                          {QStringLiteral("|2"), a->user},
                          {QStringLiteral("|3"), a->database}}));
        return;
    }
    Resultat->setText(TexteEchecServeur(adresse, essai));
}

void FvaduSrv::OK_Click()
{
    QString refus;
    QWidget* champ = nullptr;
    const auto a = AdresseSaisie(&refus, &champ);
    if (!a) {
        // Said where the test's outcome shows, the field to fill given the keyboard.
        ui::Beep();
        Resultat->setText(refus);
        if (champ)
            champ->setFocus();
        return;
    }
    const QString adresse = adodb::WriteServerAddress(*a);
    const QString motDePasse = MotDePasse->text();
    // An empty password is not retained; when retaining fails, the window stays open and no
    // address is chosen.
    if (Retenir->isChecked() && !motDePasse.isEmpty() && !RetientMotDePasseOuDit(*a, motDePasse))
        return;
    // Kept in memory for this session, never in the address nor the settings.
    adodb::SetSessionPassword(adresse, motDePasse);
    // Set only here, once the checks have passed, so closing the window any other way returns an
    // empty string. A successful test is not required.
    m_adresse = adresse;
    Unload();
}

void FvaduSrv::Annuler_Click()
{
    m_adresse.clear();
    Unload();
}

QString FvaduSrv::Demande(const QString& initiale)
{
    FvaduSrv f;
    f.Load();
    // Load comes first: Form_Load fills the list in which Remplit looks up the address's mode.
    f.Remplit(initiale);
    ui::ShowModal(&f);
    if (f.estCharge())
        f.Unload();
    return f.adresse();
}
