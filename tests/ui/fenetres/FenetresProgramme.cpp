/*
 * Opens windows of the program one at a time over the sample cellar and hands each to a test's
 * check. A table pairs each window name with a lambda that stages the globals the window reads and
 * then calls its opener; Toutes and Une give access to it. SetUp must run before any opener, since
 * it opens the cellar, wires the openers and creates the main window passed as caller. Ouvre then
 * resets the shared selection, runs the entry, calls the check and closes what remains. TearDown
 * puts back the hooks that SetUp replaced.
 */
#include "FenetresProgramme.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "base/Aides.h"
#include "app/FormBase.h"
#include "app/Fvadu11.h"
#include "app/FvaduP.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "app/AvisChangements.h"
#include "app/OuvreFenetres.h"
#include "base/Ouvreurs.h"
#include "ui/database/FvaduC.h"
#include "ui/main/Commandes.h"
#include "ui/database/FvaduCQ.h"
#include "ui/database/FvaduU.h"
#include "ui/database/FvaduV.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/Setting.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "import/LibErr.h"
#include "pairing/Recette.h"
#include "platform/adodb/Connection.h"
#include "platform/net/Net.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/vb/Error.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduW2.h"
#include "racks/pickers/FvaduZ.h"
#include "racks/pickers/FvaduZ4.h"
#include "racks/plans/FvaduZ1.h"
#include "racks/plans/FvaduZ2.h"
#include "racks/wizard/Assistant.h"
#include "reports/BteAvert.h"
#include "reports/Fvadu50.h"
#include "reports/Fvadu5.h"
#include "ui/consult/Fvadu40.h"
#include "ui/main/Aide.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/Fvadu10.h"
#include "ui/main/FvaduQ.h"
#include "ui/main/FvaduSrv.h"
#include "ui/movements/Dialogues.h"
#include "ui/refdata/Fvadu7.h"
#include "ui/refdata/FvaduF.h"
#include "ui/refdata/FvaduK.h"
#include "ui/refdata/FvaduO.h"

namespace fenetres {

namespace {

// A command of the main window's table, by name.
std::function<void(QWidget*)> commande(const char* nom)
{
    // The lambda keeps the pointer, not a copy of the text, and runs long after this call. Pass
    // string literals, which live as long as the table.
    return [nom](QWidget*) { Ouvreur_Ouvre(QLatin1String(nom)); };
}

// A window opened by name by the main window.
std::function<void(QWidget*)> depuis(const char* nom)
{
    return [nom](QWidget* p) { OuvreFenetre(QLatin1String(nom), p); };
}

// A window opened by name on a stock line, as the report window's popup opens it.
void SurLaLigne(const char* vin = "Haut-Pradelles", const char* millesime = "2016");
// The default wine and vintage sit on the declaration above because this lambda calls SurLaLigne
// before its definition; the definition must not repeat them.
std::function<void(QWidget*)> depuisLaLigne(const char* nom)
{
    // The line is selected when the window opens, not when the table is built: the table is built
    // once, and Ouvre sets gSolId and gSolIdSel back to 0 before each opener.
    return [nom](QWidget* p) {
        SurLaLigne();
        OuvreFenetre(QLatin1String(nom), p);
    };
}

// The sample's stock line of a wine and vintage of the current owner.
int32_t Ligne(const char* vin, const char* millesime)
{
    // The query is limited to gCliId, so the owner must already be current; the same wine and
    // vintage held by another owner is not matched. The wine name is decoded as UTF-8 so that it
    // may carry accents.
    adodb::Connection c;
    c.Open(gFicPath);
    return c
        .Scalar(
            QStringLiteral("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON "
                           "m.Mil_Id = s.Mil_Id WHERE s.Cli_Id = ? AND c.CruLib = ? AND m.MilLib = ?"),
            {gCliId, QString::fromUtf8(vin), QString::fromLatin1(millesime)})
        .toInt();
}

// The line the report window hands over to the windows of its popup menu.
void SurLaLigne(const char* vin, const char* millesime)
{
    // Both selection globals get the same id. The record is emptied before the lookup so that no
    // field of a previously selected line can linger in it.
    gSolIdSel = gSolId = Ligne(vin, millesime);
    gSolde = Rec_Solde{};
    gSolde.Sol_Id = gSolId;
    Solde_FindById(gSolde);
}

// Opens as the report window's popup does, the report window on the stack.
void DepuisLeRapport(const std::function<void()>& ouvre)
{
    // The level goes up before the write, so the entry lands above the current one: from level 1,
    // "5" is written at gPile[2] and the level is back to 1 afterwards. The opener has to run
    // between the two, while "5" is on top.
    ++gNivPile;
    gPile[gNivPile] = QStringLiteral("5");
    ouvre();
    --gNivPile;
}

// A rack of the sample staged as the rack windows read it.
void Casier(const char* nom = "Main rack")
{
    // The path is set before the lookup and again after it, so the layout is read from
    // CheminRngmnt() whatever the lookup left in gFicRngmnt.
    gFicRngmnt = CheminRngmnt();
    gRng.Nom = QString::fromUtf8(nom);
    Rng_FindByNom(gRng, true);
    gFicRngmnt = CheminRngmnt();
    Lire_Rangement(LecteurRangement::Fenetre);
}

std::vector<Fenetre> table()
{
    // The values follow the field order of Fenetre: name, opener, modale, aide, echap, then the
    // optional avant and apres. {"FvaduC", ..., true, 1042, true} is thus a modal window with help
    // context 1042 that Escape closes. A wrong modale makes Ouvre look for the window in the wrong
    // way.
    std::vector<Fenetre> t = {
        // The main window, the fixture's own.
        {"Fvadu1",
         [](QWidget* p) {
             // Its texts in the language of the run, every group of the menu open.
             auto* f = static_cast<Fvadu1*>(p);
             // The texts are loaded again because SetUp loaded the main window before a test could
             // call Langue. BasculeGroupe toggles, so the check on GroupeOuvert keeps a group
             // already open from being shut.
             f->ChargeTextesMenu();
             for (int g = 1; g <= 7; ++g)
                 if (!f->GroupeOuvert[g])
                     f->BasculeGroupe(g);
         },
         false, 1007, true},  // the help context of the group opened last
        // Program frame.
        {"FvaduP", [](QWidget*) { ChoixLangueFichier(); }, true, 1103, true},
        {"Fvadu11", [](QWidget*) { MontreNotice(); }, true, 0, true},
        {"Fvadu20",
         [](QWidget*) {
             Rapport_Erreur(vb::Error{3022, QStringLiteral("Une erreur"), QStringLiteral("Test")},
                            QStringLiteral("Module"), QStringLiteral("Routine"), {}, {}, {}, 0, {});
         },
         true, 0, true},
        // Database.
        {"FvaduU", [](QWidget*) { DemandeLogin(); }, true, 1066, true},
        {"FvaduC", commande("MFSauv"), true, 1042, true},
        {"FvaduSrv", commande("MFOuvSrv"), true, 1221, true},
        // The copy to a server, its address given first.
        {"FvaduCop", commande("MFCopSrv"), true, 1221, true,
         [](ui::ModalScript& s) {
             // This entry is scripted before the one Ouvre adds for FvaduCop, matching the order
             // in which the two windows appear. The address is filled in before OK is clicked
             // because the click ends this step.
             s.window(QStringLiteral("FvaduSrv"), [](QWidget* w) {
                 auto* f = qobject_cast<FvaduSrv*>(w);
                 f->Remplit(QStringLiteral("postgresql://lea@localhost:5432/cave"));
                 f->OK->click();
             });
         }},
        {"FvaduCQ", [](QWidget*) { FvaduCQ::Affiche(); }, true, 1042, true},
        {"FvaduT", commande("MMUID"), false, 1062, true},
        {"FvaduV",
         [](QWidget*) {
             gGroupe.clear();  // a new user, whatever was asked before
             FvaduV::Affiche(nullptr);
         },
         true, 0, true},
        // Main window's boxes.
        {"FvaduE", commande("FvaduE"), true, 1012, true},
        {"BteAprop", commande("BteAprop"), false, 1007, true},
        {"BteHotLin", commande("BteHotLin"), true, 1009, true},
        {"FvaduS", commande("FvaduS"), true, 1010, true},
        {"FvaduI", commande("FvaduI"), false, 1007, true},
        {"FvaduQ", commande("FvaduQ"), false, 1014, true},
        {"FvaduQ1", [](QWidget*) { FvaduQ1::Affiche(); }, true, 1014, true},
        {"Fvadu10", [](QWidget*) { MontreFvadu10(); }, true, 0, true},
        // Movements.
        {"Fvadu2", commande("Fvadu2"), false, 1310, true},
        {"Fvadu9", commande("Fvadu9"), false, 1315, true},
        {"Fvadu31", commande("Fvadu31"), false, 1316, true},
        {"FvaduL", [](QWidget*) { OuvrirFvaduL(); }, true, 1311, true},
        {"FvaduL1", [](QWidget*) { OuvrirFvaduL1(); }, true, 1312, true},
        {"FvaduB1",
         [](QWidget* p) {
             SurLaLigne();
             Ouvrir_FvaduB1(p);
         },
         false, 1313, true},
        {"FvaduW3",
         [](QWidget* p) {
             SurLaLigne();
             Ouvrir_FvaduW3(p);
         },
         false, 1314, true},
        // Reports, in the stock report mode.
        {"Fvadu5",
         [](QWidget* p) { OuvrirFvadu5(p); },
         false, 1013, true},
        {"Fvadu50",
         [](QWidget* p) { OuvrirFvadu50(p); },
         true, 1290, true},
        {"BteAvert",
         [](QWidget* p) { MImp_Imprimer(p); },
         true, 1013, true},
        {"Fvadu6", commande("Fvadu6"), false, 1003, true},
        {"Fvadu8", commande("Fvadu8"), false, 1003, true},
        {"FvaduA", commande("FvaduA"), false, 1003, true},
        {"FvaduD", commande("FvaduD"), false, 1013, true},
        // Consultation.
        {"Fvadu4", depuis("Fvadu4"), false, 1008, true},
        {"Fvadu41", depuisLaLigne("Fvadu41"),
         false, 1008, true},
        {"Fvadu40",
         [](QWidget* p) {
             SurLaLigne();
             DepuisLeRapport([p] { OuvreFenetre(QStringLiteral("Fvadu40"), p); });
         },
         false, 1008, true},
        {"FvaduR",
         [](QWidget* p) {
             // FvaduR is reached through Fvadu40, which is opened first for the same stock line
             // and left open behind it; the end of Ouvre closes it.
             SurLaLigne();
             DepuisLeRapport([p] { OuvreFenetre(QStringLiteral("Fvadu40"), p); });
             auto* h = qobject_cast<Fvadu40*>(FormBase::Forme(QStringLiteral("Fvadu40")));
             // Without a listed movement there is no row to select. The exception is caught in
             // Ouvre and reported as a failure under this window's name.
             if (!h || h->List1->count() == 0)
                 throw std::runtime_error("no movement listed");
             // A list widget keeps its current row and its selection as separate states, so both
             // are set before printing.
             h->List1->setCurrentRow(0);
             h->List1->item(0)->setSelected(true);
             h->Imprimer_Histo();
         },
         true, 0, true},
        {"FvaduM", depuisLaLigne("FvaduM"),
         false, 1100, true},
        {"FvaduB", depuisLaLigne("FvaduB"),
         false, 1043, true},
        // Reference lists.
        {"Fvadu3", commande("Fvadu3"), false, 1016, true},
        {"Fvadu32", commande("Fvadu32"), false, 1027, true},
        {"FvaduF", commande("FvaduF"), true, 1021, true},
        {"FvaduG", commande("FvaduG"), false, 1018, true},
        {"FvaduJ", commande("FvaduJ"), false, 1019, true},
        {"FvaduO", commande("FvaduO"), false, 1020, true},
        {"FvaduO1",
         [](QWidget* p) {
             // FvaduO1 comes from a click on a supplier row of FvaduO. A FvaduO already loaded is
             // used as it is; otherwise its opener runs and the form is looked up again.
             auto* o = qobject_cast<FvaduO*>(FormBase::Forme(QStringLiteral("FvaduO")));
             if (!o) {
                 Ouvreur_Ouvre(QStringLiteral("FvaduO"));
                 o = qobject_cast<FvaduO*>(FormBase::Forme(QStringLiteral("FvaduO")));
             }
             (void)p;
             // The handler is called directly, so the current row has to be set first. The sample
             // must give at least one row here.
             o->LFou->setCurrentIndex(0);
             o->ListView1->setCurrentItem(o->ListView1->topLevelItem(0));
             o->ListView1_Click();
         },
         true, 1020, true},
        {"FvaduK", [](QWidget*) { ChoixDeviseReference(); }, true, 0, false},
        {"Fvadu7", [](QWidget* p) { Fvadu7::Affiche(p, QStringLiteral("Nouveau")); }, true, 1017, true},
        {"Fvadu71", [](QWidget* p) { Fvadu71::Affiche(p, QStringLiteral("Cave Dupont")); }, true, 1017, true},
        // Racks.
        {"FvaduW", [](QWidget* p) { Assistant_NouveauCasier(p); }, true, kAideAssistantCasier, true},
        {"FvaduX", [](QWidget* p) { Assistant_ModifieCasier(QStringLiteral("Main rack"), p); }, true,
         kAideAssistantCasier, true},
        {"FvaduY", [](QWidget* p) { Assistant_ModifieCasier(QStringLiteral("Main rack"), p); }, true,
         kAideAssistantCasier, true,
         [](ui::ModalScript& s) {
             // FvaduY shares its opener with FvaduX: the wizard shows FvaduX first, and this click
             // moves it on to FvaduY, whose own entry comes next in the script.
             s.window(QStringLiteral("FvaduX"),
                      [](QWidget* w) { w->findChild<QPushButton*>("Suivant")->click(); });
         }},
        {"FvaduZ",
         [](QWidget* p) {
             // The window needs both the stock line and the staged rack. The list can be a local
             // that is thrown away, since the window is modal and the call returns once it is
             // closed.
             SurLaLigne();
             Casier();
             QStringList lc;
             FvaduZ::Choisit(lc, 2, 0, 1, p);
         },
         true, kAideChoixCases, true},
        {"FvaduZ4",
         [](QWidget* p) {
             SurLaLigne();
             Casier();
             QStringList lc;
             int32_t sorties = 0;
             FvaduZ4::Choisit(lc, 1, sorties, 1, p);
         },
         true, kAideChoixCases, true},
        {"FvaduW2",
         [](QWidget*) {
             SurLaLigne();
             // Ouvre has just set this to 0, so it must be given here. With 2, FvaduW2 itself is
             // the window checked.
             gResteARanger = 2;
             FvaduW2::Ouvre();
         },
         false, kAideRangementLigne, true},
        {"FvaduZ3",
         [](QWidget*) {
             SurLaLigne();
             gResteARanger = 2;
             FvaduW2* w = FvaduW2::Ouvre();
             // Choosing the first rack and calling its click handler makes FvaduW2 bring up the
             // modal FvaduZ3, the window checked here.
             w->Rangmnt->setCurrentIndex(0);
             w->Rangmnt_Click();
         },
         true, kAideRangementLigne, true},
        {"FvaduZ5",
         [](QWidget*) {
             SurLaLigne();
             // The same call with -1 instead of 2 leads to the modal FvaduZ5.
             gResteARanger = -1;
             FvaduW2::Ouvre();
         },
         true, kAideRangementLigne, true},
        {"FvaduW1", commande("FvaduW1"), false, 1240, true},
        {"FvaduZ1",
         [](QWidget*) {
             Casier();
             FvaduZ1::Affiche();
         },
         true, 1240, true},
        {"FvaduZ2",
         [](QWidget*) { FvaduZ2::Affiche(QStringLiteral("Main rack"), QStringLiteral("Main rack")); }, true,
         1250, true},
        // Tasting, pairing, labels, inventory, import.
        {"Fvadu21", commande("Fvadu21"), true, kAideDegustation, true},
        {"Fvadu42", commande("Fvadu42"), true, kAideDegustation, true},
        {"FAMV01", commande("FAMV01"), true, 0, true},
        {"FAMV02", commande("FAMV02"), true, 0, true},
        {"FAMV03", [](QWidget* p) { Ouvrir_FAMV03(p); }, true, 1260, true},
        {"FAMV05", [](QWidget* p) { Ouvrir_FAMV05(p); }, true, 1270, true},
        {"FAMV04", commande("FAMV04"), true, 0, true},
        {"FAMV06", commande("FAMV06"), true, 0, true},
        {"FvaduH",
         [](QWidget*) {
             SurLaLigne();
             Ouvreur_Ouvre(QStringLiteral("FvaduH"));
         },
         false, 1082, true},
        {"FvaduN",
         [](QWidget*) {
             SurLaLigne();
             Ouvreur_Ouvre(QStringLiteral("FvaduN"));
         },
         false, 1082, true},
        {"Fvadu52", commande("Fvadu52"), false, 1075, true},
        {"FInvt01", commande("FInvt01"), true, 1280, true},
        {"ImpExp", commande("ImpExp"), true, 1002, true},
        {"LibErr",
         [](QWidget*) {
             QString valeur;
             LibErr::Demande(QStringLiteral("Bordeaux"), valeur);
         },
         true, 1002, true},
        {"ChoixCli", [](QWidget* p) { ChoixImport::Choisit(ChoixImport::Proprietaire, p); }, true, 1002,
         true},
    };
    return t;
}

}  // namespace

const std::vector<Fenetre>& Toutes()
{
    // Built on the first call and kept until the program ends, so the references that Une returns
    // stay valid.
    static const std::vector<Fenetre> t = table();
    return t;
}

const Fenetre& Une(const char* nom)
{
    // qstrcmp compares the characters, not the pointers, and is case-sensitive: "Fvadu4" matches
    // neither "Fvadu41" nor "fvadu4".
    for (const Fenetre& f : Toutes())
        if (qstrcmp(f.nom, nom) == 0)
            return f;
    // An unknown name throws with that name as its message. Une is evaluated before Ouvre is
    // entered, so the catch there does not see it and the test stops.
    throw std::runtime_error(nom);
}

void Programme::SetUp()
{
    BaseTest::SetUp();
    // The cellar and its owner come before the main window, which is loaded further down with this
    // state in place.
    OuvreExempleDe(QStringLiteral("Claire"));
    gInfoBulles = true;
    gFermMenu = false;
    Fvadu1_Ouvreur(QString());  // every opener wired
    // The web site answers with an older version and its list of changes.
    net::SetReadHandler([](const QString&, int) { return QStringLiteral("Version 1.00.0001\nnew\n"); });
    print::SetPrinter(std::make_unique<print::RecordingPrinter>());
    FormBase::AfficheAide = [this](int c) { demandes << c; };
    // The current function is kept before it is replaced, for TearDown to restore. The fixed 1280
    // by 1024 area makes window placement independent of the machine running the tests.
    zoneEcran = FormBase::ZoneEcran;
    FormBase::ZoneEcran = [](const QWidget*) { return QRect(0, 0, 1280, 1024); };
    principale = std::make_unique<Fvadu1>();
    principale->Load();
    principale->show();
    QApplication::processEvents();
}

void Programme::TearDown()
{
    // The help hook captures this fixture, so it must be dropped before the fixture is destroyed.
    FormBase::AfficheAide = {};
    // The screens of the tests that follow, as they were.
    FormBase::ZoneEcran = zoneEcran;
    // The main window is left out because principale owns it; it is unloaded and deleted just
    // below, while the database is still open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != principale.get() && w->isVisible())
            w->close();
    if (principale && principale->estCharge())
        principale->Unload();
    principale.reset();
    print::SetPrinter(nullptr);
    net::SetReadHandler({});
    QFile::remove(CheminRngmnt());
    BaseTest::TearDown();
}

void Programme::Langue(const char* langue)
{
    // Only the globals and the file path change: "Spanish" gives Spanish.lang in the test's
    // folder. Windows already loaded keep their texts until they load them again.
    gLangue = gLangueChoix = QLatin1String(langue);
    gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
    // As the main window's change of language does: the owner's caption again.
    if (gCliId != 0)
        gTitreCli = TitreProprietaire(gClient);
}

void Programme::OublieGeometrie(const QString& nom)
{
    // The match is by prefix, so "Fvadu4" also forgets Fvadu40, Fvadu41 and Fvadu42. If the
    // settings recordset is open it is queried again, or it could still serve the deleted rows.
    gCnx->Execute(QStringLiteral("DELETE FROM Setting WHERE SetCle LIKE ?"), {nom + u'%'});
    if (gEtatSetting.Ouvert != 0)
        gEtatSetting.Rs->Requery();
}

void Programme::Ouvre(const Fenetre& w, const std::function<void(QWidget*)>& controle)
{
    // Nothing selected for the previous window may reach this one; an opener that needs a stock
    // line or a count sets it itself, after this point.
    gSolIdSel = gSolId = 0;
    gResteARanger = 0;
    gModeEtat = QStringLiteral("0");
    {
        ui::ModalScript script;
        // Entries are added in the order the modals appear: those before the window, the window
        // itself, then those after it. All must be in place before the opener runs, because a
        // modal opener does not return until its windows are closed.
        if (w.avant)
            w.avant(script);
        if (w.modale)
            script.window(QLatin1String(w.nom), controle);
        if (w.apres)
            w.apres(script);
        try {
            w.ouvre(principale.get());
        } catch (const std::exception& e) {
            // The exception becomes a test failure instead of leaving the function, so the closing
            // of windows below still takes place.
            ADD_FAILURE() << w.nom << ": " << e.what();
        }
        QApplication::processEvents();
        // A modal window was already checked inside the opener call. Any other is still open and
        // is found by object name among the visible top-level windows; if there is none, controle
        // is not called, so callers that need it must note that it ran.
        if (!w.modale) {
            QWidget* f = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == QLatin1String(w.nom) && t->isVisible())
                    f = t;
            if (f)
                controle(f);
        }
        QApplication::processEvents();
    }
    // What the window left open behind it (a check that failed midway): a
    // question it asks on closing fails the test instead of waiting.
    {
        // A fresh script with no entries replaces the first one, which ended with its block.
        ui::ModalScript aucune;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t != principale.get() && t->isVisible()) {
                if (auto* fb = qobject_cast<FormBase*>(t))
                    fb->Unload();
                t->close();
            }
    }
    // Outside a running event loop, processEvents leaves deferred deletions pending, hence the
    // explicit send that follows.
    QApplication::processEvents();
    // The windows closed are deleted, as the program's event loop does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The check may have hidden or closed the main window, and the next opener gets it as caller.
    principale->show();
}

const std::vector<const char*>& AvecAvis()
{
    // Each name must also be in the table, or Une throws.
    static const std::vector<const char*> noms{"Fvadu4", "Fvadu41", "FvaduM", "Fvadu31", "Fvadu40", "Fvadu5"};
    return noms;
}

void Programme::ChaqueFenetreAvecAvis(const std::function<void(QWidget*, AvisChangements*)>& controle)
{
    // Six windows in two languages make twelve openings. The language stays Spanish afterwards.
    for (const char* langue : {"French", "Spanish"}) {
        SCOPED_TRACE(langue);
        Langue(langue);
        for (const char* nom : AvecAvis()) {
            SCOPED_TRACE(nom);
            bool vue = false;
            // A failed ASSERT_NE leaves only this lambda, and the loop goes on. Setting vue first
            // separates a window that never opened from one that opened without its notice.
            Ouvre(Une(nom), [&](QWidget* f) {
                vue = true;
                auto* avis = f->findChild<AvisChangements*>();
                ASSERT_NE(avis, nullptr);
                f->show();
                f->activateWindow();
                // Activation is forced through Qt as well, since activateWindow is only a request
                // that may go unanswered without a window manager.
                QApplication::setActiveWindow(f);
                QApplication::processEvents();
                controle(f, avis);
            });
            EXPECT_TRUE(vue) << "not opened";
        }
    }
}

}  // namespace fenetres
