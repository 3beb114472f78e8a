/*
 * Checks what is typed in a movement window, turns a stock line into current records and wine
 * keys, drives the combo boxes that accept typing, and keeps the picked rack cells in a work file.
 * Data passes mostly through globals: ChargeVinLigne loads the records from which CleVinCourante
 * and CleEntreeCourante build their keys, CaseOccupee leaves its cell in gRDt, and Controle_Saisie
 * gives its verdict in gSaisieInvalide. List helpers block signals around changes that must not
 * count as a user's choice. A FichierCases ignores writes and reads as empty until Ouvre has
 * succeeded.
 */
#include "ui/movements/Mouvements.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cmath>
#include <limits>

#include "app/ListesSuivies.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Nombres.h"
#include "base/Saisie.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Entree.h"
#include "db/access/ListeNoms.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/Fin.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "db/access/Vin.h"

int16_t gSaisieInvalide = 0;
int16_t gTypeCourant = 0;
int32_t gNbCasesPlacees = 0;
QString gLibSaisie, gCodeAbrege, gLibContenant, gVolContenant;

void ChargeVinLigne(const Rec_Solde& ligne)
{
    // The appellation's region, whatever the line's own region id.
    Vin_Charge(ligne, VinTout | VinTerroirDeLApp);
    // A container that is not found gives an empty record, so the previous line's container never
    // lingers in gCont.
    gCont = Cont_ParId(ligne.Cnt_Id).value_or(Rec_Cont{});
}

CleVin CleVinCourante()
{
    return Vin_Cle(gPays, gTerroir, gCateg, gApp, gCru, gMill);
}

Rec_Entree CleEntreeCourante(int32_t cli)
{
    Rec_Entree e;
    // Assigns the whole CleVin part at once, so the fields set one by one must come after it or
    // they could be overwritten.
    static_cast<CleVin&>(e) = CleVinCourante();
    // The country of the region, as the stock line's find takes it.
    e.Pay_Id = gTerroir.Pay_Id;
    e.Cli_Id = cli;
    e.Cnt_Id = gCont.Cnt_Id;
    return e;
}

QString MessageCase(const char* cle, const mvt::Rec_CaseMvt& c)
{
    return Lire_Lang(QString::fromLatin1(cle),
                     {{QStringLiteral("|1"), vb::Trim(c.Cellule)}, {QStringLiteral("|2"), vb::Trim(c.NomRng)}});
}

// "A, 12" gives "A" and "12"; a text without a comma, such as "A", is all row label and leaves the
// column empty. Later commas stay in the column.
void CelluleLigCol(const QString& cellule, QString& lig, QString& col)
{
    const QString c = vb::Trim(cellule);
    const qsizetype virgule = c.indexOf(u',');
    lig = vb::Trim(virgule < 0 ? c : c.left(virgule));
    col = virgule < 0 ? QString() : vb::Trim(c.mid(virgule + 1));
}

// Whatever the answer, gRDt ends up describing this cell: the stored row when a bottle is there,
// otherwise a new record carrying only the row label, column and rack id.
bool CaseOccupee(const mvt::Rec_CaseMvt& c, bool casierLu)
{
    // With casierLu the rack name in c is not looked at: the cell is searched in whatever rack
    // gRng holds.
    if (!casierLu) {
        gRng.Nom = vb::Trim(c.NomRng);
        Rng_TrouveNom(gRng);
    }
    QString lig, col;
    CelluleLigCol(c.Cellule, lig, col);
    const std::optional<Rec_RDt> occupee = RDt_ParCellule(gRng.Rng_Id, lig, col);
    Rec_RDt libre;
    libre.Lig = lig;
    libre.Col = col;
    libre.Rng_Id = gRng.Rng_Id;
    gRDt = occupee.value_or(libre);
    return occupee.has_value();
}

namespace {

// A null list counts as not chosen, and so does text typed without picking an entry, since the
// index is then -1.
bool Choisi(const QComboBox* l)
{
    return l && l->currentIndex() >= 0;
}

}  // namespace

// Builds a table of tests and stops at the first that fails, so the order of the rows decides
// which message the user sees. An exit has a further check against the stock in gSolde, which must
// already be the line concerned.
void Controle_Saisie(const ControlesMouvement& f, bool quantiteRequise)
{
    // The caller's section is kept because strFormTrt is switched while the messages are built and
    // shown; each way out has to put it back.
    const QString section = strFormTrt;
    strFormTrt = QStringLiteral("MVadu1");
    // Refused until proven otherwise: a failing test just returns, and only the two success
    // branches below set 0.
    gSaisieInvalide = 1;
    auto texte = [](const char* cle) { return Lire_Lang(QString::fromLatin1(cle)); };
    auto formeA = [&](const char* tete, const char* lib, const QString& sep = QStringLiteral(" ")) {
        return texte(tete) + sep + texte(lib) + QStringLiteral("...");
    };
    auto formeB = [&](const char* cle) { return texte(cle) + QStringLiteral("..."); };
    struct Test {
        QWidget* ctl;
        bool echoue;
        QString message;
    };
    const bool e = f.entree;
    const NombreLu lu = LitNombre(f.Qté->text(), kFormeQuantite, MarqueUtilisateur());
    const bool qteOk = lu.ok();
    const int32_t quantite = qteOk ? static_cast<int32_t>(lu.valeur) : 0;
    const std::vector<Test> tests = {
        {f.LPays, !Choisi(f.LPays), e ? formeB("1483mes") : formeB("0502mes")},
        {f.LTer, !Choisi(f.LTer), e ? formeB("1004mes") : formeB("0920mes")},
        {f.LApp, !Choisi(f.LApp), e ? formeA("0386mes", "0060lab") : texte("0156mes") + QStringLiteral("..")},
        {f.LTit, e && !Choisi(f.LTit), e ? formeA("0384mes", "0062lab", QStringLiteral("  ")) : QString()},
        {f.LFou, e && !Choisi(f.LFou), e ? formeA("0384mes", "0772lab") : QString()},
        {f.LCru, !Choisi(f.LCru), e ? formeA("0384mes", "0064lab") : formeB("0816mes")},
        {f.LCou, !Choisi(f.LCou), e ? formeA("0386mes", "0058lab") : formeB("0154mes")},
        {f.LCnt, !Choisi(f.LCnt), e ? formeA("0384mes", "0068lab") : formeB("0896mes")},
        {f.LMil, !Choisi(f.LMil), e ? formeA("0384mes", "0070lab") : formeB("0894mes")},
        // Unlike the original, any quantity that is not a whole number from 1 is refused.
        {f.Qté, quantiteRequise && !qteOk,
         MessageNombre(MessageBorne(QStringLiteral("MVadu10388mes"), kFormeQuantite), lu, f.Qté->text())},
        {f.LCla, e && !Choisi(f.LCla), e ? formeA("0384mes", "0788lab") : QString()},
    };
    // The messages were all built with the table, so this loop only picks the first failing row.
    for (const Test& t : tests) {
        if (!t.echoue)
            continue;
        AffMessage(t.message, 16, QString());
        // Only a text box has its content selected, ready to be typed over; for a list the cast
        // gives null and just the focus moves.
        if (auto* le = qobject_cast<QLineEdit*>(t.ctl))
            le->selectAll();
        t.ctl->setFocus();
        strFormTrt = section;
        return;
    }
    if (e) {
        gSaisieInvalide = 0;
    } else {
        f.Solde->setText(QString());
        // With 12 typed and 7 in stock, the message appears, the label shows 7 and the verdict
        // stays 1. When no quantity is required, an unreadable one counts as 0 here.
        if (quantite > gSolde.QtéCnt) {
            AffMessage(texte("0390mes"), 16, QString());
            gSoldeAffiche = gSolde.QtéCnt;
            gTypeCourant = 99;
            f.Solde->setText(vb::Str(gSolde.QtéCnt));
            f.Qté->setFocus();
        } else {
            gSaisieInvalide = 0;
            f.Notes->setEnabled(true);
        }
    }
    strFormTrt = section;
}

namespace mvt {

std::function<void(const QString&)> gAvantEcriture;

void RelitLignes()
{
    Solde_Relit();
    Recompte(gEtatClaVin);
    Recompte(gEtatRDt);
}

std::vector<MouvementListe> MouvementsDuVin(int32_t cli, int32_t cnt, int32_t cru, int32_t mil, int32_t cat)
{
    return Mouvements_DuVin(cli, cnt, cru, mil, cat);
}

bool Entier32(double valeur, int32_t& resultat)
{
    const double r = std::nearbyint(valeur);  // halves to even under the default rounding mode
    // The range is tested after rounding: 2147483647.4 becomes 2147483647 and passes, 2147483647.6
    // becomes 2147483648 and fails. NaN and infinities are turned away before the cast, which is
    // undefined for them. On false, resultat keeps its old value.
    if (!std::isfinite(r) || r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return false;
    resultat = static_cast<int32_t>(r);
    return true;
}

bool QuantiteValide(const QString& texte, int32_t& quantite)
{
    const NombreLu lu = LitNombre(texte, kFormeQuantite, MarqueUtilisateur());
    quantite = lu.ok() ? static_cast<int32_t>(lu.valeur) : 0;
    return lu.ok();
}

// The verdict can be dropped because QuantiteValide writes 0 on failure, a value no valid quantity
// has.
int32_t QuantiteSaisie(const QString& texte)
{
    int32_t q = 0;
    QuantiteValide(texte, q);
    return q;
}

bool DateMouvementValide(const QString& texte, const QString& fmtDate, double& date)
{
    const QString t = texte.trimmed();
    // The parts are cut at fixed positions, so days and months need their leading zero:
    // "03/07/2001" is 3 July with "E" and 7 March otherwise.
    if (t.size() != 10)
        return false;
    int32_t a = 0, b = 0, annee = 0;
    if (!ChiffresSaisis(t.mid(0, 2), 2, a) || !ChiffresSaisis(t.mid(3, 2), 2, b) ||
        !ChiffresSaisis(t.mid(6, 4), 4, annee))
        return false;
    const int jour = fmtDate == QLatin1String("E") ? a : b;
    const int mois = fmtDate == QLatin1String("E") ? b : a;
    // A day past its month's end is refused rather than carried into the next month.
    const QDate d(annee, mois, jour);
    // Today itself is accepted. The caller's date is written only once all checks have passed.
    if (annee < 1800 || !d.isValid() || d > QDate::currentDate())
        return false;
    date = vb::toOle(d);
    return true;
}

bool MoisSaisi(const QString& texte, int32_t& yyyymm)
{
    const QString t = vb::Trim(texte);
    yyyymm = 0;
    // Puts the year before the month, so an untouched "__/____" becomes six underscores and is
    // accepted as 0, like an empty text.
    const QString valeur = vb::Right(t, 4) + vb::Left(t, 2);
    if (valeur == QLatin1String("______") || t.isEmpty())
        return true;
    // Four digits of year and two of month, nothing else.
    return MoisAnneeSaisi(t, yyyymm);
}

bool AnneeValide(const QString& texte)
{
    int32_t annee = 0;
    return AnneeSaisie(texte, annee);
}

QString PrixAffiche(double prix, bool decimales)
{
    // In the user's marks, as the reports show it and as the price box reads it back.
    return vb::Format(prix, decimales ? QStringLiteral("#######0.00") : QStringLiteral("#########0"));
}

namespace {

// Shared by prices and volumes: the limits come from forme alone, and valeur is 0 after a refusal,
// so the result must be tested to tell that from a typed 0.
bool NombreSaisi(const QString& texte, const FormeNombre& forme, double& valeur)
{
    const NombreLu lu = LitNombre(texte, forme, MarqueUtilisateur());
    valeur = lu.ok() ? lu.valeur : 0;
    return lu.ok();
}

}  // namespace

bool PrixSaisi(const QString& texte, double& prix)
{
    return NombreSaisi(texte, kFormePrix, prix);
}

bool VolumeSaisi(const QString& texte, double& litres)
{
    return NombreSaisi(texte, kFormeVolume, litres);
}

// ---- lists ----------------------------------------------------------------

void RendSaisissable(QComboBox* l)
{
    // Must come first: the line edit used below exists only once the list is editable, and Qt
    // gives it a default completer that is then removed.
    l->setEditable(true);
    // Pressing Enter on unknown text must not add it to the list as an entry.
    l->setInsertPolicy(QComboBox::NoInsert);
    l->setCompleter(nullptr);
    l->setPlaceholderText(QStringLiteral(" "));
    // textEdited fires for the user's typing only, not for setEditText, so text set by code does
    // not drop the choice.
    QObject::connect(l->lineEdit(), &QLineEdit::textEdited, l, [l](const QString& t) {
        if (l->currentIndex() < 0 || l->itemText(l->currentIndex()) == t)
            return;
        // Typing leaves no entry chosen; the original raises no Click for it.
        const int curseur = l->lineEdit()->cursorPosition();
        // Dropping the choice would signal a change and also clear the text being typed; hence the
        // blocked signals, and the text and cursor put back afterwards.
        const bool b = l->blockSignals(true);
        l->setCurrentIndex(-1);
        l->setEditText(t);
        l->lineEdit()->setCursorPosition(curseur);
        // Restores the earlier state instead of plainly unblocking, so a caller that had already
        // blocked the signals keeps them blocked.
        l->blockSignals(b);
    });
}

void Vide(QComboBox* l)
{
    l->clear();
    if (l->isEditable())
        l->setEditText(QString());
}

void Remplit(QComboBox* l, const std::function<void()>& remplissage)
{
    listes::Vide(l);
    const bool b = l->blockSignals(true);
    Vide(l);
    remplissage();
    // Qt may choose the first row added to an empty list by itself. The choice is undone while
    // signals are still blocked.
    l->setCurrentIndex(-1);
    if (l->isEditable())
        l->setEditText(QString());
    l->blockSignals(b);
}

void RemplitDe(QComboBox* l, const std::function<void(ui::ListSink&)>& liste)
{
    listes::Remplit(l, liste);
}

int ChercheRelue(QComboBox* l, const QString& texte, bool casse)
{
    // An entry listed is its row under its name as stored now (renamed since,
    // it is that row still); one gone is no entry.
    if (const int i = Cherche(l, texte, casse); i >= 0) {
        // The id is taken before the list is read again, since rows may then move or change name.
        // An entry renamed meanwhile is thus still found by its id; a row without an id reads as 0
        // and is searched by text again.
        const int32_t id = l->itemData(i).toInt();
        listes::Relit(l);
        return id != 0 ? listes::IndexDe(l, id) : Cherche(l, texte, casse);
    }
    listes::Relit(l);
    return Cherche(l, texte, casse);
}

void SelectionneId(QComboBox* l, int32_t id)
{
    // setCurrentIndex signals only a change, so choosing the entry already current does not run
    // its Click again.
    const int i = listes::IndexDe(l, id);
    if (i >= 0)
        l->setCurrentIndex(i);
}

void SelectionneIds(std::initializer_list<std::pair<QComboBox*, int32_t>> choix)
{
    // Each list is searched only when its turn comes, after the Clicks before it have filled it.
    // Given in the wrong order, an id may not be listed yet and is silently passed over.
    for (const auto& [l, id] : choix)
        SelectionneId(l, id);
}

void SelectionnePar(QComboBox* l, const QString& texte)
{
    const int i = Cherche(l, texte, true);
    if (i >= 0)
        l->setCurrentIndex(i);
}

// Unlike Texte, ignores text that was typed but matches no chosen entry.
QString TexteChoisi(const QComboBox* l)
{
    return l->currentIndex() >= 0 ? l->itemText(l->currentIndex()) : QString();
}

int Cherche(QComboBox* l, const QString& texte, bool casse)
{
    const QString t = vb::Trim(texte);
    for (int i = 0; i < l->count(); ++i)
        if (vb::Trim(l->itemText(i)).compare(t, casse ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Counts on the list being sorted already. Inserting 2007 into 2010, 2005 with decroissant returns
// 1; an entry equal to existing ones goes after them. By character codes, "Z" comes before "a".
int InsereTrie(QComboBox* l, const QString& t, int32_t id, bool decroissant)
{
    const QString n = vb::Trim(t);
    int i = 0;
    for (; i < l->count(); ++i) {
        const int c = vb::Trim(l->itemText(i)).compare(n, Qt::CaseSensitive);
        if (decroissant ? c < 0 : c > 0)
            break;
    }
    const bool b = l->blockSignals(true);
    const QString edition = Texte(l);
    // An id of 0 is stored as no data at all, which ChercheRelue reads back as 0 and treats as a
    // row without an id.
    l->insertItem(i, n, id != 0 ? QVariant(id) : QVariant());
    // Text typed without a choice is put back, in case the insertion disturbed it.
    if (l->isEditable() && l->currentIndex() < 0)
        l->setEditText(edition);
    l->blockSignals(b);
    return i;
}

QString Texte(const QComboBox* l)
{
    return l->currentText();
}

void SetTexte(QComboBox* l, const QString& t)
{
    // Changes only the text shown: the current index stays as it was, and a list that is not
    // editable is left untouched.
    if (l->isEditable())
        l->setEditText(t);
}

// ---- work file ------------------------------------------------------------

namespace {

// Writes exactly one byte per character, with '?' for one that Windows-1252 lacks, so padded
// fields keep their width in the record.
QByteArray Encode(const QString& t)
{
    QByteArray b;
    for (QChar c : t) {
        const int o = vb::ToCp1252(c);
        b.append(static_cast<char>(o < 0 ? '?' : o));
    }
    return b;
}

QString Decode(const QByteArray& b)
{
    QString t;
    for (char ch : b) {
        // Where char is signed, "é" (0xE9) would arrive as -23; the cast gives the code 233 that
        // the conversion needs.
        const auto o = static_cast<unsigned char>(ch);
        t.append(vb::FromCp1252(o));
    }
    return t;
}

}  // namespace

// Tells beforehand whether Encode would keep the text whole or put '?' in it.
bool Cp1252(const QString& texte)
{
    for (QChar c : texte)
        if (vb::ToCp1252(c) < 0)
            return false;
    return true;
}

// The rack name takes bytes 0 to 31 and the cell bytes 32 to 39. The record must stay at
// kTailleCaseMvt bytes, as Lit and EffaceRangement compute positions from it.
QByteArray EncodeCaseMvt(const Rec_CaseMvt& r)
{
    return Encode(vb::Fixed(r.NomRng, 32)) + Encode(vb::Fixed(r.Cellule, 8));
}

// The fields come back with their padding, which is why their readers trim them.
Rec_CaseMvt DecodeCaseMvt(const QByteArray& octets)
{
    Rec_CaseMvt r;
    r.NomRng = Decode(octets.left(32));
    r.Cellule = Decode(octets.mid(32, 8));
    return r;
}

FichierCases::~FichierCases()
{
    Ferme();
}

void FichierCases::Ouvre(const QString& chemin)
{
    Ferme();
    m_chemin = chemin;
    QFile::remove(chemin);
    m_fichier = new QFile(chemin);
    // After a failed open the object still holds the QFile, but estOuvert is false; the next Ferme
    // or the destructor frees it.
    if (!m_fichier->open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw vb::Error(vb::ErrPathNotFound, m_fichier->errorString(), QStringLiteral("FichierCases"));
}

void FichierCases::Ferme()
{
    // The work file lives as long as its window: nothing is left behind.
    if (m_fichier) {
        // Deleting the QFile closes it, which has to come before the removal because Windows does
        // not normally delete an open file. The null pointer makes a second Ferme harmless.
        delete m_fichier;
        m_fichier = nullptr;
        QFile::remove(m_chemin);
    }
}

bool FichierCases::estOuvert() const
{
    return m_fichier && m_fichier->isOpen();
}

// Returns blanked records too, so an index in the result is also the record's position in the
// file. Trailing bytes short of a full record are ignored.
std::vector<Rec_CaseMvt> FichierCases::Lit() const
{
    std::vector<Rec_CaseMvt> r;
    if (!estOuvert())
        return r;
    m_fichier->seek(0);
    const QByteArray tout = m_fichier->readAll();
    for (qsizetype p = 0; p + kTailleCaseMvt <= tout.size(); p += kTailleCaseMvt)
        r.push_back(DecodeCaseMvt(tout.mid(p, kTailleCaseMvt)));
    return r;
}

// Leaves out the records that EffaceRangement has blanked.
std::vector<Rec_CaseMvt> FichierCases::CasesChoisies() const
{
    std::vector<Rec_CaseMvt> r;
    for (const Rec_CaseMvt& c : Lit())
        if (!vb::Trim(c.NomRng).isEmpty())
            r.push_back(c);
    return r;
}

void FichierCases::Ajoute(const Rec_CaseMvt& r)
{
    if (!estOuvert())
        return;
    // Lit and EffaceRangement move the file position, so the end is sought again before each
    // addition; otherwise an existing record could be overwritten.
    m_fichier->seek(m_fichier->size());
    m_fichier->write(EncodeCaseMvt(r));
    m_fichier->flush();
}

void FichierCases::EffaceRangement(const QString& nom)
{
    if (!estOuvert())
        return;
    // The name is padded, cut and encoded just as stored names are, so the comparison is byte for
    // byte and case counts.
    const QByteArray cle = EncodeCaseMvt({nom, QString()}).left(32);
    const std::vector<Rec_CaseMvt> cases = Lit();
    for (size_t k = 0; k < cases.size(); ++k)
        if (EncodeCaseMvt(cases[k]).left(32) == cle) {
            // The third record, k = 2, starts at byte 80. Overwriting it with blanks keeps the
            // file length and the positions of the other records.
            m_fichier->seek(static_cast<qint64>(k) * kTailleCaseMvt);
            m_fichier->write(QByteArray(kTailleCaseMvt, ' '));
        }
    m_fichier->flush();
}

}  // namespace mvt
