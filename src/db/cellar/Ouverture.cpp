#include "db/cellar/Ouverture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>
#include <atomic>
#include <cerrno>
#include <future>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Ouvreurs.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Cond.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/Deg.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Etiquet.h"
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
#include "db/cellar/Copie.h"
#include "db/cellar/Upgrade.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/pg/CellarLock.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Login.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Fin.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"
#include "base/EtatCommandes.h"

QString gTitreCli;

namespace {

// Shows the hourglass and puts the pointer back at the end of the scope.
struct Sablier {
    Sablier()
    {
        gSourisAvant = static_cast<int16_t>(ui::MousePointer());
        ui::SetMousePointer(11);
    }
    ~Sablier() { ui::SetMousePointer(gSourisAvant); }
};

QString DossierProgrammeSansBarre()
{
    QString d = gRepAppli;
    if (d.endsWith(u'/') && d.size() > 1)
        d.chop(1);
    return d;
}

// The main connection on the front database, links pointing at the new file.
void ConnecteFrontale()
{
    if (LoginRequis())
        while (gUtilisateur.isEmpty())
            if (!gDemandeLogin || !gDemandeLogin())
                ui::EndProgram();
    gFicSyst = RepDonnees() + kSecurite;
    auto securite = std::make_unique<adodb::Workgroup>();
    securite->Open(gFicSyst);
    DroitsAdmins(*securite);
    AuthentifieConnexion(*securite, LoginRequis());
    gCnxFrontale.reset();
    gCnx = std::make_unique<adodb::Connection>();
    gCnx->Open(RepDonnees() + kFrontale);
    gCatalog.SetActiveConnection(gCnx.get());
    gBaseOuverte = -1;
    gCatalog.RelinkAll(gFicOuvert);
    gSecurite = std::move(securite);
    SetUserRights();
    gNomBase = QFileInfo(gFicOuvert).fileName();
}

// The cellar open before a creation, put back when the creation fails.
struct CaveAvant {
    bool ouverte = gBaseOuverte != 0;
    QString fichier = gFicOuvert;

    // Nothing was closed yet: the names only.
    void RemetNoms() const
    {
        gFicOuvert = fichier;
        gFicPath = ouverte ? fichier : QString();
    }
    // The new file closed and deleted, the former cellar opened again.
    void Rouvre(const QString& nouveau) const
    {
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

}  // namespace

namespace {

QString Ident(const QString& nom)
{
    return u'"' + QString(nom).replace(u'"', QLatin1String("\"\"")) + u'"';
}

bool EstNombre(adodb::DataType t)
{
    switch (t) {
    case adodb::adInteger:
    case adodb::adSmallInt:
    case adodb::adUnsignedTinyInt:
    case adodb::adSingle:
    case adodb::adDouble:
    case adodb::adCurrency:
    case adodb::adDate:
    case adodb::adBoolean:
        return true;
    default:
        return false;
    }
}

QString TexteCave(const char* cle, const QString& un, const QString& deux = {})
{
    return Lire_Lang(QStringLiteral("MVadu1") + QLatin1String(cle),
                     {{QStringLiteral("|1"), un}, {QStringLiteral("|2"), deux}});
}

// Removes the triggers after the safety copy beside the file; false, the
// failure reported, when either cannot be done.
bool RetireDeclencheurs(const QString& chemin, const QStringList& declencheurs)
{
    if (!DB_Backup(chemin, false))
        return false;
    try {
        adodb::Connection cnx;
        cnx.Open(chemin);
        cnx.BeginTrans();
        for (const QString& d : declencheurs)
            cnx.Execute(QStringLiteral("DROP TRIGGER IF EXISTS main.") + Ident(d));
        cnx.CommitTrans();
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("Vadu1"), QStringLiteral("Ouvrir_Base"), chemin, QString(),
                       QStringLiteral("TrtErr"), 0, QStringLiteral("Triggers"));
        return false;
    }
    return true;
}

// Makes the program's missing indexes again; the sentence of the first that
// cannot be made (duplicate rows), nothing made then.
QString RefaitIndex(const QString& chemin, const std::vector<ControleCave::Index>& index)
{
    adodb::Connection cnx;
    cnx.Open(chemin);
    adodb::Catalog cat;
    cat.SetActiveConnection(&cnx);
    cnx.BeginTrans();
    for (const ControleCave::Index& i : index) {
        adodb::IndexSpec def;
        def.name = i.nom;
        def.columns = i.colonnes;
        def.unique = i.unique;
        def.primaryKey = i.primaire;
        try {
            cat.AppendIndex(i.table, def);
        } catch (const vb::Error& e) {
            cnx.RollbackTrans();
            return TexteCave("0984mes", i.nom, e.description);
        }
    }
    cnx.CommitTrans();
    return {};
}

}  // namespace

QString EmpreinteCave(const QString& chemin)
{
    const QFileInfo fi(chemin);
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray entete = f.read(100);
    if (entete.size() < 100)
        return {};
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(fi.canonicalFilePath())
        .arg(fi.size())
        .arg(fi.lastModified().toMSecsSinceEpoch())
        .arg(QString::fromLatin1(entete.mid(24, 4).toHex()), QString::fromLatin1(entete.mid(92, 4).toHex()));
}

namespace {

QString Empreinte(const QString& chemin)
{
    return EmpreinteCave(chemin);
}

// The last file found sound when read whole (registry key).
const QString kCaveLue = QStringLiteral("CaveLue");

// Shows how far the check of a cellar went once it has run half a second,
// and stops it when the program ends.
class ProgressionControle {
public:
    // The text is read first: nothing of the language file is asked while the check runs.
    explicit ProgressionControle(const QString& chemin)
        : m_texte(TexteCave("9609mes", QDir::toNativeSeparators(chemin))),
          m_titre(TitreFenetreCave(TexteCave("9609tit", {}), LibelleCave(chemin)))
    {
        m_chrono.start();
    }
    ~ProgressionControle() { delete m_fenetre; }
    ProgressionControle(const ProgressionControle&) = delete;
    ProgressionControle& operator=(const ProgressionControle&) = delete;

    bool operator()(double part)
    {
        if (ui::EndRequested())
            return false;
        const qint64 t = m_chrono.elapsed();
        if (t < 500 || t - m_dernier < 50)
            return true;
        m_dernier = t;
        if (!m_fenetre) {
            m_fenetre = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            m_fenetre->setAttribute(Qt::WA_ShowWithoutActivating);
            m_fenetre->setWindowTitle(m_titre);
            auto* disposition = new QVBoxLayout(m_fenetre);
            auto* texte = new QLabel(m_texte, m_fenetre);
            texte->setTextFormat(Qt::PlainText);
            disposition->addWidget(texte);
            m_barre = new QProgressBar(m_fenetre);
            m_barre->setRange(0, 100);
            m_barre->setMinimumWidth(360);
            disposition->addWidget(m_barre);
            m_fenetre->show();
        }
        m_barre->setValue(int(part * 100));
        // The window drawn and the end of the session heard; the user's input waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !ui::EndRequested();
    }

private:
    QString m_texte;
    QString m_titre;
    QElapsedTimer m_chrono;
    qint64 m_dernier = 0;
    QWidget* m_fenetre = nullptr;
    QProgressBar* m_barre = nullptr;
};

// The answer to a question of the opening, the hourglass set aside meanwhile.
int Question(const QString& texte)
{
    const int pointeur = ui::MousePointer();
    ui::SetMousePointer(0);
    const int reponse = AffMessage(texte, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    ui::SetMousePointer(pointeur);
    return reponse;
}

// The opening refused by a step of it: the key and detail of its sentence.
struct RefusOuverture {
    QString cle, detail;
};

// What an upgrade of the cellar opened leaves to tell once it is open.
QStringList& AvisApresOuverture()
{
    static QStringList l;
    return l;
}

// An older file's design brought up to this program's, on a connection of
// its own to the data file, before its families open; then checked as this
// program's design. Raises RefusOuverture when it cannot be (nothing changed
// by the step that failed).
void MetAJourFichier(const QString& fichier, int32_t proprietaire)
{
    ContexteMiseAJour ctx;
    ctx.proprietaire = proprietaire;
    ctx.fichier = fichier;
    ctx.copieSecurite = [&fichier] { return DB_Backup(fichier, false); };
    ResultatMiseAJour r;
    {
        adodb::Connection cnx;
        cnx.Open(fichier);
        const int version = VersionDesign(cnx);
        if (version >= db::kVersionDesign)
            return;
        r = MetAJourDesign(cnx, version, ctx);
    }
    if (!r.fait)
        throw RefusOuverture{r.cle, fichier + QStringLiteral(".bak")};
    // Written to: the quit offers a backup.
    gModifBase = QStringLiteral("1");
    AvisApresOuverture() << r.avis;
    const ControleCave c = ControleLaCave(fichier, false);
    if (c.verdict != ControleCave::Verdict::Saine || c.version != db::kVersionDesign)
        throw RefusOuverture{QStringLiteral("MVadu10968mes"), c.detail};
}

// The check of a cellar before its tables are read, with the user's answer for
// foreign triggers; false with the key and details of the message to show (no
// key: the user was told already, or nothing is to be told). A cellar
// unchanged since it was read whole gets the number columns of its tables in
// differe: its pages are read after its opening.
bool CaveDeConfiance(const QString& chemin, QString& cle, QString& detail, QString& troisieme,
                     std::optional<std::vector<ControleCave::Nombres>>& differe)
{
    ControleCave c;
    const QString empreinte = Empreinte(chemin);
    bool complet = empreinte.isEmpty() || settings::Get(kCaveLue) != empreinte;
    ProgressionControle progression(chemin);
    const auto suivi = [&progression](double part) { return progression(part); };
    try {
        c = ControleLaCave(chemin, complet, suivi);
        // Something is to be added, repaired or brought up to date: nothing is
        // written before the pages are read.
        if (!complet && c.verdict == ControleCave::Verdict::Saine &&
            (c.incomplet || !c.indexManquants.empty() || !c.declencheurs.isEmpty() ||
             c.version < db::kVersionDesign)) {
            complet = true;
            c = ControleLaCave(chemin, true, suivi);
        }
    } catch (const vb::Error& e) {
        // Another program writing the file meanwhile is no damage: said as such by the caller.
        if (EstCaveOccupee(e))
            throw;
        c.verdict = ControleCave::Verdict::Endommagee;
        c.detail = TexteCave("0982mes", e.description);
    }
    cle.clear();
    detail = c.detail;
    switch (c.verdict) {
    case ControleCave::Verdict::Saine:
        break;
    case ControleCave::Verdict::Etrangere:
        cle = QStringLiteral("MVadu10970mes");
        return false;
    case ControleCave::Verdict::Regles:
        cle = QStringLiteral("MVadu19607mes");
        return false;
    case ControleCave::Verdict::Endommagee:
        cle = QStringLiteral("MVadu10968mes");
        return false;
    case ControleCave::Verdict::Inachevee:
        // Stopped by the end of the program: nothing to tell; else never called damage.
        if (!c.arretDemande)
            cle = QStringLiteral("MVadu19608mes");
        return false;
    }
    // A design of a newer program is never called damage; an older one is
    // brought up to date as the tables open, which a file read only forbids.
    if (c.version > db::kVersionDesign) {
        cle = QStringLiteral("MVadu19680mes");
        detail = chemin;
        troisieme = QString::number(c.version);
        return false;
    }
    const bool lectureSeule = EnLectureSeule(chemin);
    if (c.version < db::kVersionDesign && lectureSeule) {
        cle = QStringLiteral("MVadu19684mes");
        return false;
    }
    if (!c.declencheurs.isEmpty()) {
        if (lectureSeule) {
            cle = QStringLiteral("MVadu10970mes");
            detail = c.declencheurs.join(QStringLiteral(", "));
            return false;
        }
        const int reponse = Question(
            Lire_Lang(QStringLiteral("MVadu10972mes"), {{QStringLiteral("|1"), chemin},
                                                        {QStringLiteral("|2"), c.declencheurs.join(QStringLiteral(", "))},
                                                        {QStringLiteral("|3"), chemin + QStringLiteral(".bak")}}));
        if (reponse != ui::vbYes || !RetireDeclencheurs(chemin, c.declencheurs))
            return false;
    }
    if (!c.indexManquants.empty() && !lectureSeule) {
        detail = RefaitIndex(chemin, c.indexManquants);
        if (!detail.isEmpty()) {
            cle = QStringLiteral("MVadu10968mes");
            return false;
        }
    }
    // Read whole and found sound as it stands: not read whole again while it stays so.
    if (complet && c.declencheurs.isEmpty() && c.indexManquants.empty() && c.version == db::kVersionDesign &&
        !empreinte.isEmpty())
        settings::Save(kCaveLue, empreinte);
    if (!complet)
        differe = c.nombres;
    return true;
}

// The design of a server cellar, checked before its tables are read: one of
// this program's version opens; an older one is brought up to date first, in
// one transaction, the cellar held alone meanwhile (an upgrade under way
// elsewhere is waited for, then found done). False with the key and details of
// the sentence to show: a database without a cellar, a newer design, a user
// the server does not let upgrade it (nothing changed), a cellar held longer
// than the wait. A server that cannot be reached passes: the opening says why.
bool SchemaServeurAJour(const QString& adresse, QString& cle, QString& lieu, QString& version)
{
    adodb::Connection cnx;
    try {
        cnx.Open(adresse);
    } catch (const vb::Error&) {
        return true;
    }
    lieu = LieuAffiche(adresse);
    try {
        const int lue = VersionDesign(cnx);
        if (lue == db::kVersionDesign)
            return true;
        adodb::pg::Connection& pg = *adodb::ServerConnectionOf(cnx.Driver());
        if (lue == 0) {
            // A copy into it still under way holds it alone: in use, not empty.
            cle = adodb::pg::TryLockCellar(pg, false) ? QStringLiteral("MVadu19682mes")
                                                      : QStringLiteral("MVadu1%1mes").arg(kTexteEnUsage);
            return false;
        }
        if (lue > db::kVersionDesign) {
            cle = QStringLiteral("MVadu19680mes");
            version = QString::number(lue);
            return false;
        }
        adodb::pg::LockCellar(pg, true);
        // Held alone: another program may have brought it up to date meanwhile.
        const ResultatMiseAJour r = MetAJourDesign(cnx, VersionDesign(cnx), {});
        adodb::pg::UnlockCellar(pg, true);
        AvisApresOuverture() << r.avis;
    } catch (const vb::Error& e) {
        if (adodb::FaultOf(e) == adodb::Fault::Busy)
            cle = QStringLiteral("MVadu1%1mes").arg(kTexteEnUsage);
        else if (adodb::FaultOf(e) == adodb::Fault::Denied)
            cle = QStringLiteral("MVadu19681mes");
        else
            throw;
        return false;
    }
    return true;
}

// Why a named file cannot be reached: 0 when it can, else the system's error.
int ErreurAcces(const QString& chemin)
{
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat st {};
    if (::stat(nom.constData(), &st) != 0)
        return errno;
    return ::access(nom.constData(), R_OK) == 0 ? 0 : errno;
}

// The file as the checks read it: a database of the engine, no save cut
// short waiting in it, the tables of a cellar, in the mode every connection
// uses. False with the key and detail of the message to show (no key: the
// user answered No). annulee: a save cut short was undone.
bool FichierPret(const QString& chemin, QString& cle, QString& detail, bool& annulee)
{
    switch (adodb::ModeOfFile(chemin)) {
    case adodb::FileMode::NotDatabase:
        cle = QStringLiteral("MVadu10964mes");
        return false;
    case adodb::FileMode::Damaged:
        cle = QStringLiteral("MVadu10968mes");
        detail = TexteCave("9602mes", {});
        return false;
    case adodb::FileMode::Rollback:
    case adodb::FileMode::WriteAhead:
        break;
    }
    // A save cut short: the file holds half of it until the engine puts the rest back.
    if (adodb::HasInterruptedSave(chemin)) {
        QString pourquoi;
        if (EnLectureSeule(chemin) ||
            adodb::RecoverInterruptedSave(chemin, &pourquoi) != adodb::Recovery::Undone) {
            cle = QStringLiteral("MVadu19604mes");
            detail = pourquoi.isEmpty() ? QString() : QStringLiteral(" (") + pourquoi + u')';
            return false;
        }
        annulee = true;
    }
    try {
        if (!EstUneCave(chemin)) {
            cle = QStringLiteral("MVadu10964mes");
            return false;
        }
    } catch (const vb::Error& e) {
        if (!adodb::IsDamageError(e))
            throw;
        cle = QStringLiteral("MVadu10968mes");
        detail = TexteCave("0982mes", e.description);
        return false;
    }
    if (adodb::ModeOfFile(chemin) == adodb::FileMode::WriteAhead) {
        // A sound state of another program: turned into the program's mode with the user's consent.
        if (EnLectureSeule(chemin)) {
            cle = QStringLiteral("MVadu19606mes");
            return false;
        }
        // The copy first, of the file as it is; turned only once the copy is whole.
        if (Question(TexteCave("9605mes", chemin, chemin + QStringLiteral(".bak"))) != ui::vbYes ||
            !CopieSecuriteTelleQuelle(chemin))
            return false;
        adodb::ToRollbackMode(chemin);
    }
    return true;
}

// The workgroup file beside a cellar keeps its users and rights: one that
// cannot serve never lets the cellar open unsecured. False with the key of
// the message to show, the workgroup file and why it cannot serve.
bool SecuriteUtilisable(const QString& cave, QString& cle, QString& fichier, QString& raison)
{
    fichier = QFileInfo(cave).absolutePath() + u'/' + kSecurite;
    const QFileInfo fi(fichier);
    if (!fi.exists() && !fi.isSymLink())
        return true;  // none: the program folder's serves
    QString detail;
    switch (adodb::CheckWorkgroupFile(fichier, &detail)) {
    case adodb::WorkgroupFault::None:
        return true;
    case adodb::WorkgroupFault::NotAFile:
        raison = TexteCave("9614mes", {});
        break;
    case adodb::WorkgroupFault::Unreadable:
        raison = TexteCave("9617mes", {});
        break;
    case adodb::WorkgroupFault::NotWorkgroup:
        raison = TexteCave("9615mes", {});
        break;
    case adodb::WorkgroupFault::Damaged:
        raison = TexteCave("9616mes", detail.isEmpty() ? TexteCave("9602mes", {}) : detail);
        break;
    }
    cle = QStringLiteral("MVadu19613mes");
    return false;
}

}  // namespace

namespace {

// Reads every page of a cellar: its structure, then its number columns. No
// text of the language file is read here: it runs on a thread of its own too.
ConstatPages LitPages(adodb::FileInspector& f, const std::vector<ControleCave::Nombres>& nombres)
{
    ConstatPages r;
    auto constat = [&r](ControleCave::Verdict v, const char* cle, const QString& un = {}, const QString& deux = {}) {
        r.verdict = v;
        r.cle = cle;
        r.un = un;
        r.deux = deux;
        return r;
    };
    try {
        const QString structure = f.CheckStructure();
        if (!structure.isEmpty())
            return constat(ControleCave::Verdict::Endommagee, "0982mes", structure);
        // A number column holding a text or nothing would be read as 0 and written over.
        for (const ControleCave::Nombres& n : nombres) {
            QStringList types;
            QStringList faux;
            for (const QString& c : n.colonnes) {
                types << QStringLiteral("typeof(%1)").arg(Ident(c));
                faux << QStringLiteral("typeof(%1) NOT IN ('integer', 'real')").arg(Ident(c));
            }
            const auto lignes =
                f.Query(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 LIMIT 1")
                            .arg(types.join(u','), Ident(n.table), faux.join(QStringLiteral(" OR "))));
            if (lignes.empty())
                continue;
            const QVariantList& l = lignes.front();
            for (int i = 0; i < n.colonnes.size(); ++i) {
                const QString type = l.value(i + 1).toString();
                if (type != QLatin1String("integer") && type != QLatin1String("real"))
                    return constat(ControleCave::Verdict::Endommagee, "0980mes", n.table + u'.' + n.colonnes[i],
                                   l.value(0).toString());
            }
        }
    } catch (const vb::Error& e) {
        // Stopped (the end of the program, or more work than a sound file of
        // this size takes), or pages that cannot be read.
        if (f.StoppedBy() != adodb::FileInspector::Stop::None) {
            r.verdict = ControleCave::Verdict::Inachevee;
            r.arretDemande = f.StoppedBy() == adodb::FileInspector::Stop::Asked;
            return r;
        }
        if (EstCaveOccupee(e))
            throw;
        return constat(ControleCave::Verdict::Endommagee, "0982mes", e.description);
    }
    return r;
}

}  // namespace

QString TexteConstat(const ConstatPages& c)
{
    return c.cle ? TexteCave(c.cle, c.un, c.deux) : QString();
}

ControleCave ControleLaCave(const QString& chemin, bool complet, const std::function<bool(double)>& progression)
{
    ControleCave r;
    adodb::FileInspector f(chemin);
    f.SetProgress(progression);
    auto endommagee = [&r](const QString& detail) {
        r.verdict = ControleCave::Verdict::Endommagee;
        r.detail = detail;
        return r;
    };
    try {
        // Names of the file, any letter case, as the engine resolves them.
        QHash<QString, std::pair<QString, QString>> objets;  // lower name -> type, stored name
        QStringList vues;
        for (const QVariantList& o :
             f.Query(QStringLiteral("SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' "
                                    "ESCAPE '\\' ORDER BY rowid"))) {
            const QString type = o.value(0).toString();
            const QString nom = o.value(1).toString();
            objets.insert(nom.toLower(), {type, nom});
            if (type == QLatin1String("view"))
                vues << nom;
            else if (type == QLatin1String("trigger"))
                r.declencheurs << nom;
        }
        if (!vues.isEmpty()) {
            r.verdict = ControleCave::Verdict::Etrangere;
            r.detail = vues.join(QStringLiteral(", "));
            return r;
        }
        const bool meta = objets.value(QString::fromLatin1(adodb::kMetaTable).toLower()).first ==
                          QLatin1String("table");
        // The design's version, when the file keeps one.
        if (objets.value(QString::fromLatin1(db::kTableVersion)).first == QLatin1String("table")) {
            const auto v =
                f.Query(QStringLiteral("SELECT max(version) FROM %1").arg(Ident(QString::fromLatin1(db::kTableVersion))));
            r.version = v.empty() ? 0 : v.front().value(0).toInt();
        }
        if (r.version > db::kVersionDesign)
            return r;
        std::vector<adodb::ForeignKeySpec> cles;
        for (const db::KeyDef& k : db::keyDefs())
            cles.push_back(k.catalogue());
        for (const db::TableDef& t : db::tableDefs()) {
            if (t.frontTable)
                continue;
            const auto objet = objets.constFind(t.name.toLower());
            // A missing table is made or reported as the tables open.
            if (objet == objets.cend()) {
                r.incomplet = true;
                continue;
            }
            if (objet->first != QLatin1String("table"))
                return endommagee(TexteCave("0974mes", t.name));
            const auto colonnes =
                f.Query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"),
                        {objet->second});
            ControleCave::Nombres n{objet->second, {}};
            QStringList manquantes;  // columns of the design an older one lacks
            for (const db::ColumnDef& c : t.columns) {
                const QVariantList* trouvee = nullptr;
                for (const QVariantList& col : colonnes)
                    if (col.value(0).toString().compare(c.name, Qt::CaseInsensitive) == 0)
                        trouvee = &col;
                const QString nom = t.name + u'.' + c.name;
                if (!trouvee) {
                    if (EcartPermis(r.version, t.name, c.name, EcartDesign::ColonneManquante)) {
                        manquantes << c.name;
                        continue;
                    }
                    return endommagee(TexteCave("0976mes", nom));
                }
                adodb::ColumnSpec lue;
                const QString declaree = trouvee->value(1).toString();
                adodb::TypeOfDeclared(declaree, lue);
                const bool largeur = c.type == adodb::adVarWChar && lue.size < c.size;
                // The row id is the table's rowid: the recordsets find rows by it.
                const bool ligne = c.autoIncrement && trouvee->value(4).toInt() != 1;
                if ((lue.type != c.type || largeur || ligne) &&
                    !EcartPermis(r.version, t.name, c.name, EcartDesign::AutreType))
                    return endommagee(TexteCave("0978mes", nom, declaree));
                if (lue.type != c.type)
                    continue;  // converted by its step
                if (EstNombre(c.type))
                    n.colonnes << trouvee->value(0).toString();
            }
            for (const QVariantList& col : colonnes) {
                // A column the program does not write must take a value by itself.
                if (t.columnIndex(col.value(0).toString()) < 0 && col.value(2).toInt() != 0 &&
                    col.value(3).isNull() && col.value(4).toInt() == 0)
                    return endommagee(TexteCave("0986mes", t.name + u'.' + col.value(0).toString()));
            }
            // Rules, keys and indexes of another program refuse or change what a save writes.
            // An older design lacks the columns a step adds, in its indexes too.
            adodb::TableSpec forme = t.catalogue();
            for (const QString& c : std::as_const(manquantes)) {
                std::erase_if(forme.columns, [&c](const adodb::ColumnSpec& s) { return s.name == c; });
                for (adodb::IndexSpec& i : forme.indexes)
                    i.columns.removeAll(c);
            }
            if (const QString regle = f.ForeignDesign(forme, cles); !regle.isEmpty()) {
                r.verdict = ControleCave::Verdict::Regles;
                r.detail = regle;
                return r;
            }
            if (!n.colonnes.isEmpty())
                r.nombres.push_back(std::move(n));

            auto ajouteIndex = [&](const QString& nom, const QStringList& cols, bool unique, bool primaire) {
                if (objets.contains(nom.toLower()))
                    return;
                bool pkConnu = false;
                if (primaire && meta)
                    pkConnu = !f.Query(QStringLiteral("SELECT 1 FROM %1 WHERE Kind = 'PK' AND TableName = ? "
                                                      "COLLATE NOCASE")
                                           .arg(Ident(QString::fromLatin1(adodb::kMetaTable))),
                                       {t.name})
                                   .empty();
                r.indexManquants.push_back({objet->second, nom, cols, unique, primaire && !pkConnu});
            };
            for (const db::IndexDef& i : t.indexes)
                if (!EcartPermis(r.version, t.name, i.name, EcartDesign::IndexManquant))
                    ajouteIndex(i.name, i.columns, true, i.primaryKey);
            // A key's own index, made with it when no index of the table leads with its column.
            for (const db::KeyDef& k : db::keyDefs()) {
                if (k.table != t.name)
                    continue;
                bool menee = false;
                for (const db::IndexDef& i : t.indexes)
                    menee = menee || i.columns.value(0).compare(k.column, Qt::CaseInsensitive) == 0;
                if (!menee)
                    ajouteIndex(k.name, {k.column}, false, false);
            }
        }
    } catch (const vb::Error& e) {
        // A file whose schema cannot be read, or too much work to read it.
        if (f.StoppedBy() != adodb::FileInspector::Stop::None) {
            r.verdict = ControleCave::Verdict::Inachevee;
            r.arretDemande = f.StoppedBy() == adodb::FileInspector::Stop::Asked;
            return r;
        }
        if (EstCaveOccupee(e))
            throw;
        return endommagee(TexteCave("0982mes", e.description));
    }
    if (!complet)
        return r;
    const ConstatPages pages = LitPages(f, r.nombres);
    r.verdict = pages.verdict;
    r.arretDemande = pages.arretDemande;
    r.detail = TexteConstat(pages);
    return r;
}

namespace {

// The reading of the pages of a cellar opened before it, on a thread and a
// connection of its own.
struct ControleDiffere {
    QString chemin;
    quint64 generation = 0;
    std::atomic<bool> arret{false};
    std::promise<ConstatPages> promesse;
    std::shared_future<ConstatPages> constat;
    std::thread fil;
    bool dit = false;
    ~ControleDiffere()
    {
        arret = true;
        if (fil.joinable())
            fil.join();
    }
};
std::unique_ptr<ControleDiffere> g_differe;
quint64 g_generations = 0;
// An opening under way: its outcome is told after it, never in its midst.
bool g_ouvertureEnCours = false;

bool Passee(const ConstatPages& c)
{
    return c.verdict == ControleCave::Verdict::Saine;
}

// Asked by the engine before it prepares a write to the cellar: waits for the
// reading of its pages, and lets the write go only when they are sound.
bool LiberationEcritures()
{
    if (!g_differe)
        return !CaveEndommagee();
    if (g_differe->constat.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        const int pointeur = ui::MousePointer();
        ui::SetMousePointer(11);
        g_differe->constat.wait();
        ui::SetMousePointer(pointeur);
    }
    return Passee(g_differe->constat.get());
}

// The outcome of the reading, told once, in the event loop.
void DitControleDiffere(quint64 generation)
{
    if (!g_differe || g_differe->generation != generation || g_differe->dit)
        return;
    if (g_ouvertureEnCours) {
        QTimer::singleShot(50, QCoreApplication::instance(), [generation] { DitControleDiffere(generation); });
        return;
    }
    g_differe->dit = true;
    const ConstatPages c = g_differe->constat.get();
    if (g_differe->fil.joinable())
        g_differe->fil.join();
    const QString chemin = g_differe->chemin;
    if (Passee(c)) {
        if (gCnx && gCnx->IsOpen())
            gCnx->HoldWrites(QString::fromLatin1(adodb::kLinkSchema), nullptr);
        g_differe.reset();
        return;
    }
    if (c.arretDemande)
        return;
    // Read only from now on; the next opening reads it whole, and refuses it.
    MarqueCaveEndommagee(true);
    settings::Save(kCaveLue, QString());
    gRafMenu = true;
    const QString section = strFormTrt;
    if (c.verdict == ControleCave::Verdict::Inachevee)
        AffMessage(TexteCave("9611mes", chemin), ui::vbExclamation);
    else
        AffMessage(TexteCave("9610mes", chemin, TexteConstat(c)), ui::vbExclamation);
    strFormTrt = section;
}

}  // namespace

void LanceControleDiffere(const QString& chemin, const std::vector<ControleCave::Nombres>& nombres)
{
    ArreteControleDiffere();
    gArretLectureCave = ArreteControleDiffere;
    auto d = std::make_unique<ControleDiffere>();
    d->chemin = chemin;
    d->generation = ++g_generations;
    d->constat = d->promesse.get_future().share();
    if (gCnx && gCnx->IsOpen())
        gCnx->HoldWrites(QString::fromLatin1(adodb::kLinkSchema), LiberationEcritures);
    ControleDiffere* p = d.get();
    const quint64 generation = d->generation;
    d->fil = std::thread([p, nombres, generation] {
        ConstatPages c;
        for (;;) {
            try {
                adodb::FileInspector f(p->chemin);
                f.SetProgress([p](double) { return !p->arret.load(); });
                c = LitPages(f, nombres);
            } catch (const vb::Error& e) {
                // Another program writing the file: read again once it is done.
                if (EstCaveOccupee(e) && !p->arret.load()) {
                    for (int i = 0; i < 10 && !p->arret.load(); ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    continue;
                }
                c = {};
                c.verdict = ControleCave::Verdict::Endommagee;
                c.cle = "0982mes";
                c.un = e.description;
            }
            break;
        }
        if (p->arret.load()) {
            c.verdict = ControleCave::Verdict::Inachevee;
            c.arretDemande = true;
        }
        p->promesse.set_value(c);
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [generation] { DitControleDiffere(generation); }, Qt::QueuedConnection);
    });
    g_differe = std::move(d);
}

void AttendControleDiffere()
{
    if (!g_differe)
        return;
    g_differe->constat.wait();
    DitControleDiffere(g_differe->generation);
}

void ArreteControleDiffere()
{
    if (g_differe) {
        g_differe->arret = true;
        if (g_differe->fil.joinable())
            g_differe->fil.join();
        g_differe.reset();
    }
    MarqueCaveEndommagee(false);
}

void Ouvrir_Tables()
{
    try {
        Setting_Open();
    } catch (const vb::Error& e) {
        // The front database of an installed program may be read only and
        // lack the table: the settings then keep their defaults.
        if (adodb::FaultOf(e) != adodb::Fault::ReadOnly)
            throw;
    }
    gCliId = Setting_LitEntier(gSetting, QStringLiteral("Owner"), 1, 0, std::numeric_limits<int32_t>::max())
                 .value_or(1);
    // An older file brought up to date before any family reads it.
    if (!EstAdresseServeur(gFicOuvert))
        MetAJourFichier(gFicOuvert, gCliId == 0 ? 1 : gCliId);
    TypFou_Open();
    Fournisseur_Open();
    TypMet_Open();
    Pays_Open();
    Terroir_Open();
    App_Open();
    Cru_Open();
    Classement_Open();
    ClaVin_Open();
    Art_Open();
    Categ_Open();
    Client_Open();
    gClient.Cli_Id = gCliId;
    if (gCliId == 0)
        gClient.Cli_Id = gCliId = 1;
    Client_FindById(gClient);
    if (gEtatClient.Nb == 0)
        gCliId = 0;
    Cmnt_Open();
    Cond_Open();
    Cont_Open();
    Deg_Open();
    Devise_Open();
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    Entree_Open();
    Etiquet_Open();
    Mill_Open();
    Solde_Open();
    Sortie_Open();
    Titre_Open();
    Rng_Open();
    RDt_Open();
    // The rack-content query (every placed bottle with its wine's name) is
    // read when a rack window first needs it: each of its users opens it.
    Met_Open();
    CruMet_Open();
}

void Ouvrir_Base()
{
    struct EnCours {
        bool avant = g_ouvertureEnCours;
        EnCours() { g_ouvertureEnCours = true; }
        ~EnCours() { g_ouvertureEnCours = avant; }
    } enCours;
    const QString section = strFormTrt;
    strFormTrt = QStringLiteral("Mvadu1");
    // What to tell the user once the hourglass is gone.
    enum class Avis { Aucun, Manquant, Refuse, LectureSeule, Sauvegarde, Serveur } avis = Avis::Aucun;
    QString cleAvis;
    QString detailAvis;
    QString troisiemeAvis;
    bool annulee = false;  // a save cut short was undone
    std::optional<std::vector<ControleCave::Nombres>> differe;
    const QString demande = gFicPath;
    AvisApresOuverture().clear();
    {
        Sablier sablier;
        const QString exemple = RepDonnees() + kBaseExemple;
        const bool serveur = EstAdresseServeur(gFicPath);
        if (serveur) {
            // No file to look at: the server checks what it holds.
        } else if (vb::Trim(gFicPath).isEmpty()) {
            // No file chosen: the sample of the program folder, when there is one.
            gFicPath = FichierExiste(exemple) ? exemple : QString();
        } else if (gFicPath.toLower() == exemple.toLower() && !FichierExiste(gFicPath)) {
            gFicPath.clear();
        } else if (const int acces = ErreurAcces(gFicPath); acces == EACCES || acces == EPERM) {
            avis = Avis::Refuse;
            cleAvis = QStringLiteral("MVadu19601mes");
            gFicPath.clear();
        } else if (!QFileInfo::exists(gFicPath)) {
            avis = Avis::Manquant;
            gFicPath.clear();
        } else if (!FichierExiste(gFicPath)) {
            avis = Avis::Refuse;
            cleAvis = QStringLiteral("MVadu10962mes");
            gFicPath.clear();
        } else if (const QString fin = gFicPath.right(3).toLower(); fin != u"mdb" && fin != u"mbk") {
            avis = Avis::Refuse;
            cleAvis = QStringLiteral("MVadu10960mes");
            gFicPath.clear();
        }
        QString etape = QStringLiteral("Ouverture et Lectures initiales");
        try {
            // Refused before anything reads its tables: the file stays as it is.
            if (!serveur && !gFicPath.isEmpty() && !FichierPret(gFicPath, cleAvis, detailAvis, annulee)) {
                avis = cleAvis.isEmpty() ? Avis::Aucun : Avis::Refuse;
                gFicPath.clear();
            }
            if (!serveur && !gFicPath.isEmpty() && !CaveDeConfiance(gFicPath, cleAvis, detailAvis, troisiemeAvis, differe)) {
                avis = cleAvis.isEmpty() ? Avis::Aucun : Avis::Refuse;
                gFicPath.clear();
            }
            if (!serveur && !gFicPath.isEmpty() && !SecuriteUtilisable(gFicPath, cleAvis, detailAvis, troisiemeAvis)) {
                avis = Avis::Refuse;
                gFicPath.clear();
            }
            if (serveur && !gFicPath.isEmpty() && !SchemaServeurAJour(gFicPath, cleAvis, detailAvis, troisiemeAvis)) {
                avis = Avis::Refuse;
                gFicPath.clear();
            }
            if (!gFicPath.isEmpty()) {
                if (!EstFichierDonnees(gFicPath))
                    avis = Avis::Sauvegarde;
                else if (!serveur && EnLectureSeule(gFicPath))
                    avis = Avis::LectureSeule;
                gFicOuvert = gFicPath;
                Ouvrir_Tables();
                if (differe)
                    LanceControleDiffere(gFicPath, *differe);
                etape = QStringLiteral("Lecture Cru");
                Cru_MoveFirst(gCru);
                gClient.Monnaie = 0;
                const int32_t cliTables = gCliId;
                gClient.Cli_Id = gCliId == 0 ? 1 : gCliId;
                etape = QStringLiteral("Lecture Cli");
                Client_FindById(gClient);
                if (gEtatClient.Fin != 0 && gEtatClient.Nb > 0)
                    Client_MoveFirst(gClient);
                if (gEtatClient.Fin != 0) {
                    gTitreCli.clear();
                    gCliId = 0;
                } else {
                    gTitreCli = vb::Trim(Lire_Lang(QStringLiteral("MVadu10378lab"))) + DeuxPoints() + u' ' +
                                gClient.Nom.trimmed() + u' ' + gClient.Prénom.trimmed() + u' ' +
                                gClient.Adr1.trimmed();
                    gCliId = gClient.Cli_Id;
                }
                // The owner's rows, not those of an owner that no longer exists.
                if (gCliId != cliTables) {
                    Solde_Close();
                    Entree_Close();
                    Sortie_Close();
                    Solde_Open();
                    Entree_Open();
                    Sortie_Open();
                }
                etape = QStringLiteral("Lecture Dev");
                gDeviseCli.Dev_Id = gClient.Monnaie;
                Devise_FindById(gDeviseCli);
            }
        } catch (const RefusOuverture& r) {
            // A step of the opening could not be made: the file as it was.
            avis = Avis::Refuse;
            cleAvis = r.cle;
            detailAvis = r.detail;
            FermeBaseSansErreur();
            gFicPath.clear();
        } catch (const std::exception& e) {
            // Pages the checks passed and the engine then finds damaged: the program's sentence too.
            if (const auto* r = dynamic_cast<const RefusServeur*>(&e)) {
                // A server that did not let the program in: said as the server window's test says it.
                avis = Avis::Serveur;
                detailAvis = r->description;
            } else if (const auto* v = dynamic_cast<const vb::Error*>(&e); v && adodb::IsDamageError(*v)) {
                avis = Avis::Refuse;
                cleAvis = QStringLiteral("MVadu10968mes");
                detailAvis = TexteCave("0982mes", v->description);
            } else {
                Rapport_Erreur(e, QStringLiteral("Vadu1"), QStringLiteral("Ouvrir_Base"), gFicPath,
                               DossierProgrammeSansBarre(), QStringLiteral("TrtErr"), 0, etape);
                avis = Avis::Aucun;
            }
            // Nothing half-open stays behind for later readers.
            FermeBaseSansErreur();
            gFicPath.clear();
        }
    }
    if (annulee)
        AffMessage(TexteCave("9603mes", demande), ui::vbInformation);
    for (const QString& a : std::exchange(AvisApresOuverture(), {}))
        AffMessage(a, ui::vbExclamation);
    switch (avis) {
    case Avis::Manquant:
        AffMessage(TexteCave("9600mes", demande), ui::vbExclamation);
        break;
    case Avis::Refuse:
        AffMessage(Lire_Lang(cleAvis, {{QStringLiteral("|1"), demande},
                                       {QStringLiteral("|2"), detailAvis},
                                       {QStringLiteral("|3"), troisiemeAvis}}),
                   ui::vbExclamation);
        break;
    case Avis::LectureSeule:
        AffMessage(Lire_Lang(QStringLiteral("MVadu10966mes"), {{QStringLiteral("|1"), gFicPath}}),
                   ui::vbExclamation);
        break;
    case Avis::Sauvegarde:
        AffMessage(Lire_Lang(QStringLiteral("MVadu19162mes"), {{QStringLiteral("|1"), gFicPath}}), 64);
        break;
    case Avis::Serveur:
        // Nothing to tell when the user cancelled the login.
        if (!detailAvis.isEmpty())
            AffMessage(detailAvis, ui::vbExclamation);
        break;
    case Avis::Aucun:
        break;
    }
    if (gUtilisateur.isEmpty())
        QCoreApplication::processEvents();
    strFormTrt = section;
}

void FermeBaseSansErreur()
{
    try {
        DB_Close();
    } catch (...) {
    }
    if (gBaseOuverte != 0 || gCnx || gCnxFrontale) {
        ReinitialiseEtats();
        gCnxFrontale.reset();
        gCnx.reset();
        gCatalog.SetActiveConnection(nullptr);
        gSecurite.reset();
        gBaseOuverte = 0;
    }
}

bool EstUneCave(const QString& chemin)
{
    // A database of the engine, in the journal every cellar uses or in the
    // write-ahead log of another program (turned into the former at opening).
    const adodb::FileMode mode = adodb::ModeOfFile(chemin);
    if (mode != adodb::FileMode::Rollback && mode != adodb::FileMode::WriteAhead)
        return false;
    const std::optional<QStringList> tables = adodb::TablesOfFile(chemin);
    if (!tables)
        return false;
    for (const char* t : {"Client", "Pays", "Cru", "Solde"})
        if (!tables->contains(QLatin1String(t), Qt::CaseInsensitive))
            return false;
    return true;
}

bool EnLectureSeule(const QString& chemin)
{
    const QFileInfo fi(chemin);
    // A write-protected file counts as read only, also for a user the system would let write.
    if ((fi.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)) == 0)
        return true;
    // The journal is made beside the file: its folder must be writable too.
    return ::access(QFile::encodeName(fi.absoluteFilePath()).constData(), W_OK) != 0 ||
           ::access(QFile::encodeName(fi.absolutePath()).constData(), W_OK) != 0;
}

namespace {
// The reference currency of a new cellar (gDevise.DevCod), chosen in its
// window, opened by name; false, the code as it was, when none was chosen.
bool DemandeDeviseReference()
{
    const QString avant = gDevise.DevCod.str();
    gDevise.DevCod = QString();
    if (Ouvreur_Ouvre(QStringLiteral("FvaduK")) && !gDevise.DevCod.str().trimmed().isEmpty())
        return true;
    gDevise.DevCod = avant;
    return false;
}
}  // namespace

bool CreeBase()
{
    const CaveAvant avant;
    const QString fichier = gFicPath;
    {
        Sablier sablier;
        if (QFileInfo::exists(fichier)) {
            RapporteCreation(vb::Error(vb::ErrFileExists, QStringLiteral("File already exists: %1").arg(fichier),
                                       QStringLiteral("CreeBase")),
                             QStringLiteral("CreeBase"), fichier);
            avant.RemetNoms();
            return false;
        }
    }
    // Asked first: closing the window cancels the creation before anything is made.
    const QString section = strFormTrt;
    const bool choisie = DemandeDeviseReference();
    strFormTrt = section;
    if (!choisie) {
        avant.RemetNoms();
        return false;
    }
    const QString devise = gDevise.DevCod.str();

    Sablier sablier;
    const QString temp = fichier + QStringLiteral(".new");
    try {
        // Built under another name, renamed once complete.
        QFile::remove(temp);
        CreeFichierDonnees(temp);
        if (!QFile::rename(temp, fichier))
            throw vb::Error(vb::ErrPermission, QStringLiteral("Cannot write %1").arg(fichier),
                            QStringLiteral("CreeBase"));
    } catch (const std::exception& e) {
        QFile::remove(temp);
        RapporteCreation(e, QStringLiteral("CreeBase"), fichier);
        avant.RemetNoms();
        return false;
    }
    try {
        gFicOuvert = fichier;
        gBaseOuverte = -1;
        DB_Close();
        ConnecteFrontale();
        Ouvrir_Tables();
        gDevise.DevCod = devise;
        AjouteDonneesParDefaut();
    } catch (const ui::ProgramEnded&) {
        throw;
    } catch (const std::exception& e) {
        RapporteCreation(e, QStringLiteral("CreeBase"), fichier);
        avant.Rouvre(fichier);
        return false;
    }
    return true;
}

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

bool InitDonneesBase()
{
    const QString section = strFormTrt;
    const bool choisie = DemandeDeviseReference();
    strFormTrt = section;
    if (choisie)
        AjouteDonneesParDefaut();
    return choisie;
}

void AjouteDonneesParDefaut()
{
    const QString section = strFormTrt;
    strFormTrt = QStringLiteral("Mdb2");
    auto texte = [](const char* cle) { return Lire_Lang(QString::fromLatin1(cle)); };

    const bool usd = gDevise.DevCod.str() == QLatin1String("USD");
    gDevise.Taux = 1;
    gDevise.Decim = true;
    gDevise.DatEff = QStringLiteral("00000000");
    gDevise.DevLib = usd ? QStringLiteral("US Dollar") : QStringLiteral("Euro");
    Devise_AddNew(gDevise);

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
        gDevise.DevCod = QStringLiteral("EUR");
        AjouteDonneesParDefaut();
        DB_Close();
    } catch (...) {
        gFicLang = langue;
        DB_Close();
        QFile::remove(temp);
        throw;
    }
    gFicLang = langue;
    QFile::remove(cible);
    if (!QFile::rename(temp, cible))
        throw vb::Error(vb::ErrPermission, QStringLiteral("Cannot write %1").arg(cible),
                        QStringLiteral("vadu"));
}
