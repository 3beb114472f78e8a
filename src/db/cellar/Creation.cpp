// A new cellar: made empty with its default rows, or from a template.
#include "db/cellar/Ouverture.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Ouvreurs.h"
#include "base/Saisie.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/Art.h"
#include "db/access/Cont.h"
#include "db/access/Devise.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "db/cellar/EtapesOuverture.h"
#include "platform/ui/Fin.h"

using namespace ouverture;

namespace {

// The cellar open before a creation, put back when the creation fails.
struct CaveAvant {
    // Both values are taken when the object is constructed, so a creation declares it before it
    // changes any of these globals. gFicPath is not saved: by then it already holds the name of
    // the cellar to create.
    bool ouverte = gBaseOuverte != 0;
    QString fichier = gFicOuvert;

    // Nothing was closed yet: the names only.
    void RemetNoms() const
    {
        // With no cellar open before, gFicPath ends up empty, whatever name gFicOuvert still
        // carried.
        gFicOuvert = fichier;
        gFicPath = ouverte ? fichier : QString();
    }
    // The new file closed and deleted, the former cellar opened again.
    void Rouvre(const QString& nouveau) const
    {
        // The order matters: the connection lets go of the new file before it is deleted, and the
        // former names are back before Ouvrir_Base runs. When no cellar was open, the session
        // simply stays without one.
        FermeBaseSansErreur();
        QFile::remove(nouveau);
        RemetNoms();
        if (ouverte)
            Ouvrir_Base();
    }
};

void RapporteCreation(const std::exception& e, const QString& procedure, const QString& fichier)
{
    Rapport_Erreur(e, QStringLiteral("Mdbvadu"), procedure, fichier, QString(), QStringLiteral("TrtErr"), 0,
                   QString());
}

// The reference currency of a new cellar (gDevise.DevCod), chosen in its
// window, opened by name; false, the code as it was, when none was chosen.
bool DemandeDeviseReference()
{
    // The code is blanked first so that one left in gDevise by earlier work cannot pass for the
    // user's choice. A choice needs both a window that returns true and a code that is not just
    // spaces.
    const QString avant = gDevise.DevCod.str();
    gDevise.DevCod = QString();
    if (Ouvreur_Ouvre(QStringLiteral("FvaduK")) && !gDevise.DevCod.str().trimmed().isEmpty())
        return true;
    gDevise.DevCod = avant;
    return false;
}

}  // namespace

// Takes the new cellar's path from gFicPath and returns true with its tables open and default rows
// written. Every failure or cancellation it handles returns false with the former names back. The
// steps go from harmless to costly: name check, currency question, file built aside, and only then
// the former cellar closed.
bool CreeBase()
{
    const CaveAvant avant;
    const QString fichier = gFicPath;
    {
        // This hourglass has its own block so that it is gone before the currency window opens; a
        // second one covers the building.
        Sablier sablier;
        if (QFileInfo::exists(fichier)) {
            RapporteCreation(vb::Error(vb::ErrFileExists,
                                       QStringLiteral("File already exists: %1").arg(fichier),
                                       QStringLiteral("CreeBase")),
                             QStringLiteral("CreeBase"), fichier);
            avant.RemetNoms();
            return false;
        }
    }
    // Asked first: closing the window cancels the creation before anything is made.
    const QString section = strFormTrt;
    // The window may change strFormTrt, the section the texts are read from, so it is put back
    // before the answer is looked at, on both outcomes.
    const bool choisie = DemandeDeviseReference();
    strFormTrt = section;
    if (!choisie) {
        avant.RemetNoms();
        return false;
    }
    // Kept in a local because opening the new tables may overwrite gDevise; it is put back just
    // before the default rows, which read it.
    const QString devise = gDevise.DevCod.str();

    Sablier sablier;
    const QString temp = fichier + QStringLiteral(".new");
    try {
        // Built under another name, renamed once complete.
        QFile::remove(temp);
        // A failure here leaves nothing under the final name. QFile::rename does not overwrite, so
        // a file that appeared under that name since the first check makes the creation fail
        // instead of being lost.
        CreeFichierDonnees(temp);
        if (!QFile::rename(temp, fichier))
            throw vb::Error(vb::ErrPermission, QStringLiteral("Cannot write %1").arg(fichier),
                            QStringLiteral("CreeBase"));
    } catch (const std::exception& e) {
        QFile::remove(temp);
        RapporteCreation(e, QStringLiteral("CreeBase"), fichier);
        // The former cellar has not been closed at this point, so restoring the names is enough.
        avant.RemetNoms();
        return false;
    }
    try {
        // From here on the former connection is given up, so a failure has to go through Rouvre,
        // which deletes the new file and reopens the old cellar. gFicOuvert is set before
        // ConnecteFrontale, whose links point at the cellar.
        gFicOuvert = fichier;
        gBaseOuverte = -1;
        DB_Close();
        ConnecteFrontale();
        Ouvrir_Tables();
        gDevise.DevCod = devise;
        AjouteDonneesParDefaut();
        AjoutePaysDeLaLangue();
    } catch (const ui::ProgramEnded&) {
        throw;
    } catch (const std::exception& e) {
        RapporteCreation(e, QStringLiteral("CreeBase"), fichier);
        avant.Rouvre(fichier);
        return false;
    }
    return true;
}

// Unlike CreeBase, this asks for no currency and adds no rows: the cellar starts with what the
// template holds. The template's path is gRepAppli followed directly by a file name read from the
// language file, with no separator added.
bool CreeBaseModele()
{
    const CaveAvant avant;
    const QString fichier = gFicPath;
    try {
        const QString modele = gRepAppli + vb::Trim(Lire_Lang(QStringLiteral("Mdb21964fic")));
        if (QFileInfo::exists(fichier))
            throw vb::Error(vb::ErrFileExists, QStringLiteral("File already exists: %1").arg(fichier),
                            QStringLiteral("CreeBaseModele"));
        // A new file: its mode follows the umask, not the template's.
        CopieBase(modele, fichier, {}, true);
    } catch (const std::exception& e) {
        // Nothing is deleted here, since the failure may be that a file already bore this name,
        // and that file must survive.
        RapporteCreation(e, QStringLiteral("CreeBaseModele"), fichier);
        avant.RemetNoms();
        return false;
    }
    try {
        DB_Close();
        gFicOuvert = fichier;
        // The connection stays on the front database, as for every opening,
        // so the settings stay where the next opening reads them.
        ConnecteFrontale();
    } catch (const ui::ProgramEnded&) {
        throw;
    } catch (const std::exception& e) {
        RapporteCreation(e, QStringLiteral("CreeBaseModele"), fichier);
        avant.Rouvre(fichier);
        return false;
    }
    return true;
}

// Adds the default rows to the cellar already connected. Without a chosen currency it writes
// nothing and returns false.
bool InitDonneesBase()
{
    const QString section = strFormTrt;
    const bool choisie = DemandeDeviseReference();
    strFormTrt = section;
    if (choisie)
        AjouteDonneesParDefaut();
    return choisie;
}

// On entry gDevise.DevCod must hold the reference currency. The rows go through the shared records
// (gDevise, gTitre and others), so their former contents are lost: with EUR, gDevise ends on the
// last currency of the list.
void AjouteDonneesParDefaut()
{
    const QString section = strFormTrt;
    strFormTrt = QStringLiteral("Mdb2");
    auto texte = [](const char* cle) { return Lire_Lang(QString::fromLatin1(cle)); };

    const bool usd = gDevise.DevCod.str() == QLatin1String("USD");
    // The reference currency is worth exactly one of itself.
    gDevise.Taux = 1;
    gDevise.Decim = true;
    gDevise.DatEff = QStringLiteral("00000000");
    // Named as the list of currencies names it in the session's language.
    gDevise.DevLib = usd ? texte("Mdb21650lab") : QStringLiteral("Euro");
    Devise_AddNew(gDevise);

    // Tested before the loop overwrites DevCod. With any other reference currency, the single row
    // above is the only one added.
    if (gDevise.DevCod.str() == QLatin1String("EUR")) {
        struct Ligne {
            const char *lib, *cod, *taux, *image, *date, *decim;
        };
        static const Ligne lignes[] = {
            {"Mdb21630lab", "Mdb21632lab", "Mdb21634mnt", "00.0000", "Mdb21636dat", "Mdb21638boo"},
            {"Mdb21640lab", "Mdb21642lab", "Mdb21644mnt", "00.0000", "Mdb21646dat", "Mdb21648boo"},
            {"Mdb21650lab", "Mdb21652lab", "Mdb21654mnt", "0.00000", "Mdb21656dat", "Mdb21658boo"},
            {"Mdb21660lab", "Mdb21662lab", "Mdb21664mnt", "0.00000", "Mdb21666dat", "Mdb21668boo"},
            {"Mdb21670lab", "Mdb21672lab", "Mdb21674mnt", "000.000", "Mdb21676dat", "Mdb21678boo"},
            {"Mdb21680lab", "Mdb21682lab", "Mdb21684mnt", "0.00000", "Mdb21686dat", "Mdb21688boo"},
            {"Mdb21690lab", "Mdb21692lab", "Mdb21694mnt", "0.00000", "Mdb21696dat", "Mdb21698boo"},
            {"Mdb21700lab", "Mdb21702lab", "Mdb21704mnt", "0.000000", "Mdb21706dat", "Mdb21708boo"},
            {"Mdb21710lab", "Mdb21712lab", "Mdb21714mnt", "0.000000", "Mdb21716dat", "Mdb21718boo"},
            {"Mdb21720lab", "Mdb21722lab", "Mdb21724mnt", "0000.00", "Mdb21726dat", "Mdb21728boo"},
            {"Mdb21730lab", "Mdb21732lab", "Mdb21734mnt", "00.0000", "Mdb21736dat", "Mdb21738boo"},
            {"Mdb21740lab", "Mdb21742lab", "Mdb21744mnt", "0.00000", "Mdb21746dat", "Mdb21748boo"},
            {"Mdb21750lab", "Mdb21752lab", "Mdb21754mnt", "000.000", "Mdb21756dat", "Mdb21758boo"},
            {"Mdb21760lab", "Mdb21762lab", "Mdb21764mnt", "0.0000", "Mdb21766dat", "Mdb21768boo"},
            {"Mdb21988lab", "Mdb21990lab", "Mdb22146mnt", "0.0000", "Mdb21994dat", "Mdb21996boo"},
        };
        for (const Ligne& l : lignes) {
            gDevise.DevLib = texte(l.lib);
            gDevise.DevCod = texte(l.cod);
            // The format rounds the rate to the decimals of its image. With "00.0000", 12.34567
            // becomes "12.3457", or "12,3457" where the decimal sign is a comma; the comma must
            // become a point, as Val would stop at it and return 12.
            const double brut = vb::Val(texte(l.taux));
            gDevise.Taux = vb::Val(VirguleEnPoint(vb::Format(brut, QString::fromLatin1(l.image))));
            gDevise.DatEff = texte(l.date);
            gDevise.Decim = vb::Val(texte(l.decim)) != 0;
            Devise_AddNew(gDevise);
        }
    }

    Titre_Clear();
    for (const char* cle : {"Mdb20592lab", "Mdb20596lab", "Mdb20600lab"}) {
        gTitre.TitLib = texte(cle);
        Titre_AddNew(gTitre);
    }
    // This label is not read from the language file, so it is the same in every language.
    gTitre.TitLib = QStringLiteral(".");
    Titre_AddNew(gTitre);

    Art_Clear();
    gArt.ArtLib = QStringLiteral("  ");
    Art_AddNew(gArt);
    gArt.ArtLib = QStringLiteral("la");
    Art_AddNew(gArt);

    Cont_Clear();
    struct Contenant {
        const char *lib, *lab;
        float vol;
    };
    // These volumes are sums of powers of two, which a float holds exactly: 0.375 is 1/4 + 1/8.
    static const Contenant contenants[] = {{"Mdb20580lab", "Mdb20582lab", 0.75f},
                                           {"Mdb20584lab", "Mdb20586lab", 0.375f},
                                           {"Mdb20588lab", "Mdb20590lab", 1.5f}};
    for (const Contenant& c : contenants) {
        gCont.CntLib = texte(c.lib);
        gCont.CntLAb = texte(c.lab);
        gCont.CntVol = c.vol;
        Cont_AddNew(gCont);
    }

    Mill_Clear();
    gMill.MilLib = QStringLiteral(".");
    Mill_AddNew(gMill);

    for (const char* cle : {"Mdb20776lab", "Mdb20778lab", "Mdb20780lab"}) {
        gTypFou.TFoLib = texte(cle);
        TypFou_AddNew(gTypFou);
    }
    strFormTrt = section;
}

void AjoutePaysDeLaLangue()
{
    // The keys read in their section, as the other default rows.
    const QString section = strFormTrt;
    // A language file that gives no country name adds no row, while a missing PayLAb alone does
    // not prevent it.
    strFormTrt = QStringLiteral("Mdb2");
    Rec_Pays pays;
    pays.PayLib = vb::Trim(Lire_Lang(QStringLiteral("Mdb22150lab")));
    pays.PayLAb = vb::Trim(Lire_Lang(QStringLiteral("Mdb22152lab")));
    strFormTrt = section;
    if (!pays.PayLib.estVide())
        Pays_AddNew(pays);
}

// Builds a cellar file with default rows in the language of fichierLangue, by pointing gFicLang at
// it while the rows are written. Errors are thrown to the caller, not reported in a window. The
// session's connection is replaced and left closed.
void CreeModeleLangue(const QString& fichierLangue, const QString& cible)
{
    const QString temp = cible + QStringLiteral(".new");
    QFile::remove(temp);
    CreeFichierDonnees(temp);
    const QString langue = gFicLang;
    gFicLang = fichierLangue;
    try {
        // Straight on the new file: no front database, no settings.
        gCnx = std::make_unique<adodb::Connection>();
        gCnx->Open(temp);
        gCatalog.SetActiveConnection(gCnx.get());
        gBaseOuverte = -1;
        // No window is opened: the euro is imposed, so the whole list of currencies is written.
        gDevise.DevCod = QStringLiteral("EUR");
        AjouteDonneesParDefaut();
        AjoutePaysDeLaLangue();
        DB_Close();
    } catch (...) {
        // The language is restored first, so it is back even if closing fails. The file is deleted
        // only after the connection has let go of it.
        gFicLang = langue;
        DB_Close();
        QFile::remove(temp);
        throw;
    }
    gFicLang = langue;
    // The former target is kept until the new file is complete, then removed because QFile::rename
    // refuses an existing name.
    QFile::remove(cible);
    if (!QFile::rename(temp, cible))
        throw vb::Error(vb::ErrPermission, QStringLiteral("Cannot write %1").arg(cible),
                        QStringLiteral("vadu"));
}
