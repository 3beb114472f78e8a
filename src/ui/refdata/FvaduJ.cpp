#include "ui/refdata/FvaduJ.h"

#include <QtCore/QDate>
#include <QtCore/QEvent>
#include <algorithm>
#include <optional>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/Nombres.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "app/EcritureReprise.h"
#include "db/access/Devise.h"
#include "platform/ui/ListeEntiere.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "ui/refdata/FenetreRef.h"

using refdata::texte;
using ui::SetGeometryTw;

namespace {
constexpr int kLargeurFvaduJ = 6390;
constexpr int kHauteurFvaduJ = 3960;
// The code of a list entry, beside the row it names.
constexpr int kCodeFvaduJ = Qt::UserRole + 1;
}  // namespace

QString DateEffet(const QString& t, const QString& ordre)
{
    if (t == QLatin1String("00/00/0000"))
        return QStringLiteral("00000000");
    if (t.size() != 10 || t[2] != u'/' || t[5] != u'/')
        return {};
    const QString a = t.mid(6, 4);
    const QString m = ordre == QLatin1String("U") ? t.left(2) : t.mid(3, 2);
    const QString j = ordre == QLatin1String("U") ? t.mid(3, 2) : t.left(2);
    bool ok1, ok2, ok3;
    const QDate d(a.toInt(&ok1), m.toInt(&ok2), j.toInt(&ok3));
    if (!ok1 || !ok2 || !ok3 || !d.isValid())
        return {};
    return a + m + j;
}

QString DateEffetAffichee(const QString& d, const QString& ordre)
{
    return Devise_DateAffichee(d, ordre);
}

FvaduJ::FvaduJ(QWidget* parent)
    : FenetreRef(QStringLiteral("FvaduJ"), QStringLiteral("J"), parent, kLargeurFvaduJ, kHauteurFvaduJ)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    auto etiquette = [this](QLabel*& l, const char* n, int t) { l = Etiquette(n, 120, t, 1920, 330); };
    auto boite = [this](QLineEdit*& b, const char* n, int t, int w) {
        b = Boite(n, 2160, t, w, 330);
        b->setStyleSheet(QStringLiteral("background-color: palette(tool-tip-base);"));
    };
    etiquette(Label1, "Label1", 240);
    CDev = new QComboBox(this);
    CDev->setObjectName(QStringLiteral("CDev"));
    CDev->setEditable(true);
    CDev->setInsertPolicy(QComboBox::NoInsert);
    CDev->setStyleSheet(QStringLiteral("background-color: palette(tool-tip-base);"));
    SetGeometryTw(CDev, 2160, 240, 1320, 330);
    // Wide enough for a code and its date of effect, closed too.
    ui::ElargitListePour(CDev, Devise_EntreeModele());
    etiquette(Label2, "Label2", 690);
    boite(LDev, "LDev", 690, 3960);
    etiquette(Label3, "Label3", 1140);
    // Wide enough for a rate with every decimal it has.
    boite(Taux, "Taux", 1140, 1800);
    SelectionneAuFocus({Taux});
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetGeometryTw(Label4, 4080, 1170, 2160, 450);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    SetGeometryTw(Check1, 2160, 1590, 3960, 330);
    etiquette(Label5, "Label5", 2040);
    boite(DVal, "DVal", 2040, 1320);
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setAlignment(Qt::AlignCenter);
    SetGeometryTw(Label6, 2040, 2400, 1560, 285);
    Enreg = new QPushButton(this);
    Enreg->setObjectName(QStringLiteral("Enreg"));
    Enreg->setDefault(true);
    Enreg->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    SetGeometryTw(Enreg, 2160, 2880, 1800, 450);
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    Fermer->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    SetGeometryTw(Fermer, 4200, 2880, 1800, 450);
    FormName = new QLabel(QStringLiteral("FvaduJ"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    SetGeometryTw(FormName, 120, 3000, 975, 225);
    FormName->hide();

    // A typed code stays typed: leaving the box or Enter must not silently turn
    // it into the row of the same code, which the save would then overwrite.
    CDev->setCompleter(nullptr);
    disconnect(CDev->lineEdit(), &QLineEdit::editingFinished, CDev, nullptr);
    disconnect(CDev->lineEdit(), &QLineEdit::returnPressed, CDev, nullptr);
    connect(CDev, &QComboBox::activated, this, [this](int i) {
        m_choix = i;
        CDev_Click();
    });
    // A code typed means no entry chosen: a new currency.
    connect(CDev->lineEdit(), &QLineEdit::textEdited, this, [this] {
        // What a chosen row filled in is that row's, not the new code's.
        if (m_choix >= 0)
            VideBoites();
        m_choix = -1;
        m_devId = 0;
        Enreg->setEnabled(true);
    });
    connect(CDev->lineEdit(), &QLineEdit::editingFinished, this, &FvaduJ::CDev_Tape);
    Taux->installEventFilter(this);
    DVal->installEventFilter(this);
    connect(DVal, &QLineEdit::textChanged, this, &FvaduJ::DVal_Change);
    connect(Enreg, &QPushButton::clicked, this, &FvaduJ::Enreg_Click);
    connect(Fermer, &QPushButton::clicked, this, &QWidget::close);
    setBoutonDefaut(Enreg);
    setBoutonAnnuler(Fermer);
}

void FvaduJ::Form_Load()
{
    Intitule(this, texte("FvaduJ0500tit"), Client_Noms());
    Label1->setText(texte("FvaduJ0612lab"));
    Label2->setText(texte("FvaduJ0614lab"));
    Label3->setText(texte("FvaduJ0616lab"));
    Label4->clear();
    Check1->setText(texte("FvaduJ0674lab"));
    Label5->setText(texte("FvaduJ0618lab"));
    Label6->setText(texte(gFmtDate == QLatin1String("E") ? "FvaduJ0464lab" : "FvaduJ0358lab"));
    Enreg->setText(texte("FvaduJ0088btn"));
    Fermer->setText(texte("FvaduJ0090btn"));
    if (gInfoBulles) {
        const std::pair<QWidget*, const char*> bulles[] = {{CDev, "FvaduJ0260tip"},  {LDev, "FvaduJ0414tip"},
                                                           {Taux, "FvaduJ0416tip"},  {Check1, "FvaduJ1054tip"},
                                                           {DVal, "FvaduJ1056tip"},  {Enreg, "FvaduJ0914tip"},
                                                           {Fermer, "FvaduJ0906tip"}};
        for (const auto& [w, k] : bulles)
            w->setToolTip(texte(k));
    }
    FormName->setVisible(gModeDev);
    setHelpContextID(1019);
    RemplitListe();
    m_choix = -1;
    Dimensionne();
    ui::ElargitPourTitre(this);
}

// The currencies, by code then date of effect, a code with several rows
// showing each one's date; none chosen.
void FvaduJ::RemplitListe()
{
    // Read anew: rows others saved meanwhile.
    Devise_Close();
    std::vector<Rec_Devise> devises = Devise_Toutes();
    int32_t reference = 0;
    for (const Rec_Devise& d : devises) {
        // The reference currency is the first row made.
        if (reference == 0 || d.Dev_Id < reference) {
            reference = d.Dev_Id;
            m_reference = vb::Trim(d.DevCod);
        }
    }
    // By code, then by date of effect; each entry names its row.
    std::stable_sort(devises.begin(), devises.end(), [](const Rec_Devise& a, const Rec_Devise& b) {
        const int c = a.DevCod.str().compare(b.DevCod.str(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : Devise_DateCle(a) < Devise_DateCle(b);
    });
    {
        const QSignalBlocker bloque(CDev);
        CDev->clear();
        for (const Rec_Devise& d : devises) {
            QString texte = d.DevCod.str();
            if (Devise_CodeRepete(devises, d))
                texte = vb::Trim(texte) + u' ' + DateEffetAffichee(d.DatEff.str(), gFmtDate);
            CDev->addItem(texte, d.Dev_Id);
            CDev->setItemData(CDev->count() - 1, vb::Trim(d.DevCod), kCodeFvaduJ);
        }
        CDev->setCurrentIndex(-1);
        CDev->setEditText(QString());
    }
    ui::ListeOuverteEntiere(CDev);
}

void FvaduJ::CDev_Click()
{
    if (m_choix < 0)
        return;
    // The entry's own row, read again with the others: a row deleted by another
    // user is not shown.
    const int32_t id = CDev->itemData(m_choix).toInt();
    Devise_Close();
    const std::vector<Rec_Devise> devises = Devise_Toutes();
    const auto ligne =
        std::find_if(devises.begin(), devises.end(), [id](const Rec_Devise& d) { return d.Dev_Id == id; });
    const bool trouve = id != 0 && ligne != devises.end();
    const Rec_Devise r = trouve ? *ligne : Rec_Devise{};
    if (!trouve) {
        // Gone meanwhile: nothing of the currency shown before stays to be saved.
        m_choix = -1;
        m_devId = 0;
        VideBoites();
        Enreg->setEnabled(false);
        return;
    }
    m_devId = r.Dev_Id;
    m_lu = r;
    Enreg->setEnabled(true);
    gDevise = r;
    LDev->setText(gDevise.DevLib.trimmed());
    // The stored rate is what a save keeps unless another one is typed.
    m_taux = gDevise.Taux;
    m_tauxAffiche = TauxAffiche(gDevise.Taux);
    Taux->setText(m_tauxAffiche);
    AfficheTaux();
    Check1->setChecked(gDevise.Decim);
    m_remplissage = true;
    DVal->setText(DateEffetAffichee(gDevise.DatEff.str(), gFmtDate));
    m_remplissage = false;
}

void FvaduJ::VideBoites()
{
    m_remplissage = true;
    for (QLineEdit* b : {LDev, Taux, DVal})
        b->clear();
    m_remplissage = false;
    Label4->clear();
    Check1->setChecked(false);
}

void FvaduJ::CDev_Tape()
{
    if (m_choix >= 0)
        return;
    const QString code = vb::Trim(CDev->currentText()).left(3);
    if (code.isEmpty())
        return;
    // The currency's latest row: what it is called and worth now.
    Rec_Devise r;
    std::optional<Rec_Devise> derniere;
    for (Devise_MoveFirst(r); gEtatDevise.Fin == 0; Devise_MoveNext(r))
        if (vb::Trim(r.DevCod).compare(code, Qt::CaseInsensitive) == 0 &&
            (!derniere || r.DatEff.str() > derniere->DatEff.str()))
            derniere = r;
    if (!derniere)
        return;
    // Offered in the boxes left empty; what was typed stays.
    if (vb::Trim(LDev->text()).isEmpty())
        LDev->setText(derniere->DevLib.trimmed());
    if (vb::Trim(Taux->text()).isEmpty()) {
        Taux->setText(TauxAffiche(derniere->Taux));
        Check1->setChecked(derniere->Decim);
    }
    AfficheTaux();
}

void FvaduJ::Taux_LostFocus()
{
    AfficheTaux();
}

// "1 euro = 1.08 USD": the reference currency named in the session's language.
void FvaduJ::AfficheTaux()
{
    const QString nom = m_reference == u"EUR"   ? texte("FvaduJ0626lab")
                        : m_reference == u"USD" ? texte("FvaduJ0628lab")
                                                : m_reference;
    Label4->setText(QStringLiteral("1 ") + nom + QStringLiteral(" = ") + Taux->text() + u' ' + CodeSaisi());
}

// The code of the entry chosen, else the code typed.
QString FvaduJ::CodeSaisi() const
{
    return m_choix >= 0 ? CDev->itemData(m_choix, kCodeFvaduJ).toString() : CDev->currentText();
}

bool FvaduJ::eventFilter(QObject* o, QEvent* e)
{
    if (o == Taux && e->type() == QEvent::FocusOut)
        Taux_LostFocus();
    if (o == DVal && e->type() == QEvent::FocusIn)
        DVal->setSelection(0, 10);
    return FormBase::eventFilter(o, e);
}

void FvaduJ::DVal_Change()
{
    if (m_remplissage || m_saisie)
        return;
    m_saisie = true;
    SaisieDate(DVal, 2);
    m_saisie = false;
}

void FvaduJ::Enreg_Click()
{
    auto refuse = [](const char* cle, QWidget* focus) {
        AffMessage(texte(cle), 48);
        focus->setFocus();
    };
    if (m_choix < 0 && vb::Trim(CDev->currentText()).isEmpty())
        return refuse("FvaduJ0260mes", CDev);
    if (vb::Trim(LDev->text()).isEmpty())
        return refuse("FvaduJ0414mes", LDev);
    const bool tauxInchange = m_choix >= 0 && Taux->text() == m_tauxAffiche;
    const NombreLu lu = LitNombre(Taux->text(), kFormeTaux, MarqueUtilisateur());
    if (!tauxInchange && !lu.ok()) {
        AffMessage(MessageNombre(texte("FvaduJ0416mes"), lu, Taux->text()), 48);
        Taux->selectAll();
        Taux->setFocus();
        return;
    }
    const double taux = tauxInchange ? m_taux : lu.valeur;
    if (vb::Trim(DVal->text()).isEmpty())
        return refuse("FvaduJ0684mes", DVal);
    const QString date = DateEffet(DVal->text(), gFmtDate);
    if (date.isEmpty())
        return refuse("FvaduJ0684mes", DVal);

    const int32_t shown = m_choix >= 0 ? m_devId : 0;
    // Codes are kept in capitals: "chf" is CHF.
    const QString code = vb::Trim(CodeSaisi()).left(3).toUpper().leftJustified(3, u' ');
    // Every stored price is in the reference currency: its rate stays 1. A code
    // and date of effect name one row.
    int32_t reference = 0;
    QString codeReference;
    bool double_ = false;
    Rec_Devise d;
    for (Devise_MoveFirst(d); gEtatDevise.Fin == 0; Devise_MoveNext(d)) {
        if (reference == 0 || d.Dev_Id < reference) {
            reference = d.Dev_Id;
            codeReference = vb::Trim(d.DevCod);
        }
        if (d.Dev_Id != shown && vb::Trim(d.DevCod).compare(vb::Trim(code), Qt::CaseInsensitive) == 0 &&
            d.DatEff.str() == date)
            double_ = true;
    }
    // Another row of the reference's code too: prices in it are stored as typed.
    if (taux != 1 && ((shown != 0 && shown == reference) ||
                      vb::Trim(code).compare(codeReference, Qt::CaseInsensitive) == 0)) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduJ1998mes"), {{QStringLiteral("|1"), codeReference}}), 48);
        Taux->selectAll();
        Taux->setFocus();
        return;
    }
    if (double_) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduJ1996mes"), {{QStringLiteral("|1"), vb::Trim(code)}}), 48);
        CDev->setFocus();
        return;
    }
    Rec_Devise r;
    r.Dev_Id = shown;
    r.DevCod = code;
    r.DevLib = NomCoupe(LDev->text(), 32);
    r.Taux = taux;
    r.DatEff = date;
    r.Decim = Check1->isChecked();
    // Only what the user changed is written over the row as stored now, read
    // again and written in one transaction (run again when another user's
    // save beat it); a value another user changed too since is told, nothing
    // written.
    QStringList changees;
    Rec_Devise stocke;
    try {
        const bool fini = EcritAvecReprise([&] {
            Transaction t;
            changees.clear();
            if (shown != 0) {
                Recompte(gEtatDevise);
                gDevise.Dev_Id = shown;
                Devise_FindById(gDevise);
                stocke = gDevise;
                Rec_Devise lue = m_lu.Dev_Id == shown ? m_lu : stocke;
                changees = Devise_Fusionne(lue, r, gDevise);
                if (!changees.isEmpty()) {
                    m_lu = lue;
                    return;
                }
                Devise_Update(gDevise);
            } else {
                gDevise = r;
                Devise_AddNew(gDevise);
            }
            t.Commit();
        });
        if (!fini)
            return;
    } catch (const std::exception& e) {
        AffMessage(TexteErreurUtilisateur(e), 48);
        CDev->setFocus();
        return;
    }
    if (!changees.isEmpty()) {
        std::vector<std::pair<QString, QString>> valeurs;
        if (changees.contains(QStringLiteral("DevLib")))
            valeurs.emplace_back(Label2->text(), stocke.DevLib.trimmed());
        if (changees.contains(QStringLiteral("Taux")))
            valeurs.emplace_back(Label3->text(), TauxAffiche(stocke.Taux));
        if (changees.contains(QStringLiteral("Decim")))
            // Shown as an amount is then written.
            valeurs.emplace_back(Check1->text(), stocke.Decim ? vb::Format(0.0, QStringLiteral("0.00"))
                                                              : QStringLiteral("0"));
        if (changees.contains(QStringLiteral("DatEff")))
            valeurs.emplace_back(Label5->text(), DateEffetAffichee(stocke.DatEff.str(), gFmtDate));
        DitChangeesAilleurs(valeurs);
        return;
    }
    // The row saved offered at once among the others, and shown as chosen.
    const int32_t enregistre = gDevise.Dev_Id;
    RemplitListe();
    const int i = CDev->findData(enregistre);
    if (i >= 0) {
        {
            const QSignalBlocker bloque(CDev);
            CDev->setCurrentIndex(i);
        }
        m_choix = i;
        CDev_Click();
    }
}

QString TauxAffiche(double taux)
{
    return vb::Format(taux, QStringLiteral("####0.00###############"));
}

FvaduJ* FvaduJ::Ouvre(QWidget* appelant)
{
    if (appelant)
        appelant->hide();
    return OuvreFenetre<FvaduJ>();
}
