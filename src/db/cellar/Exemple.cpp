#include "db/cellar/Exemple.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryFile>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <vector>

#include "base/MVadu1.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/Deg.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Etiquet.h"
#include "db/access/Famille.h"
#include "db/access/Fournisseur.h"
#include "db/access/Met.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "db/access/TypMet.h"
#include "platform/adodb/Connection.h"
#include "platform/profile/Profile.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "db/access/Vin.h"

namespace {

const QString kSourceErreur = QStringLiteral("CreeBaseExemple");

// A fault of the script itself: it already names its line.
struct ErreurScript : vb::Error {
    using vb::Error::Error;
};

struct Region {
    int32_t Ter_Id = 0;
    int32_t Pay_Id = 0;
};

// The identity of a wine as the stock lines and movements repeat it.
struct Vin {
    int32_t Pay_Id = 0;
    int32_t Ter_Id = 0;
    int32_t App_Id = 0;
    int32_t Cru_Id = 0;
};

struct Casier {
    int32_t Rng_Id = 0;
    int32_t Cli_Id = 0;
    QString nom;
    int lignes = 0;
    int colonnes = 0;
    std::vector<bool> present;  // lignes x colonnes, row by row
    bool estPresente(int ligne, int colonne) const { return present[size_t(ligne * colonnes + colonne)]; }
};

// A cell as the rack-cell rows name it: row label and column counted from 1.
struct Cellule {
    QString lig;
    QString col;
};

// --- Rack layout bytes: little-endian integers, texts of fixed width -------

void Ajoute16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void Ajoute32(QByteArray& b, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b.append(char((u >> (8 * i)) & 0xFF));
}

// One byte per character in the Windows code page; characters it cannot hold
// become "?". The script's rack names are plain text.
void AjouteTexte(QByteArray& b, const QString& texte, int largeur)
{
    const QString t = vb::Fixed(texte, largeur);
    for (QChar c : t) {
        const ushort u = c.unicode();
        b.append(u < 0x80 || (u >= 0xA0 && u <= 0xFF) ? char(u) : '?');
    }
}

// A finished layout: lettered rows, numbered columns, straight grid. A column
// without any cell carries the mark 98 in its first row.
QByteArray PlanCasier(const Casier& c)
{
    QByteArray b;
    b.append("\x23\x26\xE9\xE7", 4);
    Ajoute32(b, 52);
    AjouteTexte(b, c.nom, 32);
    Ajoute16(b, 3);  // finished
    Ajoute16(b, 0);  // upper-case row letters
    Ajoute16(b, 0);  // not staggered
    Ajoute16(b, 1);  // cells
    Ajoute16(b, 2);  // rows by letters
    Ajoute16(b, 1);  // columns by numbers
    Ajoute16(b, c.lignes);
    Ajoute16(b, c.colonnes);
    Ajoute16(b, 0);
    b.append('0');
    b.append('0');
    Ajoute32(b, c.lignes * 8);
    for (int l = 0; l < c.lignes; ++l) {
        AjouteTexte(b, QString(QChar(u'A' + l)), 2);
        Ajoute16(b, 0);
        Ajoute16(b, 1);
        Ajoute32(b, c.colonnes);
        Ajoute32(b, 0);
        for (int k = 0; k < c.colonnes; ++k) {
            bool colonneVide = true;
            for (int i = 0; i < c.lignes; ++i)
                colonneVide = colonneVide && !c.estPresente(i, k);
            Ajoute16(b, -1);
            Ajoute16(b, l == 0 && colonneVide ? 98 : k);
            Ajoute32(b, c.estPresente(l, k) ? 0x00FF00 : 0);
        }
    }
    return b;
}

// --- The builder ----------------------------------------------------------

class Constructeur {
public:
    Constructeur(const QString& script, const QString& fichierPlan,
                 const std::function<QByteArray(const QString&)>& recette, const QString& langue)
        : m_nomScript(QFileInfo(script).fileName()), m_dossier(QFileInfo(script).absolutePath() + u'/'),
          m_fichierPlan(fichierPlan), m_langue(langue), m_recette(recette)
    {
    }

    void Ligne(int numero, const QString& texte);
    void Termine();

private:
    [[noreturn]] void Erreur(const QString& texte) const
    {
        throw ErreurScript(vb::ErrInvalidCall,
                           QStringLiteral("%1, line %2: %3").arg(m_nomScript).arg(m_ligne).arg(texte),
                           kSourceErreur);
    }

    void Nombre(const QStringList& c, int n, const char* format) const
    {
        if (c.size() != n)
            Erreur(QStringLiteral("%1 fields expected: %2").arg(n).arg(QLatin1String(format)));
    }
    QString Texte(const QString& t, int largeur, const char* quoi) const
    {
        if (t.size() > largeur)
            Erreur(QStringLiteral("%1 longer than %2 characters: \"%3\"")
                       .arg(QLatin1String(quoi))
                       .arg(largeur)
                       .arg(t));
        return t;
    }
    // A text of the script in the sample's language.
    QString Tr(const QString& t) const
    {
        if (!m_traduit || t.isEmpty())
            return t;
        return profile::GetPrivateProfileString(QStringLiteral("Exemple"), t, t, m_langue, 0);
    }
    template <class T>
    const T& Cherche(const QHash<QString, T>& table, const QString& cle, const char* quoi) const
    {
        const auto it = table.constFind(cle);
        if (it == table.constEnd())
            Erreur(QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(quoi), cle));
        return it.value();
    }
    template <class T>
    void Nouvelle(const QHash<QString, T>& table, const QString& cle, const char* quoi) const
    {
        if (cle.isEmpty() || cle.contains(u' '))
            Erreur(QStringLiteral("a %1 key is one word").arg(QLatin1String(quoi)));
        if (table.contains(cle))
            Erreur(QStringLiteral("%1 \"%2\" given twice").arg(QLatin1String(quoi), cle));
    }

    QDate Date(const QString& t) const;
    int32_t Quantite(const QString& t) const;
    int32_t Mois(const QString& t) const;
    int32_t Annee(const QString& t) const;
    int32_t Millesime(const QString& t);
    // The wine identity of a record keyed on wine, colour and vintage.
    template <class R>
    void Identite(R& r, const QString& vin, const QString& couleur, const QString& millesime)
    {
        const Vin v = Cherche(m_vins, vin, "wine");
        r.Pay_Id = v.Pay_Id;
        r.Ter_Id = v.Ter_Id;
        r.Cat_Id = Cherche(m_couleurs, couleur, "colour");
        r.App_Id = v.App_Id;
        r.Cru_Id = v.Cru_Id;
        r.Mil_Id = Millesime(millesime);
    }
    std::vector<Cellule> Cellules(const Casier& c, const QString& t) const;
    QHash<QString, QString> Options(const QStringList& c, int debut, const QStringList& permises) const;
    void ChoisitProprio(int32_t cli);

    void Defauts(const QStringList& c);
    void Owner(const QStringList& c);
    void Colour(const QStringList& c);
    void Class(const QStringList& c);
    void Country(const QStringList& c);
    void RegionLigne(const QStringList& c);
    void Appellation(const QStringList& c);
    void Title(const QStringList& c);
    void Article(const QStringList& c);
    void Container(const QStringList& c);
    void Packaging(const QStringList& c);
    void SupplierType(const QStringList& c);
    void Supplier(const QStringList& c);
    void Wine(const QStringList& c);
    void Rack(const QStringList& c);
    void In(const QStringList& c);
    void Out(const QStringList& c);
    void Note(const QStringList& c);
    void Tasting(const QStringList& c);
    void DishType(const QStringList& c);
    void Dish(const QStringList& c);
    void Pairing(const QStringList& c);
    void Label(const QStringList& c);

    QString m_nomScript;
    QString m_dossier;
    QString m_fichierPlan;
    // The language file the sample is made in; m_traduit: another than the script's.
    QString m_langue;
    bool m_traduit = false;
    int m_ligne = 0;
    bool m_debut = true;

    QHash<QString, int32_t> m_proprios;
    QHash<QString, int32_t> m_couleurs, m_classes, m_pays, m_apps, m_titres, m_articles, m_contenants,
        m_emballages, m_typesFou, m_fournisseurs;
    QHash<QString, Region> m_regions;
    QHash<QString, Vin> m_vins;
    QHash<QString, int32_t> m_typesMets;
    QHash<QString, Rec_Met> m_mets;
    std::function<QByteArray(const QString&)> m_recette;
    QHash<QString, Casier> m_casiers;
    QHash<QString, int32_t> m_millesimes;
    QSet<QString> m_rackNoms;
    int32_t m_proprio = -1;

    // Per stock line: its storage place, its placed bottles by rack, the last line that moved it.
    QHash<int32_t, QString> m_empl;
    QHash<int32_t, QHash<int32_t, int>> m_places;
    QHash<int32_t, int> m_derniere;
};

QDate Constructeur::Date(const QString& t) const
{
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid() || d.year() < 1800)
        Erreur(QStringLiteral("not a date (YYYY-MM-DD): \"%1\"").arg(t));
    if (d > QDate::currentDate())
        Erreur(QStringLiteral("a movement cannot be dated after today: %1").arg(t));
    return d;
}

int32_t Constructeur::Quantite(const QString& t) const
{
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok || v <= 0)
        Erreur(QStringLiteral("not a quantity: \"%1\"").arg(t));
    return v;
}

int32_t Constructeur::Mois(const QString& t) const
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = re.match(t);
    const int mois = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (mois < 1 || mois > 12)
        Erreur(QStringLiteral("not a month (YYYY-MM): \"%1\"").arg(t));
    return m.captured(1).toInt() * 100 + mois;
}

int32_t Constructeur::Annee(const QString& t) const
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}$"));
    if (!re.match(t).hasMatch())
        Erreur(QStringLiteral("not a year: \"%1\"").arg(t));
    return t.toInt();
}

// The vintage of that label, made on its first use as the entry window does.
int32_t Constructeur::Millesime(const QString& t)
{
    if (t != u"." && Annee(t) < 1800)
        Erreur(QStringLiteral("not a vintage: \"%1\"").arg(t));
    if (const auto it = m_millesimes.constFind(t); it != m_millesimes.constEnd())
        return it.value();
    Rec_Mill m;
    m.MilLib = t;
    Mill_FindByLib(m);
    if (gEtatMill.Fin != 0) {
        m.MilLib = t;
        Mill_AddNew(m);
    }
    m_millesimes.insert(t, m.Mil_Id);
    return m.Mil_Id;
}

// "A1 A2 B5-B8": cells of present places of the rack, each named once.
std::vector<Cellule> Constructeur::Cellules(const Casier& c, const QString& t) const
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z])(\\d{1,2})(?:-([A-Za-z])(\\d{1,2}))?$"));
    std::vector<Cellule> cellules;
    QSet<QString> vues;
    for (const QString& mot : t.split(u' ', Qt::SkipEmptyParts)) {
        const auto m = re.match(mot);
        if (!m.hasMatch())
            Erreur(QStringLiteral("not a cell or a run of cells: \"%1\"").arg(mot));
        const int ligne = m.captured(1).toUpper().at(0).unicode() - u'A';
        const int premiere = m.captured(2).toInt();
        int derniere = premiere;
        if (m.hasCaptured(3)) {
            if (m.captured(3).toUpper() != m.captured(1).toUpper())
                Erreur(QStringLiteral("a run of cells stays in one row: \"%1\"").arg(mot));
            derniere = m.captured(4).toInt();
        }
        if (ligne >= c.lignes || premiere < 1 || derniere < premiere || derniere > c.colonnes)
            Erreur(QStringLiteral("no such cell in rack \"%1\": \"%2\"").arg(c.nom, mot));
        for (int k = premiere; k <= derniere; ++k) {
            if (!c.estPresente(ligne, k - 1))
                Erreur(QStringLiteral("cell %1%2 of rack \"%3\" is absent")
                           .arg(QChar(u'A' + ligne))
                           .arg(k)
                           .arg(c.nom));
            Cellule cel{QString(QChar(u'A' + ligne)), QString::number(k)};
            if (vues.contains(cel.lig + cel.col))
                Erreur(QStringLiteral("cell %1%2 named twice").arg(cel.lig, cel.col));
            vues.insert(cel.lig + cel.col);
            cellules.push_back(cel);
        }
    }
    if (cellules.empty())
        Erreur(QStringLiteral("no cell given"));
    return cellules;
}

QHash<QString, QString> Constructeur::Options(const QStringList& c, int debut,
                                              const QStringList& permises) const
{
    QHash<QString, QString> options;
    for (int i = debut; i < c.size(); ++i) {
        const int egal = c[i].indexOf(u'=');
        const QString nom = egal < 0 ? c[i] : c[i].left(egal).trimmed();
        if (egal < 0 || !permises.contains(nom))
            Erreur(QStringLiteral("unknown option \"%1\" (expected one of %2)")
                       .arg(nom, permises.join(QStringLiteral(", "))));
        if (options.contains(nom))
            Erreur(QStringLiteral("option \"%1\" given twice").arg(nom));
        options.insert(nom, c[i].mid(egal + 1).trimmed());
    }
    return options;
}

// The owner's lines and movements are the families' current ones: they open
// on the current owner, so another owner means reopening them.
void Constructeur::ChoisitProprio(int32_t cli)
{
    if (cli == m_proprio)
        return;
    Solde_Close();
    Entree_Close();
    Sortie_Close();
    gCliId = cli;
    gClient.Cli_Id = cli;
    Client_FindById(gClient);
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    m_proprio = cli;
}

void Constructeur::Ligne(int numero, const QString& brut)
{
    m_ligne = numero;
    const QString texte = brut.trimmed();
    if (texte.isEmpty() || texte.startsWith(u'#'))
        return;
    static const QRegularExpression blancs(QStringLiteral("\\s"));
    const int blanc = texte.indexOf(blancs);
    const QString motCle = blanc < 0 ? texte : texte.left(blanc);
    QStringList c;
    if (blanc >= 0)
        for (const QString& champ : texte.mid(blanc + 1).split(u'|'))
            c.append(champ.trimmed());

    if (motCle == u"defaults") {
        Defauts(c);
        return;
    }
    m_debut = false;
    using Traitement = void (Constructeur::*)(const QStringList&);
    static const QHash<QString, Traitement> traitements = {
        {QStringLiteral("owner"), &Constructeur::Owner},
        {QStringLiteral("colour"), &Constructeur::Colour},
        {QStringLiteral("class"), &Constructeur::Class},
        {QStringLiteral("country"), &Constructeur::Country},
        {QStringLiteral("region"), &Constructeur::RegionLigne},
        {QStringLiteral("appellation"), &Constructeur::Appellation},
        {QStringLiteral("title"), &Constructeur::Title},
        {QStringLiteral("article"), &Constructeur::Article},
        {QStringLiteral("container"), &Constructeur::Container},
        {QStringLiteral("packaging"), &Constructeur::Packaging},
        {QStringLiteral("suppliertype"), &Constructeur::SupplierType},
        {QStringLiteral("supplier"), &Constructeur::Supplier},
        {QStringLiteral("wine"), &Constructeur::Wine},
        {QStringLiteral("rack"), &Constructeur::Rack},
        {QStringLiteral("in"), &Constructeur::In},
        {QStringLiteral("out"), &Constructeur::Out},
        {QStringLiteral("note"), &Constructeur::Note},
        {QStringLiteral("tasting"), &Constructeur::Tasting},
        {QStringLiteral("dishtype"), &Constructeur::DishType},
        {QStringLiteral("dish"), &Constructeur::Dish},
        {QStringLiteral("pairing"), &Constructeur::Pairing},
        {QStringLiteral("label"), &Constructeur::Label},
    };
    const auto it = traitements.constFind(motCle);
    if (it == traitements.constEnd())
        Erreur(QStringLiteral("unknown record \"%1\"").arg(motCle));
    (this->*it.value())(c);
}

// The default rows of a new file, in the language of the file named.
void Constructeur::Defauts(const QStringList& c)
{
    Nombre(c, 1, "defaults LANGUAGE-FILE");
    if (!m_debut)
        Erreur(QStringLiteral("defaults come once, before any other record"));
    m_debut = false;
    const QString langue = m_dossier + c[0];
    if (!QFileInfo::exists(langue))
        Erreur(QStringLiteral("no language file %1").arg(langue));
    if (m_langue.isEmpty())
        m_langue = langue;
    else if (!QFileInfo::exists(m_langue))
        Erreur(QStringLiteral("no language file %1").arg(m_langue));
    m_traduit = QFileInfo(m_langue).canonicalFilePath() != QFileInfo(langue).canonicalFilePath();
    gFicLang = m_langue;
    gDevise.DevCod = QStringLiteral("EUR");
    AjouteDonneesParDefaut();
}

void Constructeur::Owner(const QStringList& c)
{
    Nombre(c, 5, "owner KEY | SURNAME | FIRST NAME | ADDRESS | CURRENCY");
    Nouvelle(m_proprios, c[0], "owner");
    Rec_Devise d;
    d.DevCod = Texte(c[4], 3, "currency code");
    Devise_FindByCod(d);
    if (gEtatDevise.Fin != 0)
        Erreur(QStringLiteral("unknown currency \"%1\"").arg(c[4]));
    Rec_Client r;
    r.Nom = Texte(c[1], 32, "surname");
    r.Prénom = Texte(c[2], 32, "first name");
    r.Adr1 = Texte(c[3], 32, "address");
    r.Monnaie = d.Dev_Id;
    Client_AddNew(r);
    m_proprios.insert(c[0], r.Cli_Id);
}

void Constructeur::Colour(const QStringList& c)
{
    Nombre(c, 3, "colour KEY | LABEL | SHORT");
    Nouvelle(m_couleurs, c[0], "colour");
    Rec_Categ r;
    r.CatLib = Texte(Tr(c[1]), 32, "label");
    r.CatLAb = Texte(Tr(c[2]), 8, "short label");
    Categ_AddNew(r);
    m_couleurs.insert(c[0], r.Cat_Id);
}

void Constructeur::Class(const QStringList& c)
{
    Nombre(c, 3, "class KEY | LABEL | SHORT");
    Nouvelle(m_classes, c[0], "class");
    Rec_Classement r;
    r.ClaLib = Texte(Tr(c[1]), 32, "label");
    r.ClaLab = Texte(Tr(c[2]), 8, "short label");
    Classement_AddNew(r);
    m_classes.insert(c[0], r.Cla_Id);
}

void Constructeur::Country(const QStringList& c)
{
    Nombre(c, 3, "country KEY | LABEL | SHORT");
    Nouvelle(m_pays, c[0], "country");
    Rec_Pays r;
    r.PayLib = Texte(Tr(c[1]), 32, "label");
    r.PayLAb = Texte(Tr(c[2]), 8, "short label");
    Pays_AddNew(r);
    m_pays.insert(c[0], r.Pay_Id);
}

void Constructeur::RegionLigne(const QStringList& c)
{
    Nombre(c, 4, "region KEY | COUNTRY | LABEL | SHORT");
    Nouvelle(m_regions, c[0], "region");
    Rec_Terroir r;
    r.Pay_Id = Cherche(m_pays, c[1], "country");
    r.TerLib = Texte(Tr(c[2]), 32, "label");
    r.TerLab = Texte(Tr(c[3]), 8, "short label");
    Terroir_AddNew(r);
    m_regions.insert(c[0], {r.Ter_Id, r.Pay_Id});
}

void Constructeur::Appellation(const QStringList& c)
{
    Nombre(c, 4, "appellation KEY | REGION | LABEL | SHORT");
    Nouvelle(m_apps, c[0], "appellation");
    const Region reg = Cherche(m_regions, c[1], "region");
    Rec_App r;
    r.Pay_Id = reg.Pay_Id;
    r.Ter_Id = reg.Ter_Id;
    r.AppLib = Texte(Tr(c[2]), 32, "label");
    r.AppLab = Texte(Tr(c[3]), 8, "short label");
    App_AddNew(r);
    m_apps.insert(c[0], r.App_Id);
}

// Titles, articles, containers and supplier types: a row of the same label
// (one of the default rows) is taken as it is.
void Constructeur::Title(const QStringList& c)
{
    Nombre(c, 2, "title KEY | LABEL");
    Nouvelle(m_titres, c[0], "title");
    Rec_Titre r;
    const QString lib = Texte(Tr(c[1]), 32, "label");
    r.TitLib = lib;
    Titre_FindByLib(r);
    if (gEtatTitre.Fin != 0) {
        r.TitLib = lib;
        Titre_AddNew(r);
    }
    m_titres.insert(c[0], r.Tit_Id);
}

void Constructeur::Article(const QStringList& c)
{
    Nombre(c, 2, "article KEY | LABEL");
    Nouvelle(m_articles, c[0], "article");
    const QString lib = c[1] == u"-" ? QString() : Texte(c[1], 16, "label");
    Rec_Art r;
    r.ArtLib = lib;
    Art_FindByLib(r);
    if (gEtatArt.Fin != 0) {
        r.ArtLib = lib;
        Art_AddNew(r);
    }
    m_articles.insert(c[0], r.Art_Id);
}

void Constructeur::Container(const QStringList& c)
{
    Nombre(c, 4, "container KEY | LABEL | SHORT | LITRES");
    Nouvelle(m_contenants, c[0], "container");
    bool ok = false;
    const double litres = c[3].toDouble(&ok);
    if (!ok || litres <= 0)
        Erreur(QStringLiteral("not a volume: \"%1\"").arg(c[3]));
    Rec_Cont r;
    const QString lib = Texte(Tr(c[1]), 32, "label");
    r.CntLib = lib;
    Cont_FindByLib(r);
    if (gEtatCont.Fin != 0) {
        r.CntLib = lib;
        r.CntLAb = Texte(Tr(c[2]), 8, "short label");
        r.CntVol = float(litres);
        Cont_AddNew(r);
    }
    m_contenants.insert(c[0], r.Cnt_Id);
}

// Packagings have no family of their own to add them: the row is written as
// the families write theirs (trimmed texts, "#" for apostrophes, a stamp).
void Constructeur::Packaging(const QStringList& c)
{
    Nombre(c, 5, "packaging KEY | LABEL | SHORT | COUNT | CONTAINER");
    Nouvelle(m_emballages, c[0], "packaging");
    QString lib = Texte(Tr(c[1]), 32, "label");
    Apos2Hash(lib);
    const int32_t nombre = Quantite(c[3]);
    const int32_t cnt = Cherche(m_contenants, c[4], "container");
    SetMajStamp();
    gCnx->Execute(
        QStringLiteral("INSERT INTO Cond (CndLib, CndLab, QtéCnd, Cnt_Id, CndMaj) VALUES (?, ?, ?, ?, ?)"),
        {famille::TexteStocke(lib, 32), famille::TexteStocke(Texte(Tr(c[2]), 8, "short label"), 8), nombre, cnt,
         gMajDate + gMajHeure});
    m_emballages.insert(c[0], int32_t(gCnx->LastInsertId()));
}

void Constructeur::SupplierType(const QStringList& c)
{
    Nombre(c, 2, "suppliertype KEY | LABEL");
    Nouvelle(m_typesFou, c[0], "supplier type");
    Rec_TypFou r;
    const QString lib = Texte(Tr(c[1]), 32, "label");
    r.TFoLib = lib;
    TypFou_FindByLib(r);
    if (gEtatTypFou.Fin != 0) {
        r.TFoLib = lib;
        TypFou_AddNew(r);
    }
    m_typesFou.insert(c[0], r.TFo_Id);
}

void Constructeur::Supplier(const QStringList& c)
{
    Nombre(c, 9, "supplier KEY | NAME | TYPE | ADDRESS | POSTCODE | CITY | PHONE | FAX | NOTES");
    Nouvelle(m_fournisseurs, c[0], "supplier");
    Rec_Fournisseur r;
    r.FouNom = Texte(Tr(c[1]), 32, "name");
    r.TFo_Id = Cherche(m_typesFou, c[2], "supplier type");
    r.FouAdr = Texte(c[3], 32, "address");
    r.FouCPo = Texte(c[4], 8, "postcode");
    r.FouVil = Texte(c[5], 32, "city");
    r.FouTel = Texte(c[6], 16, "phone");
    r.FouFax = Texte(c[7], 16, "fax");
    r.FouObs = Texte(Tr(c[8]), 128, "notes");
    Fournisseur_AddNew(r);
    m_fournisseurs.insert(c[0], r.Fou_Id);
}

void Constructeur::Wine(const QStringList& c)
{
    Nombre(c, 8, "wine KEY | APPELLATION | NAME | SHORT | TITLE | ARTICLE | SPARKLING | COMMENT");
    Nouvelle(m_vins, c[0], "wine");
    Rec_App app;
    app.App_Id = Cherche(m_apps, c[1], "appellation");
    App_FindById(app);
    if (c[6] != u"yes" && c[6] != u"no")
        Erreur(QStringLiteral("sparkling is yes or no, not \"%1\"").arg(c[6]));
    Rec_Cru r;
    r.Pay_Id = app.Pay_Id;
    r.Ter_Id = app.Ter_Id;
    r.App_Id = app.App_Id;
    r.CruLib = Texte(c[2], 32, "name");
    r.CruLAb = Texte(c[3], 8, "short label");
    r.Tit_Id = Cherche(m_titres, c[4], "title");
    r.Art_Id = Cherche(m_articles, c[5], "article");
    r.Eff_Chk = c[6] == u"yes";
    r.CruCom = Texte(Tr(c[7]), 64, "comment");
    Cru_AddNew(r);
    m_vins.insert(c[0], {r.Pay_Id, r.Ter_Id, r.App_Id, r.Cru_Id});
}

void Constructeur::Rack(const QStringList& c)
{
    Nombre(c, 6, "rack KEY | OWNER | NAME | ROWS | COLUMNS | ABSENT CELLS");
    Nouvelle(m_casiers, c[0], "rack");
    Casier k;
    k.Cli_Id = Cherche(m_proprios, c[1], "owner");
    k.nom = Texte(Tr(c[2]), 32, "rack name");
    if (k.nom.isEmpty() || m_rackNoms.contains(k.nom.toLower()))
        Erreur(QStringLiteral("a rack needs a name of its own"));
    bool ok1 = false, ok2 = false;
    k.lignes = c[3].toInt(&ok1);
    k.colonnes = c[4].toInt(&ok2);
    // Rows are written as letters here, so no more rows than letters.
    if (!ok1 || !ok2 || k.lignes < 1 || k.lignes > 26 || k.colonnes < 1 || k.colonnes > 50)
        Erreur(QStringLiteral("a rack has 1 to 26 rows and 1 to 50 columns"));
    k.present.assign(size_t(k.lignes * k.colonnes), true);
    if (!c[5].isEmpty())
        for (const Cellule& cel : Cellules(k, c[5]))
            k.present[size_t((cel.lig.at(0).unicode() - u'A') * k.colonnes + cel.col.toInt() - 1)] = false;
    // A row without cells would take no label and shift the letters of the next ones.
    for (int l = 0; l < k.lignes; ++l) {
        bool vide = true;
        for (int col = 0; col < k.colonnes; ++col)
            vide = vide && !k.estPresente(l, col);
        if (vide)
            Erreur(QStringLiteral("row %1 of the rack has no cell").arg(QChar(u'A' + l)));
    }

    QFile plan(m_fichierPlan);
    if (!plan.open(QIODevice::WriteOnly | QIODevice::Truncate) || plan.write(PlanCasier(k)) < 0)
        Erreur(QStringLiteral("cannot write %1").arg(m_fichierPlan));
    plan.close();
    gFicRngmnt = m_fichierPlan;
    Rec_Rng r;
    r.Nom = k.nom;
    r.Cli_Id = k.Cli_Id;
    Rng_AddNew(r);
    QFile::remove(m_fichierPlan);
    k.Rng_Id = r.Rng_Id;
    m_rackNoms.insert(k.nom.toLower());
    m_casiers.insert(c[0], k);
}

// A purchase, written as the entry window's save writes it: the entry row, the
// stock line added to (taking the new price, place and drinking window), the
// classification of the wine and vintage, one rack-cell row per placed bottle.
void Constructeur::In(const QStringList& c)
{
    if (c.size() < 10)
        Erreur(QStringLiteral(
            "in DATE | OWNER | WINE | COLOUR | VINTAGE | CONTAINER | QUANTITY | PRICE [CURRENCY] | "
            "SUPPLIER | CLASS [| OPTIONS]"));
    const QDate date = Date(c[0]);
    const int32_t cli = Cherche(m_proprios, c[1], "owner");
    const Vin vin = Cherche(m_vins, c[2], "wine");
    const int32_t cat = Cherche(m_couleurs, c[3], "colour");
    const int32_t mil = Millesime(c[4]);
    const int32_t cnt = Cherche(m_contenants, c[5], "container");
    const int32_t qte = Quantite(c[6]);
    const QStringList prix = c[7].split(u' ', Qt::SkipEmptyParts);
    bool ok = !prix.isEmpty() && prix.size() <= 2;
    const double montant = ok ? prix[0].toDouble(&ok) : 0;
    if (!ok || montant < 0)
        Erreur(QStringLiteral("not a price: \"%1\"").arg(c[7]));
    const int32_t fou = Cherche(m_fournisseurs, c[8], "supplier");
    const int32_t cla = Cherche(m_classes, c[9], "class");
    const auto opt = Options(c, 10,
                             {QStringLiteral("rack"), QStringLiteral("place"), QStringLiteral("after"),
                              QStringLiteral("before"), QStringLiteral("keep"), QStringLiteral("peak")});
    if (opt.contains(QStringLiteral("rack")) && opt.contains(QStringLiteral("place")))
        Erreur(QStringLiteral("bottles placed in a rack have the rack as their place"));

    const Casier* casier = nullptr;
    std::vector<Cellule> cellules;
    if (opt.contains(QStringLiteral("rack"))) {
        const QString v = opt.value(QStringLiteral("rack"));
        const int dp = v.indexOf(u':');
        if (dp < 0)
            Erreur(QStringLiteral("rack=KEY: CELLS"));
        casier = &Cherche(m_casiers, v.left(dp).trimmed(), "rack");
        if (casier->Cli_Id != cli)
            Erreur(QStringLiteral("rack \"%1\" belongs to another owner").arg(casier->nom));
        cellules = Cellules(*casier, v.mid(dp + 1));
        if (int(cellules.size()) > qte)
            Erreur(QStringLiteral("%1 cells for %2 bottles").arg(cellules.size()).arg(qte));
    }
    const QString empl = casier ? casier->nom : Texte(Tr(opt.value(QStringLiteral("place"))), 64, "place");
    const int32_t apres =
        opt.contains(QStringLiteral("after")) ? Mois(opt.value(QStringLiteral("after"))) : 0;
    const int32_t avant =
        opt.contains(QStringLiteral("before")) ? Mois(opt.value(QStringLiteral("before"))) : 0;
    const int32_t garde = opt.contains(QStringLiteral("keep")) ? Annee(opt.value(QStringLiteral("keep"))) : 0;
    double apogee = 0;
    if (opt.contains(QStringLiteral("peak"))) {
        const QStringList annees = opt.value(QStringLiteral("peak")).split(u'-');
        if (annees.size() > 2)
            Erreur(QStringLiteral("peak=YYYY-YYYY"));
        apogee = Annee(annees.first()) + Annee(annees.last()) / 10000.0;
    }

    ChoisitProprio(cli);
    Rec_Devise devise;
    devise.DevCod = prix.size() == 2 ? prix[1] : gDeviseCli.DevCod.trimmed();
    Devise_FindByCod(devise);
    if (gEtatDevise.Fin != 0 || devise.Taux == 0)
        Erreur(QStringLiteral("unknown currency \"%1\"").arg(prix.value(1)));

    Entree_Clear();
    Rec_Entree& e = gEntree;
    e.Cli_Id = cli;
    e.Pay_Id = vin.Pay_Id;
    e.Ter_Id = vin.Ter_Id;
    e.Cat_Id = cat;
    e.App_Id = vin.App_Id;
    e.Cru_Id = vin.Cru_Id;
    e.Mil_Id = mil;
    e.Cnt_Id = cnt;
    e.Cnd_Id = 0;
    e.Fou_Id = fou;
    e.QtéCnt = qte;
    e.QtéCnd = 0;
    e.PrixUn = montant;
    if (devise.Taux == 1) {
        e.PrixUE = e.PrixUn;
        e.DevOri = devise.DevCod;
    } else {
        ConvDevise(e, devise);
    }
    // A price paid in another currency is kept in the owner's.
    if (devise.DevCod.trimmed() != gDeviseCli.DevCod.trimmed()) {
        e.DevOri = gDeviseCli.DevCod;
        const double v = e.PrixUE * gDeviseCli.Taux;
        e.PrixUn = gDeviseCli.Decim ? ArrondiDeuxDecimales(v)
                                    : vb::Val(VirguleEnPoint(vb::Format(v, QStringLiteral("00000000"))));
    }
    e.Date = vb::toOle(date);
    e.Dat1 = date.toString(QStringLiteral("yyyyMMdd"));
    e.Dat2 = date.toString(QStringLiteral("yyyyMM"));
    Entree_AddNew(e);

    Rec_Solde s;
    auto cle = [&](Rec_Solde& r) {
        r.Cli_Id = cli;
        r.Pay_Id = vin.Pay_Id;
        r.Ter_Id = vin.Ter_Id;
        r.Cat_Id = cat;
        r.App_Id = vin.App_Id;
        r.Cru_Id = vin.Cru_Id;
        r.Mil_Id = mil;
        r.Cnt_Id = cnt;
    };
    cle(s);
    Solde_FindByKey(s);
    const bool existe = gEtatSolde.Fin == 0;
    if (!existe) {
        s = Rec_Solde{};
        cle(s);
    }
    s.Cnd_Id = 0;
    s.QtéCnt = (existe ? s.QtéCnt : 0) + qte;
    s.PrixUn = e.PrixUn;
    s.PrixUE = e.PrixUE;
    s.DevOri = e.DevOri;
    s.MntOri = apogee;
    s.Empl = empl;
    s.Apres = apres;
    s.Avant = avant;
    s.QtéCnd = garde;
    if (existe) {
        Solde_Update(s);
        gEtatSolde.Rs->Requery();
    } else {
        Solde_AddNew(s);
    }
    m_empl.insert(s.Sol_Id, empl);
    m_derniere.insert(s.Sol_Id, m_ligne);

    Rec_ClaVin cv;
    auto cleVin = [&](Rec_ClaVin& r) {
        r.Pay_Id = vin.Pay_Id;
        r.Ter_Id = vin.Ter_Id;
        r.Cat_Id = cat;
        r.App_Id = vin.App_Id;
        r.Cru_Id = vin.Cru_Id;
        r.Mil_Id = mil;
    };
    cleVin(cv);
    ClaVin_FindByKey(cv);
    if (gEtatClaVin.Fin == 0) {
        cv.Cla_Id = cla;
        ClaVin_Update(cv);
    } else {
        cleVin(cv);
        cv.Cla_Id = cla;
        ClaVin_AddNew(cv);
    }

    for (const Cellule& cel : cellules) {
        gRDt.Lig = cel.lig;
        gRDt.Col = cel.col;
        gRDt.Rng_Id = casier->Rng_Id;
        RDt_FindByCell(gRDt);
        if (gEtatRDt.Fin == 0)
            Erreur(QStringLiteral("cell %1%2 of rack \"%3\" already holds a bottle")
                       .arg(cel.lig, cel.col, casier->nom));
        gRDt.Lig = cel.lig;
        gRDt.Col = cel.col;
        gRDt.Sol_Id = s.Sol_Id;
        gRDt.Rng_Id = casier->Rng_Id;
        RDt_AddNew(gRDt);
        ++m_places[s.Sol_Id][casier->Rng_Id];
    }
}

// An exit, written as the exit window's save writes it: the exit row at the
// line's price, the line's balance lowered, the cells named emptied.
void Constructeur::Out(const QStringList& c)
{
    if (c.size() < 7)
        Erreur(
            QStringLiteral("out DATE | OWNER | WINE | COLOUR | VINTAGE | CONTAINER | QUANTITY [| OPTIONS]"));
    const QDate date = Date(c[0]);
    const int32_t cli = Cherche(m_proprios, c[1], "owner");
    const Vin vin = Cherche(m_vins, c[2], "wine");
    const int32_t cat = Cherche(m_couleurs, c[3], "colour");
    const int32_t mil = Millesime(c[4]);
    const int32_t cnt = Cherche(m_contenants, c[5], "container");
    const int32_t qte = Quantite(c[6]);
    const auto opt = Options(c, 7, {QStringLiteral("rack")});
    const Casier* casier = nullptr;
    std::vector<Cellule> cellules;
    if (opt.contains(QStringLiteral("rack"))) {
        const QString v = opt.value(QStringLiteral("rack"));
        const int dp = v.indexOf(u':');
        if (dp < 0)
            Erreur(QStringLiteral("rack=KEY: CELLS"));
        casier = &Cherche(m_casiers, v.left(dp).trimmed(), "rack");
        cellules = Cellules(*casier, v.mid(dp + 1));
        if (int(cellules.size()) > qte)
            Erreur(QStringLiteral("%1 cells for %2 bottles").arg(cellules.size()).arg(qte));
    }

    ChoisitProprio(cli);
    Rec_Solde s;
    s.Cli_Id = cli;
    s.Pay_Id = vin.Pay_Id;
    s.Ter_Id = vin.Ter_Id;
    s.Cat_Id = cat;
    s.App_Id = vin.App_Id;
    s.Cru_Id = vin.Cru_Id;
    s.Mil_Id = mil;
    s.Cnt_Id = cnt;
    Solde_FindByKey(s);
    if (gEtatSolde.Fin != 0 || s.QtéCnt < qte)
        Erreur(QStringLiteral("%1 bottles taken out of %2 held").arg(qte).arg(s.QtéCnt));

    Sortie_Clear();
    Rec_Sortie& o = gSortie;
    o.Cli_Id = cli;
    o.Pay_Id = s.Pay_Id;
    o.Ter_Id = s.Ter_Id;
    o.Cat_Id = s.Cat_Id;
    o.App_Id = s.App_Id;
    o.Cru_Id = s.Cru_Id;
    o.Mil_Id = s.Mil_Id;
    o.Cnt_Id = s.Cnt_Id;
    o.Cnd_Id = 0;
    o.QtéCnt = qte;
    o.QtéCnd = 0;
    o.PrixUn = s.PrixUn;
    if (gDeviseCli.DevCod.trimmed().toUpper() == u"EUR") {
        o.PrixUE = o.PrixUn;
        o.DevOri = gDeviseCli.DevCod;
    } else {
        ConvDevise(o, gDeviseCli);
    }
    o.Date = vb::toOle(date);
    o.Dat1 = date.toString(QStringLiteral("yyyyMMdd"));
    o.Dat2 = date.toString(QStringLiteral("yyyyMM"));
    Sortie_AddNew(o);

    s.QtéCnt -= qte;
    s.Cnd_Id = 0;
    s.PrixUE = o.PrixUE;
    s.DevOri = o.DevOri;
    Solde_Update(s);
    gEtatSolde.Rs->Requery();
    m_derniere.insert(s.Sol_Id, m_ligne);

    for (const Cellule& cel : cellules) {
        gRDt.Lig = cel.lig;
        gRDt.Col = cel.col;
        gRDt.Rng_Id = casier->Rng_Id;
        RDt_FindByCell(gRDt);
        if (gEtatRDt.Fin != 0 || gRDt.Sol_Id != s.Sol_Id)
            Erreur(QStringLiteral("cell %1%2 of rack \"%3\" holds no bottle of this wine")
                       .arg(cel.lig, cel.col, casier->nom));
        RDt_Delete();
        --m_places[s.Sol_Id][casier->Rng_Id];
    }
    int places = 0;
    for (int n : m_places.value(s.Sol_Id))
        places += n;
    if (places > s.QtéCnt)
        Erreur(QStringLiteral("%1 bottles left, %2 still placed in racks: name the cells emptied")
                   .arg(s.QtéCnt)
                   .arg(places));
}

void Constructeur::Note(const QStringList& c)
{
    Nombre(c, 4, "note WINE | COLOUR | VINTAGE | TEXT");
    Rec_Cmnt r;
    Identite(r, c[0], c[1], c[2]);
    if (c[3].isEmpty())
        Erreur(QStringLiteral("a note needs a text"));
    const Rec_Cmnt cle = r;
    Cmnt_FindByKey(r);
    if (gEtatCmnt.Fin == 0)
        Erreur(QStringLiteral("one note per wine, colour and vintage"));
    r = cle;
    Cmnt_AddNew(r, Tr(c[3]));
}

// A tasting sheet: the numbers (1 to 64) of the marks set, separated by blanks.
void Constructeur::Tasting(const QStringList& c)
{
    Nombre(c, 5, "tasting OWNER | WINE | COLOUR | VINTAGE | MARKS");
    Rec_Deg r;
    r.Cli_Id = Cherche(m_proprios, c[0], "owner");
    Identite(r, c[1], c[2], c[3]);
    for (const QString& n : c[4].split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int marque = n.toInt(&ok);
        if (!ok || marque < 1 || marque > 64)
            Erreur(QStringLiteral("a mark is a number from 1 to 64, not \"%1\"").arg(n));
        r.Check[size_t(marque - 1)] = true;
    }
    const int32_t cli = gCliId, pay = gPayId, ter = gTerId, cat = gCatId, app = gAppId, cru = gCruId,
                  mil = gMilId;
    gCliId = r.Cli_Id, gPayId = r.Pay_Id, gTerId = r.Ter_Id, gCatId = r.Cat_Id;
    gAppId = r.App_Id, gCruId = r.Cru_Id, gMilId = r.Mil_Id;
    Rec_Deg existe;
    Deg_FindByKey(existe);
    gCliId = cli, gPayId = pay, gTerId = ter, gCatId = cat, gAppId = app, gCruId = cru, gMilId = mil;
    if (gEtatDeg.Fin == 0)
        Erreur(QStringLiteral("one tasting sheet per owner, wine, colour and vintage"));
    Deg_AddNew(r);
}

void Constructeur::DishType(const QStringList& c)
{
    Nombre(c, 2, "dishtype KEY | LABEL");
    Nouvelle(m_typesMets, c[0], "dish type");
    Rec_TypMet r;
    r.TMtLib = Texte(Tr(c[1]), 32, "label");
    TypMet_AddNew(r);
    m_typesMets.insert(c[0], r.TMt_Id);
}

// A recipe's line breaks are written "\n".
void Constructeur::Dish(const QStringList& c)
{
    Nombre(c, 4, "dish KEY | DISH TYPE | NAME | RECIPE");
    Nouvelle(m_mets, c[0], "dish");
    Rec_Met r;
    r.TMt_Id = Cherche(m_typesMets, c[1], "dish type");
    r.MetLib = Texte(Tr(c[2]), 32, "name");
    Met_AddNew(r);
    if (!c[3].isEmpty()) {
        QString texte = Tr(c[3]);
        texte.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        const QString recette = m_recette ? QString::fromLatin1(m_recette(texte)) : texte;
        adodb::Recordset& rs = *gEtatMet.Rs;
        rs.Fields(QStringLiteral("MetRec")) = recette;
        rs.Update();
    }
    m_mets.insert(c[0], r);
}

// A pairing "-" for the vintage holds for every vintage of the wine.
void Constructeur::Pairing(const QStringList& c)
{
    Nombre(c, 5, "pairing OWNER | WINE | COLOUR | VINTAGE | DISH");
    Rec_CruMet r;
    r.Cli_Id = Cherche(m_proprios, c[0], "owner");
    Identite(r, c[1], c[2], c[3] == u"-" ? QStringLiteral(".") : c[3]);
    const Rec_Met met = Cherche(m_mets, c[4], "dish");
    r.Met_Id = met.Met_Id;
    r.TMt_Id = met.TMt_Id;
    Rec_CruMet existe = r;
    CruMet_FindByKey(existe);
    if (gEtatCruMet.Fin == 0)
        Erreur(QStringLiteral("one pairing per owner, wine, vintage and dish"));
    CruMet_AddNew(r);
}

// A label picture for the sample cellar: a paper with a double frame, a crest,
// the appellation, the wine's name and its vintage.
QImage DessineEtiquette(const QString& appellation, const QString& nom, const QString& millesime,
                        const QColor& papier, const QColor& encre)
{
    QImage image(480, 620, QImage::Format_RGB32);
    image.fill(papier);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(encre, 6));
    p.drawRect(QRectF(18, 18, 444, 584));
    p.setPen(QPen(encre, 2));
    p.drawRect(QRectF(32, 32, 416, 556));
    // The crest: a shield holding three grapes.
    QPainterPath ecu;
    ecu.moveTo(200, 70);
    ecu.lineTo(280, 70);
    ecu.lineTo(280, 130);
    ecu.quadTo(280, 170, 240, 185);
    ecu.quadTo(200, 170, 200, 130);
    ecu.closeSubpath();
    p.setBrush(encre.lighter(170));
    p.drawPath(ecu);
    p.setBrush(encre);
    for (const QPointF& c : {QPointF(228, 110), QPointF(252, 110), QPointF(240, 132)})
        p.drawEllipse(c, 11, 11);
    p.setBrush(Qt::NoBrush);
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(26);
    f.setItalic(true);
    p.setFont(f);
    p.drawText(QRectF(40, 210, 400, 60), Qt::AlignCenter | Qt::TextWordWrap, appellation);
    f.setItalic(false);
    f.setBold(true);
    f.setPixelSize(44);
    p.setFont(f);
    p.drawText(QRectF(40, 280, 400, 170), Qt::AlignCenter | Qt::TextWordWrap, nom);
    p.drawLine(QPointF(140, 470), QPointF(340, 470));
    f.setPixelSize(40);
    p.setFont(f);
    p.drawText(QRectF(40, 490, 400, 70), Qt::AlignCenter, millesime == QLatin1String(".") ? QString() : millesime);
    return image;
}

void Constructeur::Label(const QStringList& c)
{
    Nombre(c, 5, "label WINE | COLOUR | VINTAGE | PAPER | INK");
    const Vin vin = Cherche(m_vins, c[0], "wine");
    const QColor papier(c[3]);
    const QColor encre(c[4]);
    if (!papier.isValid() || !encre.isValid())
        Erreur(QStringLiteral("colours are written #rrggbb"));
    Rec_Etiquet r;
    r.Pay_Id = vin.Pay_Id;
    r.Ter_Id = vin.Ter_Id;
    r.Cat_Id = Cherche(m_couleurs, c[1], "colour");
    r.App_Id = vin.App_Id;
    r.Cru_Id = vin.Cru_Id;
    r.Mil_Id = Millesime(c[2]);
    Vin_Charge(r, VinCru | VinTitre | VinApp);
    const QString titre = gTitre.TitLib.trimmed() == QLatin1String(".") ? QString() : gTitre.TitLib.trimmed() + u' ';
    // A name of its own: several builds or programs may make a sample at once.
    QTemporaryFile temp(TempPath() + QStringLiteral("exemple-etiquette-XXXXXX.png"));
    if (!temp.open())
        Erreur(QStringLiteral("cannot write %1").arg(temp.fileTemplate()));
    const QString fichier = temp.fileName();
    if (!DessineEtiquette(gApp.AppLib.trimmed(), titre + gCru.CruLib.trimmed(), c[2], papier, encre)
             .save(&temp, "PNG") ||
        !temp.flush())
        Erreur(QStringLiteral("cannot write %1").arg(fichier));
    const Rec_Etiquet cle = r;
    Etiquet_FindByKey(r);
    if (gEtatEtiquet.Fin == 0)
        Erreur(QStringLiteral("one label per wine, colour and vintage"));
    r = cle;
    gFicEtiquette = fichier;
    Etiquet_AddNew(r);
    gFicEtiquette.clear();
}

// Bottles in racks are found from their stock line's place: it names their rack.
void Constructeur::Termine()
{
    for (auto it = m_places.constBegin(); it != m_places.constEnd(); ++it) {
        QStringList racks;
        for (auto r = it.value().constBegin(); r != it.value().constEnd(); ++r)
            if (r.value() > 0)
                for (const Casier& k : std::as_const(m_casiers))
                    if (k.Rng_Id == r.key())
                        racks.append(k.nom);
        if (!racks.isEmpty() && !racks.contains(m_empl.value(it.key()))) {
            m_ligne = m_derniere.value(it.key());
            Erreur(QStringLiteral("the place \"%1\" should name the rack holding the bottles (%2)")
                       .arg(m_empl.value(it.key()), racks.join(QStringLiteral(", "))));
        }
    }
}

}  // namespace

void CreeBaseExemple(const QString& script, const QString& cible,
                     const std::function<QByteArray(const QString&)>& recette, const QString& langue)
{
    QFile f(script);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw vb::Error(vb::ErrFileNotFound, QStringLiteral("File not found: %1").arg(script), kSourceErreur);
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(u'\n');
    f.close();

    const QString temp = cible + QStringLiteral(".new");
    const QString plan = cible + QStringLiteral(".rng");
    const QString ficLang = gFicLang;
    const QString ficRngmnt = gFicRngmnt;
    const int32_t cliId = gCliId;
    const QString modifBase = gModifBase;
    auto restaure = [&] {
        gFicLang = ficLang;
        gFicRngmnt = ficRngmnt;
        gCliId = cliId;
        gModifBase = modifBase;
    };

    DB_Close();
    QFile::remove(temp);
    CreeFichierDonnees(temp);
    try {
        // Straight on the new file: no front database, no settings.
        gCnx = std::make_unique<adodb::Connection>();
        gCnx->Open(temp);
        gCatalog.SetActiveConnection(gCnx.get());
        gBaseOuverte = -1;
        ReinitialiseEtats();
        Constructeur c(script, plan, recette, langue);
        Transaction transaction;
        for (int i = 0; i < lignes.size(); ++i) {
            try {
                c.Ligne(i + 1, lignes[i]);
            } catch (const ErreurScript&) {
                throw;
            } catch (const vb::Error& e) {
                throw vb::Error(e.number,
                                QStringLiteral("%1, line %2: %3")
                                    .arg(QFileInfo(script).fileName())
                                    .arg(i + 1)
                                    .arg(e.description),
                                e.source);
            } catch (const std::exception& e) {
                throw vb::Error(vb::ErrDbUnspecified,
                                QStringLiteral("%1, line %2: %3")
                                    .arg(QFileInfo(script).fileName())
                                    .arg(i + 1)
                                    .arg(QString::fromUtf8(e.what())),
                                kSourceErreur);
            }
        }
        c.Termine();
        transaction.Commit();
        DB_Close();
    } catch (...) {
        try {
            DB_Close();
        } catch (...) {
        }
        gBaseOuverte = 0;
        QFile::remove(temp);
        QFile::remove(plan);
        restaure();
        throw;
    }
    restaure();
    QFile::remove(cible);
    if (!QFile::rename(temp, cible)) {
        QFile::remove(temp);
        throw vb::Error(vb::ErrPermission, QStringLiteral("Cannot write %1").arg(cible), kSourceErreur);
    }
}
