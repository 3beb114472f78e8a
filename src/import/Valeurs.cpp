// The values of a line: each field read, checked and put into the working
// records, cut to its column, asked for when a mandatory one is empty.
#include "import/Import.h"

#include <QtCore/QRegularExpression>
#include <algorithm>
#include <cmath>

#include "base/MVadu1.h"
#include "base/Nombres.h"
#include "base/Saisie.h"
#include "db/access/ClaVin.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/TypFou.h"
#include "import/Course.h"
#include "import/LecteurCsv.h"
#include "import/LibErr.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

using namespace import_run;

namespace {

// The little words that link a name's words, in lower case in a name written
// all in capitals (articles, prepositions, "and").
bool MotDeLiaison(const QString& mot)
{
    static const QStringList mots{"la",  "le",  "les", "l",   "d",   "de",  "des", "du",  "au",  "aux", "en",
                                  "et",  "sur", "à",   "el",  "los", "las", "del", "y",   "e",   "da",  "di",
                                  "do",  "dos", "das", "the", "of",  "and", "von", "van", "der", "zu"};
    return mots.contains(mot);
}

}  // namespace

QString U_Lcase(const QString& texte)
{
    const QString s = vb::Trim(texte);
    // Written otherwise than all in capitals: the writer's own capitals.
    if (!EnCapitales(s) || Sigle(s))
        return s;
    // Capitals of another script than the Latin one, whose small letters
    // this does not know (Greek ends its words with a final sigma): as written.
    if (std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.isLetter() && c.script() != QChar::Script_Latin; }))
        return s;
    // Each part between blanks, hyphens and apostrophes: a linking word, and a
    // letter elided before an apostrophe (l', d') or left after one (the s of
    // 's), in lower case; any other with a capital first.
    QString r;
    r.reserve(s.size());
    qsizetype debut = 0;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] != u' ' && s[i] != u'-' && !EstApostrophe(s[i]))
            continue;
        // A dotted capital I (Turkish) lowers to a plain i, not i and a combining dot.
        const QString mot = s.mid(debut, i - debut).replace(QChar(0x0130), u'i').toLower();
        const bool avantApostrophe = i < s.size() && EstApostrophe(s[i]);
        const bool apresApostrophe = debut > 0 && EstApostrophe(s[debut - 1]);
        const bool elide = mot.size() == 1 && ((avantApostrophe && (mot == u"l" || mot == u"d")) ||
                                               (apresApostrophe && (i == s.size() || s[i] == u' ')));
        if (mot.isEmpty() || elide || MotDeLiaison(mot)) {
            r += mot;
        } else {
            const qsizetype premier = mot.size() > 1 && mot[0].isHighSurrogate() ? 2 : 1;
            r += (s[debut] == QChar(0x0130) ? QString(s[debut]) : mot.left(premier).toUpper()) + mot.mid(premier);
        }
        if (i < s.size())
            r += s[i];
        debut = i + 1;
    }
    return r;
}

namespace import_run {

QString UneForme(const QString& t)
{
    // Below U+0300 every text is in that form already.
    if (std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.unicode() < 0x300; }))
        return t;
    return t.normalized(QString::NormalizationForm_C);
}

QString SansBlancs(const QString& t)
{
    auto blanc = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype a = 0, b = t.size();
    while (a < b && blanc(t[a]))
        ++a;
    while (b > a && blanc(t[b - 1]))
        --b;
    return t.mid(a, b - a);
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

void Refuser(const char* cle, int n, const QString& valeur = {}, const QString& borne = {})
{
    Refuser(Lire_Lang(
        QString::fromLatin1(cle),
        {{QStringLiteral("|1"), Libelle(n)}, {QStringLiteral("|2"), valeur}, {QStringLiteral("|3"), borne}}));
}

// A name of field n at its column's width: a longer one is cut and the cut
// noted in the log, naming the name as the file wrote it (ecrit, when the
// name stored is made from it) and the name stored; two names of a list that
// the cut makes one refuse the later line, naming the earlier (the user can
// shorten them).
QString CoupeNom(int n, const QString& brut, int largeur, bool liste = true, const QString& ecrit = {})
{
    const QString v = vb::Trim(brut);
    const QString garde = Coupe(v, largeur);
    if (garde.size() == v.size())
        return garde;
    const QString nom = ecrit.isEmpty() ? v : vb::Trim(ecrit);
    Course& c = g_course;
    if (liste) {
        auto& vus = c.coupes[n];
        const QString cle = ApostrophesDroites(garde.trimmed()).toCaseFolded();
        const auto it = vus.constFind(cle);
        if (it == vus.cend()) {
            vus.insert(cle, {nom, c.numLigne});
        } else if (ApostrophesDroites(it->first).compare(ApostrophesDroites(nom), Qt::CaseInsensitive) != 0) {
            Refuser(Lire_Lang(QStringLiteral("Import2388mes"),
                              {{QStringLiteral("|1"), Libelle(n)},
                               {QStringLiteral("|2"), nom},
                               {QStringLiteral("|3"), it->first},
                               {QStringLiteral("|4"), QString::number(it->second)},
                               {QStringLiteral("|5"), QString::number(largeur)}}));
            return garde;
        }
    }
    c.coupees[c.numLigne].insert({n, nom});
    Note(Lire_Lang(QStringLiteral("Import2390mes"), {{QStringLiteral("|1"), Libelle(n)},
                                                     {QStringLiteral("|2"), nom},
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
                r.genre =
                    c.dialogues->demande(libelle, r.valeur) ? ReponseImport::Valeur : ReponseImport::Abandon;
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

NombreLu NombreDuFichier(const QString& v, const FormeNombre& forme, MarqueDecimale& marque)
{
    const NombreLu lu = LitNombre(v, forme, marque);
    if (!marque.sure && !lu.decimale.isNull())
        marque = {lu.decimale, true};
    return lu;
}

// A vintage as written: the usual marks of a wine without vintage are the program's ".".
QString Millesime(const QString& v)
{
    static const QStringList sans{QStringLiteral("NV"), QStringLiteral("N.V."), QStringLiteral("N/V"),
                                  QStringLiteral("SA"), QStringLiteral("S.A."), QStringLiteral("-")};
    return v.isEmpty() || sans.contains(v, Qt::CaseInsensitive) ? QStringLiteral(".") : v;
}

// A price or a quantity as the file writes it (an empty one is 0); false, the
// line refused with the reason, otherwise.
bool Valeur(int n, const QString& v, const FormeNombre& forme, double& valeur, QString* devise = nullptr)
{
    const NombreLu lu = NombreDuFichier(v, forme, g_course.marque);
    valeur = lu.valeur;
    switch (lu.etat) {
    case NombreLu::Bon:
        if (devise)
            *devise = lu.devise;
        return true;
    case NombreLu::HorsBornes:
        if (lu.valeur < 0)
            Refuser("Import2310mes", n, v);
        else
            Refuser(forme.decimales == 0 ? "Import2342mes" : "Import2348mes", n, v, BorneAffichee(forme));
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

// The cellar's currency rows, read once a run, and the day the run's movements
// are dated (today): a code's rate is its row in effect then, as the entry
// window takes it on a purchase's date.
const std::vector<Rec_Devise>& LignesDevises()
{
    Course& c = g_course;
    if (!c.lignesDevises)
        c.lignesDevises = Devise_Toutes();
    return *c.lignesDevises;
}
QString JourDesMouvements()
{
    return vb::oleToDate(vb::Date()).toString(QStringLiteral("yyyyMMdd"));
}
Rec_Devise DeviseDuJour(const Rec_Devise& d)
{
    if (d.Dev_Id == 0)
        return d;
    return Devise_EnVigueur(LignesDevises(), d.DevCod.str(), JourDesMouvements()).value_or(d);
}

// A price and the currency it is in: the run's row, or the cellar's currency its
// sign or code names, at its rate on the movements' date. A currency the cellar
// has not, or not alone, refuses the line.
bool Montant(int n, const QString& v, double& montant, Rec_Devise& devise)
{
    QString ecrite;
    if (!Valeur(n, v, kFormePrixImport, montant, &ecrite))
        return false;
    montant = ArrondiDeuxDecimales(montant);
    devise = gDevise;
    const QString code = gDevise.DevCod.str().trimmed();
    if (ecrite.isEmpty() || DeviseNomme(ecrite, code))
        return true;
    Course& c = g_course;
    std::vector<const Rec_Devise*> nommees;
    QStringList codes;
    for (const Rec_Devise& d : c.devises)
        if (DeviseNomme(ecrite, d.DevCod.str())) {
            nommees.push_back(&d);
            codes << d.DevCod.str().trimmed();
        }
    const auto refus = [&](const char* cle, const QString& quatre) {
        Refuser(Lire_Lang(QString::fromLatin1(cle), {{QStringLiteral("|1"), Libelle(n)},
                                                     {QStringLiteral("|2"), v},
                                                     {QStringLiteral("|3"), ecrite},
                                                     {QStringLiteral("|4"), quatre}}));
        return false;
    };
    if (nommees.empty())
        return refus("Import2402mes", code);
    if (nommees.size() > 1)
        return refus("Import2404mes", codes.join(QStringLiteral(", ")));
    devise = DeviseDuJour(*nommees.front());
    if (!TauxUtilisable(devise.Taux))
        return refus("Import2406mes", codes.front());
    c.converties.insert(c.numLigne);
    Note(Lire_Lang(QStringLiteral("Import2346mes"),
                   {{QStringLiteral("|1"), Libelle(n)},
                    {QStringLiteral("|2"), v},
                    {QStringLiteral("|3"), codes.front()},
                    {QStringLiteral("|4"), code},
                    {QStringLiteral("|5"), vb::Format(devise.Taux, QString())}}));
    return true;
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

// Control characters are no text: a tab is a blank, the others (those of
// both ranges, U+0000 to U+001F and U+007F to U+009F) refuse the line.
bool Texte(int n, QString& v)
{
    auto controle = [](QChar x) { return x.unicode() < 0x20 || (x.unicode() >= 0x7F && x.unicode() < 0xA0); };
    const QChar* c = v.constData();
    const QChar* fin = c + v.size();
    if (std::none_of(c, fin, controle))
        return true;
    v.replace(u'\t', u' ');
    if (std::any_of(v.cbegin(), v.cend(), controle)) {
        Refuser("Import2314mes", n);
        return false;
    }
    return true;
}

// A change the import makes to a name as written, named in the log.
void NoteChangement(int n, const QString& ecrit, const QString& garde)
{
    if (garde != ecrit)
        Note(Lire_Lang(QStringLiteral("Import2400mes"), {{QStringLiteral("|1"), Libelle(n)},
                                                         {QStringLiteral("|2"), ecrit},
                                                         {QStringLiteral("|3"), garde}}));
}

// A name of field n written all in capitals, capitalised before the cut: the
// log names the name stored.
QString NomCapitalise(int n, const QString& v)
{
    const QString nom = U_Lcase(v);
    if (nom != vb::Trim(v))
        g_course.enCapitales[n] = vb::Trim(v);
    NoteChangement(n, v, nom);
    return CoupeNom(n, nom, 32, true, v);
}

// The wine's name, its leading title word and article apart. A name written
// all in capitals is capitalised first; one written otherwise keeps its
// letters: its title and article come apart only where the program writes
// the name back as it was written.
void NomDeVin(const QString& brut)
{
    const QString ecrit = vb::Trim(brut);
    const QString v = U_Lcase(ecrit);
    if (v != ecrit)
        g_course.enCapitales[5] = ecrit;
    QStringList mots = v.split(u' ');
    auto mot = [&mots](int i) { return i < mots.size() ? mots[i].toLower() : QString(); };
    static const QStringList titres{QStringLiteral("Chateau"), QStringLiteral("Clos"),
                                    QStringLiteral("Château"), QStringLiteral("Domaine"),
                                    QStringLiteral("Cuvee"),   QStringLiteral("Cuvée")};
    static const QStringList articles{"la", "le", "les", "des", "el", "las", "los", "del", "the", "du"};
    static const QStringList seconds{"las", "la", "los", "the"};
    // The article at word k: the words it takes (0 for none, or for "l'"
    // elided onto its word, which keeps the rest).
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
        const bool elision = w.size() >= 2 && w[0] == u'l' && EstApostrophe(w[1]);
        if (w == QLatin1String("l") || (elision && w.size() == 2)) {
            art = QStringLiteral("l'");
            return 1;
        }
        if (elision && w.size() > 2) {
            art = QStringLiteral("l'");
            mots[k] = mots[k].mid(2);
            return 0;
        }
        return 0;
    };
    QString titre, art;
    int debut = 0;
    const auto t = std::find_if(titres.cbegin(), titres.cend(),
                                [&](const QString& x) { return x.compare(mots[0], Qt::CaseInsensitive) == 0; });
    if (t != titres.cend()) {
        titre = *t;
        debut = 1 + article(1, art);
    } else {
        debut = article(0, art);
        // A second article after a first one of one word replaces it.
        if (debut == 1) {
            QString second;
            const int n2 = article(1, second);
            if (!second.isEmpty()) {
                art = second;
                debut += n2;
            }
        }
    }
    QString nom = mots.mid(debut).join(u' ');
    QString affiche = NomCompletVin(titre, art, nom).trimmed();
    // A name written in its own letters comes apart only where it reads back
    // the same (an article opening it takes its capital wherever it shows).
    auto memeNom = [&v](const QString& a) {
        return a.size() == v.size() && QStringView(a).mid(1) == QStringView(v).mid(1) &&
               a.left(1).compare(v.left(1), Qt::CaseInsensitive) == 0;
    };
    if (!EnCapitales(ecrit) && !memeNom(affiche)) {
        art.clear();
        nom = titre.isEmpty() ? v : v.split(u' ').mid(1).join(u' ');
        affiche = NomCompletVin(titre, art, nom).trimmed();
        if (!memeNom(affiche)) {
            titre.clear();
            nom = v;
            affiche = v;
        }
    }
    // A title or an article column earlier in the line keeps its value when the name gives none.
    if (!titre.isEmpty())
        gTitre.TitLib = titre;
    if (!art.isEmpty())
        gArt.ArtLib = art;
    NoteChangement(5, ecrit, affiche);
    gCru.CruLib = CoupeNom(5, nom, 32, true, ecrit);
}

// Rounded once, as the entry window stores them; in the owner's currency the
// amount stays as written, else it takes the owner's rate on the movements' date.
void Prix(double montant, const Rec_Devise& devise, double& prixUE, double& prixUn)
{
    prixUE = ArrondiDeuxDecimales(montant / devise.Taux);
    if (devise.DevCod.str() == gDeviseCli.DevCod.str()) {
        prixUn = montant;
        return;
    }
    // A currency set apart from any cellar (no row) is taken as it is.
    const Rec_Devise cli = gDeviseCli.Dev_Id == 0
                               ? gDeviseCli
                               : Devise_CliEnVigueur(LignesDevises(), gDeviseCli, JourDesMouvements());
    prixUn = vb::RoundAway(prixUE * cli.Taux, cli.Decim ? 2 : 0);
}

}  // namespace import_run

double VolumeDuNom(const QString& nom)
{
    // A number and a unit of volume standing on their own ("750ml", "1,5 L").
    static const QRegularExpression volume(
        QStringLiteral(
            "(?<![\\w.,])(\\d+(?:[.,]\\d+)?)\\s*(ml|cl|dl|l|lt|ltr|litres?|liters?|litros?)(?!\\w)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    double trouve = 0;
    for (auto it = volume.globalMatch(nom); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const NombreLu lu = LitNombre(m.captured(1), FormeNombre{0, 1000000, -1, false, true, false});
        if (!lu.ok())
            return 0;
        const QString unite = m.captured(2).toLower();
        const double litres = lu.valeur / (unite == u"ml"   ? 1000
                                           : unite == u"cl" ? 100
                                           : unite == u"dl" ? 10
                                                            : 1);
        // Two volumes in one name: neither is taken.
        if (trouve != 0 && std::abs(trouve - litres) > 1e-9)
            return 0;
        trouve = litres;
    }
    const double arrondi = std::round(trouve * 1000) / 1000;
    return arrondi > 0 && arrondi <= kFormeVolume.max ? arrondi : 0;
}

void AffecteValeur(int n, QString v)
{
    if (!Texte(n, v))
        return;
    // Names are compared and stored in one form, without the blanks around
    // them (a no-break space copied from a web page is one).
    v = UneForme(SansBlancs(v));
    if (v.isEmpty() && Obligatoire(n)) {
        v = Demande(n);
        if (v.isEmpty() || !Texte(n, v))
            return;
        v = UneForme(SansBlancs(v));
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
        Met(gTerroir.TerLib, NomCapitalise(n, v));
        break;
    case 3:
        Met(gApp.AppLib, v.isEmpty() ? gTerroir.TerLib.str() : NomCapitalise(n, v));
        break;
    case 4:
        Met(gFournisseur.FouNom, NomCapitalise(n, v));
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
        // A year, or none; never cut ("31/02" is no "31/0").
        const QString mil = Millesime(v);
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
        Rec_Devise devise;
        if (!Montant(n, v, montant, devise))
            break;
        gEntree.MntOri = montant;
        // The prices stored are in the owner's currency: so is the currency stored beside them.
        gEntree.DevOri = gDeviseCli.DevCod.str();
        Prix(montant, devise, gEntree.PrixUE, gEntree.PrixUn);
        for (auto* r : {&gSortie.MntOri, &gSolde.MntOri})
            *r = montant;
        gSortie.DevOri = gSolde.DevOri = gEntree.DevOri.str();
        gSortie.PrixUE = gSolde.PrixUE = gEntree.PrixUE;
        gSortie.PrixUn = gSolde.PrixUn = gEntree.PrixUn;
        break;
    }
    case 12: {
        double montant = 0;
        Rec_Devise devise;
        if (!Montant(n, v, montant, devise))
            break;
        if (montant == 0) {
            // The purchase price, in its own currency.
            gSolde.MntOri = gEntree.MntOri;
            gSolde.DevOri = gEntree.DevOri.str();
            gSolde.PrixUE = gEntree.PrixUE;
            gSolde.PrixUn = gEntree.PrixUn;
            break;
        }
        gSolde.MntOri = montant;
        gSolde.DevOri = gDeviseCli.DevCod.str();
        Prix(montant, devise, gSolde.PrixUE, gSolde.PrixUn);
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

namespace import_run {

QString ValeurLue(int n, const QString& texte, MarqueDecimale& marque)
{
    QString v = texte;
    v.replace(u'\t', u' ');
    v = UneForme(SansBlancs(v));
    auto nombre = [&](const FormeNombre& forme, int decimales) {
        const NombreLu lu = NombreDuFichier(v, forme, marque);
        if (!lu.ok())
            return QStringLiteral("?") + v;
        const double x = decimales > 0 ? ArrondiDeuxDecimales(lu.valeur) : lu.valeur;
        return QString::number(x, 'f', decimales) + u' ' + lu.devise.trimmed().toCaseFolded();
    };
    switch (n) {
    case 8:
        return Millesime(v);
    case 11:
    case 12:
        return nombre(kFormePrixImport, 2);
    case 13:
    case 14:
    case 15:
        return nombre(kFormeQuantiteOuZero, 0);
    default:
        return ApostrophesDroites(v).toCaseFolded();
    }
}

QString NomCherche(int n, const QString& nom)
{
    const QString& ecrit = g_course.enCapitales[n];
    if (ecrit.isEmpty())
        return nom;
    // The name stored is a part of the capitalised text, letter for letter.
    const QString garde = nom.trimmed();
    const qsizetype debut = U_Lcase(ecrit).indexOf(garde);
    if (debut < 0)
        return nom;
    return ecrit.mid(debut, garde.size());
}

int NomsCoupes(int reprise)
{
    Course& c = g_course;
    if (reprise > 0)
        c.coupees.erase(c.coupees.lower_bound(reprise), c.coupees.end());
    for (const Rejet& x : c.rejets)
        c.coupees.erase(x.ligne);
    QSet<QString> noms;
    for (const auto& [ligne, coupes] : c.coupees)
        for (const auto& [n, nom] : coupes)
            noms.insert(QString::number(n) + u' ' + CleDeRecherche(nom, false));
    return int(noms.size());
}

}  // namespace import_run

// Every field paired with the column takes its value.
void AffecterChamp(const QString& texteChamp, int colonne)
{
    for (int n = 1; n <= kNbChampsImport; ++n)
        if (g_course.appariement.colonne[n] == colonne)
            AffecteValeur(n, texteChamp);
}
