#include "import/Vraisemblance.h"

#include <QtCore/QHash>
#include <QtCore/QIODevice>
#include <QtCore/QSet>
#include <QtCore/QStringDecoder>
#include <bitset>
#include <cmath>
#include <cstring>
#include <string>
#include <map>
#include <mutex>

#include "import/LecteurCsv.h"

namespace {

// The letters beyond ASCII a language writes, each with how many of a
// thousand letters of its texts (wine names among them) it makes. Capitals
// count as their small letters. Scripts that are not Latin list every letter;
// the Far East's, Hebrew, Arabic and Thai count by class (see Classe).
struct Langue {
    const char* nom;
    const char16_t* lettres;  // "é30 è4 ...": a letter, then its share
    // The pairs its letters beyond ASCII most often make ("_": a word's end).
    const char16_t* paires = nullptr;
};

const Langue kLangues[] = {
    // Western Europe
    {"french", u"é30 è4 à4 â6 ô5 ê3 ç1 î1 û1 ù1 ë0.5 ï0.5 œ1 ÿ0.1",
     u"é_ ée ér és ét éd éc él ém éo éa ré té lé dé cé mé pé vé gé ès èr èm èn èt èv ât âc ôt ôn ôl ên êt êc ça ço çu àl à_ î_ îl în ût ûr œu"},
    {"spanish", u"á5 é4 í7 ó8 ú2 ñ3 ü0.2",
     u"ña ño ñe ñi ón ó_ á_ án ár ás ía ío ít íc ér és é_ ús úa"},
    {"portuguese", u"ã7 ç4 é3 á5 í1 ó2 õ1 â1 ê2 ú1 à0.5 ô0.5",
     u"ão ãe õe ça ço çã ém ên ês é_ á_ ár ís ór ôn ân"},
    {"italian", u"à1 è3 é0.3 ì0.5 ò1 ù1 í0.1 ó0.1 ú0.1",
     u"à_ è_ ò_ ù_ ì_ é_"},
    {"catalan", u"à4 è3 é3 í2 ï0.3 ò2 ó2 ú1 ü0.3 ç1",
     u"à_ è_ é_ í_ ó_ ò_ ú_ ça ço ïs ïa ür"},
    {"german", u"ä5 ö3 ü6 ß2",
     u"ä_ äu än är ät äl öh ön öl ös ör üh ün ür üb ül üt üs ße ß_"},
    {"dutch", u"ë0.5 é0.5 ï0.2 è0.1 ö0.1 ü0.1",
     u"ë_ ën ër ïn ée"},
    {"danish", u"æ8 ø8 å7 é0.3",
     u"æl æg ær øg ør øn ød ål år åd ån"},
    {"swedish", u"ä18 ö13 å13 é0.3 ü0.1",
     u"ä_ än är äl ät äs öl ör ös ön öv ål år ån åt åg"},
    {"icelandic", u"á18 ð40 é6 í15 ó10 ú6 ý9 þ14 æ9 ö8",
     u"ð_ ðu ði ða ár ál ór ól úr ún ýr ýs þa þe þi þo ær æt ís í_"},
    {"estonian", u"õ9 ä17 ö3 ü6 š0.3 ž0.1",
     u"õi õe õl õn õr ää öö üü äe äl äs ül"},
    // Central and South-Eastern Europe
    {"hungarian", u"á34 é43 í6 ó10 ö10 ő9 ú3 ü6 ű1",
     u"á_ ár ás át ál án ág ák é_ ér és ét ég én él ék ép í_ ír ít ó_ ós ól ók ör ös öl ön öt ők ős ől őr ő_ kő tő ző rő nő ün ül üz ű_ űz lű tű"},
    {"czech", u"á22 é11 í45 ó0.3 ú1 ů5 ý10 č5 ď0.5 ě14 ň1 ř4 š7 ť0.5 ž7",
     u"á_ ár ál án ás é_ ém ér í_ ín ír ít ý_ ýc ýs ýn če či ča čn čk čí ře ří řa ěl ěn ět ěk ě_ še ši ša šk ší ží že ža ův ů_ ůž"},
    {"slovak", u"á21 ä1 č10 ď1 é7 í6 ĺ0.1 ľ3 ň1 ó1 ô2 ŕ0.2 š8 ť3 ú4 ý9 ž7",
     u"á_ ár ál án ás é_ ér í_ ín ý_ ýc ýs če či ča čn čk ľa ľn ľo ôl ôž ôr še ši ša šk ží že ža ťa ťo ďa ďo ďu ä_ äc"},
    {"polish", u"ą10 ć4 ę11 ł18 ń2 ó8 ś7 ź1 ż8",
     u"ą_ ąd ąc ęc ę_ ęd łe ło ła ły ł_ ńc ń_ ó_ ów ór ół ód ść ś_ śc śl śn ży że ża ći ćm ć_ źd ź_"},
    {"slovenian", u"č10 š10 ž8 ć5 đ2",
     u"če či ča čn čk še ši ša šk že ži ža ć_ ći đe đa"},
    {"romanian", u"ă40 â6 î10 ş14 ţ9 ș14 ț9",
     u"ă_ ăr ăt ăl ăm ăs ăc ăg ăş ăș că nă tă ră lă să mă pă gă şt şi şu şa ţi ţa ţă ţe ân âm ât în îm î_ şt ști și șu șa ța ți ță țe"},
    {"albanian", u"ç4 ë60",
     u"ë_ ër ës ët ën ëz ça çe ço"},
    {"turkish", u"ç11 ğ11 ı50 İ5 ö8 ş18 ü18 â0.5 î0.2 û0.2",
     u"ı_ ık ır ıl ın ız ıs ıy ıd kı lı dı rı şi şe şa ş_ iş ğa ğı ğu ğl ğe oğ ça çı çe ço ön öz ök öy ük ür ün üz ü_ İz İs İn İk İm"},
    // the Baltic
    {"lithuanian", u"ą6 č4 ę2 ė7 į6 š8 ų5 ū5 ž9",
     u"ą_ ų_ ių ės ė_ ėj ši šk ša št ūr ūs ūn či ča įs į_ žu ža ži"},
    {"latvian", u"ā40 č3 ē17 ģ1 ī15 ķ2 ļ3 ņ3 š7 ū4 ž2",
     u"ā_ ās āt ār āk ēr ēt ēj ē_ īn īt īb ī_ ša šu ši ūr ūd ņa ņe ļa ķe ģi"},
    {"estonian", u"õ9 ä17 ö3 ü6 š0.3 ž0.1",
     u"õi õe õl õn õr ää öö üü äe äl äs ül"},
    // Cyrillic
    {"russian", u"а80 б16 в45 г17 д30 е85 ё2 ж9 з16 и73 й12 к35 л44 м32 н67 о110 п28 р47 с55 т63 у26 ф3 х10 "
                u"ц5 ч14 ш7 щ4 ъ0.4 ы19 ь17 э3 ю6 я20"},
    {"ukrainian", u"а80 б16 в45 г15 ґ0.2 д30 е50 є4 ж9 з20 и60 і50 ї6 й12 к35 л40 м30 н65 о90 п28 р45 с40 т50 "
                  u"у35 ф3 х10 ц10 ч14 ш7 щ4 ь17 ю8 я25"},
    {"bulgarian", u"а90 б16 в45 г17 д30 е85 ж9 з16 и80 й5 к35 л44 м32 н67 о90 п28 р47 с55 т70 у26 ф3 х10 "
                  u"ц5 ч14 ш7 щ4 ъ18 ь1 ю6 я20"},
    {"serbian", u"а100 б16 в40 г17 д35 ђ2 е85 ж9 з16 и90 ј40 к35 л35 љ4 м32 н60 њ5 о90 п28 р47 с50 т45 ћ8 "
                u"у40 ф3 х10 ц10 ч14 џ1 ш7"},
    {"macedonian", u"а100 б16 в40 г17 ѓ1 д35 е85 ж9 з16 ѕ1 и90 ј40 к35 ќ2 л35 љ4 м32 н60 њ5 о90 п28 р47 с50 "
                   u"т45 у40 ф3 х10 ц10 ч14 џ1 ш7"},
    {"belarusian", u"а90 б16 в40 г17 д30 е50 ё10 ж9 з16 і70 й12 к35 л44 м32 н67 о60 п28 р47 с55 т50 у30 ў15 "
                   u"ф3 х10 ц10 ч14 ш7 ы19 ь17 э3 ю6 я30"},
    // Greek
    {"greek", u"α120 ά20 β8 γ18 δ17 ε80 έ15 ζ5 η40 ή15 θ12 ι70 ί30 ϊ1 ΐ0.5 κ40 λ30 μ35 ν70 ξ5 ο90 ό25 π40 ρ45 "
              u"σ50 ς25 τ80 υ40 ύ12 ϋ0.5 ΰ0.2 φ9 χ12 ψ2 ω15 ώ8"},
    // Hebrew, Arabic, Thai
    {"hebrew", u"י11 ו10 ה9 מ6.5 ל6.5 א6 ר5.5 ת5.5 ב4.5 ש4.5 נ4 ד3 ע3 ם3 כ2.5 ח2.5 ק2 ן2 פ1.8 ג1.3 ס1.2 ז1 צ1 "
               u"ט1 ך0.5 ף0.3 ץ0.2 ְ10"},
    {"arabic", u"ا95 َ5"},
    {"thai", u"ก65 ั35"},
    // Chinese, Japanese, Korean: a common Han character, a rare one, kana, Hangul
    {"chinese", u"一99 丁0.5"},
    {"japanese", u"ぁ35 ァ25 一39 丁0.3"},
    {"korean", u"가90 각0.1 一9 丁0.1"},
};
constexpr int kNbLangues = int(std::size(kLangues));

// The languages each page writes.
std::vector<const char*> NomsDesLangues(PageDeCode page)
{
    using P = PageDeCode;
    switch (page) {
    case P::Occidentale:
    case P::OccidentaleEuro:
    case P::MacRoman:
        return {"french", "spanish", "portuguese", "italian", "catalan", "german",
                "dutch",  "danish",  "swedish",    "icelandic", "estonian"};
    case P::EuropeCentrale:
    case P::EuropeCentraleIso:
        // Its lists name French wines too (é, â, ô, ç, ë read alike in it).
        return {"hungarian", "czech", "slovak", "polish", "slovenian", "romanian", "albanian", "german", "french"};
    case P::EuropeSudEst:
        return {"hungarian", "polish", "slovenian", "romanian", "albanian", "german", "french", "italian"};
    case P::Turque:
    case P::TurqueIso:  // Western's letters but ð, þ, ý
        return {"turkish", "french", "spanish", "portuguese", "italian", "catalan",
                "german",  "dutch",  "danish",  "swedish",    "estonian"};
    case P::Balte:
        return {"lithuanian", "latvian", "estonian", "german", "danish", "swedish"};
    case P::Cyrillique:
    case P::CyrilliqueIso:
        return {"russian", "ukrainian", "bulgarian", "serbian", "macedonian", "belarusian"};
    case P::Koi8R:
        return {"russian", "bulgarian"};
    case P::Koi8U:
        return {"russian", "ukrainian", "bulgarian"};
    case P::Grecque:
    case P::GrecqueIso:
        return {"greek"};
    case P::Hebreu:
        return {"hebrew"};
    case P::Arabe:
        return {"arabic", "french"};  // it writes French too
    case P::Thai:
        return {"thai"};
    case P::ChinoisSimplifie:
    case P::ChinoisTraditionnel:
        return {"chinese"};
    case P::Japonais:
    case P::JaponaisEuc:
        return {"japanese"};
    case P::Coreen:
        return {"korean"};
    case P::Utf16LE:
    case P::Utf16BE:
        break;
    }
    return {};
}

std::vector<int> LanguesDe(PageDeCode page)
{
    std::vector<int> l;
    for (const char* nom : NomsDesLangues(page))
        for (int i = 0; i < kNbLangues; ++i)
            if (std::strcmp(kLangues[i].nom, nom) == 0) {
                l.push_back(i);
                break;
            }
    return l;
}

// How often a list comes in each language, among those the program's users
// import: a reading that needs a rare language for its words is the less likely.
double Courante(int langue)
{
    static const std::map<std::string, double> parts = {
        {"french", 1},       {"spanish", 1},      {"italian", 0.6},   {"german", 0.6},    {"portuguese", 0.4},
        {"catalan", 0.2},    {"dutch", 0.2},      {"danish", 0.1},    {"swedish", 0.1},   {"icelandic", 0.02},
        {"estonian", 0.03},  {"hungarian", 0.2},  {"czech", 0.2},     {"slovak", 0.1},    {"polish", 0.2},
        {"slovenian", 0.1},  {"romanian", 0.15},  {"albanian", 0.02}, {"turkish", 0.1},   {"lithuanian", 0.03},
        {"latvian", 0.03},   {"russian", 0.2},    {"ukrainian", 0.1}, {"bulgarian", 0.1}, {"serbian", 0.05},
        {"macedonian", 0.02}, {"belarusian", 0.02}, {"greek", 0.2},   {"hebrew", 0.1},    {"arabic", 0.1},
        {"thai", 0.05},      {"chinese", 0.2},    {"japanese", 0.2},  {"korean", 0.1},
    };
    const auto it = parts.find(kLangues[langue].nom);
    return it == parts.end() ? 0.1 : it->second;
}

// Each language's letters, as logarithms of their share among its letters beyond ASCII.
struct Table {
    QHash<char32_t, double> log;
    QSet<quint64> paires;  // none: the language's pairs are not weighed
};

constexpr char32_t kBord = U' ';  // a word's end in a pair

quint64 PaireDeLettres(char32_t a, char32_t b)
{
    return quint64(a) << 32 | b;
}

const std::vector<Table>& Tables()
{
    static const std::vector<Table> tables = [] {
        std::vector<Table> t(kNbLangues);
        for (int i = 0; i < kNbLangues; ++i) {
            std::map<char32_t, double> parts;
            double total = 0;
            for (const QString& mot : QString::fromUtf16(kLangues[i].lettres).split(u' ', Qt::SkipEmptyParts)) {
                const char32_t c = mot.at(0).unicode();
                const double p = mot.mid(1).toDouble();
                parts[c] = p;
                total += p;
            }
            for (const auto& [c, p] : parts)
                t[i].log.insert(c, std::log(p / total));
            if (kLangues[i].paires)
                for (const QString& p : QString::fromUtf16(kLangues[i].paires).split(u' ', Qt::SkipEmptyParts)) {
                    auto cle = [](QChar c) { return c == u'_' ? kBord : char32_t(c.unicode()); };
                    t[i].paires.insert(PaireDeLettres(cle(p.at(0)), cle(p.at(1))));
                }
        }
        return t;
    }();
    return tables;
}

// A character the page's own standard gives among the commonly used: the
// first level of GB2312, Big5's frequent characters, JIS's first level, the
// Hangul syllables of KS X 1001 (for Korean's Han characters, any of them).
bool Courant(QChar c, PageDeCode page)
{
    static std::mutex garde;
    static QHash<quint32, bool> connus;
    std::lock_guard<std::mutex> verrou(garde);
    const quint32 cle = quint32(c.unicode()) << 8 | quint32(page);
    const auto it = connus.constFind(cle);
    if (it != connus.cend())
        return *it;
    const QString t(c);
    auto premier = [&t](PageDeCode norme) {
        const QByteArray b = EncodePage(norme, t);
        return b.size() == 2 && b != "??" ? uchar(b[0]) : 0;
    };
    const auto gb = [&] { const int o = premier(PageDeCode::ChinoisSimplifie); return o >= 0xB0 && o <= 0xD7; };
    const auto big5 = [&] { const int o = premier(PageDeCode::ChinoisTraditionnel); return o >= 0xA4 && o <= 0xC6; };
    const auto jis = [&] { const int o = premier(PageDeCode::JaponaisEuc); return o >= 0xB0 && o <= 0xCF; };
    bool courant;
    if (c.script() == QChar::Script_Hangul) {
        const int o = premier(PageDeCode::Coreen);
        courant = o >= 0xB0 && o <= 0xC8;
    } else if (page == PageDeCode::ChinoisSimplifie) {
        courant = gb();
    } else if (page == PageDeCode::ChinoisTraditionnel) {
        courant = big5();
    } else if (page == PageDeCode::Japonais || page == PageDeCode::JaponaisEuc) {
        courant = jis();
    } else {
        courant = gb() || big5() || jis();
    }
    connus.insert(cle, courant);
    return courant;
}

// How many characters a class of the tables stands for: a character of it
// is as likely as a letter of the class's share that many times smaller.
double TailleClasse(char32_t c)
{
    switch (c) {
    case U'一':
        return 3000;
    case U'丁':
        return 17000;
    case U'ぁ':
        return 83;
    case U'ァ':
        return 86;
    case U'가':
        return 2350;
    case U'각':
        return 8800;
    case U'ְ':
        return 20;
    case U'ا':
        return 36;
    case U'َ':
        return 10;
    case U'ก':
        return 46;
    case U'ั':
        return 20;
    default:
        return 1;
    }
}

// The key of a letter in the tables: the small letter, or its class.
char32_t Classe(QChar c, PageDeCode page)
{
    const char16_t u = c.unicode();
    switch (c.script()) {
    case QChar::Script_Han:
        return Courant(c, page) ? U'一' : U'丁';
    case QChar::Script_Hiragana:
        return U'ぁ';
    case QChar::Script_Katakana:
        return U'ァ';
    case QChar::Script_Hangul:
        return Courant(c, page) ? U'가' : U'각';
    case QChar::Script_Hebrew:
        return c.isMark() ? U'ְ' : c.unicode();
    case QChar::Script_Arabic:
        return c.isMark() ? U'َ' : U'ا';
    case QChar::Script_Thai:
        return c.isMark() ? U'ั' : U'ก';
    default:
        break;
    }
    if (u == 0x30FC)  // the kana's long vowel
        return U'ァ';
    if (u == 0x3005)  // the Han repeat mark
        return U'一';
    if (u == 0x130)  // the dotted capital I, not an ASCII i
        return U'İ';
    return c.toLower().unicode();
}

// The keys of a word's letters.
using Mot = std::u32string;

// Signs beyond ASCII a list is often written with: prices, degrees, quotes, dashes.
bool SigneCourant(char16_t u)
{
    switch (u) {
    case 0xA0:
    case 0xA3:
    case 0xB0:
    case 0xAB:
    case 0xBB:
    case 0x20AC:
    case 0x2013:
    case 0x2014:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x2026:
    case 0x3001:
    case 0x3002:
    case 0x30FB:
        return true;
    default:
        return false;
    }
}

// Words of the reading holding letters beyond ASCII, each with how often it
// comes; `signes`: the log-likelihood of its signs beyond ASCII (a sign
// against a letter is rarer than one between blanks, a rare sign rarer still).
std::map<Mot, int> MotsHorsAscii(const QStringList& lignes, PageDeCode page, double& signes)
{
    std::map<Mot, int> mots;
    signes = 0;
    for (const QString& l : lignes) {
        Mot m;
        for (qsizetype i = 0; i <= l.size(); ++i) {
            // Full-width Latin letters and digits count as ASCII ones.
            const QChar c = i < l.size() ? Etroite(l[i]) : QChar(u' ');
            if (c.isLetter() || c.isMark() || c.unicode() == 0x30FC) {
                m.push_back(Classe(c, page));
                continue;
            }
            if (c.unicode() >= 0x80 && !c.isSpace()) {
                const bool colle = (i > 0 && l[i - 1].isLetter()) || (i + 1 < l.size() && l[i + 1].isLetter());
                signes += (SigneCourant(c.unicode()) ? -2.5 : -6.0) - (colle ? 2.0 : 0.0);
            }
            if (std::any_of(m.cbegin(), m.cend(), [](char32_t k) { return k >= 0x80; }))
                ++mots[m];
            m.clear();
        }
    }
    return mots;
}

bool Latine(PageDeCode page)
{
    using P = PageDeCode;
    switch (page) {
    case P::Cyrillique:
    case P::CyrilliqueIso:
    case P::Koi8R:
    case P::Koi8U:
    case P::Grecque:
    case P::GrecqueIso:
    case P::Hebreu:
    case P::Arabe:
    case P::Thai:
        return false;
    default:
        return !MultiOctet(page);
    }
}

// Readings near the best by less than this (a likelihood seven times
// smaller) are candidates as much as it.
constexpr double kEcart = 2.0;
// Lists in Windows-1252 are by far the commonest (its languages are the
// program's): its reading starts ahead by as much, so that a French list
// whose only accent is a Château is not asked about.
constexpr double kAvanceOccidentale = 1.0;

// A Cyrillic word no Slavic language writes: a soft or hard sign, or a yery,
// at its start or after a vowel.
bool CyrilliqueImpossible(const Mot& mot)
{
    static const std::u32string voyelles = U"аеёиоуыэюяіїє";
    for (size_t i = 0; i < mot.size(); ++i) {
        const char32_t c = mot[i];
        if (c != U'ь' && c != U'ъ' && c != U'ы')
            continue;
        if (i == 0 || voyelles.find(mot[i - 1]) != std::u32string::npos || mot[i - 1] == U'ь' || mot[i - 1] == U'ъ')
            return true;
    }
    return false;
}

bool FinLigne(char c)
{
    return c == '\r' || c == '\n';
}

bool Utf8Valide(const QByteArray& b)
{
    QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString t = d.decode(b);
    Q_UNUSED(t);
    return !d.hasError();
}

}  // namespace

bool LectureVraisemblable(PageDeCode page, const QStringList& lignes, double* score)
{
    const std::vector<int> langues = LanguesDe(page);
    if (langues.empty())
        return false;
    for (const QString& l : lignes)
        if (!MotInvraisemblable(l, Latine(page)).isEmpty())
            return false;
    const auto& tables = Tables();
    double signes = 0;
    const std::map<Mot, int> mots = MotsHorsAscii(lignes, page, signes);
    // Each word's likelihood in each language.
    std::vector<std::vector<double>> vraisemblances;
    std::vector<double> fois;
    const bool cyrillique = std::any_of(langues.cbegin(), langues.cend(),
                                        [](int l) { return QString::fromUtf16(kLangues[l].lettres).startsWith(u'а'); });
    for (const auto& [mot, n] : mots) {
        if (cyrillique && CyrilliqueImpossible(mot))
            return false;
        std::vector<double> v(langues.size(), 0.0);
        bool lu = false;
        for (size_t k = 0; k < langues.size(); ++k) {
            const Table& t = tables[size_t(langues[k])];
            double s = 0;
            for (size_t i = 0; i < mot.size(); ++i) {
                const char32_t c = mot[i];
                if (c < 0x80)
                    continue;
                const auto it = t.log.constFind(c);
                if (it == t.log.cend()) {
                    s = -INFINITY;
                    break;
                }
                s += *it - std::log(TailleClasse(c));
                // In a pair its letter often makes, or in one it seldom does.
                if (!t.paires.isEmpty()) {
                    const char32_t avant = i > 0 ? mot[i - 1] : kBord, apres = i + 1 < mot.size() ? mot[i + 1] : kBord;
                    s += t.paires.contains(PaireDeLettres(avant, c)) || t.paires.contains(PaireDeLettres(c, apres)) ? 0.5 : -1.2;
                }
            }
            v[k] = std::exp(s);
            lu = lu || s > -INFINITY;
        }
        if (!lu)
            return false;  // no language of the page writes this word
        vraisemblances.push_back(std::move(v));
        fois.push_back(n);
    }
    if (!score)
        return true;
    // The share of the list each language writes, as likely as the words make
    // it: a list is written in few languages, and a reading that needs many
    // for few words is the less likely.
    std::vector<double> parts(langues.size(), 1.0 / double(langues.size()));
    for (int tour = 0; tour < 20; ++tour) {
        std::vector<double> nouvelles(langues.size(), 0.0);
        double total = 0;
        for (size_t w = 0; w < vraisemblances.size(); ++w) {
            double somme = 0;
            for (size_t k = 0; k < langues.size(); ++k)
                somme += parts[k] * vraisemblances[w][k];
            if (somme <= 0)
                continue;
            for (size_t k = 0; k < langues.size(); ++k)
                nouvelles[k] += fois[w] * parts[k] * vraisemblances[w][k] / somme;
            total += fois[w];
        }
        if (total <= 0)
            break;
        for (size_t k = 0; k < langues.size(); ++k)
            parts[k] = nouvelles[k] / total;
    }
    double s = signes;
    for (size_t k = 0; k < langues.size(); ++k)
        if (parts[k] >= 0.02)
            s += std::log(Courante(langues[k]));
    for (size_t w = 0; w < vraisemblances.size(); ++w) {
        double somme = 0;
        for (size_t k = 0; k < langues.size(); ++k)
            somme += parts[k] * vraisemblances[w][k];
        // A word too unlikely for a double still counts, as the least likely.
        s += fois[w] * std::log(std::max(somme, 1e-300));
    }
    *score = s;
    return true;
}

Devinette DevinePage(QIODevice& source)
{
    constexpr int kLignes = 500;
    if (!source.isOpen())
        source.open(QIODevice::ReadOnly);
    source.seek(0);
    LecteurCsv essai(source);
    if (essai.utf16() && !essai.marqueOrdre())
        return {essai.page(), {essai.page()}};
    // The lines that are not UTF-8: the first ones, then, to the end of the
    // list, each that holds a byte beyond ASCII none of those held (a
    // Hungarian wine after 600 French ones).
    source.seek(0);
    std::vector<QByteArray> lignes;
    std::bitset<128> vus;
    const auto garde = [&](const QByteArray& l) {
        if (Utf8Valide(l))
            return;
        bool nouveau = int(lignes.size()) < kLignes;
        for (const char c : l)
            if (static_cast<unsigned char>(c) >= 0x80 && !vus[static_cast<unsigned char>(c) - 0x80]) {
                nouveau = true;
                vus.set(static_cast<unsigned char>(c) - 0x80);
            }
        if (nouveau)
            lignes.push_back(l);
    };
    QByteArray reste;
    for (QByteArray morceau = source.read(1024 * 1024); !morceau.isEmpty(); morceau = source.read(1024 * 1024)) {
        reste += morceau;
        qsizetype a = 0;
        for (qsizetype i = 0; i < reste.size(); ++i) {
            if (!FinLigne(reste[i]))
                continue;
            garde(reste.mid(a, i - a));
            a = i + 1;
        }
        reste.remove(0, a);
    }
    if (!reste.isEmpty())
        garde(reste);
    source.seek(0);

    struct Lecture {
        PageDeCode page;
        QStringList texte;
        double score;
    };
    std::vector<Lecture> lectures;
    for (int p = 0; p < kNbPages; ++p) {
        const auto page = PageDeCode(p);
        if (EstUtf16(page))
            continue;
        QStringList texte;
        for (const QByteArray& l : lignes)
            texte << DecodePage(page, l.constData(), l.size());
        // The same reading as a page before it: that one stands for both.
        if (std::any_of(lectures.cbegin(), lectures.cend(), [&](const Lecture& l) { return l.texte == texte; }))
            continue;
        double score = 0;
        if (LectureVraisemblable(page, texte, &score))
            lectures.push_back({page, texte, score + (page == PageDeCode::Occidentale ? kAvanceOccidentale : 0.0)});
        else
            lectures.push_back({page, texte, -INFINITY});
    }
    lectures.erase(std::remove_if(lectures.begin(), lectures.end(), [](const Lecture& l) { return l.score == -INFINITY; }),
                   lectures.end());
    std::stable_sort(lectures.begin(), lectures.end(),
                     [](const Lecture& a, const Lecture& b) { return a.score > b.score; });
    Devinette d;
    for (const Lecture& l : lectures)
        if (l.score >= lectures.front().score - kEcart)
            d.candidats.push_back(l.page);
    if (d.candidats.size() == 1)
        d.page = d.candidats.front();
    return d;
}

QList<QStringList> LignesQuiDifferent(QIODevice& source, char separateur, const std::vector<PageDeCode>& pages,
                                      int n, int colonnes)
{
    QList<QStringList> lignes;
    if (pages.empty())
        return lignes;
    LecteurCsv lecteur(source, separateur, pages.front());
    EnregistrementCsv e;
    while (lignes.size() < n && lecteur.suivant(e)) {
        if (colonnes > 0 && e.nbChamps != colonnes)
            continue;
        QByteArray b = e.brut;
        while (!b.isEmpty() && FinLigne(b.back()))
            b.chop(1);
        if (Utf8Valide(b))
            continue;
        QStringList lues;
        for (const PageDeCode p : pages)
            lues << DecodePage(p, b.constData(), b.size()).simplified();
        if (std::any_of(lues.cbegin(), lues.cend(), [&](const QString& t) { return t != lues.front(); }))
            lignes << lues;
    }
    return lignes;
}
