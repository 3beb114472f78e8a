/*
 * Checks whether a newer version of the program is published and, if so, shows the list of
 * changes. FvaduQ waits on a one-shot timer after loading, reads the published number from the
 * program's site and compares it with its own displayed number. When the published one is higher,
 * it opens FvaduQ1, which reads the list of changes and cuts it at the running version's mark. The
 * displayed version and that mark both come from gVersionCourante through Format3.
 */
#include "ui/main/FvaduQ.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "app/Images.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "platform/net/Net.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "ui/main/Lien.h"

namespace {
constexpr int kLargeurQ = 7560;
constexpr int kHauteurQ = 3255;
constexpr int kLargeurQ1 = 13020;
constexpr int kHauteurQ1 = 6705;
constexpr int kDelaiReseau = 60000;

// The number a part starts with (blanks before it ignored); nothing when it
// starts with no digit or does not fit 16 bits.
std::optional<int> Nombre(const QString& partie)
{
    int i = 0;
    while (i < partie.size() && partie[i] == u' ')
        ++i;
    if (i >= partie.size() || !partie[i].isDigit())
        return std::nullopt;
    long v = 0;
    for (; i < partie.size() && partie[i].isDigit(); ++i) {
        v = v * 10 + partie[i].digitValue();
        // Tested at each digit, so v is at most 32767 before the multiplication and cannot
        // overflow. The loop stops at the first other character: "0003 b" reads as 3.
        if (v > 32767)
            return std::nullopt;
    }
    return static_cast<int>(v);
}

QLabel* etiquette(QWidget* parent, const char* nom, int x, int y, int l, int h, Qt::Alignment a)
{
    auto* e = ui::NouveauControle<QLabel>(parent, nom, x, y, l, h);
    e->setAlignment(a | Qt::AlignVCenter);
    return e;
}

// premiere is the format of the first number alone: version 1.2.3 gives "01.02.0003" with "00" and
// "1.02.0003" with "#0".
QString Format3(const NumeroVersion& v, const char* premiere)
{
    return vb::Format(v.majeure, QLatin1String(premiere)) + u'.' + vb::Format(v.mineure, QStringLiteral("00")) +
           u'.' + vb::Format(v.revision, QStringLiteral("0000"));
}
}  // namespace

std::optional<NumeroVersion> LitVersion(const QString& texte)
{
    const QString t = texte.trimmed();
    const int p1 = t.indexOf(u'.');
    const int p2 = p1 < 0 ? -1 : t.indexOf(u'.', p1 + 1);
    if (p2 < 0)
        return std::nullopt;
    const auto a = Nombre(t.left(p1));
    const auto b = Nombre(t.mid(p1 + 1, p2 - p1 - 1));
    // The third part runs to the end of the text, and Nombre stops at its first non-digit: in
    // "01.02.0003.7" the dots at 2 and 5 give 1, 2 and 3.
    const auto c = Nombre(t.mid(p2 + 1));
    if (!a || !b || !c)
        return std::nullopt;
    return NumeroVersion{*a, *b, *c};
}

NumeroVersion gVersionCourante{kVersionMajeure, kVersionMineure, kRevision};

QString VersionCourante()
{
    return Format3(gVersionCourante, "00");
}

int FvaduQ::Delai = 2000;

FvaduQ::FvaduQ(QWidget* parent) : FormBase(QStringLiteral("FvaduQ"), QStringLiteral("Q"), parent)
{
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not
    // take the underline off Label5.
    setMouseTracking(true);
    Label1 = etiquette(this, "Label1", 240, 240, 3480, 300, Qt::AlignRight);
    lblVersion = etiquette(this, "lblVersion", 3840, 240, 3360, 300, Qt::AlignLeft);
    Label3 = etiquette(this, "Label3", 240, 660, 3480, 300, Qt::AlignRight);
    lblNewVers = etiquette(this, "lblNewVers", 3840, 660, 3360, 300, Qt::AlignLeft);
    Label2 = etiquette(this, "Label2", 240, 1140, 6960, 360, Qt::AlignHCenter);
    QFont f = Label2->font();
    f.setBold(true);
    Label2->setFont(f);
    QPalette p = Label2->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(p);
    Label5 = new Lien(this, QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignCenter);
    ui::SetGeometryTw(Label5, 240, 1620, 6960, 300);
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    ui::SetGeometryTw(Fermer, 2880, 2160, 1695, 450);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    setBoutonDefaut(Fermer);
    setBoutonAnnuler(Fermer);
    connect(Fermer, &QPushButton::clicked, this, &FvaduQ::Fermer_Click);
    connect(Label5, &Lien::Click, this, &FvaduQ::Label5_Click);
    connect(Timer1, &QTimer::timeout, this, &FvaduQ::Timer1_Timer);
    TailleParDoubleClic();
}

void FvaduQ::Form_Load()
{
    setHelpContextID(1014);
    Fermer->setText(Lire_Lang(QStringLiteral("FvaduQ0090btn")));
    Label1->setText(Lire_Lang(QStringLiteral("FvaduQ0842lab")));
    Label3->setText(Lire_Lang(QStringLiteral("FvaduQ0844lab")));
    Label2->clear();
    Label5->setText(Lire_Lang(QStringLiteral("FvaduQ0346lab")));
    // The fitted width depends on the text just set and keeps the label's centre; it is settled
    // before m_ControlPos takes the controls.
    Label5->ajusteAuTexte();
    Label5->hide();
    Intitule(this, Lire_Lang(QStringLiteral("FvaduQ0344tit")));
    m_lien = LireRes(1);
    Label5->setToolTip(gInfoBulles ? m_lien : QString());
    Fermer->setToolTip(gInfoBulles ? Lire_Lang(QStringLiteral("FvaduQ0906tip")) : QString());
    ui::SetWindowSizeTw(this, kLargeurQ, kHauteurQ);
    m_ControlPos.Init(this);
    for (QWidget* w : {static_cast<QWidget*>(Fermer), static_cast<QWidget*>(Label1), static_cast<QWidget*>(lblVersion),
                       static_cast<QWidget*>(Label3), static_cast<QWidget*>(lblNewVers), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Label5)})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurQ, kHauteurQ);
    ChargeGeometrie(kHauteurQ, kLargeurQ);
    // Timer1_Timer reads this text back through LitVersion, so it must stay three numbers parted
    // by dots.
    lblVersion->setText(VersionCourante());
    lblNewVers->setText(Lire_Lang(QStringLiteral("FvaduQ0852lab")));
    Timer1->start(Delai);
}

void FvaduQ::Timer1_Timer()
{
    Timer1->stop();
    if (m_fait || !estCharge())
        return;
    // Set before the read, so a second call on the same window returns at once, even after a
    // failed check.
    m_fait = true;
    Label5->hide();
    // The form may be destroyed before the read returns; the QPointer then turns null. It is
    // tested first because estCharge would already touch the dead object.
    QPointer<FvaduQ> garde(this);
    try {
        const QString reponse = net::ReadUrl(gSiteWeb + QStringLiteral("vadu.ver"), kDelaiReseau);
        if (!garde || !estCharge())
            return;
        const auto publiee = LitVersion(reponse);
        if (!publiee)
            throw vb::Error(13, QStringLiteral("Type mismatch"), QStringLiteral("FvaduQ"));
        lblNewVers->setText(Format3(*publiee, "00"));
        repaint();
        const auto courante = LitVersion(lblVersion->text());
        // Numbers compare from major to revision, so 1.10.0 is above 1.9.5. An equal or older
        // published version ends here with a message and the link; a running version that cannot
        // be read goes on to the list.
        if (courante && *publiee <= *courante) {
            Label2->setText(Lire_Lang(QStringLiteral("FvaduQ0700lab")));
            Label5->show();
            return;
        }
        Label5->show();
        FvaduQ1::Affiche();
    } catch (const std::exception&) {
        if (garde && estCharge())
            AffMessage(Lire_Lang(QStringLiteral("FvaduQ0846mes")), 16);
    }
}

void FvaduQ::Label5_Click()
{
    ui::ShellOpen(m_lien);
}

void FvaduQ::Fermer_Click()
{
    Unload();
}

bool FvaduQ::Form_QueryUnload()
{
    net::Cancel();
    Timer1->stop();
    SauveGeometrie();
    return true;
}

void FvaduQ::Form_Unload()
{
    // Affiche marks the form it allocates, since it keeps no pointer to it. deleteLater waits for
    // the event loop, so the unload still running finishes on a live object.
    if (property("detruire").toBool())
        deleteLater();
}

void FvaduQ::Form_Activate()
{
    RetablitPlace();
}

void FvaduQ::mouseMoveEvent(QMouseEvent* e)
{
    // Reached when the mouse is on the window rather than on the link, which keeps its own moves
    // while enabled.
    Label5->souligne(false);
    FormBase::mouseMoveEvent(e);
}

void FvaduQ::Affiche()
{
    auto* f = new FvaduQ;
    f->setProperty("detruire", true);
    f->Load();
    f->show();
}

// ---- list of changes ---------------------------------------------------------

FvaduQ1::FvaduQ1(QWidget* parent) : FormBase(QStringLiteral("FvaduQ1"), QString(), parent)
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(DessineChateau(80, 110)));
    ui::SetGeometryTw(Image1, 11010, 240, 1200, 1650);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::SetGeometryTw(Text1, 240, 240, 9960, 5640);
    Selection = new QPushButton(this);
    Selection->setObjectName(QStringLiteral("Selection"));
    ui::SetGeometryTw(Selection, 10380, 4320, 2460, 450);
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    ui::SetGeometryTw(Fermer, 10380, 5040, 2460, 450);
    setBoutonAnnuler(Fermer);
    connect(Fermer, &QPushButton::clicked, this, [this] { Unload(); });
    connect(Selection, &QPushButton::clicked, this, &FvaduQ1::Selection_Click);
    TailleParDoubleClic();
}

void FvaduQ1::Form_Load()
{
    setHelpContextID(1014);
    Fermer->setText(Lire_Lang(QStringLiteral("FvaduQ10090btn")));
    Intitule(this, Lire_Lang(QStringLiteral("FvaduQ10344tit")));
    ui::SetWindowSizeTw(this, kLargeurQ1, kHauteurQ1);
    m_ControlPos.Init(this);
    for (QWidget* w : {static_cast<QWidget*>(Fermer), static_cast<QWidget*>(Text1), static_cast<QWidget*>(Image1),
                       static_cast<QWidget*>(Selection)})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurQ1, kHauteurQ1);
    ChargeGeometrie(kHauteurQ1, kLargeurQ1);
}

void FvaduQ1::Montre(const QString& liste)
{
    m_liste = liste;
    const QString marque = Format3(gVersionCourante, "#0");
    // One-based position, 0 when the mark is absent. From 9 up, the text is cut 8 characters ahead
    // of the mark: found at index 108, position is 109 and left(100) is kept. Below 9, absent mark
    // included, the whole list is shown and the button hidden.
    const int position = liste.indexOf(marque) + 1;
    if (position >= 9) {
        m_courte = liste.left(position - 9) + QStringLiteral("\r\n...");
        Text1->setPlainText(m_courte);
        Selection->setText(Lire_Lang(QStringLiteral("FvaduQ11490btn")));
        Selection->show();
    } else {
        m_courte = liste;
        Text1->setPlainText(liste);
        Selection->setText(Lire_Lang(QStringLiteral("FvaduQ11488btn")));
        Selection->hide();
    }
    Text1->setReadOnly(true);
}

void FvaduQ1::Selection_Click()
{
    // The caption is the only record of which text is shown, so the two captions must differ in
    // every language; if they were equal, the whole list could not be reached.
    const QString entiere = Lire_Lang(QStringLiteral("FvaduQ11488btn"));
    if (Selection->text() != entiere) {
        Selection->setText(entiere);
        Text1->setPlainText(m_liste);
    } else {
        Selection->setText(Lire_Lang(QStringLiteral("FvaduQ11490btn")));
        Text1->setPlainText(m_courte);
    }
}

bool FvaduQ1::Form_QueryUnload()
{
    SauveGeometrie();
    return true;
}

void FvaduQ1::Affiche()
{
    FvaduQ1 f;
    f.Load();
    try {
        const QString section = strFormTrt;
        const QString adresse = gSiteWeb + Lire_Lang(QStringLiteral("Lang0366lnk")).trimmed();
        strFormTrt = section;
        f.Montre(net::ReadUrl(adresse, kDelaiReseau));
    } catch (...) {
        // The list is read before anything shows, so a failure leaves no empty window: the form is
        // unloaded and the error goes on to the caller.
        f.Unload();
        throw;
    }
    ui::ShowModal(&f);
    if (f.estCharge())
        f.Unload();
}
