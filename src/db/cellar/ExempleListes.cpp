// The sample cellar's reference lists, owners, suppliers and wines.
#include "db/cellar/ExempleConstructeur.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Famille.h"
#include "db/access/Fournisseur.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "db/cellar/Ouverture.h"

namespace exemple {

// The default rows of a new file, in the language of the file named.
void Constructeur::Defauts(const QStringList& c)
{
    // The field count is checked before anything is read by index; Erreur throws, so nothing below
    // runs on a record of the wrong size.
    Nombre(c, 1, "defaults LANGUAGE-FILE");
    if (!m_debut)
        Erreur(QStringLiteral("defaults come once, before any other record"));
    m_debut = false;
    // The file name is taken relative to the script's folder; m_dossier already ends with a slash.
    const QString langue = m_dossier + c[0];
    if (!QFileInfo::exists(langue))
        Erreur(QStringLiteral("no language file %1").arg(langue));
    // Without a language asked for, the sample takes the script's own. One asked for must exist as
    // well, but the script's file is still needed for the comparison below.
    if (m_langue.isEmpty())
        m_langue = langue;
    else if (!QFileInfo::exists(m_langue))
        Erreur(QStringLiteral("no language file %1").arg(m_langue));
    // Canonical paths make two spellings of one file compare equal, so Tr then returns the
    // script's texts untouched. Both files are known to exist here, which matters because a
    // missing file has an empty canonical path.
    m_traduit = QFileInfo(m_langue).canonicalFilePath() != QFileInfo(langue).canonicalFilePath();
    // AjouteDonneesParDefaut takes no argument, so the language file must be in its global before
    // the call.
    gFicLang = m_langue;
    gDevise.DevCod = QStringLiteral("EUR");
    AjouteDonneesParDefaut();
}

void Constructeur::Owner(const QStringList& c)
{
    Nombre(c, 5, "owner KEY | SURNAME | FIRST NAME | ADDRESS | CURRENCY");
    // Nouvelle only checks the key. It is registered at the end, once the new row has its id, and
    // the other record methods follow the same order.
    Nouvelle(m_proprios, c[0], "owner");
    Rec_Devise d;
    d.DevCod = Texte(c[4], 3, "currency code");
    // The lookup reports through gEtatDevise.Fin: 0 means found, and d then carries the row's
    // Dev_Id used below.
    Devise_FindByCod(d);
    if (gEtatDevise.Fin != 0)
        Erreur(QStringLiteral("unknown currency \"%1\"").arg(c[4]));
    Rec_Client r;
    // Names and address skip Tr and stay as written in each language. Texte refuses a text that is
    // too long instead of cutting it.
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
    // Tr runs inside Texte, so the limit applies to the translated label: a translation of 33
    // characters raises an error even if the script's text fits.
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
    // The country must come earlier in the script, since Cherche throws on a key not yet
    // registered.
    r.Pay_Id = Cherche(m_pays, c[1], "country");
    r.TerLib = Texte(Tr(c[2]), 32, "label");
    r.TerLab = Texte(Tr(c[3]), 8, "short label");
    Terroir_AddNew(r);
    // The country id is kept beside the region's, so an appellation names its region alone and
    // gets both.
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
        // The label is set again from lib, so the new row does not depend on what the failed
        // lookup left in r.
        r.TitLib = lib;
        Titre_AddNew(r);
    }
    // The id is that of the row found or of the one just added, so two keys with the same label
    // lead to one row.
    m_titres.insert(c[0], r.Tit_Id);
}

void Constructeur::Article(const QStringList& c)
{
    Nombre(c, 2, "article KEY | LABEL");
    Nouvelle(m_articles, c[0], "article");
    // "-" stands for the empty label, which is looked up and added like another. Article labels
    // are not translated.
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
    // When the label already exists, its row keeps its own volume and short label, and the
    // script's are not used.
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
    // Done after the length check and before the insert, so that the label is stored in the form
    // the families use.
    Apos2Hash(lib);
    const int32_t nombre = Quantite(c[3]);
    const int32_t cnt = Cherche(m_contenants, c[4], "container");
    // Sets the stamp that gMajDate and gMajHeure supply to the insert, so it has to come first.
    SetMajStamp();
    gCnx->Execute(
        QStringLiteral("INSERT INTO Cond (CndLib, CndLab, QtéCnd, Cnt_Id, CndMaj) VALUES (?, ?, ?, ?, ?)"),
        {famille::TexteStocke(lib, 32), famille::TexteStocke(Texte(Tr(c[2]), 8, "short label"), 8), nombre, cnt,
         gMajDate + gMajHeure});
    // Read straight after the insert, before another one on this connection can change it.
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
    // Only the name and the notes go through Tr; address, city and numbers are kept as written.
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
    // Fills in the country and region ids copied into the wine below. The id comes from m_apps,
    // where Appellation puts it after adding the row.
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
    // These four ids are what movements need of a wine; colour and vintage come from each
    // movement's own fields.
    m_vins.insert(c[0], {r.Pay_Id, r.Ter_Id, r.App_Id, r.Cru_Id});
}

}  // namespace exemple
