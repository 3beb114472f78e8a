#include "db/Connexion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <algorithm>
#include <optional>
#include <sys/vfs.h>

#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "platform/ui/Fin.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "platform/vb/Error.h"

std::unique_ptr<adodb::Connection> gCnx;
std::unique_ptr<adodb::Connection> gCnxDirecte;
std::unique_ptr<adodb::Connection> gCnxFrontale;

adodb::Connection* CnxFrontale()
{
    return gCnxFrontale && gCnxFrontale->IsOpen() ? gCnxFrontale.get() : gCnx.get();
}
adodb::Catalog gCatalog;
std::unique_ptr<adodb::Workgroup> gSecurite;
int16_t gBaseOuverte = 0;
QString gFicSyst;
QString gFicOuvert;
QString gDroits = QStringLiteral("ALL");

bool (*gDemandeLogin)() = nullptr;
bool gRetientMotDePasse = false;

void AvisLoginRefuse()
{
    AffMessage(Lire_Lang(QStringLiteral("FvaduU1150mes")), ui::vbExclamation);
}

namespace {

// No question, message or window while the main connection holds a
// transaction: its locks would keep other copies waiting on the user.
[[maybe_unused]] const bool kGardeModale = [] {
    ui::setModalGuard([] {
        return gCnx && gCnx->InTransaction() ? QStringLiteral("a database transaction is open") : QString();
    });
    return true;
}();

// The built-in account of the workgroup file, used when nobody logs in.
const QString kAdmin = QStringLiteral("admin");

QString TexteSrv(const char* cle, std::initializer_list<Paire> paires = {})
{
    return Lire_Lang(QStringLiteral("FvaduSrv") + QLatin1String(cle), paires);
}

// Where the server is, as the sentences name it.
QString Lieu(const adodb::ServerAddress& a)
{
    if (!a.socketFolder.isEmpty())
        return a.port > 0 ? a.socketFolder + QStringLiteral(" (") + QString::number(a.port) + u')'
                          : a.socketFolder;
    const QString hote = a.host.contains(u':') ? u'[' + a.host + u']' : a.host;
    return a.port > 0 ? hote + u':' + QString::number(a.port) : hote;
}

// Why a connection to the server at adresse failed: asked again of the
// server, the engine's error holding the client's text only.
adodb::LoginCheck EchecServeur(const QString& adresse, const vb::Error& e)
{
    const QString login = adodb::SessionLogin(adresse);
    adodb::LoginCheck essai = adodb::CheckLogin(login, adodb::SessionPassword(login));
    if (essai.failure == adodb::LoginFailure::None) {
        essai.failure = adodb::LoginFailure::Other;
        essai.message = e.description;
    }
    return essai;
}

// The server refused that user or that password (or lets that role not into
// the database): another login may be let in.
bool LoginRefuseParServeur(const adodb::LoginCheck& essai)
{
    using adodb::LoginFailure;
    return essai.failure == LoginFailure::WrongPassword || essai.failure == LoginFailure::PasswordNeeded ||
           essai.failure == LoginFailure::Refused || essai.failure == LoginFailure::NoConnect;
}

// A connection to the server at adresse. Its failure is told in the
// program's words (RefusServeur); a login refused while another may be asked
// (autreLogin) gives none instead, and why in refus.
std::unique_ptr<adodb::Connection> OuvreServeur(const QString& adresse, bool autreLogin,
                                                adodb::LoginFailure* refus = nullptr)
{
    auto cnx = std::make_unique<adodb::Connection>();
    try {
        cnx->Open(adresse);
    } catch (const vb::Error& e) {
        const adodb::LoginCheck echec = EchecServeur(adresse, e);
        if (refus)
            *refus = echec.failure;
        if (autreLogin && LoginRefuseParServeur(echec))
            return nullptr;
        throw RefusServeur(e.number, TexteEchecServeur(adresse, echec), e.source);
    }
    return cnx;
}

QString DossierDe(const QString& chemin)
{
    const qsizetype i = std::max(chemin.lastIndexOf(u'/'), chemin.lastIndexOf(u'\\'));
    return chemin.left(i + 1);
}

// The workgroup file beside the data file, else the program folder's.
QString FichierSecurite()
{
    // A cellar on a server keeps its accounts on the server.
    if (adodb::AddressHas(gFicOuvert, adodb::Feature::EngineRights))
        return gFicOuvert;
    const QString aCote = SecuriteDe(gFicOuvert);
    // Anything of that name beside the cellar is its workgroup file: a folder or a
    // damaged file there is refused, never passed over for the program folder's.
    const QFileInfo fi(aCote);
    return fi.exists() || fi.isSymLink() ? aCote : RepDonnees() + kSecurite;
}

// Restores the text section on every way out.
struct SectionTexte {
    QString sauvee = strFormTrt;
    SectionTexte() { strFormTrt = QStringLiteral("Mdbvadu"); }
    ~SectionTexte() { strFormTrt = sauvee; }
};

// The main connection on the front database, the data file linked behind it.
void OuvreConnexions()
{
    gCnxFrontale.reset();
    gCnx = std::make_unique<adodb::Connection>();
    gCnx->Open(RepDonnees() + kFrontale);
}

// A server cellar's: the server's connection is the main one, the front
// database beside it on a connection of its own.
void OuvreConnexionsServeur(std::unique_ptr<adodb::Connection> serveur)
{
    auto frontale = std::make_unique<adodb::Connection>();
    frontale->Open(RepDonnees() + kFrontale);
    gCnx = std::move(serveur);
    gCnx->SetHeldPrompt(&DemandeAttenteTenue);
    gCnxFrontale = std::move(frontale);
}

// The main connection, found at each use: reopened (a lost connection
// made again), the one it then holds serves.
adodb::Connection& ConnexionPrincipale()
{
    if (!gCnx || !gCnx->IsOpen())
        ErreurAucuneCave();
    return *gCnx;
}

// The name proposed by the login of a server cellar.
QString g_nomLoginPropose;
QString g_nomRedemande;  // ProposeLogin

// The address as the role of a login: its user replaced.
QString AdresseDuRole(const QString& adresse, const QString& role)
{
    adodb::ServerAddress a = adodb::ReadServerAddress(adresse).value_or(adodb::ServerAddress{});
    a.user = role;
    return adodb::WriteServerAddress(a);
}

// The password of a login just taken by the server, kept in its password file
// when the user asked for it; a failure to write it is told, the cellar opens.
void RetientMotDePasseLogin(const QString& adresseRole)
{
    const bool demande = gRetientMotDePasse;
    gRetientMotDePasse = false;
    const auto a = adodb::ReadServerAddress(adresseRole);
    if (!demande || !a || gMotPasse.isEmpty())
        return;
    RetientMotDePasseOuDit(*a, gMotPasse);
}

// Opens gCnx (and the front connection) on the server cellar gFicPath; true
// when the cellar keeps accounts, which then serve. See zzInitvadu.
bool ConnecteServeur()
{
    const QString adresse = gFicPath;
    // The login decides anew who the program's connections to the cellar log in as.
    adodb::SetSessionLogin(adresse, {});
    enum class Acces { Comptes, SansComptes, Proprietaire } acces = Acces::Comptes;
    // First as the address says: whether the cellar keeps accounts, and whether that user owns it.
    {
        // The address's user not let in: the login says who opens it.
        std::unique_ptr<adodb::Connection> essai = OuvreServeur(adresse, true);
        if (essai && gVerifieDesignServeur)
            gVerifieDesignServeur(*essai, adresse);
        if (essai) {
            const adodb::SessionRights s = adodb::RightsOfSession(*essai);
            acces = !s.accounts ? Acces::SansComptes : s.owner ? Acces::Proprietaire : Acces::Comptes;
            if (acces == Acces::SansComptes || (acces == Acces::Proprietaire && gUtilisateur.isEmpty())) {
                // Nobody of the cellar's: whoever was named at an earlier login is not who opens it.
                gUtilisateur.clear();
                gMotPasse.clear();
                OuvreConnexionsServeur(std::move(essai));
                return acces == Acces::Proprietaire;
            }
        }
    }

    g_nomLoginPropose = g_nomRedemande.isEmpty() ? adodb::AccountOfAddress(adresse) : g_nomRedemande;
    g_nomRedemande.clear();
    // The name of a login of this session is tried first, without a word when refused.
    bool silencieux = !gUtilisateur.isEmpty();
    for (;;) {
        if (!silencieux) {
            gUtilisateur.clear();
            gRetientMotDePasse = false;
            if (!gDemandeLogin || !gDemandeLogin())
                throw RefusServeur(vb::ErrDbAuthentication, QString(), QStringLiteral("zzInitvadu"));
            if (vb::Trim(gUtilisateur).isEmpty())
                continue;
            g_nomLoginPropose = gUtilisateur;
        }
        const QString adresseRole = AdresseDuRole(adresse, adodb::AccountLogin(adresse, gUtilisateur));
        // For this session only; "" leaves the server's client its password file.
        adodb::SetSessionPassword(adresseRole, gMotPasse);
        QString refus;
        adodb::LoginFailure echec = adodb::LoginFailure::None;
        std::unique_ptr<adodb::Connection> cnx;
        try {
            cnx = OuvreServeur(adresseRole, true, &echec);
        } catch (const RefusServeur&) {
            adodb::SetSessionPassword(adresseRole, QString());
            throw;
        }
        if (cnx && gVerifieDesignServeur) {
            try {
                gVerifieDesignServeur(*cnx, adresse);
            } catch (...) {
                adodb::SetSessionPassword(adresseRole, QString());
                throw;
            }
        }
        if (cnx) {
            // A user given no group yet may read nothing of the cellar: told so, another may log in.
            const adodb::SessionRights s = adodb::RightsOfSession(*cnx);
            if (s.On(QStringLiteral("Client")) != adodb::adRightNone) {
                OuvreConnexionsServeur(std::move(cnx));
                RetientMotDePasseLogin(adresseRole);
                // Every connection opened to the cellar while it is open: its backups, copies, upkeep.
                adodb::SetSessionLogin(adresse, adresseRole);
                return true;
            }
            refus = Lire_Lang(QStringLiteral("FvaduU1210mes"), {{QStringLiteral("|1"), gUtilisateur}});
            cnx.reset();
        } else if (echec == adodb::LoginFailure::NoConnect) {
            // A role of the server, but none of this cellar's users.
            refus = Lire_Lang(QStringLiteral("FvaduU1160mes"), {{QStringLiteral("|1"), gUtilisateur}});
        }
        adodb::SetSessionPassword(adresseRole, QString());
        if (silencieux && acces == Acces::Proprietaire) {
            gUtilisateur.clear();
            gMotPasse.clear();
            OuvreConnexionsServeur(OuvreServeur(adresse, false));
            return true;
        }
        if (!silencieux) {
            if (refus.isEmpty())
                AvisLoginRefuse();
            else
                AffMessage(refus, ui::vbExclamation);
        }
        silencieux = false;
    }
}

// The rights the server gives the main connection of a server cellar, read by SetUserRights.
}  // namespace

void (*gVerifieDesignServeur)(adodb::Connection& cnx, const QString& adresse) = nullptr;

namespace {
std::optional<adodb::SessionRights> g_droitsServeur;

void Evenements()
{
    if (gUtilisateur.isEmpty())
        QCoreApplication::processEvents();
}

}  // namespace

void MessageFichierManquant(const QString& fichier)
{
    const QString texte = LireRes(static_cast<int16_t>(30 + IndiceLangueRes())) + QStringLiteral("\r\n") +
                          Lire_Lang(QStringLiteral("Mdbvadu0190mes"), {{QStringLiteral("|1"), fichier}});
    AffMessage(texte, 0, QString());
}

bool EstCheminReseau(const QString& chemin)
{
    if (chemin.startsWith(QLatin1String("//")) || chemin.startsWith(QLatin1String("\\\\")))
        return true;
    struct statfs fs {};
    const QString dossier = QFileInfo(chemin).absolutePath();
    if (::statfs(QFile::encodeName(dossier).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
        return true;
    default:
        return false;
    }
}

QString SecuriteDe(const QString& cave)
{
    // A link of the user's, in a folder of his, does not bring a workgroup file
    // of his own; nor does the work folder a backup is looked at in.
    const QString fichier = CheminARetenir(cave);
    const QString reel = QFileInfo(fichier).canonicalFilePath();
    return DossierDe(reel.isEmpty() ? fichier : reel) + kSecurite;
}

bool LoginRequis()
{
    return EstCheminReseau(CheminARetenir(gFicOuvert)) || gLogin;
}

bool CaveSecurisee()
{
    if (!gSecurite || !gSecurite->IsOpen() || gFicOuvert.isEmpty() ||
        !adodb::AddressHas(gFicOuvert, adodb::Feature::LocalFile))
        return false;
    // The accounts in use are those of the file beside the cellar.
    const QString propre = QFileInfo(gSecurite->File()).canonicalFilePath();
    return !propre.isEmpty() && propre == QFileInfo(FichierSecurite()).canonicalFilePath() &&
           propre != QFileInfo(RepDonnees() + kSecurite).canonicalFilePath();
}

bool AdministrateurComptes()
{
    if (!gSecurite || !gSecurite->IsOpen())
        return false;
    const auto nomme = [](const QString& nom, const char* compte) {
        return adodb::FoldedAccountName(nom) == adodb::FoldedAccountName(QLatin1String(compte));
    };
    const QString compte = gUtilisateur.isEmpty() ? QString::fromLatin1(adodb::kAdminUser) : gUtilisateur;
    if (nomme(compte, adodb::kAdminUser))
        return true;
    try {
        for (const QString& groupe : gSecurite->GroupsOf(compte))
            if (nomme(groupe, adodb::kAdminsGroup))
                return true;
    } catch (const vb::Error&) {
        // A workgroup file that cannot be read just now names no administrator.
    }
    return false;
}

QString NiveauDroits(const std::vector<adodb::Rights>& droitsGroupes)
{
    // A group without any right on the table counts for nothing: a user whose
    // groups give no right at all gets the lowest level, never "ADM".
    std::optional<qint32> meilleur;
    for (adodb::Rights d : droitsGroupes)
        if (d != 0 && (!meilleur || d > *meilleur))
            meilleur = d;
    if (!meilleur || *meilleur == static_cast<qint32>(0x80020400u))
        return QStringLiteral("LEC");
    if (*meilleur == static_cast<qint32>(0xC00FCD00u))
        return QStringLiteral("ECR");
    return QStringLiteral("ADM");
}

void DroitsAdmins(adodb::Workgroup& securite)
{
    QStringList tables;
    for (const db::TableDef& t : db::tableDefs())
        tables << t.name;
    try {
        securite.GrantAdminsFullRights(tables);
    } catch (const vb::Error&) {
        // A workgroup file that cannot be written keeps the rights it holds.
    }
}

namespace {
bool g_endommagee = false;
}  // namespace

bool CaveEndommagee()
{
    return g_endommagee;
}

void MarqueCaveEndommagee(bool endommagee)
{
    g_endommagee = endommagee;
}

bool EcritureCave()
{
    return (gDroits == QLatin1String("ALL") || gDroits == QLatin1String("ECR")) && EstFichierDonnees(gFicOuvert) &&
           !CaveEndommagee();
}

namespace {

// What the main connection lets the user write in the data file.
struct DroitsLies {
    enum class Mode { Tout, Rien, ParTable } mode = Mode::Tout;
    QHash<QString, adodb::Rights> droits;  // by folded table name
    adodb::Rights defaut = adodb::adRightNone;

    bool permis(adodb::WriteKind kind, const QString& table) const
    {
        if (mode != Mode::ParTable)
            return mode == Mode::Tout;
        // A table given no right at all (one the window has not written yet) follows "Client".
        adodb::Rights r = droits.value(table.toCaseFolded());
        if (r == adodb::adRightNone)
            r = defaut;
        if (r & adodb::adRightFull)
            return true;
        switch (kind) {
        case adodb::WriteKind::Insert:
            return (r & adodb::adRightInsert) != 0;
        case adodb::WriteKind::Update:
            return (r & adodb::adRightUpdate) != 0;
        case adodb::WriteKind::Delete:
            return (r & adodb::adRightDelete) != 0;
        case adodb::WriteKind::Design:
            return (r & (adodb::adRightWriteDesign | adodb::adRightCreate | adodb::adRightDrop)) != 0;
        }
        return false;
    }
};

DroitsLies gDroitsLies;

// A table of the data file, wherever its name is found.
bool TableDeDonnees(const QString& table)
{
    for (const db::TableDef& t : db::tableDefs())
        if (!t.frontTable && t.name.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

void LieDroitsConnexion()
{
    DroitsLies lies;
    if (gDroits == QLatin1String("ALL") && EstFichierDonnees(gFicOuvert)) {
        lies.mode = DroitsLies::Mode::Tout;
    } else if (!EcritureCave()) {
        lies.mode = DroitsLies::Mode::Rien;
    } else {
        // "ECR": the rights of the user and of its groups, table by table, read once.
        lies.mode = DroitsLies::Mode::ParTable;
        if (g_droitsServeur) {
            for (const db::TableDef& t : db::tableDefs())
                lies.droits.insert(t.name.toCaseFolded(), g_droitsServeur->On(t.name));
            lies.defaut = lies.droits.value(QStringLiteral("client"));
        } else if (gSecurite && gSecurite->IsOpen() && gSecurite->UserExists(gUtilisateur)) {
            for (const db::TableDef& t : db::tableDefs())
                lies.droits.insert(t.name.toCaseFolded(), gSecurite->EffectiveRights(gUtilisateur, t.name));
            lies.defaut = lies.droits.value(QStringLiteral("client"));
        }
    }
    gDroitsLies = lies;
    if (!gCnx || !gCnx->IsOpen())
        return;
    if (lies.mode == DroitsLies::Mode::Tout) {
        gCnx->SetWriteGuard(nullptr);
        return;
    }
    const QString donnees = QString::fromLatin1(adodb::kLinkSchema);
    gCnx->SetWriteGuard([donnees, lies](adodb::WriteKind kind, const QString& schema, const QString& table) {
        // The front database holds the user's own settings. A table of the data
        // file found there (a front database that is the data file itself, or a
        // copy of it) is written under the same rights as the data file.
        if (schema.compare(donnees, Qt::CaseInsensitive) != 0 && !TableDeDonnees(table))
            return true;
        return lies.permis(kind, table);
    });
}

bool DroitEcriture(const QString& table)
{
    return EcritureCave() && gDroitsLies.permis(adodb::WriteKind::Insert, table) &&
           gDroitsLies.permis(adodb::WriteKind::Update, table);
}

void AuthentifieConnexion(const adodb::Workgroup& securite, bool loginDemande)
{
    if (!gUtilisateur.isEmpty()) {
        try {
            securite.Authenticate(gUtilisateur, gMotPasse);
            return;
        } catch (const vb::Error& e) {
            // The name of an earlier login that this workgroup file refuses
            // counts for nobody here: the built-in account is tried next.
            if (e.number != vb::ErrDbAuthentication || loginDemande)
                throw;
            gUtilisateur.clear();
            gMotPasse.clear();
        }
    }
    if (loginDemande)
        throw vb::Error(vb::ErrDbAuthentication, QStringLiteral("Not a valid account name or password."),
                        QStringLiteral("AuthentifieConnexion"));
    securite.Authenticate(kAdmin, QString());
}

namespace {

// The level of the rights the server gives on a server cellar.
QString NiveauServeur(const adodb::SessionRights& s)
{
    const adodb::Rights client = s.On(QStringLiteral("Client"));
    if (!s.accounts || s.owner) {
        // No account of the cellar's: what the server lets him do, all or only reading.
        constexpr adodb::Rights donnees =
            adodb::adRightRead | adodb::adRightInsert | adodb::adRightUpdate | adodb::adRightDelete;
        return (client & adodb::adRightFull) || (client & donnees) == donnees ? QStringLiteral("ALL")
                                                                                 : QStringLiteral("LEC");
    }
    return NiveauDroits({client});
}

}  // namespace

void SetUserRights()
{
    g_droitsServeur.reset();
    if (gCnx && gCnx->IsOpen() && gCnx->Has(adodb::Feature::EngineRights)) {
        g_droitsServeur = adodb::RightsOfSession(*gCnx);
        gDroits = NiveauServeur(*g_droitsServeur);
        LieDroitsConnexion();
        return;
    }
    // Nobody named at a login: the connection was opened under the built-in
    // account without a password, which only a workgroup file that secures
    // nothing accepts. Whoever was named gets the rights of his groups, whatever
    // the Login option or the path.
    if (gUtilisateur.isEmpty()) {
        gDroits = QStringLiteral("ALL");
        LieDroitsConnexion();
        return;
    }
    if (!gSecurite || !gSecurite->IsOpen())
        throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("The workgroup file is not open."),
                        QStringLiteral("SetUserRights"));
    std::vector<adodb::Rights> droits;
    for (const QString& groupe : gSecurite->GroupsOf(gUtilisateur))
        droits.push_back(gSecurite->GetPermissions(groupe, QStringLiteral("Client")));
    // Every right (the administrators', as the workgroup gives them) writes
    // everything, as nobody named does; rights on permissions alone administer
    // the accounts and read the cellar.
    const bool tout = std::any_of(droits.begin(), droits.end(),
                                  [](adodb::Rights d) { return (d & adodb::adRightFull) != 0; });
    gDroits = tout ? QStringLiteral("ALL") : NiveauDroits(droits);
    LieDroitsConnexion();
}

[[noreturn]] void ErreurAucuneCave()
{
    throw vb::Error(vb::ErrDbUnspecified, TexteProgramme(kTexteAucuneCave), QStringLiteral("vadu"));
}

QString TexteEchecServeur(const QString& adresse, const adodb::LoginCheck& essai)
{
    using adodb::LoginFailure;
    const adodb::ServerAddress a = adodb::ReadServerAddress(adresse).value_or(adodb::ServerAddress{});
    const Paire lieu{QStringLiteral("|1"), Lieu(a)};
    QString texte;
    switch (essai.failure) {
    case LoginFailure::None:
        return {};
    case LoginFailure::Unreachable:
        texte = TexteSrv("0410lab", {lieu});
        break;
    case LoginFailure::TlsRefused:
        texte = TexteSrv("0420lab", {lieu});
        break;
    case LoginFailure::PasswordNeeded:
        texte = TexteSrv("0430lab", {{QStringLiteral("|1"), a.user}});
        break;
    case LoginFailure::WrongPassword:
        texte = TexteSrv("0440lab", {{QStringLiteral("|1"), a.user}});
        break;
    case LoginFailure::NoDatabase:
        texte = TexteSrv("0450lab", {lieu, {QStringLiteral("|2"), a.database}});
        break;
    case LoginFailure::Refused:
        texte = TexteSrv("0460lab", {{QStringLiteral("|1"), a.user}});
        break;
    case LoginFailure::NoConnect:
        texte = TexteSrv("0466lab", {{QStringLiteral("|1"), a.user}, {QStringLiteral("|2"), a.database}});
        break;
    case LoginFailure::HostRules:
        texte = TexteSrv("0462lab", {lieu, {QStringLiteral("|2"), a.user}});
        // Rules that may ask for encryption, on a connection that declined it.
        if (essai.unencrypted)
            texte += u' ' + TexteSrv("0464lab");
        break;
    case LoginFailure::Starting:
        texte = TexteSrv("0470lab", {lieu});
        break;
    case LoginFailure::TooMany:
        // Which limit, and what frees a connection under it.
        switch (essai.limit) {
        case adodb::ConnectionLimit::Role:
            texte = TexteSrv("0476lab", {lieu, {QStringLiteral("|2"), a.user}});
            break;
        case adodb::ConnectionLimit::Database:
            texte = TexteSrv("0474lab", {lieu, {QStringLiteral("|2"), a.database}});
            break;
        default:
            texte = TexteSrv("0472lab", {lieu});
        }
        break;
    case LoginFailure::Other:
        texte = TexteSrv("0480lab", {lieu});
        break;
    }
    if (!essai.message.isEmpty())
        texte += u'\n' + TexteSrv("0490lab", {{QStringLiteral("|1"), essai.message}});
    return texte;
}

void zzInitvadu()
{
    // No cellar chosen (a failed opening closed the former one): nothing to say
    // here, the caller reports that none is open.
    if (gBaseOuverte != 0 || vb::Trim(gFicPath).isEmpty())
        return;
    SectionTexte section;

    const bool serveur = !adodb::AddressHas(gFicPath, adodb::Feature::LocalFile);
    gNomBase = serveur ? gFicOuvert
                       : gFicOuvert.mid(std::max(gFicOuvert.lastIndexOf(u'/'), gFicOuvert.lastIndexOf(u'\\')) + 1);
    // A cellar on a server: the connection's opening says whether it is there.
    if (!serveur && !FichierExiste(gFicPath)) {
        MessageFichierManquant(gFicPath);
        return;
    }
    if (!FichierExiste(RepDonnees() + kFrontale)) {
        MessageFichierManquant(kFrontale);
        ui::EndProgram();
    }
    // The workgroup file beside the data file, else the program folder's.
    gFicSyst = FichierSecurite();

    if (serveur) {
        // The server checks who logs in and keeps the accounts: failures go to the caller.
        const bool comptes = ConnecteServeur();
        gCatalog.SetActiveConnection(gCnx.get());
        if (comptes) {
            // On the main connection, the program's only one to the server.
            auto securite = std::make_unique<adodb::Workgroup>();
            securite->Use(adodb::EngineAccounts(&ConnexionPrincipale));
            gSecurite = std::move(securite);
        } else {
            gSecurite.reset();
        }
        SetUserRights();
        ReinitialiseEtats();
        gBaseOuverte = -1;
        Evenements();
        return;
    }

    // First access to the data file and the workgroup file: failures go to the caller.
    gCnxDirecte = std::make_unique<adodb::Connection>();
    gCnxDirecte->Open(gFicPath);
    auto securite = std::make_unique<adodb::Workgroup>();
    securite->Open(gFicSyst);
    DroitsAdmins(*securite);

    QString fichierErreur = gFicOuvert;
    QString tableErreur;
    int16_t severe = -1;
    QString etape;
    QString reprise;
    bool loginForce = false;  // the default account was refused: ask who is there
    int echecsDroits = 0;

    enum class Etape { Login, Ouverture, Liens, Droits, Fin } suivante = Etape::Login;
    while (suivante != Etape::Fin) {
        try {
            switch (suivante) {
            case Etape::Login:
                if (LoginRequis() || loginForce) {
                    fichierErreur = RepDonnees() + kFrontale;
                    tableErreur.clear();
                    severe = 0;
                    etape = QStringLiteral("Login");
                    reprise = QStringLiteral("OpenDB");
                    while (gUtilisateur.isEmpty()) {
                        if (!gDemandeLogin || !gDemandeLogin())
                            ui::EndProgram();
                    }
                }
                Evenements();
                suivante = Etape::Ouverture;
                break;
            case Etape::Ouverture: {
                fichierErreur = RepDonnees() + kFrontale;
                tableErreur = QStringLiteral("Setting");
                severe = -1;
                etape = QStringLiteral("Open Mda");
                AuthentifieConnexion(*securite, LoginRequis() || loginForce);
                OuvreConnexions();
                Evenements();
                gCatalog.SetActiveConnection(gCnx.get());
                suivante = Etape::Liens;
                break;
            }
            case Etape::Liens:
                fichierErreur = kFrontale;
                tableErreur.clear();
                severe = 0;
                etape = QStringLiteral("Link Mda");
                reprise = QStringLiteral("SuitLink");
                Evenements();
                gCatalog.RelinkAll(gFicOuvert);
                suivante = Etape::Droits;
                break;
            case Etape::Droits:
                gSecurite = std::move(securite);
                SetUserRights();
                suivante = Etape::Fin;
                break;
            case Etape::Fin:
                break;
            }
        } catch (const vb::Error& e) {
            if (e.number == vb::ErrDbAuthentication) {
                // The built-in account tried silently is no one's typing: the dialog just shows.
                if (LoginRequis() || loginForce)
                    AvisLoginRefuse();
                gUtilisateur.clear();
                loginForce = true;
                suivante = Etape::Login;
                continue;
            }
            Rapport_Erreur(e, QStringLiteral("mdbVadu"), QStringLiteral("zzInitvadu"), fichierErreur,
                           tableErreur, QStringLiteral("ErrSyst"), severe, etape);
            if (severe == -1)
                ui::EndProgram();
            if (reprise == QLatin1String("OpenDB") && suivante == Etape::Login) {
                gUtilisateur.clear();
            } else if (reprise == QLatin1String("SuitLink") && suivante != Etape::Login) {
                // Retried once; then the lowest level, so the opening never loops.
                if (suivante == Etape::Droits && ++echecsDroits > 1) {
                    gDroits = QStringLiteral("LEC");
                    suivante = Etape::Fin;
                } else {
                    suivante = Etape::Droits;
                }
            } else {
                ui::EndProgram();
            }
        }
    }

    // Also the lowest level given after a failure is what the connection applies.
    LieDroitsConnexion();
    ReinitialiseEtats();
    // Events run during the opening may have closed the database meanwhile.
    if (gCnxDirecte) {
        gCnxDirecte->Close();
        gCnxDirecte.reset();
    }
    gBaseOuverte = -1;
    Evenements();
}

void Ouvrir_CnxDirecte()
{
    gFicSyst = FichierSecurite();
    gCnxDirecte = std::make_unique<adodb::Connection>();
    gCnxDirecte->Open(gFicPath);
    gCatalog.SetActiveConnection(gCnxDirecte.get());
}

void CreeFichierDonnees(const QString& chemin)
{
    adodb::Connection cnx;
    cnx.Open(chemin, true);
    // A file being made has nothing to lose until it is complete.
    cnx.SyncWrites(false);
    adodb::Catalog sauve = gCatalog;
    gCatalog.SetActiveConnection(&cnx);
    try {
        for (const db::TableDef& t : db::tableDefs())
            if (!t.frontTable)
                t.create();
        for (const db::KeyDef& k : db::keyDefs())
            k.create();
    } catch (...) {
        gCatalog = sauve;
        throw;
    }
    gCatalog = sauve;
    db::NoteVersionDesign(cnx, db::kVersionDesignFichier);
    cnx.SyncWrites(true);
    cnx.Close();
}

void PrepareFichiersProgramme(const QString& dossier)
{
    QString d = dossier;
    if (!d.endsWith(u'/'))
        d += u'/';
    const QString frontale = d + kFrontale;
    if (!QFileInfo::exists(frontale)) {
        const QString temp = frontale + QStringLiteral(".new");
        QFile::remove(temp);
        {
            adodb::Catalog::Create(temp);
            adodb::Connection cnx;
            cnx.Open(temp);
            adodb::Catalog cat;
            cat.SetActiveConnection(&cnx);
            for (const db::TableDef& t : db::tableDefs())
                if (!t.frontTable)
                    cat.AppendLink(t.name, QString());
            cnx.Close();
        }
        if (!QFile::rename(temp, frontale))
            throw vb::Error(vb::ErrPermission, QStringLiteral("Cannot write %1").arg(frontale),
                            QStringLiteral("vadu"));
    }
    const QString securite = d + kSecurite;
    if (!QFileInfo::exists(securite)) {
        adodb::Workgroup wg;
        wg.Open(securite, true);
        DroitsAdmins(wg);
        wg.Close();
    }
}

void ProposeLogin(const QString& nom)
{
    g_nomRedemande = nom;
}

QString NomLoginPropose()
{
    return g_nomLoginPropose;
}

void ChangeMotDePasseSession(const QString& motDePasse)
{
    gMotPasse = motDePasse;
    if (gCnx && gCnx->IsOpen() && gCnx->Has(adodb::Feature::EngineRights))
        adodb::SetSessionPassword(gCnx->File(), motDePasse);
}
