// Routes between windows, through the program's own opener table, on the
// sample cellar: each window opens on the line its caller shows and gives the
// caller back, showing the same line, however it is closed.
#include <QtCore/QFileInfo>

#include "RoutesTest.h"
#include "db/TableSet.h"

namespace {

using namespace routes;

// A double click on a control.
void DoubleClic(QWidget* w)
{
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(QEvent::MouseButtonDblClick, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Every command of the main window that opens a window, by its menu item or
// its big button: the window opens, and closing it shows the main window again.
TEST_F(Routes, MainWindowCommandsGiveTheMainWindowBack)
{
    struct Cas {
        const char* commande;
        const char* cible;
        bool modale;
        int bouton = -1;  // the big button that runs it too
    };
    const Cas cas[] = {
        {"MFCpte", "FvaduG", false},   {"MFEtiq", "FvaduH", false},   {"MFImpExp", "ImpExp", true},
        {"MSEnt", "Fvadu2", false, 0}, {"MSSor", "Fvadu9", false, 1}, {"MSSup", "Fvadu31", false},
        {"MTypMet", "FAMV01", true},   {"MMets", "FAMV02", true},     {"MAccVM", "FAMV04", true},
        {"MFDeg", "Fvadu21", true},    {"MEStd", "Fvadu5", false, 2}, {"MESp", "Fvadu6", false, 3},
        {"MEaCo", "FvaduA", false, 4}, {"MEsz", "Fvadu5", false},     {"MEvar", "Fvadu5", false},
        {"MEPU0", "Fvadu5", false},    {"LMESt", "Fvadu8", false},    {"LMESp", "Fvadu8", false},
        {"LMSSt", "Fvadu8", false},    {"LMSSp", "Fvadu8", false},    {"LInv", "FInvt01", true},
        {"MECo", "Fvadu4", false, 5},  {"MECCa", "FvaduW1", false},   {"MECFo", "FvaduO", false},
        {"MECHi", "Fvadu40", false},   {"MCAMV", "FAMV06", true},     {"MCDeg", "Fvadu42", true},
        {"MMLib", "Fvadu3", false},    {"MMSElm", "Fvadu32", false},  {"MMDep", "FvaduF", true},
        {"MFDev", "FvaduJ", false},    {"MMMaJ", "FvaduQ", false},    {"MFRIm", "FvaduD", false},
        {"MAhl", "BteHotLin", true},   {"MPageWeb", "FvaduI", false}, {"MAApr", "BteAprop", false},
        {"MFSauv", "FvaduC", true},    {"MFNRg", "FvaduW", true},     {"MFPOpt", "FvaduE", true},
        {"MFPLng", "FvaduP", true},    {"MAdwnl", "FvaduS", true},
    };
    auto rien = [] {};
    for (const Cas& c : cas) {
        ASSERT_TRUE(principale->isVisible()) << c.commande;
        const Commande* commande = Commande_ParNom(QLatin1String(c.commande));
        ASSERT_NE(commande, nullptr) << c.commande;
        EXPECT_TRUE(principale->MnuLIt[commande->groupe][commande->item]->isEnabled()) << c.commande;
        Attendu attendu;
        // Without a printer the printer window says so first.
        if (QByteArray(c.commande) == "MFRIm")
            attendu.enRoute = [](ui::ModalScript& s) {
                s.message(ui::vbOK, QStringLiteral("No usable printer"));
            };
        Parcourt(
            c.commande, principale, QLatin1String(c.cible), c.modale, rien,
            [&] { principale->Commande_Click(QLatin1String(c.commande)); }, attendu);
        if (c.bouton >= 0)
            Parcourt(
                "MCde(" + std::to_string(c.bouton) + ")", principale, QLatin1String(c.cible), c.modale, rien,
                [&] { principale->MCde[c.bouton]->click(); }, attendu);
    }
}

// The buttons of the stock sheets, the history, the cellar book, the entry
// and exit windows: each opens its window on the line its caller shows.
TEST_F(Routes, ConsultationAndMovementButtonsOpenOnTheLineAndGiveTheirCallerBack)
{
    const int32_t haut = Ligne("Haut-Pradelles", "2016");
    const QString vin = QStringLiteral("Haut-Pradelles");
    const QString casier = QStringLiteral("Main rack");
    Fvadu5* r = Rapport("0");
    ASSERT_NE(r, nullptr);
    const int rangee = Rangee(r, haut);
    ASSERT_GE(rangee, 0);
    auto rien = [] {};
    struct Bouton {
        const char* nom;
        std::function<void(FormBase*)> clic;
        const char* cible;
        bool modale;
        QString texte;
    };
    auto bouton = [](const char* nom) {
        return [nom](FormBase* f) { f->findChild<QAbstractButton*>(QLatin1String(nom))->click(); };
    };
    auto image = [](FormBase* f) { DoubleClic(f->findChild<QWidget*>(QStringLiteral("Im1"))); };
    auto parcourt = [&](FormBase* appelant, const std::vector<Bouton>& boutons) {
        ASSERT_NE(appelant, nullptr);
        ASSERT_TRUE(appelant->isVisible()) << appelant->nom().toStdString();
        for (const Bouton& b : boutons) {
            const std::string route = appelant->nom().toStdString() + " " + b.nom;
            if (auto* c = appelant->findChild<QAbstractButton*>(QLatin1String(b.nom))) {
                EXPECT_TRUE(c->isEnabled() && c->isVisible()) << route;
            }
            Parcourt(
                route, appelant, QLatin1String(b.cible), b.modale, rien, [&] { b.clic(appelant); },
                Attendu{b.texte, {}, {}, {}});
        }
    };
    auto ouverte = [](const char* nom) { return FormBase::Forme(QLatin1String(nom)); };

    // The sheet of the row, from the report's left click.
    r->ListView1_MouseMove(Centre(r, rangee));
    r->ListView1_MouseUp(Qt::LeftButton, Centre(r, rangee));
    QApplication::processEvents();
    FormBase* fiche = ouverte("Fvadu41");
    parcourt(fiche, {{"AffRng", bouton("AffRng"), "FvaduZ1", true, casier},
                     {"Degust", bouton("Degust"), "Fvadu42", true, vin},
                     {"Histo", bouton("Histo"), "Fvadu40", false, vin},
                     {"LdVadu", bouton("LdVadu"), "FvaduM", false, vin},
                     {"Im1", image, "FvaduN", false, vin}});

    // The cellar book of the sheet.
    fiche->findChild<QAbstractButton*>(QStringLiteral("LdVadu"))->click();
    QApplication::processEvents();
    FormBase* livre = ouverte("FvaduM");
    parcourt(livre,
             {{"PlVad", bouton("PlVad"), "FvaduZ1", true, casier}, {"Im1", image, "FvaduN", false, vin}});
    Ferme(livre, Fermeture::Croix);
    Ferme(fiche, Fermeture::Croix);
    ASSERT_TRUE(r->isVisible());

    // The entry and exit windows of the row.
    for (QAction* Fvadu5::*item : {&Fvadu5::MPEnt, &Fvadu5::MPSor}) {
        r->ListView1_MouseMove(Centre(r, rangee));
        {
            ui::ModalScript popup;
            popup.window("PopMnu", [](QWidget*) {});
            r->ListView1_MouseDown(Qt::RightButton, Centre(r, rangee));
        }
        (r->*item)->trigger();
        QApplication::processEvents();
        const bool entree = item == &Fvadu5::MPEnt;
        FormBase* mvt = ouverte(entree ? "Fvadu2" : "Fvadu9");
        std::vector<Bouton> boutons{{"btnCns", bouton("btnCns"), "Fvadu41", false, vin},
                                    {"Notes", bouton("Notes"), "FvaduB", false, vin}};
        if (entree)
            boutons.push_back({"Etiq", bouton("Etiq"), "FvaduN", false, vin});
        parcourt(mvt, boutons);
        Ferme(mvt, Fermeture::Croix);
        ASSERT_TRUE(r->isVisible());
    }
    r->Unload();
    QApplication::processEvents();

    // The sheet and the history of the main window, on the line chosen in their lists.
    auto surLigne = [&](FormBase* f) {
        ASSERT_NE(f, nullptr);
        Choisit(f, "LPays", QStringLiteral("France"));
        Choisit(f, "LTer", QStringLiteral("Bordeaux"));
        Choisit(f, "LApp", QStringLiteral("Pauillac"));
        Choisit(f, "LCru", vin);
        Choisit(f, "LMil", QStringLiteral("2016"));
    };
    ASSERT_TRUE(principale->isVisible());
    principale->Commande_Click(QStringLiteral("MECo"));
    fiche = ouverte("Fvadu4");
    surLigne(fiche);
    parcourt(fiche, {{"AffRng", bouton("AffRng"), "FvaduZ1", true, casier},
                     {"Degust", bouton("Degust"), "Fvadu42", true, vin},
                     {"Histo", bouton("Histo"), "Fvadu40", true, vin},
                     {"Notes", bouton("Notes"), "FvaduM", false, vin},
                     {"Im1", image, "FvaduN", false, vin}});
    Ferme(fiche, Fermeture::Croix);
    ASSERT_TRUE(principale->isVisible());
    principale->Commande_Click(QStringLiteral("MECHi"));
    FormBase* histoire = ouverte("Fvadu40");
    surLigne(histoire);
    parcourt(histoire, {{"LdCCmd", bouton("LdCCmd"), "FvaduM", true, vin}});
    Ferme(histoire, Fermeture::Croix);
    EXPECT_TRUE(principale->isVisible());
}

// The list editor's entries that open a window of their own: a supplier's
// card, a dish's recipe, the change of a rack; each gives the editor back.
TEST_F(Routes, ListEditorEntriesOpenTheirWindowsAndGiveTheEditorBack)
{
    principale->Commande_Click(QStringLiteral("MMLib"));
    auto* f = qobject_cast<Fvadu3*>(FormBase::Forme(QStringLiteral("Fvadu3")));
    ASSERT_NE(f, nullptr);
    struct Cas {
        GenreListe genre;
        const char* entree;
        const char* cible;
        const char* montre;
    };
    const Cas cas[] = {
        {GenreListe::Fournisseur, "Les Caves du Port", "Fvadu71", "La Rochelle"},
        {GenreListe::Recette, "Roast leg of lamb", "FAMV03", "lamb"},
        {GenreListe::Rng, "Main rack", "FvaduX", "Main rack"},
    };
    for (const Cas& c : cas) {
        int rangee = -1;
        // The user's click on the entry, its list already showing it.
        auto prepare = [&] {
            f->Lst1->setCurrentRow(int(c.genre) - 1);
            const QList<QListWidgetItem*> l =
                f->Lst2->findItems(QLatin1String(c.entree), Qt::MatchStartsWith);
            ASSERT_EQ(l.size(), 1) << c.entree;
            rangee = f->Lst2->row(l.first());
            const QSignalBlocker b(f->Lst2);
            f->Lst2->setCurrentRow(rangee);
        };
        Parcourt(
            std::string("Fvadu3 ") + c.entree, f, QLatin1String(c.cible), true, prepare,
            [&] { emit f->Lst2->currentRowChanged(rangee); },
            Attendu{QString::fromUtf8(c.montre), {}, {}, {}});
    }
}

// Modify list entries, racks, a rack: the change of that stored rack, not a
// new rack of the same name; the main window's new rack is never a change.
TEST_F(Routes, ListEditorChangesAStoredRack)
{
    const int rng = Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'").toInt();
    const int cellules = Valeur("SELECT count(*) FROM RDt").toInt();
    principale->Commande_Click(QStringLiteral("MMLib"));
    auto* f = qobject_cast<Fvadu3*>(FormBase::Forme(QStringLiteral("Fvadu3")));
    ASSERT_NE(f, nullptr);
    f->Lst1->setCurrentRow(int(GenreListe::Rng) - 1);
    const QList<QListWidgetItem*> casiers =
        f->Lst2->findItems(QStringLiteral("Main rack"), Qt::MatchStartsWith);
    ASSERT_EQ(casiers.size(), 1);
    {
        ui::ModalScript script;
        script.window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Suivant->click(); })
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); })
            .message(ui::vbNo, Lire_Lang(QStringLiteral("FvaduY1360mes")));
        f->Lst2->setCurrentItem(casiers.first());
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'").toInt(), rng);
    EXPECT_EQ(Valeur("SELECT count(*) FROM Rng").toInt(), 1);
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt").toInt(), cellules);
    // A new name given at step 1: the same rack and its bottles, under that
    // name in the list at once.
    {
        ui::ModalScript script;
        script.window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Precedent->click(); })
            .window("FvaduW",
                    [](QWidget* w) {
                        auto* e = static_cast<FvaduW*>(w);
                        e->Rngmnt->setText(QStringLiteral("Cellar door"));
                        e->Suivant->click();
                    })
            .window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Suivant->click(); })
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); })
            .message(ui::vbYes, Lire_Lang(QStringLiteral("FvaduY1360mes")));
        // The entry stays chosen after the first change: chosen again.
        ASSERT_NE(f->Lst2->currentItem(), nullptr);
        EXPECT_TRUE(f->Lst2->currentItem()->text().startsWith(QStringLiteral("Main rack")));
        f->Lst2->setCurrentRow(-1);
        f->Lst2->setCurrentItem(f->Lst2->findItems(QStringLiteral("Main rack"), Qt::MatchStartsWith).first());
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Cellar door'").toInt(), rng);
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt").toInt(), cellules);
    EXPECT_TRUE(f->Lst2->findItems(QStringLiteral("Main rack"), Qt::MatchStartsWith).isEmpty());
    EXPECT_EQ(f->Lst2->findItems(QStringLiteral("Cellar door"), Qt::MatchStartsWith).size(), 1);
    EXPECT_TRUE(f->isVisible());
    Ferme(f, Fermeture::Bouton);
    ASSERT_TRUE(principale->isVisible());

    // A change left behind does not make the next new rack one.
    gRngModif = true;
    gRngModifNom = QStringLiteral("Main rack");
    {
        ui::ModalScript script;
        script.window("FvaduW", [](QWidget* w) {
            EXPECT_FALSE(gRngModif);
            EXPECT_TRUE(gRngModifNom.isEmpty());
            w->close();
        });
        principale->Commande_Click(QStringLiteral("MFNRg"));
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(principale->isVisible());
}

// The new-cellar dialog proposes the lower-case .mdb of the README's files;
// its question says what each answer makes, in each language. Closing the
// currency's window then makes nothing: the cellar open before comes back.
TEST_F(Routes, NewCellarProposesDotMdbAndAsksWhatANewcomerCanJudge)
{
    gModifBase = QStringLiteral("0");
    const QString avant = gFicOuvert;
    const struct {
        const char* langue;
        const char* question;
    } cas[] = {
        {"English", "Keep this cellar's prices in euros? (Yes: the cellar is made at once, in euros. No: you "
                    "choose its currency, euro or US dollar, in the next window.)"},
        {"French", "Tenir les prix de cette cave en euros ? (Oui : la cave est créée aussitôt, en euros. Non : "
                   "vous choisissez sa monnaie, euro ou dollar US, dans la fenêtre suivante.)"},
        {"Spanish", "¿Llevar los precios de esta bodega en euros? (Sí: la bodega se crea enseguida, en euros. No: "
                    "usted elige su moneda, euro o dólar EE. UU., en la ventana siguiente.)"},
    };
    const QString langue = gLangue;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.langue);
        gLangue = QString::fromLatin1(c.langue);
        gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
        ui::ModalScript script;
        script.saveFile(folder->file("mibodega"));
        script.message(ui::vbNo, QString(), [&c](const ui::ModalCall& m) {
            EXPECT_EQ(m.text, QString::fromUtf8(c.question));
        });
        script.window("FvaduK", [](QWidget* w) { w->close(); });
        principale->MFNou_Click();
        EXPECT_TRUE(script.done());
        ASSERT_FALSE(script.shown().empty());
        EXPECT_TRUE(script.shown()[0].defaultText.endsWith(QStringLiteral("/*.mdb")))
            << script.shown()[0].defaultText.toStdString();
        EXPECT_EQ(gFicOuvert, avant);
    }
    gLangue = langue;
    gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
}

// A new cellar left without an account, or a cellar that failed to open,
// shows no caption or owner of the cellar closed before.
TEST_F(Routes, NewOrFailedCellarShowsNoFormerOwner)
{
    gModifBase = QStringLiteral("0");
    ASSERT_TRUE(principale->windowTitle().contains(QStringLiteral("Claire Durand")));
    {
        ui::ModalScript script;
        script.saveFile(folder->file("neuve"));
        script.message(ui::vbNo, Lire_Lang(QStringLiteral("Fvadu11962mes")).left(20));
        script.window("FvaduK", [](QWidget* w) { static_cast<FvaduK*>(w)->USD->click(); });
        script.message(ui::vbOK, QStringLiteral("No account exists yet"));
        principale->MFNou_Click();
        FormBase* comptes = FormBase::Forme(QStringLiteral("FvaduG"));
        ASSERT_NE(comptes, nullptr);
        Ferme(comptes, Fermeture::Croix);
        EXPECT_TRUE(script.done());
    }
    QApplication::processEvents();
    ASSERT_TRUE(principale->isVisible());
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_FALSE(principale->windowTitle().contains(QStringLiteral("Claire")))
        << principale->windowTitle().toStdString();
    // The file's name as it was made.
    EXPECT_TRUE(principale->windowTitle().contains(QStringLiteral("'neuve.mdb'")));
    EXPECT_TRUE(QFileInfo(folder->file("neuve.mdb")).isFile());
    EXPECT_TRUE(gClient.Nom.trimmed().isEmpty());
    EXPECT_FALSE(principale->MnuLIt[2][0]->isEnabled()) << "entries without an account";

    // A file that is no cellar: the cellar open before comes back, still with no owner.
    folder->write("x.mdb", "not a database\n");
    {
        ui::ModalScript script;
        script.openFile(folder->file("x.mdb"));
        script.message(ui::vbOK, QStringLiteral("not a cellar"));
        principale->MFOuv_Click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_TRUE(principale->windowTitle().contains(QStringLiteral("'neuve.mdb'")));
    EXPECT_FALSE(principale->windowTitle().contains(QStringLiteral("Claire")));
}

// "Compact the database" closes the cellar and connects it again, its boxes
// titled as the others over the main window: every
// command, group arrow and big button stays as it was, and stays so once a
// window was opened and closed after it; Ctrl+T still opens the stock report.
TEST_F(Routes, AfterACompactionEveryCommandIsAsBefore)
{
    auto etat = [this] {
        QStringList l;
        for (int g = 1; g <= 7; ++g) {
            l << QStringLiteral("group %1%2%3")
                     .arg(g)
                     .arg(principale->MnuI[g]->isEnabled() ? "" : " (off)")
                     .arg(principale->MnuIFleche[g]->pixmap().isNull() ? "" : " arrow");
            for (const QLabel* item : principale->MnuLIt[g])
                l << item->text() + (item->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
        for (const QPushButton* b : principale->MCde)
            l << b->text() + (b->isEnabled() ? QString() : QStringLiteral(" (off)"));
        return l.join(u'\n').toStdString();
    };
    // The keys of the language in use.
    struct Langue {
        QString avant = std::exchange(gLangue, QStringLiteral("English"));
        ~Langue() { gLangue = avant; }
    } langue;
    const std::string avant = etat();
    ASSERT_TRUE(principale->MCde[2]->isEnabled());
    const QString titre = principale->windowTitle();
    const int lignes = Valeur("SELECT count(*) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0", {gCliId}).toInt();
    {
        // Its boxes titled as every box over the main window: the program and the cellar.
        const QString titreBoites = TitreMessage(principale);
        ASSERT_TRUE(titreBoites.endsWith(QStringLiteral(" '") + gBaseLib + u'\'')) << titreBoites.toStdString();
        const auto titreBoite = [&titreBoites](const ui::ModalCall& m) { EXPECT_EQ(m.title, titreBoites); };
        ui::ModalScript script;
        script.message(ui::vbOK, QFileInfo(gFicOuvert).fileName(), titreBoite)
            .message(ui::vbOK, QStringLiteral("Syst.Mda"), titreBoite);
        principale->Commande_Click(QStringLiteral("MMCompDB"));
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(etat(), avant);
    EXPECT_EQ(principale->windowTitle(), titre);

    // A window opened and closed, then Ctrl+T: the stock report, whole.
    for (const char* fenetre : {"Fvadu2", "Fvadu5"}) {
        SCOPED_TRACE(fenetre);
        if (QByteArray(fenetre) == "Fvadu2")
            principale->Commande_Click(QStringLiteral("MSEnt"));
        else
            principale->Form_KeyUp(Qt::Key_T, Qt::ControlModifier);
        QApplication::processEvents();
        FormBase* f = FormBase::Forme(QLatin1String(fenetre));
        ASSERT_TRUE(f && f->isVisible());
        if (auto* rapport = qobject_cast<Fvadu5*>(f)) {
            EXPECT_EQ(gNbLignesEtat, lignes);
            EXPECT_GT(rapport->ListView1->topLevelItemCount(), 0);
        }
        Ferme(f, Fermeture::Croix);
        QApplication::processEvents();
        ASSERT_TRUE(principale->isVisible());
        EXPECT_EQ(etat(), avant);
    }
}

// A purchase typed in the entry window, its stock line consulted on the way,
// is stored on the wine the window shows; a wine without a stock line offers
// no sheet to consult.
TEST_F(Routes, EntrySavedAfterConsultationStoresTheWineShown)
{
    gPlan = true;
    principale->Commande_Click(QStringLiteral("MSEnt"));
    auto* f = qobject_cast<Fvadu2*>(FormBase::Forme(QStringLiteral("Fvadu2")));
    ASSERT_NE(f, nullptr);
    Choisit(f, "LPays", QStringLiteral("France"));
    Choisit(f, "LTer", QStringLiteral("Rhône valley"));
    Choisit(f, "LApp", QStringLiteral("Châteauneuf-du-Pape"));
    Choisit(f, "LCru", QStringLiteral("Mas des Garrigues"));
    Choisit(f, "LFou", QStringLiteral("Les Caves du Port"));
    Choisit(f, "LCou", QStringLiteral("Red"));
    Choisit(f, "LCnt", QStringLiteral("Bottle"));
    Choisit(f, "LMil", QStringLiteral("2012"));
    f->Qté->setText(QStringLiteral("1"));
    f->Qté_LostFocus();
    EXPECT_FALSE(f->btnCns->isVisible()) << "no stock line of 2012";
    Choisit(f, "LMil", QStringLiteral("2017"));
    f->Qté->setText(QStringLiteral("1"));
    f->Qté_LostFocus();
    const int32_t ligne = Ligne("Mas des Garrigues", "2017");
    ASSERT_TRUE(f->btnCns->isVisible());
    const std::string avant = Vue(f);

    f->btnCns->click();
    QApplication::processEvents();
    FormBase* fiche = FormBase::Forme(QStringLiteral("Fvadu41"));
    ASSERT_NE(fiche, nullptr);
    EXPECT_TRUE(Textes(fiche).contains(QStringLiteral("Mas des Garrigues")));
    Ferme(fiche, Fermeture::Bouton);
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(Vue(f), avant);

    const int entrees = Valeur("SELECT count(*) FROM Entree").toInt();
    {
        ui::ModalScript script;
        script.message(ui::vbNo, QStringLiteral("Not every bottle is placed"));
        f->Enre->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT count(*) FROM Entree").toInt(), entrees + 1);
    EXPECT_EQ(Valeur("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}).toInt(), 7);
    // The entry has the ids of its stock line, owner included.
    EXPECT_EQ(
        Valeur("SELECT count(*) FROM Entree e JOIN Solde s ON s.Cli_Id = e.Cli_Id AND s.Pay_Id = e.Pay_Id "
               "AND s.Ter_Id = e.Ter_Id AND s.Cat_Id = e.Cat_Id AND s.App_Id = e.App_Id AND s.Cru_Id = "
               "e.Cru_Id AND s.Mil_Id = e.Mil_Id AND s.Cnt_Id = e.Cnt_Id WHERE s.Sol_Id = ? AND e.QtéCnt = 1",
               {ligne})
            .toInt(),
        1);
    EXPECT_TRUE(f->isVisible());
}

// After the tasting viewer the stock sheet still shows and edits its line:
// its label, the keeping year asked and stored, the cellar book of the line.
TEST_F(Routes, StockSheetAfterTheTastingViewerStillWorksOnItsLine)
{
    const int32_t ligne = Ligne("Haut-Pradelles", "2016");
    Fvadu5* r = Rapport("0");
    ASSERT_NE(r, nullptr);
    const int rangee = Rangee(r, ligne);
    ASSERT_GE(rangee, 0);
    r->ListView1_MouseMove(Centre(r, rangee));
    r->ListView1_MouseUp(Qt::LeftButton, Centre(r, rangee));
    QApplication::processEvents();
    auto* fiche = qobject_cast<Fvadu4*>(FormBase::Forme(QStringLiteral("Fvadu41")));
    ASSERT_NE(fiche, nullptr);
    {
        ui::ModalScript script;
        script.window("Fvadu42", [](QWidget* w) {
            EXPECT_TRUE(Textes(w).contains(QStringLiteral("Haut-Pradelles")));
            w->close();
        });
        fiche->Degust->click();
        EXPECT_TRUE(script.done());
    }
    QApplication::processEvents();
    EXPECT_FALSE(fiche->Im1->pixmap().isNull());
    ASSERT_TRUE(fiche->Garde->isEnabled());
    {
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu412200mes")));
        fiche->Garde->setText(QStringLiteral("2041"));
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {ligne}).toInt(), 2041);
    fiche->Notes->click();
    QApplication::processEvents();
    auto* livre = qobject_cast<FvaduM*>(FormBase::Forme(QStringLiteral("FvaduM")));
    ASSERT_NE(livre, nullptr);
    EXPECT_TRUE(livre->Solde->text().contains(QStringLiteral(": 5 "))) << livre->Solde->text().toStdString();
    EXPECT_EQ(livre->ListView1->topLevelItemCount(), 4);
}

}  // namespace
