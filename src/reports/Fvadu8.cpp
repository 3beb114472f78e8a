/*
 * Asks for the period of a movement report, stores it in shared globals and opens the next window.
 * Option1 stands for everything from the earliest movement to today and keeps the date boxes
 * disabled; Option2 enables them so that a first and a last day can be typed. OK_Click reads the
 * boxes through LitDate, or asks the database for the start, then fills the global dates and their
 * copies before it calls gSuite, so the period is in place when the next window opens. Day-first
 * or month-first order follows gFmtDate, both for the labels and for the reading.
 */
#include "reports/Fvadu8.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <cmath>

#include "app/OuvreFenetres.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "db/access/Client.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Fvadu5.h"
#include "reports/Fvadu6.h"
#include "reports/Requetes.h"

using ui::SetGeometryTw;

namespace {
constexpr int kLargeurFvadu8 = 9285;
constexpr int kHauteurFvadu8 = 4170;
const QString kMasqueFvadu8 = QStringLiteral("__/__/____");

void SuiteParDefautFvadu8(bool rapport)
{
    if (rapport)
        OuvrirFvadu5();
    else
        OuvrirFvadu6();
}
}  // namespace

// One pointer serves all instances of the window, so a replacement stays in force until the
// default is put back.
void (*Fvadu8::gSuite)(bool) = SuiteParDefautFvadu8;

Fvadu8::Fvadu8(QWidget* parent) : FenetreEtat(QStringLiteral("Fvadu8"), QStringLiteral("8"), parent)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    creeControles();
}

void Fvadu8::creeControles()
{
    Label2 = Etiquette("Label2", 0, 90, 9015, 885, Qt::AlignCenter);
    Label2->setFont(ui::Police(QStringLiteral("Tahoma"), 21.75, true, true));
    Label2->setStyleSheet(QStringLiteral("color: red"));
    TailleParDoubleClic({Label2});
    Option1 = new QRadioButton(this);
    Option1->setObjectName(QStringLiteral("Option1"));
    SetGeometryTw(Option1, 120, 1260, 915, 345);
    Option2 = new QRadioButton(this);
    Option2->setObjectName(QStringLiteral("Option2"));
    SetGeometryTw(Option2, 120, 1890, 1965, 375);
    // The flag comes in by reference and the connected lambda goes on using it after this function
    // returns, so it must be a member such as m_saisieDu, not a local variable.
    auto boite = [this](const char* nom, int l, int w, bool& saisie) {
        auto* b = ui::NouveauControle<QLineEdit>(this, nom, l, 1890, w, 360);
        b->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
        // The mask is set before textChanged is connected, so this first text does not start the
        // typing aid.
        b->setText(kMasqueFvadu8);
        b->installEventFilter(this);
        connect(b, &QLineEdit::textChanged, this, [this, b, &saisie] {
            // If SaisieDate changes the text, textChanged fires again inside the call; the flag
            // makes that nested call return at once. Each box has its own flag, while m_chargement
            // silences both during Form_Load.
            if (m_chargement || saisie)
                return;
            saisie = true;
            SaisieDate(b, 2);
            saisie = false;
        });
        return b;
    };
    DTdu = boite("DTdu", 3690, 1155, m_saisieDu);
    Label1 = Etiquette("Label1", 3690, 2280, 1155, 225, Qt::AlignCenter);
    Label4 = Etiquette("Label4", 5490, 1950, 1755, 255, Qt::AlignRight);
    DTau = boite("DTau", 7260, 1245, m_saisieAu);
    Label7 = Etiquette("Label7", 7260, 2280, 1245, 225, Qt::AlignCenter);
    auto bouton = [this](const char* nom, int l) { return Bouton(nom, l, 3000, 1155); };
    OK = bouton("OK", 5070);
    OK->setDefault(true);
    setBoutonDefaut(OK);
    Fermer = bouton("Fermer", 7320);
    setBoutonAnnuler(Fermer);
    connect(Option1, &QRadioButton::clicked, this, &Fvadu8::Option1_Click);
    connect(Option2, &QRadioButton::clicked, this, &Fvadu8::Option2_Click);
    connect(OK, &QPushButton::clicked, this, &Fvadu8::OK_Click);
    connect(Fermer, &QPushButton::clicked, this, &Fvadu8::Fermer_Click);
}

void Fvadu8::Form_Load()
{
    Intitule(this, NomFenetre(nom()), Client_Noms());
    Label2->setText(Lire_Lang(QStringLiteral("0262tit")));
    Option1->setText(Lire_Lang(QStringLiteral("0264lab")));
    Option2->setText(Lire_Lang(QStringLiteral("0266lab")));
    const QString format = Lire_Lang(gFmtDate == u"E" ? QStringLiteral("0464lab") : QStringLiteral("0358lab"));
    Label1->setText(format);
    Label7->setText(format);
    Label4->setText(Lire_Lang(QStringLiteral("0470lab")));
    OK->setText(Lire_Lang(QStringLiteral("0150btn")));
    Fermer->setText(Lire_Lang(QStringLiteral("0090btn")));
    if (gInfoBulles) {
        Option1->setToolTip(Lire_Lang(QStringLiteral("0966tip")));
        Option2->setToolTip(Lire_Lang(QStringLiteral("0968tip")));
        DTdu->setToolTip(Lire_Lang(QStringLiteral("0970tip")));
        DTau->setToolTip(Lire_Lang(QStringLiteral("0972tip")));
        OK->setToolTip(Lire_Lang(QStringLiteral("0162tip")));
        Fermer->setToolTip(Lire_Lang(QStringLiteral("0906tip")));
    }
    ui::SetWindowSizeTw(this, kLargeurFvadu8, kHauteurFvadu8);
    // The two texts below are set by code, not typed, so the typing aid is kept off while they
    // change.
    m_chargement = true;
    DTau->setText(vb::FormatDate(vb::Date(), gFmtDate == u"E" ? QStringLiteral("dd/mm/yyyy")
                                                                 : QStringLiteral("mm/dd/yyyy")));
    // The first day is left as the bare mask, which LitDate refuses because it holds no digits:
    // with Option2 a first date has to be typed before OK goes through.
    DTdu->setText(kMasqueFvadu8);
    m_chargement = false;
    m_ControlPos.Init(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Option1, Option2, DTdu, Label1, Label4, DTau, Label7,
                                                      OK, Fermer})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvadu8, kHauteurFvadu8);
    ChargeGeometrie(kHauteurFvadu8, kLargeurFvadu8);
    // setChecked does not emit clicked, so Option1_Click is called directly to bring the boxes
    // into line with the checked option.
    Option1->setChecked(true);
    Option1_Click();
    setHelpContextID(1003);
}

// The boxes are disabled but keep their text, so going back to Option2 finds the dates as they
// were. With nothing left to type, the focus goes to OK.
void Fvadu8::Option1_Click()
{
    for (QWidget* w : std::initializer_list<QWidget*>{DTdu, DTau, Label1, Label7})
        w->setEnabled(false);
    OK->setFocus();
}

void Fvadu8::Option2_Click()
{
    for (QWidget* w : std::initializer_list<QWidget*>{DTdu, DTau, Label1, Label7})
        w->setEnabled(true);
    DTdu->setFocus();
}

// Reads ten characters in the order given by gFmtDate. With "E", "31/12/2020" gives day 31 and
// month 12; in the other order the same text gives month 31, which QDate rejects. On failure the
// result is false and date is left untouched, so callers must test the result first.
bool Fvadu8::LitDate(QLineEdit* boite, double& date) const
{
    const QString t = vb::Trim(boite->text());
    // The length is tested first: the indexes below, up to 9, need all ten characters.
    if (t.size() != 10 || t[2] != u'/' || t[5] != u'/')
        return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!t[i].isDigit())
            return false;
    const int a = t.mid(0, 2).toInt(), b = t.mid(3, 2).toInt(), annee = t.mid(6, 4).toInt();
    const int jour = gFmtDate == u"E" ? a : b;
    const int mois = gFmtDate == u"E" ? b : a;
    const QDate d(annee, mois, jour);
    // isValid also refuses days that a month lacks, such as 30 February, which the digit test lets
    // through.
    if (!d.isValid() || annee < 1800)
        return false;
    date = vb::toOle(d);
    return true;
}

void Fvadu8::OK_Click()
{
    if (Option2->isChecked()) {
        // Each box must hold a day of the calendar, from 1800 on and not after today.
        for (QLineEdit* b : {DTdu, DTau}) {
            double d = 0;
            // Today itself is accepted. The first box that fails gets the focus with its text
            // selected, and the window stays open.
            if (!LitDate(b, d) || d > vb::Date()) {
                AffMessage(Lire_Lang(QStringLiteral("0270mes")), ui::vbCritical);
                b->setFocus();
                b->selectAll();
                return;
            }
            (b == DTdu ? gDateDebut : gDateFin) = d;
        }
    } else {
        // Modes "1", "3" and "A" take their start from Entree_GetPeriod and the others from
        // Sortie_GetPeriod. Both are called for their effect on gDateDebut, so today's date must
        // be set before the call, not after.
        const bool entrees = gModeEtat == u"1" || gModeEtat == u"3" || gModeEtat == u"A";
        // The owner's earliest movement of the report's kind; today without any.
        gDateDebut = vb::Date();
        if (entrees)
            Entree_GetPeriod();
        else
            Sortie_GetPeriod();
        // Drops the time of day, so the period starts with the whole first day: 43831.75, six in
        // the evening of 1 January 2020, becomes 43831.
        gDateDebut = std::floor(gDateDebut);
        gDateFin = vb::Date();
    }
    // The same two days are also kept as whole day numbers. FvaduA puts months or years in
    // gRefDebut and gRefFin, so their unit depends on the window that filled them last.
    gRefDebut = static_cast<int32_t>(std::floor(gDateDebut));
    gRefFin = static_cast<int32_t>(std::floor(gDateFin));
    gDateDebutEtat = gDateDebut;
    gDateFinEtat = gDateFin;
    // Shown while the report reads its rows (and tells how far it went) until
    // the report's window shows.
    const CedeALOuverture cede(this);
    // Modes "1" and "2" pass true and go straight to the report; mode "3", for instance, passes
    // false and opens the criteria window first. The local object cede lives until this call
    // returns.
    gSuite(gModeEtat == u"1" || gModeEtat == u"2");
}

void Fvadu8::Fermer_Click()
{
    Unload();
}

bool Fvadu8::Form_QueryUnload()
{
    SauveGeometrie();
    return true;
}

bool Fvadu8::eventFilter(QObject* o, QEvent* e)
{
    // A box taking the focus selects its whole date, so that typing starts it
    // again (once the click that gave the focus has placed the caret).
    if ((o == DTdu || o == DTau) && e->type() == QEvent::FocusIn) {
        auto* b = static_cast<QLineEdit*>(o);
        // The delay of zero runs the selection once the pending events are handled. The box is
        // also the timer's context object, so nothing runs if it is destroyed meanwhile. Ten is
        // the length of a full date.
        QTimer::singleShot(0, b, [b] { b->setSelection(0, 10); });
    }
    // The event is passed on in every case, since the box still needs it to take the focus
    // normally.
    return FormBase::eventFilter(o, e);
}

void OuvrirFvadu8(QWidget* parent)
{
    OuvreEtat<Fvadu8>(parent);
}
