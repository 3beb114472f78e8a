#include "base/Messages.h"

#include <QtCore/QFileInfo>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Rappels.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/SideFiles.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalDepth.h"
#include "platform/vb/Error.h"
#include "platform/vb/SafeFile.h"

Rec_Erreur gErreur;
QString gMsgTexte;
int16_t gMsgBoutons = 0;
QString gMsgTitre;
int16_t gSourisAvant = 0;

int16_t AffMessage(const QString& texte, int32_t boutons, const QString& titre)
{
    ui::Beep();
    gMsgTexte = texte;
    gMsgBoutons = boutons == 0 ? int16_t(64) : static_cast<int16_t>(boutons);
    gMsgTitre = titre.isEmpty() ? TitreMessage() : titre;
    return static_cast<int16_t>(ui::MsgBox(gMsgTexte, gMsgBoutons, gMsgTitre));
}

namespace {

// Keys of the sentences for a file that cannot be opened and for one that is
// no database; the file errors use 9000 + their number.
constexpr int kCleAbsent = 9114;
constexpr int kCleFichierInvalide = 9126;
// A printer that failed.
constexpr int kCleImprimante = 9139;
// The modal depth of the window opening under way; -1 when none.
int g_niveauOuverture = -1;
// The row of a bookmark or an update is gone (the data layer's number).
constexpr long kErrLigneSupprimee = -2147217885;
constexpr long kErrImprimante = 482;

void Rapporte(const QString& module, const QString& procedure, const QString& fichier, const QString& table,
              const QString& label, int16_t severe, const QString& commentaire)
{
    gErreur.Module = module;
    gErreur.Procedure = procedure;
    gErreur.File = fichier;
    gErreur.Table = table;
    gErreur.Label = label;
    gErreur.Severe = severe;
    gErreur.Comment = commentaire;
    rappels::Montre();
}

}  // namespace

void Rapport_Erreur(const vb::Error& err, const QString& module, const QString& procedure,
                    const QString& fichier, const QString& table, const QString& label, int16_t severe,
                    const QString& commentaire)
{
    ui::SetMousePointer(gSourisAvant);
    // The user was asked about it already, and gave up: nothing more to say.
    if (err.told)
        return;
    if (g_niveauOuverture == ui::ModalDepth() && (EstCaveOccupee(err) || EstDesignPlusRecent(err)))
        throw err;
    const vb::Error montre = ErreurPourUtilisateur(err, fichier);
    if (EstDesignPlusRecent(err)) {
        AffMessage(montre.description, ui::vbExclamation);
        return;
    }
    gErreur.Number = static_cast<int32_t>(montre.number);
    gErreur.Description = montre.description;
    gErreur.Source = montre.source;
    gErreur.HelpContext = QString::number(err.helpContext);
    gErreur.HelpFile = err.helpFile;
    gErreur.LastDllError = QString::number(err.lastDllError);
    Rapporte(module, procedure, fichier, table, label, severe, commentaire);
}

void Rapport_Erreur(const std::exception& err, const QString& module, const QString& procedure,
                    const QString& fichier, const QString& table, const QString& label, int16_t severe,
                    const QString& commentaire)
{
    if (auto* e = dynamic_cast<const vb::Error*>(&err)) {
        Rapport_Erreur(*e, module, procedure, fichier, table, label, severe, commentaire);
        return;
    }
    Rapport_Erreur(vb::Error(-1, QString::fromLocal8Bit(err.what()), QStringLiteral("vadu")), module,
                   procedure, fichier, table, label, severe, commentaire);
}

// The program's sentences live in the language file; reading them leaves the
// caller's text section as it was.
QString TexteProgramme(int numeroCle, std::initializer_list<Paire> paires)
{
    const QString section = strFormTrt;
    const QString texte = Lire_Lang(
        QStringLiteral("MVadu1") + QStringLiteral("%1mes").arg(numeroCle, 4, 10, QLatin1Char('0')), paires);
    strFormTrt = section;
    return texte;
}

QString TexteErreur(long numero)
{
    switch (numero) {
    case 52:
    case 53:
    case 57:
    case 61:
    case 70:
    case 71:
    case 75:
    case 76:
        return TexteProgramme(9000 + static_cast<int>(numero));
    default:
        return {};
    }
}

void AffEchecEcriture(const QString& chemin, long numero)
{
    const QString raison = TexteErreur(numero);
    AffMessage(Lire_Lang(QStringLiteral("Fvadu52316mes"),
                         {{QStringLiteral("|1"), chemin},
                          {QStringLiteral("|2"), raison.isEmpty() ? TexteErreur(75) : raison}}),
               ui::vbExclamation);
}

namespace {

// The key of the program's sentence for an error of the data layer; 0 when
// it has none (the layer's own texts are the program's already).
int CleErreurBase(const vb::Error& err)
{
    if (!err.source.startsWith(QLatin1String("adodb.")))
        return 0;
    if (err.number == kErrLigneSupprimee || err.number == vb::ErrDbConcurrency)
        return kTexteLigneChangee;
    const bool ecriture = err.write;
    switch (adodb::FaultOf(err)) {
    case adodb::Fault::Busy:
        // A read kept waiting by another session's lock saves nothing: told as in use.
        if (ecriture && adodb::HeldByAnotherSession(err))
            return kTexteLignesTenues;
        // A read kept waiting by another's transaction (the file engine's lock, a server's session).
        if (!ecriture)
            return err.lastDllError != 0 || adodb::HeldByAnotherSession(err) ? kTexteLectureEnCours
                                                                                : kTexteEnUsage;
        return rappels::SauvegardeEnCours() ? kTexteSauvegardeEnCours : 9130;
    case adodb::Fault::Moved:
        return 9131;
    case adodb::Fault::ReadOnly:
        return ecriture ? 9140 : kTexteLectureSeule;
    case adodb::Fault::Denied:
        // Refused by the rights bound to the connection, a backup looked at, or a damaged cellar.
        if (rappels::CaveEndommagee())
            return kTexteCaveEndommagee;
        if (rappels::SauvegardeRegardee())
            return kTexteSauvegardeLecture;
        return rappels::DroitsParTable() ? kTexteDroitTable : kTexteDroitLecture;
    case adodb::Fault::DiskFull:
        return ecriture ? 9132 : 9061;
    case adodb::Fault::Io:
        return ecriture ? 9133 : 9057;
    case adodb::Fault::Constraint:
        return 9134;
    case adodb::Fault::NotFound:
        return kCleAbsent;
    case adodb::Fault::Damaged:
        return kCleFichierInvalide;
    case adodb::Fault::ConnectionLost:
        return ecriture ? kTexteConnexionPerdue : kTexteConnexionPerdueLecture;
    case adodb::Fault::Serialization:
        return kTexteConflitEcriture;
    case adodb::Fault::Unprepared:
        return 9691;
    case adodb::Fault::NumberingFull:
        return kTexteNumerotationFinie;
    case adodb::Fault::NewerDesign:
        return kTexteDesignPlusRecent;
    default:
        return 0;
    }
}

}  // namespace

QString TexteTenuePar(const std::vector<adodb::LockHolder>& holders)
{
    if (holders.empty())
        return {};
    const QString qui = adodb::HoldersNamed(holders, TexteProgramme(kTexteUtilisateurInconnu),
                                            TexteProgramme(kTexteProgrammeInnomme));
    return qui.isEmpty() ? QString() : TexteProgramme(kTexteTenuePar, {{QStringLiteral("|1"), qui}});
}

QString TexteQuiEcrit(const adodb::SideFile& f)
{
    if (f.kind != adodb::SideFile::Kind::Writable)
        return f.owner;
    switch (f.other.kind) {
    case adodb::Account::Kind::Everybody:
        return TexteProgramme(9624);
    case adodb::Account::Kind::Group:
        return TexteProgramme(9623, {{QStringLiteral("|1"), f.other.name}});
    case adodb::Account::Kind::User:
        break;
    }
    return f.other.name;
}

QString TexteFichierLaisse(const adodb::SideFile& f)
{
    int cle = 9628;
    switch (f.kind) {
    case adodb::SideFile::Kind::Foreign:
        break;
    case adodb::SideFile::Kind::Writable:
        cle = 9629;
        break;
    case adodb::SideFile::Kind::CutShort:
        cle = 9634;
        break;
    case adodb::SideFile::Kind::Lock:
        cle = 9635;
        break;
    }
    return TexteProgramme(
        cle, {{QStringLiteral("|1"), f.database}, {QStringLiteral("|2"), f.path}, {QStringLiteral("|3"), TexteQuiEcrit(f)}});
}

vb::Error ErreurPourUtilisateur(const vb::Error& err, const QString& fichier)
{
    // A file another user left beside the cellar: named, with whose it is and what to do.
    if (const auto laisse = adodb::SideFileOf(err)) {
        vb::Error montre = err;
        montre.description = TexteFichierLaisse(*laisse);
        montre.source = err.source + QStringLiteral(": ") + err.description;
        return montre;
    }
    // A file that could not be written: the run time's words in the user's language, and its path.
    if (err.source == QLatin1String(vb::kFileErrorSource)) {
        vb::Error montre = err;
        const QString texte = TexteErreur(err.number);
        const qsizetype chemin = err.description.indexOf(QLatin1String(": "));
        if (!texte.isEmpty() && chemin >= 0)
            montre.description = texte + err.description.mid(chemin);
        return montre;
    }
    int cle = CleErreurBase(err);
    if (cle == 0 && err.number == kErrImprimante)
        cle = kCleImprimante;
    if (cle == 0)
        return err;
    vb::Error montre = err;
    montre.description = TexteProgramme(
        cle, {{QStringLiteral("|1"), err.values.value(0)}, {QStringLiteral("|2"), err.values.value(1)}});
    // A read kept waiting: on a server, the session that holds it, as the
    // opening's question names it; then when to try again.
    if (cle == kTexteLectureEnCours) {
        if (const QString qui = TexteTenueSession(err, kTexteLectureTenuePar, kTexteLectureTenue); !qui.isEmpty())
            montre.description = qui;
        montre.description += u' ' + TexteProgramme(kTexteReessaiFin);
    }
    // Who holds the cellar, as far as the system tells.
    if (adodb::FaultOf(err) == adodb::Fault::Busy)
        if (const QString qui = TexteTenuePar(adodb::HoldersIn(err.values)); !qui.isEmpty())
            montre.description += QStringLiteral("\r\n") + qui;
    // A sentence of its own ends with its period: the file goes on the next line.
    if (!fichier.isEmpty())
        montre.description +=
            (montre.description.endsWith(u'.') ? QStringLiteral("\r\n") : QStringLiteral(": ")) + fichier;
    montre.source = err.source + QStringLiteral(": ") + err.description;
    return montre;
}

QString TexteErreurUtilisateur(const std::exception& e)
{
    if (auto* err = dynamic_cast<const vb::Error*>(&e)) {
        const QString texte = ErreurPourUtilisateur(*err).description;
        // A file error of the run time has its sentence too; a file's error keeps its path.
        if (texte == err->description && err->source != QLatin1String(vb::kFileErrorSource) &&
            !TexteErreur(err->number).isEmpty())
            return TexteErreur(err->number);
        return texte;
    }
    return TexteProgramme(kTexteInattendu);
}

bool DejaDit(const std::exception& e)
{
    const auto* err = dynamic_cast<const vb::Error*>(&e);
    return err && err->told;
}

QString TexteTenueSession(const vb::Error& err, int par, int sans)
{
    if (!adodb::HeldByAnotherSession(err))
        return {};
    return TexteTenue(rappels::TenantsDerniereAttente(), par, sans);
}

QString TexteTenue(const QStringList& qui, int par, int sans)
{
    return qui.isEmpty() ? TexteProgramme(sans)
                         : TexteProgramme(par, {{QStringLiteral("|1"), qui.join(QStringLiteral(", "))}});
}

bool ReessaiApresAttente(const std::exception& e, const QString& question, int par, int sans)
{
    const auto* err = dynamic_cast<const vb::Error*>(&e);
    QString tenue = err ? TexteTenueSession(*err, par, sans) : QString();
    if (tenue.isEmpty()) {
        tenue = TexteProgramme(kTexteCaveOccupee);
        if (err)
            if (const QString qui = TexteTenuePar(adodb::HoldersIn(err->values)); !qui.isEmpty())
                tenue += u' ' + qui;
    }
    return AffMessage(tenue + QStringLiteral("\r\n") + question, ui::vbRetryCancel | ui::vbExclamation) ==
           ui::vbRetry;
}

namespace {
int g_questionAttente = 0;
}  // namespace

QuestionDAttente::QuestionDAttente(int cle) : m_avant(std::exchange(g_questionAttente, cle)) {}

QuestionDAttente::~QuestionDAttente()
{
    g_questionAttente = m_avant;
}

int CleQuestionDAttente()
{
    return g_questionAttente;
}

bool EstCaveOccupee(const std::exception& e)
{
    auto* err = dynamic_cast<const vb::Error*>(&e);
    // Asked about already, and given up: not asked again.
    if (!err || err->told || !err->source.startsWith(QLatin1String("adodb.")))
        return false;
    return adodb::FaultOf(*err) == adodb::Fault::Busy;
}

bool EstDesignPlusRecent(const std::exception& e)
{
    auto* err = dynamic_cast<const vb::Error*>(&e);
    return err && adodb::FaultOf(*err) == adodb::Fault::NewerDesign;
}

OuvertureGardee::OuvertureGardee() : m_avant(g_niveauOuverture)
{
    g_niveauOuverture = ui::ModalDepth();
}

OuvertureGardee::~OuvertureGardee()
{
    g_niveauOuverture = m_avant;
}

bool OperationGardee()
{
    return g_niveauOuverture == ui::ModalDepth();
}

void RapportInattendu(const std::exception& e, const QString& module, const QString& procedure)
{
    try {
        Rapport_Erreur(e, module, procedure, QString(), QString(), QStringLiteral("TrtErr"), 0,
                       TexteProgramme(kTexteInattendu));
    } catch (...) {
        // The report itself failed (no language file, no screen): the program goes on all the same.
    }
}

bool FichierExiste(const QString& chemin)
{
    // A name is a name: no wildcards, and a leading dot hides nothing here.
    if (chemin.isEmpty())
        return false;
    return QFileInfo(chemin).isFile();
}
