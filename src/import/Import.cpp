#include "import/Import.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "app/Langue.h"
#include "app/MVadu1.h"
#include "app/Messages.h"
#include "app/Nombres.h"
#include "app/Saisie.h"
#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "import/LecteurCsv.h"
#include "import/LibErr.h"
#include "platform/adodb/Connection.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

const char* const kLibellesImport[kNbChampsImport + 1] = {"",
                                                          "Import1992lst",
                                                          "Import0786lst",
                                                          "Import0060lst",
                                                          "Import0772lst",
                                                          "Import0064lst",
                                                          "Import0058lst",
                                                          "Import0068lst",
                                                          "Import0070lst",
                                                          "Import0078lst",
                                                          "Import0788lst",
                                                          "Import0076lst",
                                                          "Import2110lst",
                                                          "Import0488lst",
                                                          "Import0074lst",
                                                          "Import0486lst",
                                                          "Import0062lst",
                                                          "Import0066lst"};

QString gLigneImport;
bool gLigneRejetee = false;
int32_t gNbRejets = 0;
int32_t gTFoIdImport = 0;
QString gValeurCorrigee;

int Appariement::champDe(int col) const
{
    for (int n = 1; n <= kNbChampsImport; ++n)
        if (colonne[n] == col)
            return n;
    return 0;
}

QString U_Lcase(const QString& texte)
{
    QString s = vb::Trim(texte);
    // Each word between blanks (two blanks in a row make an empty word) in place.
    qsizetype debut = 0;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] != u' ')
            continue;
        const qsizetype n = i - debut;
        const QStringView mot = QStringView(s).mid(debut, n);
        const bool ascii = std::all_of(mot.begin(), mot.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii) {
            for (qsizetype k = debut; k < i; ++k) {
                const char16_t c = s[k].unicode();
                const bool majuscule = n > 3 && k == debut;
                if (majuscule && c >= u'a' && c <= u'z')
                    s[k] = QChar(c - 32);
                else if (!majuscule && c >= u'A' && c <= u'Z')
                    s[k] = QChar(c + 32);
            }
        } else {
            // Full case mappings may change the word's length.
            const QString m = mot.toString();
            const qsizetype premier = m.size() > 1 && m[0].isHighSurrogate() ? 2 : 1;
            const QString r = n <= 3 ? m.toLower() : m.left(premier).toUpper() + m.mid(premier).toLower();
            s.replace(debut, n, r);
            i += r.size() - n;
        }
        debut = i + 1;
    }
    return s;
}

namespace {

QString texte(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}

// A line that cannot be stored: what the user is told and what the log says.
struct Refus {
    QString message;
};

// A line stored since the last commit, to be stored again: its fields and
// the values the user gave for its empty ones.
struct LigneStockee {
    int ligne = 0;
    QByteArray brut;
    QStringList champs;
    QStringList reponses;
    bool fusionnee = false;  // its bottles went to a stock line already there
};

// A refused line in the reject log: why, and its bytes as read.
struct Rejet {
    int ligne = 0;
    QString raison;
    QByteArray brut;  // empty: a line too long to be copied
};

// The run stops before a line (the user's choice), or on a full disk.
struct Arret {
    int ligne = 0;
};
struct DisqueComplet {
    QString message;
};
// The cellar taken by another program while the user was asked something.
struct CaveOccupee {
    QString message;
};

// The run in progress.
struct Course {
    Appariement appariement;
    const DialoguesImport* dialogues = nullptr;
    const LecteurCsv* lecteur = nullptr;
    const QByteArray* brut = nullptr;  // the line in hand, none before the first
    int numLigne = 0;
    bool ligneFinie = false;  // the line in hand is stored or refused
    // Answers given once at the start for mandatory fields without a column.
    QString fixe[kNbChampsImport + 1];
    // Answers given for every line with a field empty, by field.
    std::optional<ReponseImport> pourTout[kNbChampsImport + 1];
    QString raison;  // why the line in hand is refused, set by the assignment
    // The values the user gave for the line in hand; when a line is stored
    // again, the values it was given, taken in turn instead of asking.
    QStringList reponses;
    const QStringList* rejeu = nullptr;
    qsizetype suivanteRejouee = 0;
    bool silence = false;  // refused lines go to the log without a message
    std::vector<Rejet> rejets;
    std::map<int, QStringList> notes;  // of lines stored, for the log
    // Names cut to their column, by field and by what is kept: the name as
    // written and its line, so that two names cut alike are not merged.
    QHash<QString, std::pair<QString, int>> coupes[kNbChampsImport + 1];
    bool fusion = false;  // the line in hand went to a stock line already there
    int fusionnees = 0;   // lines stored and committed that did
    // The decimal mark of the file's numbers: the user's until the file first shows its own.
    MarqueDecimale marque;
    // The date of the movements, for the second it was read in.
    qint64 seconde = -1;
    double aujourdhui = 0;
    QString dat1, dat2;
    // The lines stored since the last commit: a refused line rolls the
    // transaction back and they are stored again, so no line stays in part.
    std::deque<LigneStockee> lot;
    int debutLot = 1;                 // first line whose rows are not committed
    int stockees = 0;                 // lines stored and committed
    int derniereStockee = 0;          // the last line stored
    QElapsedTimer depuisValidation;   // since the last commit
    std::function<void()> compteurs;  // shows the counters as they are
};

// A commit every 1,000 lines stored, but not sooner than a second after the
// previous one: each commit writes every page the lines touched (a few
// thousand with the movements' indexes), and the write lock is held a second
// at most, far below the other connections' busy time-out.
constexpr size_t kLignesParValidation = 1000;
constexpr qint64 kMsEntreValidations = 1000;
Course g_course;

// The reference rows of the run by the name (and parent) looked up: each found
// or added once. Forgotten when a line is rolled back, which may take rows the
// memory holds.
using CleNom = std::pair<QString, int32_t>;  // name as held, parent id
// (The records held apart: a table that grows moves its entries, not the records.)
template <class Rec> using Memo = QHash<CleNom, std::shared_ptr<const Rec>>;
// The wine and vintage of a classification: its six ids.
using CleVin = std::array<int32_t, 6>;
struct HacheVin {
    size_t operator()(const CleVin& c) const noexcept { return qHashRange(c.begin(), c.end()); }
};
std::tuple<Memo<Rec_Art>, Memo<Rec_Titre>, Memo<Rec_Fournisseur>, Memo<Rec_Categ>, Memo<Rec_Cont>,
           Memo<Rec_Mill>, Memo<Rec_Classement>, Memo<Rec_Pays>, Memo<Rec_Terroir>, Memo<Rec_App>,
           Memo<Rec_Cru>, std::unordered_set<CleVin, HacheVin>>
    g_memoire;
template <class Rec> Memo<Rec>& Memoire()
{
    return std::get<Memo<Rec>>(g_memoire);
}

// Mandatory fields, asked for when empty.
bool Obligatoire(int n)
{
    return n == 1 || n == 2 || (n >= 4 && n <= 7) || n == 10;
}

// At most `largeur` characters, never half of a surrogate pair.
QString Tronque(const QString& v, qsizetype largeur)
{
    if (v.size() <= largeur)
        return v;
    return v.left(largeur > 0 && v[largeur - 1].isHighSurrogate() ? largeur - 1 : largeur);
}

QString Coupe(const QString& v, int largeur)
{
    return Tronque(vb::Trim(v), largeur);
}

// A line as messages show it: its beginning when it is long.
QString Abrege(const QString& t)
{
    constexpr qsizetype kMontre = 200;
    return t.size() <= kMontre ? t : Tronque(t, kMontre) + QChar(0x2026);
}

// Puts a text into a record field, cut as the import cuts (never half of a
// surrogate pair).
void Met(vb::TexteFixe& champ, const QString& texte)
{
    champ = Tronque(texte, champ.largeur());
}

// Commits the lines stored so far; a full disk stops the run.
void Valide()
{
    Course& c = g_course;
    try {
        Trans_Commit();
    } catch (const vb::Error& e) {
        if (e.number == vb::ErrDiskFull)
            throw DisqueComplet{e.description};
        throw;
    }
    c.stockees += int(c.lot.size());
    c.fusionnees += int(std::count_if(c.lot.cbegin(), c.lot.cend(), [](const LigneStockee& l) { return l.fusionnee; }));
    c.lot.clear();
    c.debutLot = c.ligneFinie ? c.numLigne + 1 : c.numLigne;
    c.depuisValidation.restart();
}

// No lock is held while the user is asked something, and the counters are
// up to date. The transaction starts again after the answer; another program
// may have taken the cellar meanwhile, which stops the run there. (An answer
// that stops the run leaves the transaction to the stop's own rollback.)
template <class F> auto SansVerrou(F f)
{
    if (g_course.compteurs)
        g_course.compteurs();
    const bool enTransaction = gCnx && gCnx->InTransaction();
    if (enTransaction)
        Valide();
    const auto reponse = f();
    if (enTransaction) {
        try {
            Trans_Begin();
        } catch (const std::exception& e) {
            throw CaveOccupee{TexteErreurUtilisateur(e)};
        }
    }
    return reponse;
}

int Message(const QString& t, int style)
{
    return SansVerrou([&] { return ui::MsgBox(t, style, texte("Import2006tit")); });
}

// Tells of a refused line. The user may have the next ones refused without a
// word, or stop the run at this line.
void Signale(const QString& message, int ligne)
{
    if (g_course.silence)
        return;
    const int r =
        Message(message + QStringLiteral("\n\n") + texte("Import2300mes") + u'\n' + texte("Import2302mes") +
                    u'\n' + texte("Import2304mes") + u'\n' + texte("Import2306mes"),
                ui::vbYesNoCancel | ui::vbCritical);
    if (r == ui::vbNo)
        g_course.silence = true;
    else if (r == ui::vbCancel)
        throw Arret{ligne};
}

QString Libelle(int n)
{
    return texte(kLibellesImport[n]);
}

// A note on the line in hand for the log, once.
void Note(const QString& texteNote)
{
    QStringList& l = g_course.notes[g_course.numLigne];
    if (!l.contains(texteNote))
        l << texteNote;
}

// The line in hand is refused; the first reason found is kept.
void Refuser(const QString& raison)
{
    if (g_course.raison.isEmpty())
        g_course.raison = raison;
}

void Refuser(const char* cle, int n, const QString& valeur = {})
{
    Refuser(Lire_Lang(QString::fromLatin1(cle),
                      {{QStringLiteral("|1"), Libelle(n)}, {QStringLiteral("|2"), valeur}}));
}

// A name of field n at its column's width: a longer one is cut and the cut
// noted in the log; two names of a list that the cut makes one refuse the
// later line, naming the earlier (the user can shorten them).
QString CoupeNom(int n, const QString& brut, int largeur, bool liste = true)
{
    const QString v = vb::Trim(brut);
    const QString garde = Coupe(v, largeur);
    if (garde.size() == v.size())
        return garde;
    Course& c = g_course;
    if (liste) {
        auto& vus = c.coupes[n];
        const QString cle = garde.trimmed().toCaseFolded();
        const auto it = vus.constFind(cle);
        if (it == vus.cend()) {
            vus.insert(cle, {v, c.numLigne});
        } else if (it->first.compare(v, Qt::CaseInsensitive) != 0) {
            Refuser(Lire_Lang(QStringLiteral("Import2388mes"), {{QStringLiteral("|1"), Libelle(n)},
                                                                {QStringLiteral("|2"), v},
                                                                {QStringLiteral("|3"), it->first},
                                                                {QStringLiteral("|4"), QString::number(it->second)},
                                                                {QStringLiteral("|5"), QString::number(largeur)}}));
            return garde;
        }
    }
    Note(Lire_Lang(QStringLiteral("Import2390mes"), {{QStringLiteral("|1"), Libelle(n)},
                                                     {QStringLiteral("|2"), v},
                                                     {QStringLiteral("|3"), garde.trimmed()}}));
    return garde;
}

// Asks a value for an empty mandatory field; empty when the line is abandoned
// or already refused.
QString Demande(int n)
{
    if (gLigneRejetee || !g_course.raison.isEmpty())
        return {};
    if (const QStringList* r = g_course.rejeu)
        return g_course.suivanteRejouee < r->size() ? r->at(g_course.suivanteRejouee++) : QString();
    Course& c = g_course;
    // Before the first line the question serves every line: no line is shown.
    const bool surUneLigne = c.brut && c.lecteur;
    ReponseImport reponse;
    if (surUneLigne && c.pourTout[n]) {
        // Answered once for every line with this field empty: asked no more.
        reponse = *c.pourTout[n];
    } else {
        const QString libelle = Libelle(n);
        gValeurCorrigee = libelle;
        gLigneImport = surUneLigne ? c.lecteur->texte(*c.brut) : QString();
        reponse = SansVerrou([&] {
            if (c.dialogues && c.dialogues->question)
                return c.dialogues->question(libelle);
            if (c.dialogues && c.dialogues->demande) {
                ReponseImport r;
                r.genre = c.dialogues->demande(libelle, r.valeur) ? ReponseImport::Valeur : ReponseImport::Abandon;
                return r;
            }
            return LibErr::Question(libelle);
        });
        if (reponse.pourTout && surUneLigne && reponse.genre != ReponseImport::Arret)
            c.pourTout[n] = reponse;
    }
    if (reponse.genre == ReponseImport::Arret && surUneLigne)
        throw Arret{c.numLigne};
    if (reponse.genre != ReponseImport::Valeur || vb::Trim(reponse.valeur).isEmpty()) {
        gValeurCorrigee.clear();
        gLigneRejetee = true;
        Refuser(texte("Import2154mes"));
        return {};
    }
    const QString valeur = reponse.valeur;
    gValeurCorrigee = vb::Trim(valeur) + QString(32, u' ');
    const QString v = Tronque(vb::LTrim(gValeurCorrigee), 32);
    if (g_course.brut)
        g_course.reponses << v;
    return v;
}

// A price or a quantity as the file writes it (an empty one is 0); false, the
// line refused with the reason, otherwise. A price may carry its currency: one
// that is not the run's is noted in the log, the amount taken as written.
bool Valeur(int n, const QString& v, const FormeNombre& forme, double& valeur)
{
    Course& c = g_course;
    const NombreLu lu = LitNombre(v, forme, c.marque);
    if (!c.marque.sure && !lu.decimale.isNull())
        c.marque = {lu.decimale, true};
    valeur = lu.valeur;
    switch (lu.etat) {
    case NombreLu::Bon:
        if (!lu.devise.isEmpty() && !DeviseNomme(lu.devise, gDevise.DevCod.str()))
            Note(Lire_Lang(QStringLiteral("Import2346mes"), {{QStringLiteral("|1"), Libelle(n)},
                                                             {QStringLiteral("|2"), v},
                                                             {QStringLiteral("|3"), lu.devise},
                                                             {QStringLiteral("|4"), gDevise.DevCod.str().trimmed()}}));
        return true;
    case NombreLu::HorsBornes:
        if (lu.valeur < 0)
            Refuser("Import2310mes", n, v);
        else
            Refuser(forme.decimales == 0 ? "Import2342mes" : "Import2348mes", n, v);
        return false;
    case NombreLu::TropDeDecimales:
        Refuser("Import2340mes", n, v);
        return false;
    case NombreLu::Ambigu:
        Refuser("Import2344mes", n, v);
        return false;
    default:
        Refuser("Import2308mes", n, v);
        return false;
    }
}

// Quantities: whole numbers of bottles. The stock's quantity must be given.
bool Quantite(int n, const QString& v, int32_t& q)
{
    if (v.isEmpty() && n == 14) {
        Refuser("Import2312mes", n);
        return false;
    }
    double x = 0;
    if (!Valeur(n, v, kFormeQuantiteOuZero, x))
        return false;
    q = static_cast<int32_t>(x);
    return true;
}

// Control characters are no text: a tab is a blank, the others refuse the line.
bool Texte(int n, QString& v)
{
    const QChar* c = v.constData();
    const QChar* fin = c + v.size();
    if (std::none_of(c, fin, [](QChar x) { return x.unicode() < 0x20; }))
        return true;
    v.replace(u'\t', u' ');
    if (std::any_of(v.cbegin(), v.cend(), [](QChar x) { return x.unicode() < 0x20; })) {
        Refuser("Import2314mes", n);
        return false;
    }
    return true;
}

void NomDeVin(QString v)
{
    v.replace(u'\'', u' ');
    v = U_Lcase(CoupeNom(5, v, 32));
    const QStringList mots = v.split(u' ');
    auto mot = [&mots](int i) { return i < mots.size() ? mots[i] : QString(); };
    static const QStringList titres{QStringLiteral("Chateau"), QStringLiteral("Clos"),
                                    QStringLiteral("Château"), QStringLiteral("Domaine"),
                                    QStringLiteral("Cuvee"),   QStringLiteral("Cuvée")};
    static const QStringList articles{"la", "le", "les", "des", "el", "las", "los", "del", "the", "du"};
    static const QStringList seconds{"las", "la", "los", "the"};
    // The article at word k: the words it takes, 0 for none.
    auto article = [&](int k, QString& art) {
        const QString w = mot(k);
        if (articles.contains(w)) {
            art = w;
            return 1;
        }
        if ((w == QLatin1String("de") || w == QLatin1String("of")) && seconds.contains(mot(k + 1))) {
            art = w + u' ' + mot(k + 1);
            return 2;
        }
        if (w == QLatin1String("de")) {
            art = w;
            return 1;
        }
        if (w == QLatin1String("l")) {
            art = QStringLiteral("l'");
            return 1;
        }
        return 0;
    };
    int debut = 0;
    QString art;
    if (titres.contains(mot(0))) {
        gTitre.TitLib = mot(0);
        debut = 1;
        const int n = article(1, art);
        if (n > 0) {
            gArt.ArtLib = art;
            debut += n;
        }
    } else {
        const int n = article(0, art);
        if (n == 0) {
            gCru.CruLib = v;
            return;
        }
        gArt.ArtLib = art;
        debut = n;
        if (n == 1 && article(1, art) > 0) {
            const int n2 = article(1, art);
            gArt.ArtLib = art;
            debut += n2;
        }
    }
    gCru.CruLib = vb::Trim(mots.mid(debut).join(u' '));
}

// Rounded once, as the entry window stores them; in the owner's currency the
// amount stays as written.
void Prix(double montant, double& prixUE, double& prixUn)
{
    prixUE = ArrondiDeuxDecimales(montant / gDevise.Taux);
    prixUn = gDevise.DevCod.str() == gDeviseCli.DevCod.str()
                 ? montant
                 : vb::RoundAway(prixUE * gDeviseCli.Taux, gDeviseCli.Decim ? 2 : 0);
}

}  // namespace

void AffecteValeur(int n, QString v)
{
    if (!Texte(n, v))
        return;
    v = vb::Trim(v);
    if (v.isEmpty() && Obligatoire(n)) {
        v = Demande(n);
        if (v.isEmpty() || !Texte(n, v))
            return;
        if (n == 4) {
            Met(gFournisseur.FouNom, CoupeNom(n, v, 32));
            return;
        }
    }
    switch (n) {
    case 1:
        Met(gPays.PayLib, CoupeNom(n, v, 32));
        break;
    case 2:
        Met(gTerroir.TerLib, CoupeNom(n, v, 32));
        break;
    case 3:
        Met(gApp.AppLib, v.isEmpty() ? gTerroir.TerLib.str() : CoupeNom(n, v, 32));
        break;
    case 4:
        Met(gFournisseur.FouNom, U_Lcase(CoupeNom(n, v, 32)));
        break;
    case 5:
        NomDeVin(v);
        break;
    case 6:
        Met(gCateg.CatLib, CoupeNom(n, v, 32));
        break;
    case 7:
        Met(gCont.CntLib, CoupeNom(n, v, 32));
        break;
    case 8: {
        // A year, or none; never cut ("31/02" is no "31/0"). The usual marks
        // of a wine without vintage are the program's ".".
        static const QStringList sans{QStringLiteral("NV"), QStringLiteral("N.V."), QStringLiteral("N/V"),
                                      QStringLiteral("SA"), QStringLiteral("S.A."), QStringLiteral("-")};
        const QString mil = v.isEmpty() || sans.contains(v, Qt::CaseInsensitive) ? QStringLiteral(".") : v;
        if (!MillesimeValide(mil))
            Refuser("Import2316mes", n, v);
        else
            gMill.MilLib = mil;
        break;
    }
    case 9:
        Met(gSolde.Empl, CoupeNom(n, v, 64, false));
        break;
    case 10:
        Met(gClassement.ClaLib, CoupeNom(n, v, 32));
        break;
    case 11: {
        double montant = 0;
        if (!Valeur(n, v, kFormePrixImport, montant))
            break;
        montant = ArrondiDeuxDecimales(montant);
        gEntree.MntOri = montant;
        gEntree.DevOri = gDevise.DevCod.str();
        Prix(montant, gEntree.PrixUE, gEntree.PrixUn);
        for (auto* r : {&gSortie.MntOri, &gSolde.MntOri})
            *r = montant;
        gSortie.DevOri = gSolde.DevOri = gEntree.DevOri.str();
        gSortie.PrixUE = gSolde.PrixUE = gEntree.PrixUE;
        gSortie.PrixUn = gSolde.PrixUn = gEntree.PrixUn;
        break;
    }
    case 12: {
        double montant = 0;
        if (!Valeur(n, v, kFormePrixImport, montant))
            break;
        montant = ArrondiDeuxDecimales(montant);
        if (montant == 0)
            montant = gEntree.MntOri;
        gSolde.MntOri = montant;
        Prix(montant, gSolde.PrixUE, gSolde.PrixUn);
        break;
    }
    case 13:
        Quantite(n, v, gSortie.QtéCnt);
        break;
    case 14:
        Quantite(n, v, gSolde.QtéCnt);
        break;
    case 15:
        Quantite(n, v, gEntree.QtéCnt);
        break;
    case 16:
        Met(gTitre.TitLib, CoupeNom(n, v, 32));
        break;
    case 17:
        Met(gArt.ArtLib, CoupeNom(n, v, 16));
        break;
    default:
        break;
    }
}

void AffecterChamp(const QString& texteChamp, int colonne)
{
    const int n = g_course.appariement.champDe(colonne);
    if (n > 0)
        AffecteValeur(n, texteChamp);
}

namespace {

[[noreturn]] void Refuse(const QString& message)
{
    throw Refus{message};
}

QString Entre(const vb::TexteFixe& nom)
{
    return u'\'' + nom.trimmed() + u'\'';
}

// Finds a reference value by its name (under parent), adds it when missing, and checks its id.
template <class Rec, class Prepare>
int32_t TrouveOuAjoute(Rec& r, vb::TexteFixe Rec::*nom, int32_t Rec::*id, Rec_EtatTable& etat,
                       void (*trouve)(Rec&), void (*ajoute)(Rec&), const Prepare& prepare,
                       const char* msgAjout, const char* msgId, int32_t parent = 0, bool blanc = false,
                       bool* ajout = nullptr)
{
    prepare(r);
    Memo<Rec>& memoire = Memoire<Rec>();
    // Known: copied over the record's own texts (the key made for the look-up,
    // which shares the name, is gone by then).
    if (const auto connu = memoire.constFind(CleNom{(r.*nom).str(), parent}); connu != memoire.cend()) {
        r = **connu;
        return r.*id;
    }
    const vb::TexteFixe garde = r.*nom;
    const CleNom cle{garde.str(), parent};
    trouve(r);
    if (etat.Fin != 0) {
        r = Rec{};
        r.*nom = garde;
        prepare(r);
        ajoute(r);
        if (etat.Fin != 0)
            Refuse(texte(msgAjout) + (blanc ? QStringLiteral(" ") : QString()) + Entre(garde));
        if (ajout)
            *ajout = true;
    }
    if (r.*id == 0)
        Refuse(texte(msgId));
    memoire.insert(cle, std::make_shared<const Rec>(r));
    return r.*id;
}

template <class Rec> void Rien(Rec&) {}

void EnregistrerLigne()
{
    if (gTitre.TitLib.estVide())
        gTitre.TitLib = QStringLiteral(".");
    gArtId = TrouveOuAjoute<Rec_Art>(gArt, &Rec_Art::ArtLib, &Rec_Art::Art_Id, gEtatArt, Art_FindByLib,
                                     Art_AddNew, Rien<Rec_Art>, "Import2034mes", "Import2036mes", 0, true);
    gTitId =
        TrouveOuAjoute<Rec_Titre>(gTitre, &Rec_Titre::TitLib, &Rec_Titre::Tit_Id, gEtatTitre, Titre_FindByLib,
                                  Titre_AddNew, Rien<Rec_Titre>, "Import2038mes", "Import2040mes", 0, true);
    gFouId = TrouveOuAjoute<Rec_Fournisseur>(
        gFournisseur, &Rec_Fournisseur::FouNom, &Rec_Fournisseur::Fou_Id, gEtatFournisseur,
        Fournisseur_FindByNom, Fournisseur_AddNew, [](Rec_Fournisseur& f) { f.TFo_Id = gTFoIdImport; },
        "Import2042mes", "Import2044mes");
    gCatId = TrouveOuAjoute<Rec_Categ>(
        gCateg, &Rec_Categ::CatLib, &Rec_Categ::Cat_Id, gEtatCateg, Categ_FindByLib, Categ_AddNew,
        [](Rec_Categ& c) { c.CatLAb = c.CatLib.str().left(8); }, "Import2046mes", "Import2048mes");
    gCntId = TrouveOuAjoute<Rec_Cont>(
        gCont, &Rec_Cont::CntLib, &Rec_Cont::Cnt_Id, gEtatCont, Cont_FindByLib, Cont_AddNew,
        [](Rec_Cont& c) { c.CntLAb = c.CntLib.str().left(8); }, "Import2050mes", "Import2052mes");
    gMilId = TrouveOuAjoute<Rec_Mill>(gMill, &Rec_Mill::MilLib, &Rec_Mill::Mil_Id, gEtatMill, Mill_FindByLib,
                                      Mill_AddNew, Rien<Rec_Mill>, "Import2054mes", "Import2056mes");
    gClaId = TrouveOuAjoute<Rec_Classement>(
        gClassement, &Rec_Classement::ClaLib, &Rec_Classement::Cla_Id, gEtatClassement, Classement_FindByLib,
        Classement_AddNew, [](Rec_Classement& c) { c.ClaLab = c.ClaLib.str().left(8); }, "Import2058mes",
        "Import2060mes");
    gPayId = TrouveOuAjoute<Rec_Pays>(
        gPays, &Rec_Pays::PayLib, &Rec_Pays::Pay_Id, gEtatPays, Pays_FindByLib, Pays_AddNew,
        [](Rec_Pays& c) { c.PayLAb = c.PayLib.str().left(8); }, "Import2062mes", "Import2064mes");
    gTerId = TrouveOuAjoute<Rec_Terroir>(
        gTerroir, &Rec_Terroir::TerLib, &Rec_Terroir::Ter_Id, gEtatTerroir, Terroir_FindByLibPay,
        Terroir_AddNew,
        [](Rec_Terroir& t) {
            t.Pay_Id = gPayId;
            t.TerLab = t.TerLib.str().left(8);
        },
        "Import2066mes", "Import2068mes", gPayId);
    gAppId = TrouveOuAjoute<Rec_App>(
        gApp, &Rec_App::AppLib, &Rec_App::App_Id, gEtatApp, App_FindByLibTer, App_AddNew,
        [](Rec_App& a) {
            a.Pay_Id = gPayId;
            a.Ter_Id = gTerId;
            a.AppLab = a.AppLib.str().left(8);
        },
        "Import2070mes", "Import2072mes", gTerId);
    auto champagne = [](const vb::TexteFixe& t) {
        return t.trimmed().toLower() == QLatin1String("champagne");
    };
    const bool effervescent = champagne(gTerroir.TerLib) || champagne(gApp.AppLib);
    // A wine this line adds has neither classification nor stock line yet.
    bool cruNeuf = false;
    gCruId = TrouveOuAjoute<Rec_Cru>(
        gCru, &Rec_Cru::CruLib, &Rec_Cru::Cru_Id, gEtatCru, Cru_TrouveLibApp, Cru_Insere,
        [effervescent](Rec_Cru& c) {
            c.Pay_Id = gPayId;
            c.Ter_Id = gTerId;
            c.App_Id = gAppId;
            if (c.Cru_Id == 0) {
                c.CruLAb = c.CruLib.str().left(8);
                c.Tit_Id = gTitId;
                c.Art_Id = gArtId;
                c.Eff_Chk = effervescent;
            }
        },
        "Import2074mes", "Import2076mes", gAppId, false, &cruNeuf);

    // The classification of the wine and vintage; one classified otherwise keeps its own.
    auto cleVin = [](auto& r) {
        r.Pay_Id = gPayId;
        r.Ter_Id = gTerId;
        r.Cat_Id = gCatId;
        r.App_Id = gAppId;
        r.Cru_Id = gCruId;
        r.Mil_Id = gMilId;
    };
    // One classification per wine and vintage: found by the six ids alone, one
    // classified otherwise keeps its own.
    auto& classes = std::get<std::unordered_set<CleVin, HacheVin>>(g_memoire);
    const CleVin cle{gPayId, gTerId, gCatId, gAppId, gCruId, gMilId};
    if (!classes.count(cle)) {
        gClaVin = {};
        cleVin(gClaVin);
        if (!cruNeuf)
            ClaVin_FindByKey(gClaVin);
        if (cruNeuf || gEtatClaVin.Fin != 0) {
            gClaVin = {};
            cleVin(gClaVin);
            gClaVin.Cla_Id = gClaId;
            ClaVin_Insere(gClaVin);
            if (gEtatClaVin.Fin != 0)
                Refuse(texte("Import2078mes") + gCru.CruLib.str());
        }
        classes.insert(cle);
    }

    // Today, looked up once a second (the local date reads the time zone).
    Course& c = g_course;
    if (const qint64 s = QDateTime::currentSecsSinceEpoch(); s != c.seconde) {
        c.aujourdhui = vb::Date();
        const QDate jour = vb::oleToDate(c.aujourdhui);
        c.dat1 = jour.toString(QStringLiteral("yyyyMMdd"));
        c.dat2 = jour.toString(QStringLiteral("yyyyMM"));
        c.seconde = s;
    }
    auto mouvement = [&c, &cleVin](auto& m) {
        m.Cli_Id = gClient.Cli_Id;
        cleVin(m);
        m.Cnt_Id = gCntId;
        m.Date = c.aujourdhui;
        m.Dat1 = c.dat1;
        m.Dat2 = c.dat2;
        m.Cnd_Id = 0;
        m.QtéCnd = 0;
    };
    if (gEntree.QtéCnt > 0) {
        mouvement(gEntree);
        gEntree.Fou_Id = gFouId;
        Entree_Insere(gEntree);
        if (gEtatEntree.Fin != 0)
            Refuse(texte("Import2080mes") + gCru.CruLib.str());
    }
    if (gSortie.QtéCnt > 0) {
        mouvement(gSortie);
        Sortie_Insere(gSortie);
        if (gEtatSortie.Fin != 0)
            Refuse(texte("Import2082mes") + gCru.CruLib.str());
    }

    const Rec_Solde garde = gSolde;
    auto cleSolde = [&cleVin](Rec_Solde& s) {
        s.Cli_Id = gClient.Cli_Id;
        cleVin(s);
        s.Cnt_Id = gCntId;
    };
    cleSolde(gSolde);
    if (!cruNeuf)
        Solde_QuantiteDeCle(gSolde);
    if (cruNeuf || gEtatSolde.Fin != 0) {
        gSolde = {};
        cleSolde(gSolde);
        gSolde.QtéCnt = garde.QtéCnt;
        gSolde.PrixUn = garde.PrixUn;
        gSolde.PrixUE = garde.PrixUE;
        gSolde.DevOri = garde.DevOri;
        gSolde.Empl = garde.Empl;
        Solde_Insere(gSolde);
        if (gEtatSolde.Fin != 0)
            Refuse(texte("Import2084mes") + gCru.CruLib.str());
    } else {
        const double total = static_cast<double>(gSolde.QtéCnt) + garde.QtéCnt;
        if (total > std::numeric_limits<int32_t>::max() || total < std::numeric_limits<int32_t>::min())
            Refuse(
                Lire_Lang(QStringLiteral("Import2156mes"), {{QStringLiteral("|1"), QString::number(total)}}));
        gSolde.QtéCnt = static_cast<int32_t>(total);
        g_course.fusion = true;
        gSolde.PrixUn = garde.PrixUn;
        gSolde.PrixUE = garde.PrixUE;
        gSolde.DevOri = garde.DevOri;
        gSolde.Empl = garde.Empl;
        Solde_EcritQuantite(gSolde);
    }
}

// Stores the line of the working records; false and why when it is refused.
// A full disk is no refusal: it stops the run.
bool Stocke(QString& refus)
{
    g_course.fusion = false;
    try {
        EnregistrerLigne();
        return true;
    } catch (const Refus& x) {
        refus = x.message;
    } catch (const vb::Error& x) {
        if (x.number == vb::ErrDiskFull)
            throw DisqueComplet{x.description};
        refus = TexteErreurUtilisateur(x);
    } catch (const std::exception& x) {
        // The engine's refusal in the program's words.
        refus = TexteErreurUtilisateur(x);
    }
    return false;
}

// The working records start empty for every line.
void VideEnregistrements()
{
    static const Rec_Pays pays;
    static const Rec_Terroir terroir;
    static const Rec_App app;
    static const Rec_Fournisseur fournisseur;
    static const Rec_Cru cru;
    static const Rec_Categ categ;
    static const Rec_Cont cont;
    static const Rec_Mill mill;
    static const Rec_Classement classement;
    static const Rec_Titre titre;
    static const Rec_Art art;
    static const Rec_Entree entree;
    static const Rec_Sortie sortie;
    static const Rec_Solde solde;
    gPays = pays;
    gTerroir = terroir;
    gApp = app;
    gFournisseur = fournisseur;
    gCru = cru;
    gCateg = categ;
    gCont = cont;
    gMill = mill;
    gClassement = classement;
    gTitre = titre;
    gArt = art;
    gEntree = entree;
    gSortie = sortie;
    gSolde = solde;
    gAppId = gArtId = gCatId = gClaId = gCntId = gCruId = gFouId = gMilId = gPayId = gTerId = gTitId = 0;
}

// The fields of a line into the working records, then the values given
// once for the fields without a column.
void AffecteLigne(const QStringList& champs)
{
    for (int i = 0; i < champs.size(); ++i)
        AffecterChamp(champs[i], i);
    for (int n = 1; n <= kNbChampsImport; ++n)
        if (!g_course.fixe[n].isEmpty())
            AffecteValeur(n, g_course.fixe[n]);
}

// After a refused line: the transaction goes back to the last commit and the
// lines stored since are stored again; one refused now joins the refused ones.
void RejoueLot(std::vector<std::pair<LigneStockee, QString>>& refusees)
{
    std::deque<LigneStockee>& lot = g_course.lot;
    for (bool propre = false; !propre;) {
        Trans_Rollback();
        g_memoire = {};
        Trans_Begin();
        propre = true;
        for (size_t i = 0; i < lot.size(); ++i) {
            // The line's fields assigned again, with the values it was given.
            g_course.raison.clear();
            gLigneRejetee = false;
            VideEnregistrements();
            g_course.rejeu = &lot[i].reponses;
            g_course.suivanteRejouee = 0;
            const int enMain = std::exchange(g_course.numLigne, lot[i].ligne);
            AffecteLigne(lot[i].champs);
            g_course.numLigne = enMain;
            g_course.rejeu = nullptr;
            QString refus = g_course.raison;
            if (!refus.isEmpty() || !Stocke(refus)) {
                refusees.push_back({std::move(lot[i]), refus});
                lot.erase(lot.begin() + static_cast<std::ptrdiff_t>(i));
                propre = false;
                break;
            }
            lot[i].fusionnee = g_course.fusion;
        }
    }
}

// The reject log, in the import file's encoding and line ends, so that it can
// be corrected and imported again: its own notes start with the mark the
// reader skips; the file's title line, when it has one, then every refused
// line as read. Beside the import file, else in the work folder; the path
// written, or empty and why.
QString EcritJournal(const QString& fichier, const LecteurCsv& lecteur, const QByteArray& titres,
                     const std::vector<Rejet>& rejets, const std::map<int, QStringList>& notes, int reprise,
                     QString& erreur)
{
    // Nothing to tell: no log.
    if (rejets.empty() && notes.empty() && reprise == 0)
        return {};
    const QByteArray fin = lecteur.finDeLigne();
    auto note = [&](const QString& t) { return lecteur.octets(QLatin1String(LecteurCsv::kNote) + t) + fin; };
    auto ligne = [&](const QByteArray& brut) {
        return brut.endsWith('\n') || brut.endsWith('\r') ? brut : brut + fin;
    };
    QByteArray contenu = lecteur.marqueOrdre() ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    contenu += note(
        Lire_Lang(QStringLiteral("Import2332mes"), {{QStringLiteral("|1"), texte("Import2016tit")},
                                                    {QStringLiteral("|2"), QFileInfo(fichier).fileName()}}));
    if (!titres.isEmpty())
        contenu += ligne(titres);
    // Notes of lines stored and refused lines, in the file's order.
    auto noteLigne = [&](int numero, const QString& raison) {
        contenu += note(Lire_Lang(QStringLiteral("Import2158mes"),
                                  {{QStringLiteral("|1"), QString::number(numero)}, {QStringLiteral("|2"), raison}}));
    };
    auto notesJusqua = [&, n = notes.cbegin()](int avant) mutable {
        for (; n != notes.cend() && n->first < avant; ++n)
            for (const QString& t : n->second)
                noteLigne(n->first, t);
    };
    for (const Rejet& r : rejets) {
        notesJusqua(r.ligne);
        noteLigne(r.ligne, r.raison);
        if (!r.brut.isEmpty())
            contenu += ligne(r.brut);
    }
    notesJusqua(std::numeric_limits<int>::max());
    if (reprise > 0)
        contenu += note(Lire_Lang(QStringLiteral("Import2392mes"), {{QStringLiteral("|1"), QString::number(reprise)}}));
    QString nom = texte("Import2014fic").trimmed();
    if (nom.isEmpty())
        nom = QStringLiteral("import-rejects.txt");
    QStringList erreurs;
    for (const QString& chemin : {QFileInfo(fichier).absolutePath() + u'/' + nom, TempPath() + nom}) {
        const QString e = EcritFichierEntier(chemin, contenu);
        if (e.isEmpty())
            return chemin;
        erreurs << e;
    }
    erreur = erreurs.join(u'\n');
    return {};
}

QString TropLong()
{
    return Lire_Lang(QStringLiteral("Import2318mes"),
                     {{QStringLiteral("|1"), QString::number(LecteurCsv::kMaxOctets)}});
}

void Journal(int ligne, const QString& raison, const QByteArray& brut)
{
    g_course.notes.erase(ligne);
    g_course.rejets.push_back({ligne, raison, brut});
    ++gNbRejets;
}

// The owner-bound families follow the owner of the import, then the current one again.
void FermeFamillesProprietaire()
{
    Solde_Close();
    Entree_Close();
    Sortie_Close();
}

// Where the last run on a file stopped, kept for the next program start too:
// the line, the lines stored, the cellar and the file.
const QString kCleReprise = QStringLiteral("ImportReprise");

QString CleFichier(const QString& fichier)
{
    return QFileInfo(gFicOuvert).absoluteFilePath() + u'|' + QFileInfo(fichier).absoluteFilePath();
}

void NoteReprise(const QString& fichier, int ligne, int stockees)
{
    const QString valeur =
        ligne > 0 ? QStringLiteral("%1|%2|").arg(ligne).arg(stockees) + CleFichier(fichier) : QString();
    if (ligne > 0 || RepriseImport(fichier) > 0)
        settings::Save(kCleReprise, valeur);
}

}  // namespace

int RepriseImport(const QString& fichier, int* stockees)
{
    const QString v = settings::Get(kCleReprise);
    const qsizetype a = v.indexOf(u'|'), b = v.indexOf(u'|', a + 1);
    if (a < 0 || b < 0 || v.mid(b + 1) != CleFichier(fichier))
        return 0;
    if (stockees)
        *stockees = v.mid(a + 1, b - a - 1).toInt();
    return std::max(0, v.left(a).toInt());
}

bool LireEchantillon(const QString& fichier, QStringList& champs, QString& erreur, char* separateur)
{
    champs.clear();
    QFile f(fichier);
    if (fichier.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly)) {
        erreur = f.errorString();
        return false;
    }
    LecteurCsv lecteur(f, separateur ? *separateur : 0);
    EnregistrementCsv e;
    const bool lu = lecteur.suivant(e);
    if (separateur)
        *separateur = char(lecteur.separateur().unicode());
    if (!lu) {
        erreur = texte("Import2160mes");
        return false;
    }
    if (e.defaut != EnregistrementCsv::Aucun) {
        erreur = e.defaut == EnregistrementCsv::TropLong ? TropLong() : texte("Import2162mes");
        return false;
    }
    for (const QString& c : e.champs)
        champs << vb::Trim(c);
    return true;
}

ResultatImport ImporterFichier(const ParametresImport& p, const DialoguesImport& d)
{
    ResultatImport r;
    QFile source(p.fichier);
    if (!source.open(QIODevice::ReadOnly)) {
        r.erreur =
            texte("Import2002mes") + u' ' + source.errorString() + QStringLiteral(" (") + p.fichier + u')';
        return r;
    }
    LecteurCsv lecteur(source, p.separateur);
    // A run resumed after a stop goes on counting the lines stored.
    int stockeesAvant = 0;
    if (p.reprise > 1 && RepriseImport(p.fichier, &stockeesAvant) != p.reprise)
        stockeesAvant = 0;

    g_course = Course{};
    g_memoire = {};
    g_course.appariement = p.appariement;
    g_course.dialogues = &d;
    g_course.marque = MarqueUtilisateur();
    gLigneRejetee = false;
    gNbRejets = 0;
    gLigneImport.clear();

    // Fields without a column that would be asked on every line are asked once.
    for (int n = 1; n <= kNbChampsImport; ++n) {
        if (!Obligatoire(n) || p.appariement.colonne[n] >= 0)
            continue;
        const QString v = Demande(n);
        if (v.isEmpty()) {
            // Abandoned by the user: nothing to tell.
            gLigneRejetee = false;
            return r;
        }
        g_course.fixe[n] = v;
    }

    const Rec_Client clientAvant = gClient;
    const int32_t cliAvant = gCliId;
    const Rec_Devise deviseCliAvant = gDeviseCli;
    struct Restaure {
        const Rec_Client& c;
        int32_t id;
        const Rec_Devise& dev;
        ~Restaure()
        {
            try {
                if (gCnx && gCnx->InTransaction())
                    Trans_Rollback();
                FermeFamillesProprietaire();
            } catch (...) {
            }
            gClient = c;
            gCliId = id;
            gDeviseCli = dev;
            g_course.compteurs = nullptr;
            g_course.lecteur = nullptr;
            g_course.brut = nullptr;
            gLigneImport.clear();
        }
    } restaure{clientAvant, cliAvant, deviseCliAvant};

    gClient.Cli_Id = p.cliId;
    Client_FindById(gClient);
    gCliId = gClient.Cli_Id;
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    gDevise.Dev_Id = p.devId;
    Devise_FindById(gDevise);
    if (gDevise.Taux == 0 || gDeviseCli.Taux == 0) {
        r.erreur = texte("Import2152mes");
        return r;
    }
    FermeFamillesProprietaire();

    gTypFou = {};
    gTypFou.TFoLib = texte("Import0776lab");
    TypFou_FindByLib(gTypFou);
    if (gEtatTypFou.Fin != 0) {
        gTypFou = {};
        gTypFou.TFoLib = texte("Import0776lab");
        try {
            TypFou_AddNew(gTypFou);
        } catch (const std::exception& e) {
            // Nothing imported: said in the program's words.
            r.erreur = TexteErreurUtilisateur(e);
            return r;
        }
    }
    if (gEtatTypFou.Fin != 0 || gTypFou.TFo_Id == 0) {
        r.erreur = texte("Import2012mes") + u' ' + texte("Import0776lab");
        r.fermer = true;
        return r;
    }
    gTFoIdImport = gTypFou.TFo_Id;
    r.lance = true;

    QElapsedTimer horloge;
    horloge.start();
    auto progression = [&](bool toujours) {
        if (d.progression && (toujours || horloge.elapsed() >= 50)) {
            d.progression(lecteur.lignesLues(), r.traites);
            horloge.restart();
        }
    };

    Course& c = g_course;
    c.compteurs = [&progression] { progression(true); };
    c.lecteur = &lecteur;
    const int depuis = std::max(1, p.reprise);
    c.debutLot = depuis;
    QByteArray titres;
    Trans_Begin();
    c.depuisValidation.start();
    EnregistrementCsv e;
    bool premier = true;
    try {
        while (lecteur.suivant(e)) {
            r.lignes = lecteur.lignesLues();
            progression(false);
            if (premier && p.titres) {
                premier = false;
                titres = e.brut;
                continue;
            }
            premier = false;
            if (e.ligne < depuis)
                continue;
            c.numLigne = e.ligne;
            c.brut = &e.brut;
            c.ligneFinie = false;
            gLigneRejetee = false;
            c.raison.clear();
            VideEnregistrements();
            gTitre.Tit_Id = 0;
            gArt.Art_Id = 0;

            if (e.defaut != EnregistrementCsv::Aucun) {
                const bool long_ = e.defaut == EnregistrementCsv::TropLong;
                const QString raison = long_ ? TropLong() : texte("Import2162mes");
                Journal(e.ligne, raison, long_ ? QByteArray() : e.brut);
                c.ligneFinie = true;
                Signale(raison + QStringLiteral("\r\n") + texte("Import2024mes") + u' ' +
                            QString::number(e.ligne) + QStringLiteral("\r\n") + texte("Import2026mes") +
                            u' ' + Abrege(lecteur.texte(e.brut)),
                        e.ligne);
                continue;
            }
            if (e.nbChamps != p.nbColonnes) {
                Journal(e.ligne, texte("Import2018mes"), e.brut);
                c.ligneFinie = true;
                const QString m = texte("Import2018mes") + u'\n' + texte("Import2020mes") + u' ' +
                                  QString::number(p.nbColonnes) + u'\n' + texte("Import2022mes") + u' ' +
                                  QString::number(e.nbChamps) + u'\n' + texte("Import2024mes") + u' ' +
                                  QString::number(e.ligne) + u'\n' + texte("Import2026mes") + u' ' +
                                  Abrege(lecteur.texte(e.brut)) + u'\n' + texte("Import2028mes");
                Signale(m, e.ligne);
                continue;
            }
            c.reponses.clear();
            AffecteLigne(e.champs);
            if (gLigneRejetee || !c.raison.isEmpty()) {
                Journal(e.ligne, c.raison, e.brut);
                c.ligneFinie = true;
                if (!gLigneRejetee)
                    Signale(c.raison + QStringLiteral("\r\n") + texte("Import2024mes") + u' ' +
                                QString::number(e.ligne),
                            e.ligne);
                continue;
            }

            QString refus;
            if (Stocke(refus)) {
                c.lot.push_back({e.ligne, e.brut, e.champs, std::move(c.reponses), c.fusion});
                c.derniereStockee = e.ligne;
                c.ligneFinie = true;
            } else {
                std::vector<std::pair<LigneStockee, QString>> refusees;
                refusees.push_back({{e.ligne, e.brut, {}, {}}, refus});
                RejoueLot(refusees);
                std::sort(refusees.begin(), refusees.end(),
                          [](const auto& a, const auto& b) { return a.first.ligne < b.first.ligne; });
                c.ligneFinie = true;
                for (const auto& [l, raison] : refusees)
                    Journal(l.ligne, raison, l.brut);
                for (const auto& [l, raison] : refusees)
                    Signale(raison + QStringLiteral("\r\n") + texte("Import2024mes") + u' ' +
                                QString::number(l.ligne),
                            l.ligne);
            }
            ++r.traites;
            if (c.lot.size() >= kLignesParValidation && c.depuisValidation.elapsed() >= kMsEntreValidations) {
                Valide();
                Trans_Begin();
            }
        }
        c.numLigne = lecteur.lignesLues();
        c.ligneFinie = true;
        Valide();
    } catch (const DisqueComplet& x) {
        // What was not committed is given up; the run resumes there.
        Trans_Rollback();
        r.disquePlein = x.message;
        r.reprise = c.debutLot;
    } catch (const CaveOccupee& x) {
        // Everything stored is committed (the question came after a commit).
        r.occupee = x.message;
        r.reprise = c.debutLot;
    } catch (const Arret& a) {
        // Everything stored is committed (the question came after a commit).
        Trans_Rollback();
        r.reprise = std::max(a.ligne, c.derniereStockee + 1);
    }
    c.brut = nullptr;
    r.lignes = lecteur.lignesLues();
    progression(true);
    if (r.reprise > 0) {
        // The lines from the resumption on are imported again then.
        std::erase_if(c.rejets, [&r](const Rejet& x) { return x.ligne >= r.reprise; });
        c.notes.erase(c.notes.lower_bound(r.reprise), c.notes.end());
        gNbRejets = int32_t(c.rejets.size());
    }
    r.stockees = stockeesAvant + c.stockees;
    r.rejets = gNbRejets;
    r.fusionnees = c.fusionnees;
    r.journal = EcritJournal(p.fichier, lecteur, titres, c.rejets, c.notes, r.reprise, r.erreurJournal);
    NoteReprise(p.fichier, r.reprise, r.stockees);
    return r;
}
