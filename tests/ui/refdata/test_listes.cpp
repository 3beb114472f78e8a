// List-entry editor and deletion window on the sample cellar.
#include <QtCore/QFile>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "CaveExemple.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "app/OuvreFenetres.h"
#include "db/Connexion.h"
#include "db/cellar/Exemple.h"
#include "db/cellar/Ouverture.h"
#include "db/Schema.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Met.h"
#include "db/access/Rng.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypMet.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "racks/wizard/Assistant.h"
#include "ui/main/Commandes.h"
#include "db/access/Changement.h"
#include "ui/refdata/Fvadu3.h"
#include "ui/refdata/Fvadu32.h"

namespace {

// Drives the window that renames list entries and the one that deletes them through their own
// widgets, then reads the data file back. A test loads a window, picks a kind in Lst1 and an entry
// in Lst2 with Choisit, and clicks Valider, while scripted modals answer the messages expected.
// What was written is judged by Comptes, taken before and after, with label or stamp queries where
// a change would leave the row counts equal. The windows share globals with the tests, such as
// gPlan, gClient and gRafMenu, so these are set before the Load or click that reads or changes
// them.
class ListesTest : public CaveExemple {
protected:
    void SetUp() override
    {
        CaveExemple::SetUp();
        // Needed before a window loads: with it off, Lst1 holds 15 kinds instead of 16.
        gPlan = true;
        gModeLib = QStringLiteral("M");
    }
    void TearDown() override
    {
        // The openers registered by the tests capture locals of the test body by reference, so
        // they must not outlive it: a later call would write through dangling references.
        RetireOuvreur(QStringLiteral("FAMV03"));
        RetireOuvreur(QStringLiteral("FvaduX"));
        BaseTest::TearDown();
    }
    // Rows of every table of the data file.
    std::map<QString, int> Comptes()
    {
        // Keyed by table name, so that two snapshots compare whole: one row more or less in a
        // counted table makes the maps differ. A changed value does not show here, which is why
        // some tests compare a group_concat as well.
        std::map<QString, int> n;
        for (const db::TableDef& t : db::tableDefs())
            if (!t.frontTable)
                n[t.name] = Valeur(QStringLiteral("SELECT count(*) FROM ") + t.name).toInt();
        return n;
    }
    // occurrence tells namesakes apart and goes down only on a matching label, because the label
    // is tested first. With 1, the first match compares 1 to 0 and is passed over; the second
    // compares 0 to 0 and is chosen. A failed check leaves this helper, not the test that called
    // it.
    template <class F> void Choisit(F& f, GenreListe g, const QString& libelle, int occurrence = 0)
    {
        // Kinds are numbered from 1 and rows from 0. QListWidget signals a change of row only, so
        // asking for the kind already current triggers nothing in the window.
        f.Lst1->setCurrentRow(int(g) - 1);
        ASSERT_EQ(f.genre(), g);
        for (int i = 0; i < f.Lst2->count(); ++i)
            if (vb::Trim(f.Lst2->item(i)->text()) == libelle && occurrence-- == 0) {
                f.Lst2->setCurrentRow(i);
                return;
            }
        FAIL() << libelle.toStdString();
    }
    static QString Cle(const char* section, const char* cle)
    {
        // A key is the window's name and the message's number run together: Fvadu3 and 2186mes
        // give Fvadu32186mes.
        return Lire_Lang(QLatin1String(section) + QLatin1String(cle));
    }
};

class Fvadu3Test : public ListesTest {};

// Both windows are loaded with the rack option off, then on. Row 14 carries the same label each
// time, so the kind added by the option does not shift it.
TEST_F(Fvadu3Test, KindsFollowTheRackOptionAndTheirOrder)
{
    for (bool plan : {false, true}) {
        gPlan = plan;
        Fvadu3 f;
        f.Load();
        Fvadu32 s;
        s.Load();
        EXPECT_EQ(f.Lst1->count(), plan ? 16 : 15);
        EXPECT_EQ(s.Lst1->count(), plan ? 16 : 15);
        EXPECT_EQ(f.Lst1->item(14)->text(), Cle("Fvadu3", "1460lst"));
        f.Unload();
        s.Unload();
    }
    // The racks kind lists the current owner's racks only.
    Fvadu3 f;
    f.Load();
    // The loop ended with gPlan true, so the racks have their row.
    f.Lst1->setCurrentRow(int(GenreListe::Rng) - 1);
    EXPECT_EQ(f.Lst2->count(), Valeur("SELECT count(*) FROM Rng WHERE Cli_Id = ?", {gClient.Cli_Id}).toInt());
    // The racks kind leaves Valider disabled: a rack is changed in a window of its own, opened by
    // choosing it in Lst2.
    EXPECT_FALSE(f.Valider->isEnabled());
    f.Unload();
}

// Twelve renames run on one loaded window, then the refusals. The later parts lean on the table:
// Huîtres and 1911 exist only because Oysters and 2011 were renamed to them.
TEST_F(Fvadu3Test, RenamesReachTheirTables)
{
    struct Cas {
        GenreListe genre;
        const char* avant;
        const char* apres;
        const char* table;
        const char* colonne;
    } cas[] = {
        {GenreListe::Pays, "Portugal", "Portugal (Norte)", "Pays", "PayLib"},
        {GenreListe::Terroir, "Minho", "Vinho Verde", "Terroir", "TerLib"},
        {GenreListe::Categ, "White", "Blanc", "Categ", "CatLib"},
        {GenreListe::Cont, "Magnum", "Magnum 1,5 l", "Cont", "CntLib"},
        {GenreListe::Classement, "Village", "Villages", "Classement", "ClaLib"},
        {GenreListe::App, "Margaux", "Margaux AOC", "App", "AppLib"},
        {GenreListe::Titre, "Podere", "Podere di", "Titre", "TitLib"},
        {GenreListe::Art, "les", "los", "Art", "ArtLib"},
        {GenreListe::Mill, "2011", "1911", "Mill", "MilLib"},
        {GenreListe::TypFou, "Auction house", "Auctioneer", "TypFou", "TFoLib"},
        {GenreListe::Met, "Oysters", "Huîtres", "Met", "MetLib"},
        {GenreListe::TypMet, "Cheese", "Fromages", "TypMet", "TMtLib"},
    };
    Fvadu3 f;
    f.Load();
    for (const Cas& c : cas) {
        Choisit(f, c.genre, QString::fromUtf8(c.avant));
        EXPECT_EQ(f.NLib->text(), QString::fromUtf8(c.avant));
        // Blanks are typed on both sides; the queries below look for the bare label.
        f.NLib->setText(QStringLiteral("  ") + QString::fromUtf8(c.apres) + QStringLiteral(" "));
        f.Valider->click();
        // A save that succeeds empties the entries and unselects the kind, so each round has to
        // choose its kind again.
        EXPECT_EQ(f.Lst2->count(), 0);
        EXPECT_EQ(f.Lst1->currentRow(), -1);
        const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(c.table, c.colonne);
        // One row under the new label and none under the old one: the entry was renamed, not
        // copied.
        EXPECT_EQ(Valeur(sql, {QString::fromUtf8(c.apres)}).toInt(), 1) << c.apres;
        EXPECT_EQ(Valeur(sql, {QString::fromUtf8(c.avant)}).toInt(), 0) << c.avant;
    }
    EXPECT_EQ(gModifBase, QStringLiteral("1"));

    // A dish label is cut to the 32 characters of its column, the user told what is kept.
    Choisit(f, GenreListe::Met, QStringLiteral("Huîtres"));
    // The kept part ends after "pain": 26 characters up to "Oléron", the comma and a space make
    // 28, and the four letters reach 32. Characters are counted, not UTF-8 bytes, as î and é would
    // take two each.
    f.NLib->setText(QStringLiteral("Huîtres de Marennes-Oléron, pain de seigle"));
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("MVadu12008mes"),
                                           {{"|1", "Huîtres de Marennes-Oléron, pain de seigle"},
                                            {"|2", "32"},
                                            {"|3", "Huîtres de Marennes-Oléron, pain"}}));
        f.Valider->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT MetLib FROM Met WHERE MetLib LIKE 'Huîtres%'").toString(),
              QStringLiteral("Huîtres de Marennes-Oléron, pain"));

    // A vintage is a year or none: anything else is refused, nothing written.
    for (const char* faux : {"abcd", "20155", "1700", "99"}) {
        // The four entries fail in different ways: letters, five digits, a four-digit year too far
        // back, two digits. The oldest year accepted thus lies after 1700 and no later than 1911,
        // which the table above stored.
        Choisit(f, GenreListe::Mill, QStringLiteral("1911"));
        f.NLib->setText(QString::fromLatin1(faux));
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("MVadu12006mes")));
        f.Valider->click();
        EXPECT_TRUE(script.done()) << faux;
        EXPECT_EQ(Valeur("SELECT count(*) FROM Mill WHERE MilLib = ?", {QString::fromLatin1(faux)}).toInt(), 0);
    }

    // An empty label and a label held by another entry are refused, nothing written.
    const auto avant = Comptes();
    // The counts would not show a label overwritten in place; the joined labels do.
    const QString pays = Valeur("SELECT group_concat(PayLib) FROM Pays").toString();
    struct Refus {
        const char* nouveau;
        const char* cle;
    } refus[] = {{"   ", "2186mes"}, {"Italy", "2188mes"}};
    for (const Refus& r : refus) {
        Choisit(f, GenreListe::Pays, QStringLiteral("France"));
        f.NLib->setText(QString::fromUtf8(r.nouveau));
        ui::ModalScript script;
        script.message(ui::vbOK, Cle("Fvadu3", r.cle));
        f.Valider->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT group_concat(PayLib) FROM Pays").toString(), pays);
    EXPECT_EQ(Comptes(), avant);

    // No kind, then no entry.
    {
        // With signals blocked the window is not told that the kind was unselected, so Valider
        // itself has to notice it when clicked.
        const QSignalBlocker b(f.Lst1);
        f.Lst1->setCurrentRow(-1);
    }
    ui::ModalScript script;
    script.message(ui::vbOK, Cle("Fvadu3", "0136mes"));
    f.Valider->click();
    // A kind is chosen now but no entry, which leads to the second message. The same script takes
    // it, since its first answer has been used.
    f.Lst1->setCurrentRow(0);
    script.message(ui::vbOK, Cle("Fvadu3", "0138mes"));
    f.Valider->click();
    EXPECT_TRUE(script.done());
    f.Unload();
}

// A wine has more fields than its label, so Valider compares before it writes: an untouched wine
// and one whose flag alone differs get the same message, while a new title under the same name
// goes through.
TEST_F(Fvadu3Test, WineChangesAreTestedBeforeTheyAreStored)
{
    Fvadu3 f;
    f.Load();
    Choisit(f, GenreListe::Cru, QStringLiteral("Tour des Aubiers"));
    EXPECT_EQ(f.LTit->currentText().trimmed().toLower(), QStringLiteral("chateau"));
    EXPECT_FALSE(f.Label9->text().trimmed().isEmpty());
    // CruMaj serves as the witness that the row was not written again: it must be the same after
    // both refusals.
    const QString avant = Valeur("SELECT CruMaj FROM Cru WHERE CruLib = 'Tour des Aubiers'").toString();
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Cle("Fvadu3", "2184mes"));
        f.Valider->click();  // nothing changed
        f.Check1->setChecked(!f.Check1->isChecked());
        script.message(ui::vbOK, Cle("Fvadu3", "2184mes"));
        f.Valider->click();  // the flag alone is no change
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT CruMaj FROM Cru WHERE CruLib = 'Tour des Aubiers'").toString(), avant);

    // Another title under the same name is stored.
    const int titre = f.LTit->findText(QStringLiteral("Domaine"), Qt::MatchFixedString);
    // findText gives -1 for a title that is missing, and setting that index would clear the choice
    // instead of changing it.
    ASSERT_GE(titre, 0);
    f.LTit->setCurrentIndex(titre);
    f.Comm1->setText(QStringLiteral("  Second vin "));
    f.Valider->click();
    // The join goes through the wine's Tit_Id, so it shows that the new title's id was stored. The
    // comment comes back without the blanks typed around it.
    EXPECT_EQ(Valeur("SELECT t.TitLib || '|' || c.CruCom FROM Cru c JOIN Titre t ON t.Tit_Id = c.Tit_Id "
                     "WHERE c.CruLib = 'Tour des Aubiers'")
                  .toString(),
              QStringLiteral("Domaine|Second vin"));
    f.Unload();
}

// A wine renamed as another of its appellation, with the same title, article
// and comment, is refused; nothing is written.
TEST_F(Fvadu3Test, AWineIsNotRenamedAsItsTwin)
{
    // The twin takes country and region from the Margaux row, title and article from Tour des
    // Aubiers, and keeps the default comment. Its label is then what sets it apart, and the rename
    // removes that.
    Rec_Cru v;
    v.CruLib = QStringLiteral("Clos Neuf");
    v.App_Id = Valeur("SELECT App_Id FROM App WHERE AppLib = 'Margaux'").toInt();
    v.Pay_Id = Valeur("SELECT Pay_Id FROM App WHERE App_Id = ?", {v.App_Id}).toInt();
    v.Ter_Id = Valeur("SELECT Ter_Id FROM App WHERE App_Id = ?", {v.App_Id}).toInt();
    v.Tit_Id = Valeur("SELECT Tit_Id FROM Cru WHERE CruLib = 'Tour des Aubiers'").toInt();
    v.Art_Id = Valeur("SELECT Art_Id FROM Cru WHERE CruLib = 'Tour des Aubiers'").toInt();
    Cru_AddNew(v);
    // Taken after Cru_AddNew, so the twin's own insertion is not counted as a change.
    const auto avant = Comptes();
    const QString crus = Valeur("SELECT group_concat(CruLib || '/' || CruMaj) FROM Cru").toString();
    Fvadu3 f;
    f.Load();
    Choisit(f, GenreListe::Cru, QStringLiteral("Clos Neuf"));
    f.NLib->setText(QStringLiteral("Tour des Aubiers"));
    ui::ModalScript script;
    // One message carries two texts: the callback checks that the second is in it too.
    script.message(ui::vbOK, Cle("Fvadu3", "2180mes"), [](const ui::ModalCall& m) {
        EXPECT_TRUE(m.text.contains(Cle("Fvadu3", "2182mes")));
    });
    f.Valider->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(Valeur("SELECT group_concat(CruLib || '/' || CruMaj) FROM Cru").toString(), crus);
    EXPECT_EQ(Comptes(), avant);
    f.Unload();
}

// A supplier opens its dialog on that supplier; a rack opens the change of
// that rack.
TEST_F(Fvadu3Test, SuppliersAndRacksOpenTheirOwnWindows)
{
    Fvadu3 f;
    f.Load();
    {
        ui::ModalScript script;
        QString ville;
        // Choosing the supplier is enough to open the dialog, so the script must be ready before
        // Choisit runs. The callback reads the town and closes the dialog.
        script.window(QStringLiteral("Fvadu71"), [&ville](QWidget* w) {
            ville = w->findChild<QLineEdit*>(QStringLiteral("Vil"))->text();
            w->close();
        });
        Choisit(f, GenreListe::Fournisseur, QStringLiteral("Les Caves du Port"));
        EXPECT_TRUE(script.done());
        EXPECT_EQ(ville, QStringLiteral("La Rochelle"));
    }
    // Back from the dialog, the editor still stands on the suppliers, with its entries listed.
    EXPECT_EQ(f.genre(), GenreListe::Fournisseur);
    EXPECT_GT(f.Lst2->count(), 1);
    // A rack opens the change of that rack, over the editor.
    QWidget* appelant = nullptr;
    EnregistreOuvreur(QStringLiteral("FvaduX"), [&appelant](QWidget* a) {
        appelant = a;
        // The rack must already be in gRng when the opener is called, since the opener receives
        // just the calling window.
        EXPECT_EQ(gRng.Nom.trimmed(), QStringLiteral("Main rack"));
    });
    Choisit(f, GenreListe::Rng, QStringLiteral("Main rack"));
    EXPECT_EQ(appelant, &f);
    f.Unload();
}

TEST_F(Fvadu3Test, RecipeFileHoldsTheDishRecipeByteForByte)
{
    Rec_TypMet t;
    t.TMtLib = QStringLiteral("Viandes");
    TypMet_AddNew(t);
    // Read back by label to get the id given at insertion, which the dish needs for its family.
    TypMet_FindByLib(t);
    Rec_Met m;
    m.MetLib = QStringLiteral("Agneau de sept heures, jus au thym et ail confit");
    m.TMt_Id = t.TMt_Id;
    // The label is longer than the column: "Agneau de sept heures, jus au th" is what 32
    // characters keep, and the searches below use that form.
    Met_AddNew(m);
    // The accent is written as an RTF escape, so the text is pure ASCII and toLatin1 below loses
    // nothing. The CR LF pair would show a file written with its line ends translated.
    const QString rtf = QStringLiteral("{\\rtf1\\ansi {\\b Agneau} r\\'f4ti\\par\r\n}");
    gCnx->Execute(QStringLiteral("UPDATE Met SET MetRec = ?"), {rtf});
    QByteArray lu;
    EnregistreOuvreur(QStringLiteral("FAMV03"), [&](QWidget*) {
        QFile fic(gFicRecette);
        // A failed open returns from the lambda only; lu then stays empty and the comparison with
        // the recipe fails.
        ASSERT_TRUE(fic.open(QIODevice::ReadOnly));
        lu = fic.readAll();
    });
    Fvadu3 f;
    f.Load();
    // The dish label is cut to its column.
    Choisit(f, GenreListe::Met, QStringLiteral("Agneau de sept heures, jus au th"));
    Choisit(f, GenreListe::Recette, QStringLiteral("Agneau de sept heures, jus au th"));
    EXPECT_EQ(gFicRecette, CheminRecette());
    EXPECT_EQ(lu, rtf.toLatin1());
    f.Unload();
}

// A rename or a deletion the engine refuses: told once, nothing changed, the
// entry still chosen with the name typed.
TEST_F(ListesTest, RefusedWritesChangeNothing)
{
    Fvadu3 f;
    f.Load();
    // The entry is chosen and the name typed once, before the refusals: the check after a refusal
    // can then tell whether the window kept both.
    Choisit(f, GenreListe::Pays, QStringLiteral("Portugal"));
    f.NLib->setText(QStringLiteral("Portugal (Norte)"));
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [&f] { f.Valider->click(); },
        [&f] {
            EXPECT_EQ(f.genre(), GenreListe::Pays);
            EXPECT_EQ(f.NLib->text(), QStringLiteral("Portugal (Norte)"));
        });
    // The label is stored in the end: once writes are accepted again, the same click succeeds
    // without anything typed anew.
    EXPECT_EQ(Valeur("SELECT count(*) FROM Pays WHERE PayLib = 'Portugal (Norte)'").toInt(), 1);
    f.Unload();

    // A new title that nothing uses, so the refused writes alone can stop its deletion.
    Rec_Titre titre;
    titre.TitLib = QStringLiteral("Clos");
    Titre_AddNew(titre);
    Fvadu32 d;
    d.Load();
    Choisit(d, GenreListe::Titre, QStringLiteral("Clos"));
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [&d] { d.Valider->click(); },
        [&d] { EXPECT_EQ(vb::Trim(d.Lst2->currentItem()->text()), QStringLiteral("Clos")); });
    EXPECT_EQ(Valeur("SELECT count(*) FROM Titre WHERE TitLib = 'Clos'").toInt(), 0);
    d.Unload();
}

class Fvadu32Test : public ListesTest {};

TEST_F(Fvadu32Test, DeletionRefusesEntriesStillInUse)
{
    // A second Minho, in Spain, that nothing uses.
    Rec_Terroir minho;
    minho.TerLib = QStringLiteral("Minho");
    minho.Pay_Id = Valeur("SELECT Pay_Id FROM Pays WHERE PayLib = 'Spain'").toInt();
    // A missing country would give 0 here, and the second Minho would not be Spain's.
    ASSERT_NE(minho.Pay_Id, 0);
    Terroir_AddNew(minho);
    Rec_Titre titre;
    titre.TitLib = QStringLiteral("Clos");
    Titre_AddNew(titre);
    // Two vintages: one on a stock line of Robert's at 0 bottles, one named
    // only by a classification link of a wine.
    for (const char* m : {"1998", "1999"})
        gCnx->Execute(QStringLiteral("INSERT INTO Mill (MilLib, MilMaj) VALUES (?, '0000000000000000')"),
                      {QLatin1String(m)});
    const auto mil = [this](const char* m) {
        return Valeur("SELECT Mil_Id FROM Mill WHERE MilLib = ?", {QLatin1String(m)});
    };
    const int32_t robert = Valeur("SELECT Cli_Id FROM Client WHERE Prénom = 'Robert'").toInt();
    // The line copied belongs to Robert, while the deletion of 1999 is tried as Claire: another
    // owner's stock must protect the vintage too. The empty variants hold the places before the
    // vintage's id.
    const int32_t ligne = CopieLigne(QStringLiteral("Solde"),
                                     Valeur("SELECT min(Sol_Id) FROM Solde WHERE Cli_Id = ?", {robert}).toInt(),
                                     {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), mil("1999")});
    // At 0 bottles the deletion is still refused: the existence of the line counts, not its
    // quantity.
    gCnx->Execute(QStringLiteral("UPDATE Solde SET QtéCnt = 0 WHERE Sol_Id = ?"), {ligne});
    // 1998 is named by this link alone. Its deletion is accepted and takes the link along, so two
    // tables lose a row.
    CopieLigne(QStringLiteral("ClaVin"), Valeur("SELECT min(CVn_Id) FROM ClaVin").toInt(),
               {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), mil("1998")});

    // One row per attempt, run in order. A null cle means that the deletion must succeed; aussi
    // names a second table expected to lose one row.
    struct Cas {
        const char* proprietaire;
        GenreListe genre;
        const char* libelle;
        const char* pays;  // of a region: which of the namesakes
        const char* cle;   // the refusal's first key; nullptr: deleted
        const char* table;
        const char* aussi = nullptr;  // a table whose row goes with it
    } cas[] = {
        {"Claire", GenreListe::Pays, "France", nullptr, "0644mes", "Pays"},
        {"Claire", GenreListe::Rng, "Main rack", nullptr, "1126mes", "Rng"},
        {"Robert", GenreListe::Cru, "Henri Fauvel", nullptr, "0126mes", "Cru"},
        {"Claire", GenreListe::Cru, "Corte Bragagnolo", nullptr, "0126mes", "Cru"},
        {"Claire", GenreListe::Mill, "2019", nullptr, "0130mes", "Mill"},
        {"Claire", GenreListe::Terroir, "Minho", "Portugal", "0802mes", "Terroir"},
        {"Claire", GenreListe::Terroir, "Minho", "Spain", nullptr, "Terroir"},
        {"Claire", GenreListe::Titre, "Clos", nullptr, nullptr, "Titre"},
        {"Claire", GenreListe::Mill, "1999", nullptr, "0130mes", "Mill"},
        {"Claire", GenreListe::Classement, "Premier cru", nullptr, "0804mes", "Classement"},
        {"Claire", GenreListe::Mill, "1998", nullptr, nullptr, "Mill", "ClaVin"},
    };
    for (const Cas& c : cas) {
        // The owner is switched before the window is built, because the racks listed are those of
        // the current owner.
        Proprietaire(c.proprietaire);
        Fvadu32 f;
        f.Load();
        Choisit(f, c.genre, QString::fromUtf8(c.libelle));
        // Two regions are called Minho and the list shows just the name, so Label2 tells the
        // country. When the first one is not the one wanted, the second namesake is taken.
        if (c.pays && vb::Trim(f.Label2->text()) != QLatin1String(c.pays))
            Choisit(f, c.genre, QString::fromUtf8(c.libelle), 1);
        if (c.pays) {
            // Stops here rather than deleting the wrong Minho.
            ASSERT_EQ(vb::Trim(f.Label2->text()), QLatin1String(c.pays));
        }
        const auto avant = Comptes();
        // Cleared first, so that finding it true afterwards proves the click set it, for refusals
        // and deletions alike.
        gRafMenu = false;
        ui::ModalScript script;
        if (c.cle)
            script.message(ui::vbOK, Cle("Fvadu32", c.cle), [](const ui::ModalCall& m) {
                EXPECT_EQ(m.style & 16, 16);
                EXPECT_TRUE(m.title.startsWith(Cle("Fvadu32", "0114tit") + u' ')) << m.title.toStdString();
            });
        f.Valider->click();
        EXPECT_TRUE(script.done()) << c.libelle;
        EXPECT_TRUE(gRafMenu);
        auto apres = Comptes();
        if (c.cle) {
            EXPECT_EQ(apres, avant) << c.libelle;
            EXPECT_GE(f.Lst2->currentRow(), 0);
        } else {
            // A table expected to lose a row is checked, then given that row back in apres. The
            // final comparison of the maps therefore proves that no other counted table changed.
            // For 1998, Mill and ClaVin are each one lower and each put back.
            for (const char* t : {c.table, c.aussi})
                if (t) {
                    EXPECT_EQ(apres[QString::fromLatin1(t)], avant.at(QString::fromLatin1(t)) - 1) << c.libelle;
                    apres[QString::fromLatin1(t)] += 1;
                }
            EXPECT_EQ(apres, avant) << c.libelle;
            EXPECT_EQ(f.Lst2->count(), 0);
            EXPECT_EQ(f.Lst1->currentRow(), -1);
        }
        f.Unload();
    }
    // Of the two Minhos, Portugal's is left.
    EXPECT_EQ(Valeur("SELECT count(*) FROM Terroir WHERE TerLib = 'Minho'").toInt(), 1);
}

// Every kind: an entry that one row of any table holding its id still names
// (a colour named only by a comment among them) is refused; once only a
// classification link names it, it goes with that link and leaves no
// reference behind, whether a key guards the column or not.
TEST_F(Fvadu32Test, DeletionLooksAtEveryTableThatHoldsTheEntry)
{
    struct Cas {
        GenreListe genre;
        const char* libelle;  // column of the label
        const char* nouveau;  // label of the entry made for the case
    } cas[] = {
        {GenreListe::Pays, "PayLib", "Zz pays"},      {GenreListe::Terroir, "TerLib", "Zz région"},
        {GenreListe::Categ, "CatLib", "Zz couleur"},  {GenreListe::App, "AppLib", "Zz appellation"},
        {GenreListe::Titre, "TitLib", "Zz titre"},    {GenreListe::Art, "ArtLib", "Zz"},
        {GenreListe::Cru, "CruLib", "Zz vin"},        {GenreListe::Mill, "MilLib", "1899"},
        {GenreListe::Cont, "CntLib", "Zz flacon"},    {GenreListe::Fournisseur, "FouNom", "Zz caviste"},
        {GenreListe::TypFou, "TFoLib", "Zz type"},    {GenreListe::Met, "MetLib", "Zz plat"},
        {GenreListe::TypMet, "TMtLib", "Zz famille"}, {GenreListe::Classement, "ClaLib", "Zz rang"},
        {GenreListe::Rng, "Nom", "Zz casier"},
    };
    const auto execute = [](const QString& sql, const QVariantList& v = {}) { gCnx->Execute(sql, v); };
    // Rows of a table whose column holds a value.
    const auto nombre = [this](const QString& table, const QString& colonne, int32_t v) {
        return Valeur(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, colonne), {v})
            .toInt();
    };
    // The first row of a table: the value of a column, then a new one given.
    const auto premiere = [this](const QString& table, const QString& colonne) {
        // The lowest rowid, the same row that change rewrites, so the value read here can be put
        // back there.
        return Valeur(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1").arg(colonne, table));
    };
    const auto change = [&execute](const QString& table, const QString& colonne, const QVariant& v) {
        execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT min(rowid) FROM %1)")
                    .arg(table, colonne),
                {v});
    };
    for (const Cas& c : cas) {
        const QString table = TableGenre(c.genre);
        const db::TableDef* t = db::tableDef(table);
        ASSERT_NE(t, nullptr);
        const QString id = t->idColumn();
        // The new entry: a copy of the first row (of the owner's racks) under a new label.
        QStringList colonnes, valeurs;
        // The two lists grow together, as columns and values pair up by position. The id is left
        // out so that SQLite gives a new one, and the label's place takes a parameter.
        for (const db::ColumnDef& col : t->columns)
            if (col.name != id) {
                colonnes << col.name;
                valeurs << (col.name == QLatin1String(c.libelle) ? QStringLiteral("?") : col.name);
            }
        // The racks listed are the current owner's, so the model is one of them: the copy keeps
        // its Cli_Id and appears in the list.
        const QString modele =
            c.genre == GenreListe::Rng ? QStringLiteral(" WHERE Cli_Id = %1").arg(gClient.Cli_Id) : QString();
        execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4 = (SELECT min(%4) FROM %1%5)")
                    .arg(table, colonnes.join(u','), valeurs.join(u','), id, modele),
                {QString::fromUtf8(c.nouveau)});
        // The row just inserted has the highest id.
        const int32_t entree = Valeur(QStringLiteral("SELECT max(%1) FROM %2").arg(id, table)).toInt();
        // The row came in by plain SQL, so the kind is read again before the window lists it.
        RelitGenre(c.genre);

        Fvadu32 f;
        f.Load();
        Choisit(f, c.genre, QString::fromUtf8(c.nouveau));
        const auto refs = db::referencesTo(table);
        bool lien = false;
        for (const db::ReferenceDef& r : refs) {
            // A ClaVin row does not block these kinds, so it is kept for the accepted deletion
            // below. For a classification, the same link is a use like the others and must refuse.
            if (r.table == QLatin1String("ClaVin") && c.genre != GenreListe::Classement) {
                lien = true;
                continue;
            }
            const QVariant avant = premiere(r.table, r.column);
            // An empty table has no row to rewrite, so the refusal could not be tried.
            ASSERT_TRUE(avant.isValid()) << r.table.toStdString();
            // Written after the entry was chosen: the window has to look at the tables at the
            // click, not when it filled its list.
            change(r.table, r.column, entree);
            ui::ModalScript script;
            script.message(ui::vbOK, Cle("Fvadu32", ClesRefus(c.genre).first));
            f.Valider->click();
            EXPECT_TRUE(script.done())
                << c.nouveau << " named by " << r.table.toStdString() << '.' << r.column.toStdString();
            // Put back at once, so that the next refusal can come only from the next reference.
            change(r.table, r.column, avant);
        }
        // ClaVin calls the column by the same name as the table's id. From here that link is the
        // one reference left.
        if (lien)
            change(QStringLiteral("ClaVin"), id, entree);
        ASSERT_GE(f.Lst2->currentRow(), 0) << c.nouveau;
        f.Valider->click();
        EXPECT_EQ(nombre(table, id, entree), 0) << c.nouveau;
        EXPECT_EQ(Valeur("SELECT count(*) FROM pragma_foreign_key_check").toInt(), 0) << c.nouveau;
        for (const db::ReferenceDef& r : refs)
            EXPECT_EQ(nombre(r.table, r.column, entree), 0)
                << c.nouveau << " left in " << r.table.toStdString();
        f.Unload();
    }
}

// A list that gets the focus with no row chosen keeps none: nothing is
// chosen, and so nothing deleted, without the user choosing it.
TEST_F(ListesTest, TheFocusChoosesNoEntry)
{
    Rec_Titre titre;
    titre.TitLib = QStringLiteral("AAA");  // first of the titles, used by nothing
    Titre_AddNew(titre);
    // Taken after the insertion, so that AAA itself is no difference.
    const auto avant = Comptes();
    Fvadu32 s;
    s.Load();
    Fvadu3 f;
    f.Load();
    for (QListWidget* l : {s.Lst1, f.Lst1}) {
        // An item view in Qt without a current item takes its first one when it receives the
        // focus. The event is sent straight to the list, so no window has to be active.
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(l, &focus);
        EXPECT_EQ(l->currentRow(), -1);
    }
    EXPECT_EQ(f.genre(), GenreListe::Aucun);
    // Now the entries: AAA stands on the first row, where a choice made by the focus would land,
    // and nothing would protect it from the click on Valider.
    s.Lst1->setCurrentRow(int(GenreListe::Titre) - 1);
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(s.Lst2, &focus);
    EXPECT_EQ(s.Lst2->currentRow(), -1);
    s.Valider->click();
    EXPECT_EQ(Comptes(), avant);
    s.Unload();
    f.Unload();
}

TEST_F(Fvadu32Test, AnEntryGoneMeanwhileDeletesNothingAndRefillsTheList)
{
    Rec_Titre titre;
    titre.TitLib = QStringLiteral("Clos");
    Titre_AddNew(titre);
    Fvadu32 f;
    f.Load();
    Choisit(f, GenreListe::Titre, QStringLiteral("Clos"));
    const int avant = f.Lst2->count();
    // Another user removes it.
    {
        // A second connection to the same file plays the other user. Its block ends, and the
        // connection with it, before the window acts.
        adodb::Connection c;
        c.Open(gFicPath);
        c.Execute(QStringLiteral("DELETE FROM Titre WHERE TitLib = 'Clos'"));
    }
    const auto comptes = Comptes();
    // The entry is still chosen on screen but gone from the file. The click must delete nothing
    // further and list the titles again, one fewer.
    f.Valider->click();
    EXPECT_EQ(Comptes(), comptes);
    EXPECT_EQ(f.Lst2->count(), avant - 1);

    // A deletion the database refuses is reported: nothing deleted, the entry still chosen.
    gCnx->Execute(QStringLiteral("CREATE TEMP TRIGGER panne BEFORE DELETE ON Titre BEGIN "
                                 "SELECT RAISE(ABORT, 'disk failure'); END"));
    // The trigger above is temporary, hence seen by gCnx alone, and makes each deletion of a title
    // fail with its text. The title added here gives it something to refuse.
    Rec_Titre autre;
    autre.TitLib = QStringLiteral("Cru");
    Titre_AddNew(autre);
    // The kind is still the titles, so choosing it again would signal no change; passing through
    // row 0 makes Choisit refill the list with the new title.
    f.Lst1->setCurrentRow(0);  // the titles listed again
    Choisit(f, GenreListe::Titre, QStringLiteral("Cru"));
    const auto encore = Comptes();
    ui::ModalScript script;
    // The failure comes up as the window Fvadu20, which the callback closes so that the click can
    // return.
    script.window(QStringLiteral("Fvadu20"), [](QWidget* w) { w->close(); });
    f.Valider->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(Comptes(), encore);
    // After the failure the title is still the current entry, ready for another try.
    EXPECT_EQ(vb::Trim(f.Lst2->currentItem()->text()), QStringLiteral("Cru"));
    f.Unload();
}

}  // namespace
