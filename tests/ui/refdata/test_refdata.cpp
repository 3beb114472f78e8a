// Currencies, supplier dialogs and a supplier's purchases, on the sample cellar.
#include <QtCore/QFile>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "SaisieDevise.h"
#include "base/Langue.h"
#include "base/Messages.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Exemple.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Fournisseur.h"
#include "db/access/Setting.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/main/Commandes.h"
#include "ui/refdata/FvaduG.h"
#include "ui/refdata/Fvadu3.h"
#include "ui/refdata/Fvadu32.h"
#include "ui/refdata/Fvadu7.h"
#include "ui/refdata/FvaduF.h"
#include "ui/refdata/FvaduJ.h"
#include "ui/refdata/FvaduO.h"

namespace {

// Runs the currency, supplier, purchase and account windows on the sample cellar and checks what
// they show and store. Each test loads a window, fills its widgets or calls its handlers, answers
// the modals from a script and reads the file through a connection of its own, so that it sees
// what was committed. The windows also work on globals: the separators, the language file, the
// current owner and his currency, and the supplier dialogs' answer in gFouEnregistre. Account
// tests make the owner current with ValCli_Click, then open the window again to change his
// currency.
class RefTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        OuvreExemple();
        // Date format and separators are fixed because the tests compare displayed text. Under
        // them a typed 03/02/2010 is stored as 20100203, day first, and amounts show a point, as
        // in 144.00.
        gFmtDate = QStringLiteral("E");
        vb::setSeparators(u'.', u',');
    }
    // Raised while a trigger makes the conversion fail, so that the helper changing the currency
    // also expects the error window.
    bool failure = false;
    // The accounts window on the account of that name.
    static FvaduG* OuvreCompte(const char* nom)
    {
        FvaduG* f = FvaduG::Ouvre(nullptr);
        // The items hold more than the name, hence the match on their start. Setting the index
        // does not emit activated, so the handler is called by hand.
        f->LCli->setCurrentIndex(f->LCli->findText(QString::fromLatin1(nom), Qt::MatchStartsWith));
        f->LCli_Click();
        return f;
    }
    QVariant Valeur(const QString& sql)
    {
        // A new connection for each question: it cannot see a transaction still open on the
        // windows' connection, so a value found here has been committed.
        adodb::Connection c;
        c.Open(gFicPath);
        return c.Scalar(sql);
    }
};

class FvaduJTest : public RefTest {};

// One window goes through an addition, a duplicate, seven faulty entries and the reference
// currency. The number of rows is compared with the first count to show that the addition alone
// wrote a row.
TEST_F(FvaduJTest, CurrencyRowsAreAddedOnceAndChecked)
{
    FvaduJ f;
    f.Load();
    const int avant = Valeur("SELECT count(*) FROM Devise").toInt();
    testsupport::SaisitDevise(f, QStringLiteral("chf"), QStringLiteral("Franc"), QStringLiteral("1,5"), QStringLiteral("03/02/2010"));
    f.Enreg->click();
    EXPECT_EQ(Valeur("SELECT count(*) FROM Devise").toInt(), avant + 1);
    // The search in small letters finds the row because the column compares without case; the next
    // check asks for a binary comparison to see how the code is really written. The comma typed in
    // 1,5 was read as the decimal mark.
    EXPECT_EQ(Valeur("SELECT Taux || ' ' || DatEff FROM Devise WHERE DevCod = 'chf' AND DatEff = '20100203'")
                  .toString(),
              QStringLiteral("1.5 20100203"));
    // A code typed in small letters is kept in capitals: one currency, not two.
    EXPECT_EQ(Valeur("SELECT count(*) FROM Devise WHERE DevCod COLLATE BINARY = 'chf'").toInt(), 0);
    {
        // The row saved is the one shown now; typed again, the same code and date are another row.
        f.CDev->lineEdit()->clear();
        // Typed key by key, as a user would, so that the window sees a new code and not the row it
        // has just saved.
        QTest::keyClicks(f.CDev->lineEdit(), QStringLiteral("chf"));
        f.LDev->setText(QStringLiteral("Franc"));
        f.Taux->setText(QStringLiteral("1,5"));
        f.DVal->setText(QStringLiteral("03/02/2010"));
        ui::ModalScript script;
        // Ten characters are enough to recognise the message, whatever the rest of its text holds.
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduJ1996mes")).left(10));
        f.Enreg->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT count(*) FROM Devise").toInt(), avant + 1);

    // The first five rows fail on the rate: below zero, zero, too large for a double, badly
    // grouped, followed by letters. The last two have a good rate and fail on the date: 31
    // February does not exist, and 20__ still has unfilled places.
    struct Cas {
        const char* taux;
        const char* date;
        const char* cle;
    } cas[] = {{"-2", "01/01/2011", "FvaduJ0416mes"}, {"0", "01/01/2011", "FvaduJ0416mes"},
               {"1e400", "01/01/2011", "FvaduJ0416mes"}, {"1.234.56,7", "01/01/2011", "FvaduJ0416mes"},
               {"1,2abc", "01/01/2011", "FvaduJ0416mes"}, {"2", "31/02/2024", "FvaduJ0684mes"},
               {"2", "01/01/20__", "FvaduJ0684mes"}};
    for (const Cas& c : cas) {
        f.Taux->setText(QString::fromUtf8(c.taux));
        f.DVal->setText(QString::fromUtf8(c.date));
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QString::fromLatin1(c.cle)).left(10));
        f.Enreg->click();
        EXPECT_TRUE(script.done()) << c.taux << ' ' << c.date;
    }
    // The reference currency keeps rate 1.
    const int ref = f.CDev->findText(QStringLiteral("EUR"));
    ASSERT_GE(ref, 0);
    f.CDev->setCurrentIndex(ref);
    // setCurrentIndex does not emit activated, the signal of a choice made by the user, so it is
    // sent by hand.
    emit f.CDev->activated(ref);
    EXPECT_EQ(f.Taux->text(), QStringLiteral("1.00"));
    f.Taux->setText(QStringLiteral("2"));
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduJ1998mes"), {{QStringLiteral("|1"), QStringLiteral("EUR")}}));
        f.Enreg->click();
    }
    // Read from the file: the refused 2 has not replaced the rate of 1 on which the others are
    // based.
    EXPECT_DOUBLE_EQ(Valeur("SELECT Taux FROM Devise WHERE DevCod = 'EUR'").toDouble(), 1.0);
    f.Unload();
}

// The line under the rate names the reference currency in the session's
// language, the euro of the sample or a cellar's US dollar, whole in its box.
TEST_F(FvaduJTest, TheRateLineNamesTheReferenceCurrencyInTheSessionsLanguage)
{
    const struct {
        const char* langue;
        const char* reference;
        const char* montre;  // the currency chosen
        const char* ligne;
    } cas[] = {
        {"English", "EUR", "USD", "1 euro = 1.08 USD"},
        {"French", "EUR", "USD", "1 euro = 1.08 USD"},
        {"Spanish", "EUR", "USD", "1 euro = 1.08 USD"},
        {"English", "USD", "EUR", "1 US dollar = 1.08 EUR"},
        {"French", "USD", "EUR", "1 dollar US = 1.08 EUR"},
        {"Spanish", "USD", "EUR", "1 dólar EE. UU. = 1.08 EUR"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.langue) + ' ' + c.reference);
        // The reference is the currency with the lowest Dev_Id. The swap goes through XXX because,
        // after a direct change of EUR to USD, the two rows could no longer be told apart. The
        // rates stay on their rows, so the dollar gets 1 and the euro 1.08. It happens once, at
        // the fourth case; the next two find the dollar already first.
        if (c.reference != Valeur("SELECT DevCod FROM Devise ORDER BY Dev_Id LIMIT 1").toString()) {
            // The cellar's two codes swapped: the first row, its reference, is then the dollar.
            for (const char* sql : {"UPDATE Devise SET DevCod = 'XXX' WHERE DevCod = 'EUR'",
                                    "UPDATE Devise SET DevCod = 'EUR' WHERE DevCod = 'USD'",
                                    "UPDATE Devise SET DevCod = 'USD' WHERE DevCod = 'XXX'"})
                gCnx->Execute(QString::fromLatin1(sql));
        }
        // Switched before the window is built, so that its texts come from this language.
        gFicLang = folder->file(QStringLiteral("%1.lang").arg(c.langue));
        FvaduJ f;
        f.Load();
        f.show();
        const int i = f.CDev->findText(QString::fromLatin1(c.montre));
        ASSERT_GE(i, 0);
        f.CDev->setCurrentIndex(i);
        emit f.CDev->activated(i);
        EXPECT_EQ(f.Label4->text(), QString::fromUtf8(c.ligne));
        // The height needed at the label's real width, wrapped lines included, must fit the box.
        // The window was shown first so that these sizes are the laid-out ones.
        EXPECT_LE(f.Label4->heightForWidth(f.Label4->width()), f.Label4->height());
        // A rate typed shows when its box is left.
        f.Taux->setText(QStringLiteral("2.5"));
        // The handler is called directly instead of moving the focus. The line repeats the rate as
        // 2.5, without padding it to two decimals.
        f.Taux_LostFocus();
        EXPECT_TRUE(f.Label4->text().endsWith(QStringLiteral(" = 2.5 ") + QString::fromLatin1(c.montre)));
        f.Unload();
    }
}

// A code typed on the keyboard that names an existing currency stays typed,
// whether the box is left with Tab or Enter saves from it: the save adds a
// row of that code and date, and the existing row keeps its rate and date.
// Left with Tab, the boxes still empty offer the currency's latest label and
// rate; with Enter, what was typed in them is what is saved.
TEST_F(FvaduJTest, ATypedExistingCodeNeverOverwritesItsRow)
{
    // Joins rate, date and label of the CHF rows, leaving out the two dates this test adds, so the
    // text must stay the same throughout.
    const QString chf =
        QStringLiteral("SELECT group_concat(Taux || ' ' || DatEff || ' ' || DevLib, '|') FROM Devise "
                       "WHERE DevCod COLLATE BINARY = 'CHF' AND DatEff NOT IN ('20100203', '20100204')");
    const QString avant = Valeur(chf).toString();
    // Without a CHF row in the sample nothing could be overwritten, and the comparison would prove
    // nothing.
    ASSERT_FALSE(avant.isEmpty());
    const int lignes = Valeur("SELECT count(*) FROM Devise").toInt();
    // Each case has its own date, so the second save is a new row and not a duplicate of the
    // first.
    struct Cas {
        bool entree;  // Enter in the code box saves; otherwise Tab, then Save
        const char* date;
    } cas[] = {{false, "03/02/2010"}, {true, "04/02/2010"}};
    int ajoutees = 0;
    for (const Cas& c : cas) {
        FvaduJ f;
        f.Load();
        f.show();
        // Key presses and focus changes need an active window to reach the box.
        QApplication::setActiveWindow(&f);
        // Enter saves at once from the code box, so label, rate and date have to be in place
        // before the code is typed.
        if (c.entree) {
            f.LDev->setText(QStringLiteral("Swiss franc 2010"));
            f.Taux->setText(QStringLiteral("1,5"));
            f.DVal->setText(QString::fromLatin1(c.date));
        }
        f.CDev->lineEdit()->setFocus();
        QTest::keyClicks(f.CDev->lineEdit(), QStringLiteral("chf"));
        if (c.entree) {
            QTest::keyClick(f.CDev->lineEdit(), Qt::Key_Return);
        } else {
            QTest::keyClick(f.CDev->lineEdit(), Qt::Key_Tab);
            // No row counts as chosen, though the code typed exists: that is what makes the save
            // add a row instead of rewriting one.
            EXPECT_EQ(f.choix(), -1);
            EXPECT_EQ(f.CDev->currentText(), QStringLiteral("chf"));
            // Dates are stored as year, month, day, so sorting the text in descending order puts
            // the latest row first.
            const QString derniere =
                QStringLiteral(" FROM Devise WHERE DevCod = 'CHF' ORDER BY DatEff DESC LIMIT 1");
            EXPECT_EQ(f.LDev->text(), Valeur("SELECT trim(DevLib)" + derniere).toString());
            EXPECT_EQ(f.Taux->text(), TauxAffiche(Valeur("SELECT Taux" + derniere).toDouble()));
            EXPECT_FALSE(f.Taux->text().isEmpty());
            // The line under the rate follows the offered rate and shows the code as typed, still
            // in small letters.
            EXPECT_TRUE(
                f.Label4->text().endsWith(QStringLiteral(" = ") + f.Taux->text() + QStringLiteral(" chf")))
                << f.Label4->text().toStdString();
            // The offered label and rate are replaced before the save, so the new row differs from
            // the one they came from.
            f.LDev->setText(QStringLiteral("Swiss franc 2010"));
            f.Taux->setText(QStringLiteral("1,5"));
            f.DVal->setText(QString::fromLatin1(c.date));
            f.Enreg->click();
        }
        ++ajoutees;
        EXPECT_EQ(Valeur(chf).toString(), avant) << c.entree;
        // One row more for each round, 1 then 2, while the text of the older rows has not moved.
        EXPECT_EQ(Valeur("SELECT count(*) FROM Devise").toInt(), lignes + ajoutees) << c.entree;
        f.Unload();
    }
    EXPECT_EQ(
        Valeur(
            "SELECT group_concat(Taux || ' ' || DatEff, '|') FROM Devise WHERE DevCod COLLATE BINARY = 'CHF' "
            "AND DatEff IN ('20100203', '20100204')")
            .toString(),
        QStringLiteral("1.5 20100203|1.5 20100204"));
}

// A code holding an apostrophe is stored as typed and its row found again by
// its id; chosen from the list, a save rewrites that row.
TEST_F(FvaduJTest, ACodeWithAnApostropheIsStoredAndFoundAgain)
{
    // Two windows in turn: the first adds the row, the second finds it in its list and rewrites
    // it.
    FvaduJ f;
    f.Load();
    testsupport::SaisitDevise(f, QStringLiteral("X'Y"), QStringLiteral("Test's money"), QStringLiteral("2"), QStringLiteral("01/01/2020"));
    f.Enreg->click();
    // In SQL a doubled quote inside a string stands for one, so this looks for X'Y.
    const int id = Valeur("SELECT Dev_Id FROM Devise WHERE DevCod = 'X''Y'").toInt();
    ASSERT_NE(id, 0);
    // After the save gDevise holds the stored row with its id, reached in spite of the apostrophe
    // in the code.
    EXPECT_EQ(gDevise.Dev_Id, id);
    EXPECT_EQ(gDevise.DevLib.trimmed(), QStringLiteral("Test's money"));
    f.Unload();

    FvaduJ g;
    g.Load();
    const int i = g.CDev->findText(QStringLiteral("X'Y"));
    ASSERT_GE(i, 0);
    g.CDev->setCurrentIndex(i);
    emit g.CDev->activated(i);
    EXPECT_EQ(g.LDev->text(), QStringLiteral("Test's money"));
    EXPECT_EQ(g.DVal->text(), QStringLiteral("01/01/2020"));
    g.Taux->setText(QStringLiteral("2,5"));
    g.Enreg->click();
    // A count of 1 shows that the save rewrote the row, and the highest rate that it took the 2,5
    // typed. A code chosen from the list updates, whereas a code typed adds.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) || ' ' || max(Taux) FROM Devise WHERE DevCod = 'X''Y'"))
                  .toString(),
              QStringLiteral("1 2.5"));
    g.Unload();
}

class Fvadu7Test : public RefTest {};

// Goes through the dialog in a user's order: refused without a type, type created on the way,
// saved; then a second dialog tries the same name.
TEST_F(Fvadu7Test, NewSupplierWithANewTypeIsStoredTrimmed)
{
    Fvadu7 f;
    f.Load();
    f.Nom->setText(QStringLiteral("  Chai Dupuis "));
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Fvadu71008mes")));
        f.OK->click();  // no type yet
    }
    // Text typed in the box without an item chosen. Ajouter_TypFou then asks whether to create the
    // type and, on yes, leaves it as the current one.
    f.LTyp->setEditText(QStringLiteral("Vigneron"));
    {
        ui::ModalScript script;
        script.message(ui::vbYes, QStringLiteral("Vigneron"));
        f.Ajouter_TypFou();
    }
    EXPECT_EQ(f.LTyp->currentText(), QStringLiteral("Vigneron"));
    f.Vil->setText(QStringLiteral("Beaune"));
    f.OK->click();
    // gFouEnregistre is how the dialog tells its outcome: "1" for a supplier stored, "9" for a
    // dialog given up.
    EXPECT_EQ(gFouEnregistre, QStringLiteral("1"));
    EXPECT_FALSE(f.estCharge());
    // An address left empty is stored as 32 blanks: its length is 32 and, trimmed, 0. The town
    // filled in comes back without padding.
    EXPECT_EQ(Valeur("SELECT FouVil || '|' || length(FouAdr) || '|' || length(trim(FouAdr)) FROM Fournisseur "
                     "WHERE FouNom = 'Chai Dupuis'")
                  .toString(),
              QStringLiteral("Beaune|32|0"));
    EXPECT_EQ(Valeur("SELECT T.TFoLib FROM TypFou T JOIN Fournisseur F ON F.TFo_Id = T.TFo_Id "
                     "WHERE F.FouNom = 'Chai Dupuis'")
                  .toString()
                  .trimmed(),
              QStringLiteral("Vigneron"));

    // A second one of the same name is refused; Cancel leaves "9".
    Fvadu7 g;
    g.Load();
    // A type is chosen so that the refusal comes from the name and not from the missing type.
    g.LTyp->setCurrentIndex(0);
    g.Nom->setText(QStringLiteral("chai dupuis"));
    {
        ui::ModalScript script;
        // The name typed in small letters is refused with the spelling already stored.
        script.message(ui::vbOK, QStringLiteral("Chai Dupuis"));
        g.OK->click();
    }
    EXPECT_TRUE(g.estCharge());
    g.Annul->click();
    EXPECT_EQ(gFouEnregistre, QStringLiteral("9"));
    // Still one row: neither the refused OK nor Cancel added a second.
    EXPECT_EQ(Valeur("SELECT count(*) FROM Fournisseur WHERE FouNom = 'Chai Dupuis'").toInt(), 1);
}

// ’ ‘ ʼ and ' are one apostrophe for finding a name: a new supplier named
// as one already there, written with another apostrophe, is refused by the
// name already stored, which stays as written.
TEST_F(Fvadu7Test, ANameWrittenWithAnotherApostropheIsTaken)
{
    // Builds a loaded dialog with a type chosen and the given name, so that the name alone decides
    // whether OK succeeds. The caller owns the dialog.
    auto nouveau = [](const QString& nom) {
        auto f = std::make_unique<Fvadu7>();
        f->Load();
        f->LTyp->setCurrentIndex(0);
        emit f->LTyp->activated(0);
        f->Nom->setText(nom);
        return f;
    };
    // The stored name uses the typographic apostrophe, U+2019; the loop below tries U+0027, U+2018
    // and U+02BC against it.
    const QString stocke = QStringLiteral("Cave d\u2019Anjou");
    {
        ui::ModalScript script;
        // The dialog is a temporary that lives until the end of this statement, long enough for
        // the click. No answer is scripted, as this save has nothing to ask.
        nouveau(stocke)->OK->click();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(gFouEnregistre, QStringLiteral("1"));
    for (const char16_t a : {u'\'', u'\u2018', u'\u02BC'}) {
        const std::unique_ptr<Fvadu7> f =
            nouveau(QStringLiteral("Cave d") + QChar(a) + QStringLiteral("Anjou"));
        ui::ModalScript script;
        // The message must show the name as stored, with its own apostrophe, not the variant just
        // typed.
        script.message(ui::vbOK, stocke);
        f->OK->click();
        EXPECT_TRUE(script.done()) << int(a);
        EXPECT_TRUE(f->estCharge());
        f->Unload();
    }
    // One name in the whole group: no variant was added and the first spelling was not replaced.
    EXPECT_EQ(
        Valeur("SELECT group_concat(FouNom, '|') FROM Fournisseur WHERE FouNom LIKE 'Cave d%'").toString(),
        stocke);
}

// The type is checked before the name, in both dialogs; the close box of the
// new-supplier dialog answers "9" like Cancel.
TEST_F(RefTest, SupplierDialogsCheckTheTypeThenTheName)
{
    // Names and type ids joined, so that a changed type shows as well as a changed name.
    const QString fournisseurs = QStringLiteral("SELECT group_concat(FouNom || '/' || TFo_Id, '|') FROM Fournisseur");
    const QString avant = Valeur(fournisseurs).toString();
    // The order of the checks shows in the first and fourth rows: type and name are both missing,
    // and the message is the one about the type.
    struct Cas {
        bool modif, type;
        const char *nom, *cle;
    } cas[] = {{false, false, "", "1008mes"},   {false, false, "Chai", "1008mes"}, {false, true, "   ", "0944mes"},
               {true, false, "", "1008mes"},    {true, true, "  ", "0944mes"}};
    for (const Cas& c : cas) {
        // Both dialogs are handled through the same base pointer, so one loop covers new and
        // modify.
        std::unique_ptr<Fvadu7> f(c.modif ? new Fvadu71(QStringLiteral("Les Caves du Port")) : new Fvadu7);
        f->Load();
        f->LTyp->setCurrentIndex(c.type ? 0 : -1);
        f->Nom->setText(QString::fromLatin1(c.nom));
        ui::ModalScript script;
        // Each dialog has its own texts under its own name: 1008mes is looked up as Fvadu71008mes
        // for the new one and Fvadu711008mes for the modify one.
        script.message(ui::vbOK, Lire_Lang(f->nom() + QLatin1String(c.cle)));
        f->OK->click();
        EXPECT_TRUE(script.done()) << c.modif << c.type << c.nom;
        EXPECT_TRUE(f->estCharge());
        f->Unload();
    }
    EXPECT_EQ(Valeur(fournisseurs).toString(), avant);

    // A type typed over the chosen one and not created: no type chosen.
    {
        Fvadu71 f(QStringLiteral("Les Caves du Port"));
        f.Load();
        ASSERT_GE(f.LTyp->currentIndex(), 0);
        // Typing over the chosen type and answering no must drop the old choice. Otherwise OK
        // would save the supplier with the former type while the box shows another.
        f.LTyp->setEditText(QStringLiteral("Caviste"));
        ui::ModalScript script;
        script.message(ui::vbNo, QStringLiteral("Caviste"));
        f.Ajouter_TypFou();
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Fvadu711008mes")));
        f.OK->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(f.estCharge());
        f.Unload();
    }
    EXPECT_EQ(Valeur(fournisseurs).toString(), avant);

    // Set to the value of a success beforehand, so that the "9" found at the end can come only
    // from closing the window.
    gFouEnregistre = QStringLiteral("1");
    Fvadu7 f;
    f.Load();
    f.show();
    f.close();
    EXPECT_FALSE(f.estCharge());
    EXPECT_EQ(gFouEnregistre, QStringLiteral("9"));
}

// Each window keeps its size under its name, and a double-click on its
// background gives back its base size.
TEST_F(RefTest, WindowsKeepTheirSizeAndGetTheirBaseSizeBack)
{
    // Base widths are in twips. Each window is made twice, hence a function that builds it rather
    // than an object.
    struct Cas {
        const char* nom;
        int largeur;
        std::function<FormBase*()> cree;
    } cas[] = {{"FvaduJ", 6390, [] { return new FvaduJ; }},
               {"Fvadu7", 9705, [] { return new Fvadu7; }},
               {"Fvadu71", 9705, [] { return new Fvadu71(QStringLiteral("Les Caves du Port")); }},
               {"FvaduO", 10680, [] { return new FvaduO; }},
               {"FvaduO1", 6780, [] { return new FvaduO1; }},
               {"FvaduG", 9480, [] { return new FvaduG; }}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::unique_ptr<FormBase> f(c.cree());
        f->Load();
        f->show();
        // Widened by 1200 and heightened by 600, so the size kept differs from the base size.
        ui::SetWindowSizeTw(f.get(), c.largeur + 1200, ui::WindowHeightTw(f.get()) + 600);
        f->Unload();
        // Unload stores the width under the window's name and a W: FvaduJW holds 6390 + 1200 =
        // 7590.
        EXPECT_EQ(Setting_Get(gSetting, QString::fromLatin1(c.nom) + "W", QString()).toInt(), c.largeur + 1200);
        // A new window, so the width found after Load comes from the stored setting and not from
        // the old object.
        f.reset(c.cree());
        f->Load();
        f->show();
        EXPECT_EQ(ui::WindowWidthTw(f.get()), c.largeur + 1200);
        // Sent to the window itself at its corner, so no child widget receives the double-click.
        QMouseEvent clic(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(f.get(), &clic);
        EXPECT_EQ(ui::WindowWidthTw(f.get()), c.largeur);
        f->Unload();
    }
}

// F1 in each window opens a page of its own, in each of the three languages.
TEST_F(RefTest, EachWindowHasItsHelpPage)
{
    gModeLib = QStringLiteral("M");
    struct Cas {
        const char* nom;
        std::function<FormBase*()> cree;
    } cas[] = {{"FvaduG", [] { return new FvaduG; }},
               {"FvaduJ", [] { return new FvaduJ; }},
               {"Fvadu7", [] { return new Fvadu7; }},
               {"Fvadu71", [] { return new Fvadu71(QStringLiteral("Les Caves du Port")); }},
               {"FvaduO", [] { return new FvaduO; }},
               {"FvaduO1", [] { return new FvaduO1; }},
               {"Fvadu3", [] { return new Fvadu3; }},
               {"Fvadu32", [] { return new Fvadu32; }},
               {"FvaduF", [] { return new FvaduF; }}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::unique_ptr<FormBase> f(c.cree());
        f->Load();
        // An id of 0 would name no page; the id is the file name in each language's folder.
        ASSERT_NE(f->HelpContextID(), 0);
        for (const char* langue : {"fr", "en", "es"}) {
            // The path is built from language and id, as in help/fr/ followed by the id and .html.
            QFile page(folder->file(QStringLiteral("help/%1/%2.html").arg(QLatin1String(langue)).arg(f->HelpContextID())));
            ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << langue;
            EXPECT_TRUE(page.readAll().contains("<h1>")) << langue;
        }
        f->Unload();
    }
}

// A new type typed and Enter: one question, even when the focus leaving for it
// finishes the edit again; the type made is the one chosen, in the modify
// dialog too, and a type the engine refuses is told, never raised.
TEST_F(RefTest, ANewSupplierTypeIsAskedOnceChosenAndARefusalTold)
{
    const QString fournisseurs =
        QStringLiteral("SELECT group_concat(FouNom || '/' || TFo_Id, '|') FROM Fournisseur");
    Fvadu71 f(QStringLiteral("Les Caves du Port"));
    f.Load();
    f.show();
    f.LTyp->setEditText(QStringLiteral("Web shop"));
    {
        ui::ModalScript script;
        // While the question is open the callback emits editingFinished again, as the focus
        // leaving for the message would. The script holds one answer, so a second question would
        // find none.
        script.message(ui::vbYes, QStringLiteral("Web shop"),
                       [&f](const ui::ModalCall&) { emit f.LTyp->lineEdit()->editingFinished(); });
        f.LTyp->lineEdit()->setFocus();
        // Enter is sent to the line edit itself, the path by which a user finishes typing a type.
        QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(f.LTyp->lineEdit(), &entree);
        EXPECT_TRUE(script.done());
    }
    // One row: the repeated signal did not create the type twice.
    EXPECT_EQ(Valeur("SELECT count(*) FROM TypFou WHERE TFoLib = 'Web shop'").toInt(), 1);
    EXPECT_EQ(f.LTyp->currentText(), QStringLiteral("Web shop"));
    f.OK->click();
    EXPECT_FALSE(f.estCharge());
    // The new type's id must have reached the supplier, which the join checks.
    EXPECT_EQ(Valeur("SELECT T.TFoLib FROM TypFou T JOIN Fournisseur F ON F.TFo_Id = T.TFo_Id "
                     "WHERE F.FouNom = 'Les Caves du Port'")
                  .toString()
                  .trimmed(),
              QStringLiteral("Web shop"));

    const QString avant = Valeur(fournisseurs).toString();
    for (int code : testsupport::CodesRefus()) {
        Fvadu7 g;
        g.Load();
        g.LTyp->setEditText(QStringLiteral("Négociant"));
        // Writes are refused for as long as this object lives, that is until the end of the round.
        // It comes after Load, so the window opens normally.
        testsupport::EcrituresRefusees refus(code);
        ui::ModalScript script;
        // Two modals in order: yes to the creation, then the message that it was not saved.
        script.message(ui::vbYes, QStringLiteral("Négociant")).message(ui::vbOK, QStringLiteral("not saved"));
        EXPECT_NO_THROW(g.Ajouter_TypFou());
        EXPECT_TRUE(script.done()) << testsupport::NomRefus(code).toStdString();
        EXPECT_TRUE(g.estCharge());
        // The text typed stays in the box, so the user can try again.
        EXPECT_EQ(g.LTyp->currentText(), QStringLiteral("Négociant"));
        g.Unload();
    }
    EXPECT_EQ(Valeur("SELECT count(*) FROM TypFou WHERE TFoLib = 'Négociant'").toInt(), 0);
    EXPECT_EQ(Valeur(fournisseurs).toString(), avant);
}

// The saves of the currencies, suppliers and accounts windows under refused
// writes: told once, nothing stored, the window open with what was typed.
TEST_F(RefTest, RefusedWritesOfTheReferenceWindowsStoreNothing)
{
    {
        FvaduJ f;
        f.Load();
        // Filled in once: the same entry must survive the refused attempts and be stored by the
        // one that passes.
        testsupport::SaisitDevise(f, QStringLiteral("XTS"), QStringLiteral("Test money"), QStringLiteral("2"), QStringLiteral("01/01/2020"));
        testsupport::VerifieEcrituresRefusees(
            gFicPath, [](ui::ModalScript&) {}, [&f] { f.Enreg->click(); },
            [&f] {
                EXPECT_TRUE(f.estCharge());
                EXPECT_EQ(f.LDev->text(), QStringLiteral("Test money"));
            });
        // Exactly one row: the refused attempts left nothing behind and the accepted one was
        // stored.
        EXPECT_EQ(Valeur("SELECT count(*) FROM Devise WHERE DevCod = 'XTS'").toInt(), 1);
        f.Unload();
    }
    {
        Fvadu7 f;
        f.Load();
        testsupport::ChoixUtilisateur(f.LTyp, 0);
        f.Nom->setText(QStringLiteral("Chai Neuf"));
        testsupport::VerifieEcrituresRefusees(
            gFicPath, [](ui::ModalScript&) {}, [&f] { f.OK->click(); },
            [&f] {
                EXPECT_TRUE(f.estCharge());
                EXPECT_EQ(f.Nom->text(), QStringLiteral("Chai Neuf"));
            });
        // The successful save closes this dialog, so it needs no Unload here.
        EXPECT_FALSE(f.estCharge());
        EXPECT_EQ(Valeur("SELECT count(*) FROM Fournisseur WHERE FouNom = 'Chai Neuf'").toInt(), 1);
    }
    {
        Fvadu71 f(QStringLiteral("Les Caves du Port"));
        f.Load();
        // Only the town is changed, so a refused write that stored something would show in it.
        f.Vil->setText(QStringLiteral("Niort"));
        testsupport::VerifieEcrituresRefusees(
            gFicPath, [](ui::ModalScript&) {}, [&f] { f.OK->click(); },
            [&f] {
                EXPECT_TRUE(f.estCharge());
                EXPECT_EQ(f.Vil->text(), QStringLiteral("Niort"));
            });
        EXPECT_EQ(
            Valeur("SELECT FouVil FROM Fournisseur WHERE FouNom = 'Les Caves du Port'").toString().trimmed(),
            QStringLiteral("Niort"));
    }
    {
        FvaduG* f = FvaduG::Ouvre(nullptr);
        f->LCli->setCurrentIndex(f->LCli->findText(QStringLiteral("Durand"), Qt::MatchStartsWith));
        f->LCli_Click();
        // The euro is the account's own currency in the sample, so the save concerns the address
        // and not a conversion.
        f->LMon->setCurrentIndex(
            f->LMon->findText(Valeur("SELECT DevLib FROM Devise WHERE DevCod = 'EUR'").toString().trimmed()));
        f->LMon_Click();
        f->CAdr->setText(QStringLiteral("2 quai Neuf"));
        testsupport::VerifieEcrituresRefusees(
            gFicPath, [](ui::ModalScript&) {}, [f] { f->CreCli_Click(); },
            [f] {
                EXPECT_TRUE(f->estCharge());
                EXPECT_EQ(f->CAdr->text(), QStringLiteral("2 quai Neuf"));
            });
        // The address sits in the owner's row; finding it proves that the last attempt went
        // through.
        EXPECT_EQ(Valeur("SELECT Adr1 FROM Client WHERE Nom = 'Durand'").toString().trimmed(),
                  QStringLiteral("2 quai Neuf"));
        f->close();
    }
}

class Fvadu71Test : public RefTest {};

TEST_F(Fvadu71Test, RenamingASupplierKeepsItsId)
{
    // The id is noted before the rename, as the row can no longer be found by its old name
    // afterwards.
    const int id = Valeur("SELECT Fou_Id FROM Fournisseur WHERE FouNom = 'Les Caves du Port'").toInt();
    Fvadu71 f(QStringLiteral("Les Caves du Port"));
    f.Load();
    EXPECT_EQ(f.Vil->text(), QStringLiteral("La Rochelle"));
    f.Nom->setText(QStringLiteral("Caves du Port"));
    f.OK->click();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT FouNom FROM Fournisseur WHERE Fou_Id = %1").arg(id)).toString().trimmed(),
              QStringLiteral("Caves du Port"));

    // A rename onto another supplier's name, in any case, is refused: nothing written.
    const QString fournisseurs = QStringLiteral("SELECT group_concat(Fou_Id || '/' || FouNom, '|') FROM Fournisseur");
    const QString avant = Valeur(fournisseurs).toString();
    // Built on the new name, the one the supplier now has.
    Fvadu71 h(QStringLiteral("Caves du Port"));
    h.Load();
    // The same name as another supplier apart from its capitals, which must be enough to refuse.
    // The message gives that supplier's stored spelling.
    h.Nom->setText(QStringLiteral("vinothèque BELLECOUR"));
    {
        ui::ModalScript script;
        script.message(ui::vbOK, QStringLiteral("Vinothèque Bellecour"));
        h.OK->click();
        EXPECT_TRUE(script.done());
    }
    // The refused dialog stays open, and the ids and names joined before and after are equal.
    EXPECT_TRUE(h.estCharge());
    EXPECT_EQ(Valeur(fournisseurs).toString(), avant);
    h.Unload();

    // A supplier gone when the dialog loads: OK writes nothing.
    Fvadu71 g(QStringLiteral("Personne"));
    g.Load();
    g.LTyp->setCurrentIndex(0);
    g.Nom->setText(QStringLiteral("Quelqu'un"));
    g.OK->click();
    EXPECT_EQ(Valeur("SELECT count(*) FROM Fournisseur WHERE FouNom = 'Quelqu#un'").toInt(), 0);
}

// The modify dialog and the supplier card show the stored fields trimmed, and the supplier's type.
TEST_F(RefTest, BothSupplierWindowsShowTheStoredCard)
{
    // The seven fields travel in one string. If a field were NULL the whole would be NULL, and the
    // size check below would stop the test before an index is used.
    const QStringList stocke =
        Valeur("SELECT trim(FouAdr) || '|' || trim(FouCPo) || '|' || trim(FouVil) || '|' || trim(FouTel) || "
               "'|' || "
               "trim(FouFax) || '|' || trim(FouObs) || '|' || trim(TFoLib) FROM Fournisseur "
               "JOIN TypFou ON TypFou.TFo_Id = Fournisseur.TFo_Id WHERE FouNom = 'Les Caves du Port'")
            .toString()
            .split(u'|');
    ASSERT_EQ(stocke.size(), 7);
    // Address and type must hold something, or the comparisons could succeed on blanks alone.
    ASSERT_FALSE(stocke[0].isEmpty());
    ASSERT_FALSE(stocke[6].isEmpty());
    // A generic lambda, as the two windows are different classes whose fields have the same names.
    auto carte = [](auto& f) {
        return QStringList{f.Adr->text(), f.CPo->text(), f.Vil->text(),
                           f.Tel->text(), f.Fax->text(), f.Obs->text()};
    };

    Fvadu71 modif(QStringLiteral("Les Caves du Port"));
    modif.Load();
    EXPECT_EQ(carte(modif), stocke.mid(0, 6));
    EXPECT_EQ(modif.LTyp->currentText(), stocke[6]);
    modif.Unload();

    const int id = Valeur("SELECT Fou_Id FROM Fournisseur WHERE FouNom = 'Les Caves du Port'").toInt();
    FvaduO* f = FvaduO::Ouvre(nullptr, id);
    EXPECT_EQ(carte(*f), stocke.mid(0, 6));
    // In this window Nom shows the supplier's type, the seventh value, and not his name.
    EXPECT_EQ(f->Nom->text(), stocke[6]);
    f->close();
}

class FvaduOTest : public RefTest {};

TEST_F(FvaduOTest, PurchasesOfASupplierNewestFirstWithTotals)
{
    const int id = Valeur("SELECT Fou_Id FROM Fournisseur WHERE FouNom = 'Les Caves du Port'").toInt();
    FvaduO* f = FvaduO::Ouvre(nullptr, id);
    ASSERT_EQ(f->LFou->currentText(), QStringLiteral("Les Caves du Port"));
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 7);
    QTreeWidgetItem* premier = f->ListView1->topLevelItem(0);
    // The columns are date, bottles and amount. The date starts with two blanks, part of the text
    // expected; 12 bottles for 144.00 make 12.00 each.
    EXPECT_EQ(premier->text(0), QStringLiteral("  16/03/2024"));
    EXPECT_EQ(premier->text(1), QStringLiteral("12"));
    EXPECT_EQ(premier->text(2), QStringLiteral("144.00"));
    EXPECT_EQ(f->Label7->text(), QStringLiteral("51"));
    EXPECT_EQ(f->Label8->text(), QStringLiteral("1581.00  €"));
    f->close();
}

class FvaduO1Test : public RefTest {};

// A purchase clicked in the supplier's list: its bottles and wine.
TEST_F(FvaduO1Test, APurchaseDescribesItsBottlesAndWine)
{
    const int id = Valeur("SELECT Fou_Id FROM Fournisseur WHERE FouNom = 'Les Caves du Port'").toInt();
    FvaduO* f = FvaduO::Ouvre(nullptr, id);
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 7);
    QTreeWidgetItem* premier = f->ListView1->topLevelItem(0);
    ui::ModalScript script;
    QString description;
    // The callback receives a plain QWidget, hence the cast to reach the label. The text is copied
    // out, so that it can be checked once the window is gone.
    script.window(QStringLiteral("FvaduO1"), [&description](QWidget* w) {
        description = static_cast<FvaduO1*>(w)->Label3->text();
    });
    // The handler works on the current item, so the row is made current before it is called.
    f->ListView1->setCurrentItem(premier);
    f->ListView1_Click();
    // The first line gives count, containers and wine; the 12 is the number of bottles in the
    // list's first row.
    EXPECT_TRUE(description.startsWith(QStringLiteral("12 Bottles Chateau Moulin de Peyrac\n")))
        << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("Bordeaux supérieur Red 2020")));
    f->close();
}

// A unit price wider than its field in a purchase line still counts whole.
TEST_F(FvaduOTest, APurchaseAmountUsesTheWholeUnitPrice)
{
    // The purchases are cut down to one, so that the total and the single line must show the same
    // amount.
    const int id = Valeur("SELECT Fou_Id FROM Fournisseur WHERE FouNom = 'Les Caves du Port'").toInt();
    const int cli = Valeur("SELECT Cli_Id FROM Client WHERE Prénom = 'Claire'").toInt();
    {
        adodb::Connection c;
        c.Open(gFicPath);
        // Keeps Claire's latest purchase from this supplier, the one with the highest MvE_Id.
        c.Execute(QStringLiteral("DELETE FROM Entree WHERE Fou_Id = ? AND Cli_Id = ? AND MvE_Id <> "
                                 "(SELECT max(MvE_Id) FROM Entree WHERE Fou_Id = ? AND Cli_Id = ?)"),
                  {id, cli, id, cli});
        // 2 bottles at 123456.78 make 246913.56. A price cut to a narrower field would give
        // another amount.
        c.Execute(QStringLiteral("UPDATE Entree SET QtéCnt = 2, PrixUn = 123456.78 WHERE Fou_Id = ? AND Cli_Id = ?"),
                  {id, cli});
    }
    // Walks the owners until Claire is the current one or the end is reached; the steps are in the
    // loop's header, so its body is empty.
    for (Client_MoveFirst(gClient); gEtatClient.Fin == 0 && gClient.Cli_Id != cli; Client_MoveNext(gClient)) {
    }
    // Her currency is loaded by hand, since the owner was not changed through the accounts window;
    // the total is shown with its sign.
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    FvaduO* f = FvaduO::Ouvre(nullptr, id);
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(f->ListView1->topLevelItem(0)->text(2), QStringLiteral("246913.56"));
    EXPECT_EQ(f->Label7->text(), QStringLiteral("2"));
    EXPECT_EQ(f->Label8->text(), QStringLiteral("246913.56  €"));
    f->close();
}

}  // namespace

#include <QtWidgets/QComboBox>

#include "db/access/Entree.h"
#include "ui/main/Commandes.h"
#include "db/access/Comptes.h"
#include "ui/refdata/FvaduG.h"

namespace {

// Without decimals the result is rounded to a whole number: 11.50 × 160.5 = 1845.75 gives 1846.
// With decimals it has two: 37.65 × 1.08 = 40.662 gives 40.66. The last row shows that the price
// is rounded before it is converted: 10.004 becomes 10.00 and then 15.00, whereas 10.004 × 1.5 =
// 15.006 would give 15.01.
TEST(ConversionTest, PricesFollowTheRateAndTheDecimalsOfTheNewCurrency)
{
    // A plain test without the fixture, so it sets the separators itself.
    vb::setSeparators(u'.', u',');
    struct Cas {
        double prixUE;
        const char* code;
        double taux;
        bool decim;
        double attendu;
    } cas[] = {{62.00, "JPY", 160.5, false, 9951},    {11.50, "JPY", 160.5, false, 1846},
               {44.71, "JPY", 160.5, false, 7176},    {62.00, "GBP", 0.85, true, 52.70},
               {37.65, "USD", 1.08, true, 40.66},     {37.65, "EUR", 1, true, 37.65},
               {10.00, "IDR", 17250.5, false, 172505}, {10.004, "CHF", 1.5, true, 15.00}};
    for (const Cas& c : cas) {
        Rec_Devise d;
        d.DevCod = QString::fromLatin1(c.code);
        d.Taux = c.taux;
        d.Decim = c.decim;
        EXPECT_DOUBLE_EQ(PrixConverti(c.prixUE, d), c.attendu) << c.prixUE << ' ' << c.code;
    }
}

class FvaduGTest : public RefTest {};

// The owner made current in the accounts window is named as the opening
// names him, in the entry and exit windows' owner line too.
TEST_F(FvaduGTest, TheOwnerChosenIsNamedAsAtTheOpening)
{
    for (const char* langue : {"English", "French"}) {
        SCOPED_TRACE(langue);
        // The language changes before the window opens, and the expected text, DeuxPoints
        // included, is built under the same language.
        gFicLang = folder->file(QString::fromLatin1(langue) + QStringLiteral(".lang"));
        FvaduG* f = OuvreCompte("Durand");
        // Makes Durand the current owner, which rewrites gTitreCli.
        f->ValCli_Click();
        const QString attendu =
            QString::fromUtf8(QByteArray(langue) == "English" ? "Owner" : "Propriétaire") + DeuxPoints() +
            QStringLiteral(" Durand ");
        EXPECT_TRUE(gTitreCli.startsWith(attendu)) << gTitreCli.toStdString();
    }
}

// Of two rows of one currency, the one chosen converts the prices, and the
// question names its rate and its date.
TEST_F(FvaduGTest, AnAccountMovesAtTheRateOfTheRowChosen)
{
    // Kept open to prepare the rows and to read the results, beside the connection used by the
    // window.
    adodb::Connection c;
    c.Open(gFicPath);
    c.Execute(QStringLiteral("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) "
                             "VALUES ('Swiss franc 2026', 'CHF', 0.5, -1, '20260101', 'x')"));
    // The first stock line with a price above zero: a price of 0 would be the same at any rate.
    const QVariantList ligne = c.Query(QStringLiteral("SELECT Sol_Id, PrixUE FROM Solde WHERE Cli_Id = 1 AND "
                                                      "PrixUE > 0 ORDER BY Sol_Id LIMIT 1"))
                                   .at(0);
    auto compte = [] { return OuvreCompte("Durand"); };
    // The owner is made current first; the currency is changed in a window opened afterwards.
    compte()->ValCli_Click();
    FvaduG* f = compte();
    // Beside the sample's franc: each row shows its date of effect.
    f->LMon->setCurrentIndex(f->LMon->findText(QStringLiteral("Swiss franc 2026 (01/01/2026)")));
    // Also checks the text of the list: with two rows for the franc, the date in brackets tells
    // them apart.
    ASSERT_GE(f->LMon->currentIndex(), 0);
    f->LMon_Click();
    {
        ui::ModalScript script;
        // The question must give rate, code, label and date of the row chosen, which the sample's
        // own franc would not match.
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("FVaduG2000mes"), {{"|1", "0.50"},
                                                                               {"|2", "CHF"},
                                                                               {"|3", "Swiss franc 2026"},
                                                                               {"|4", "01/01/2026"}}));
        f->CreCli_Click();
        EXPECT_TRUE(script.done());
    }
    f->close();
    // The new price is the euro price times 0.5, rounded to two decimals, and not the former price
    // converted.
    EXPECT_DOUBLE_EQ(c.Scalar(QStringLiteral("SELECT PrixUn FROM Solde WHERE Sol_Id = ?"), {ligne[0]}).toDouble(),
                     vb::RoundAway(ligne[1].toDouble() * 0.5, 2));
    // Joined by the row's id: both francs have the code CHF, so the label shows which row the
    // account now points to.
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT D.DevLib FROM Client C JOIN Devise D ON D.Dev_Id = C.Monnaie "
                                      "WHERE C.Cli_Id = 1"))
                  .toString()
                  .trimmed(),
              QStringLiteral("Swiss franc 2026"));
}

// An owner's account moves to another currency: its prices follow, the
// other owner's stay, and a failure part-way leaves everything as it was.
TEST_F(FvaduGTest, AccountCurrencyChangeConvertsTheOwnersPricesInOneTransaction)
{
    adodb::Connection c;
    c.Open(gFicPath);
    c.Execute(QStringLiteral("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) "
                             "VALUES ('Rupiah test', 'IDR', 17250.5, 0, '00000000', 'x')"));
    // Every price of an owner: entries, exits and stock lines.
    auto prix = [&c](int cli) {
        // One text for the three tables: pairs of euro price and account price, sorted so that the
        // order of the rows has no effect. Equal texts mean that no price moved.
        QString t;
        for (const char* table : {"Entree", "Sortie", "Solde"})
            t += c.Scalar(QStringLiteral("SELECT group_concat(PrixUE || '>' || PrixUn, '|') FROM "
                                         "(SELECT PrixUE, PrixUn FROM %1 WHERE Cli_Id = ? ORDER BY 1, 2)")
                              .arg(table),
                          {cli})
                     .toString() +
                 u'\n';
        return t;
    };
    auto compte = &OuvreCompte;
    auto change = [this, &compte](const char* nom, const char* devise, bool oui) {
        // The save is tried on the current owner, so another one is made current first; when the
        // right one already is, the step is skipped.
        if (gClient.Cli_Id != gCliId || !gClient.Nom.str().startsWith(QLatin1String(nom)))
            compte(nom)->ValCli_Click();  // made current first
        FvaduG* f = compte(nom);
        f->LMon->setCurrentIndex(f->LMon->findText(QString::fromLatin1(devise)));
        f->LMon_Click();
        // Noted after the choice and before the save, to check that answering no leaves the title
        // alone.
        const QString titre = f->windowTitle();
        ui::ModalScript script;
        script.message(oui ? ui::vbYes : ui::vbNo, Lire_Lang(QStringLiteral("FVaduG0604mes")));
        // When the trigger is in place the yes is followed by the error window. Its comment names
        // the exits, so the failure came at the step intended.
        if (oui && failure)
            script.window(QStringLiteral("Fvadu20"), [](QWidget* w) {
                EXPECT_EQ(gErreur.Comment, QStringLiteral("Changement Devise Sorties"));
                w->close();
            });
        f->CreCli_Click();
        EXPECT_TRUE(script.done());
        if (!oui) {
            EXPECT_EQ(f->windowTitle(), titre);  // the window as before the save
        }
        f->close();
    };
    const QString monnaie = QStringLiteral("SELECT D.DevCod FROM Client C JOIN Devise D ON D.Dev_Id = C.Monnaie "
                                           "WHERE C.Cli_Id = ?");
    // Owner 1's prices before anything, the reference for the refusal and for the failure.
    const QString claire = prix(1);

    // No: nothing of the save stays.
    change("Durand", "Japanese yen", false);
    EXPECT_EQ(c.Scalar(monnaie, {1}).toString(), QStringLiteral("EUR"));
    EXPECT_EQ(prix(1), claire);
    // A failure at the tenth exit rolls everything back.
    c.Execute(QStringLiteral("CREATE TRIGGER panne BEFORE UPDATE OF PrixUn ON Sortie WHEN new.MvS_Id = "
                             "(SELECT MvS_Id FROM Sortie WHERE Cli_Id = 1 ORDER BY MvS_Id LIMIT 1 OFFSET 9) "
                             "BEGIN SELECT RAISE(ABORT, 'disk failure'); END"));
    // The trigger is created in the file and not as a temporary one, because it has to act on the
    // window's connection. OFFSET 9 passes over nine exits, so earlier updates exist to be rolled
    // back.
    failure = true;
    change("Durand", "Japanese yen", true);
    // The nine exits already converted must be back as well, and the account still in euros.
    EXPECT_EQ(prix(1), claire);
    EXPECT_EQ(c.Scalar(monnaie, {1}).toString(), QStringLiteral("EUR"));
    c.Execute(QStringLiteral("DROP TRIGGER panne"));
    failure = false;

    // The steps follow each other on the same accounts, each starting from the currency left by
    // the one before. attendus pairs a euro price with the account price expected.
    struct Etape {
        const char* nom;
        int cli, autre;
        const char *devise, *code;
        std::vector<std::pair<double, double>> attendus;  // an entry's PrixUE, then its PrixUn
    } etapes[] = {
        {"Durand", 1, 2, "Japanese yen", "JPY", {{62.00, 9951}, {11.50, 1846}, {44.71, 7176}}},
        {"Durand", 1, 2, "Pound sterling", "GBP", {{62.00, 52.70}, {44.71, 38.00}}},
        {"Hughes", 2, 1, "US dollar", "USD", {{37.65, 40.66}}},
        {"Hughes", 2, 1, "Euro", "EUR", {{37.65, 37.65}}},
        {"Hughes", 2, 1, "Rupiah test", "IDR", {{37.65, 649481}}},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.code);
        // The other owner's prices just before the change, compared again at the end of the step.
        const QString autre = prix(e.autre);
        change(e.nom, e.devise, true);
        EXPECT_EQ(c.Scalar(monnaie, {e.cli}).toString(), QString::fromLatin1(e.code));
        // Prices are converted from the euro price each time, so roundings do not add up: after
        // the yen, 44.71 × 0.85 = 38.0035 gives 38.00, and going back to the euro gives 37.65
        // exactly. For the rupiah, 37.65 × 17250.5 = 649481.325 gives 649481.
        for (const auto& [ue, un] : e.attendus)
            EXPECT_DOUBLE_EQ(c.Scalar(QStringLiteral("SELECT PrixUn FROM Entree WHERE Cli_Id = ? AND "
                                                     "abs(PrixUE - ?) < 0.001"),
                                      {e.cli, ue})
                                 .toDouble(),
                             un)
                << ue;
        // Every row of the owner follows the rate of the currency's row.
        Rec_Devise d;
        const auto ligne = c.Query(QStringLiteral("SELECT Taux, Decim FROM Devise WHERE DevCod = ?"),
                                   {QString::fromLatin1(e.code)});
        d.DevCod = QString::fromLatin1(e.code);
        d.Taux = ligne.at(0).at(0).toDouble();
        // The flag is stored as -1 or 0, so a value other than 0 counts as true.
        d.Decim = ligne.at(0).at(1).toInt() != 0;
        for (const char* table : {"Entree", "Sortie", "Solde"})
            for (const QVariantList& r :
                 c.Query(QStringLiteral("SELECT PrixUE, PrixUn FROM %1 WHERE Cli_Id = ?").arg(table), {e.cli}))
                EXPECT_DOUBLE_EQ(r.at(1).toDouble(), PrixConverti(r.at(0).toDouble(), d)) << table;
        EXPECT_EQ(prix(e.autre), autre);
    }
}

// An account moves to a currency whose stored rate cannot convert (0 or
// below, from a file made elsewhere): refused, naming the rate, every price
// and the account as they were. A rate of 11 decimals converts with all of them.
TEST_F(FvaduGTest, AccountCurrencyChangeAtRatesOfZeroBelowZeroAndElevenDecimals)
{
    adodb::Connection c;
    c.Open(gFicPath);
    c.Execute(QStringLiteral("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) "
                             "VALUES ('Test units', 'XTS', 0, -1, '00000000', 'x')"));
    // The same snapshot as in the test before, for owner 1 only.
    auto prix = [&c] {
        QString t;
        for (const char* table : {"Entree", "Sortie", "Solde"})
            t += c.Scalar(QStringLiteral("SELECT group_concat(PrixUE || '>' || PrixUn, '|') FROM "
                                         "(SELECT PrixUE, PrixUn FROM %1 WHERE Cli_Id = 1 ORDER BY 1, 2)")
                              .arg(table))
                     .toString();
        return t;
    };
    const QString monnaie =
        QStringLiteral("SELECT D.DevCod FROM Client C JOIN Devise D ON D.Dev_Id = C.Monnaie WHERE C.Cli_Id = 1");
    auto compte = [] { return OuvreCompte("Durand"); };
    compte()->ValCli_Click();
    const QString claire = prix();
    // The rate that converts comes last: it changes the account's currency, and the two refusals
    // before it expect the euro.
    const struct {
        double taux;
        const char* affiche;  // as the message or the question names it
        bool converti;
    } cas[] = {{0, "0.00", false}, {-160.5, "-160.50", false}, {0.00012345678, "0.00012345678", true}};
    for (const auto& t : cas) {
        SCOPED_TRACE(t.affiche);
        // One row is reused with a new rate in each round, before the window opens and reads it.
        c.Execute(QStringLiteral("UPDATE Devise SET Taux = ? WHERE DevCod = 'XTS'"), {t.taux});
        FvaduG* f = compte();
        f->LMon->setCurrentIndex(f->LMon->findText(QStringLiteral("Test units")));
        ASSERT_GE(f->LMon->currentIndex(), 0);
        f->LMon_Click();
        {
            ui::ModalScript script;
            // A usable rate brings the question, with its eleven decimals written out. The others
            // bring a refusal with code, label and rate, to which OK is the sole answer.
            if (t.converti)
                script.message(ui::vbYes, QStringLiteral("= %1 XTS").arg(QLatin1String(t.affiche)));
            else
                script.message(ui::vbOK, Lire_Lang(QStringLiteral("FVaduG2002mes"), {{"|1", "XTS"},
                                                                                      {"|2", "Test units"},
                                                                                      {"|3", t.affiche}}));
            f->CreCli_Click();
            EXPECT_TRUE(script.done());
        }
        f->close();
        if (!t.converti) {
            EXPECT_EQ(prix(), claire);
            EXPECT_EQ(c.Scalar(monnaie).toString(), QStringLiteral("EUR"));
            // After a refusal there are no converted prices to check.
            continue;
        }
        EXPECT_EQ(c.Scalar(monnaie).toString(), QStringLiteral("XTS"));
        // The result has two decimals, the rate keeps its eleven: 62.00 × 0.00012345678 = 0.00765
        // becomes 0.01, and 11.50 becomes 0.00.
        for (const char* table : {"Entree", "Sortie", "Solde"})
            for (const QVariantList& r :
                 c.Query(QStringLiteral("SELECT PrixUE, PrixUn FROM %1 WHERE Cli_Id = 1").arg(table)))
                EXPECT_DOUBLE_EQ(r.at(1).toDouble(), vb::RoundAway(r.at(0).toDouble() * t.taux, 2)) << table;
    }
}

// A rate is shown with every decimal it has, and a row saved again without a
// new rate typed keeps the rate stored; a rate typed replaces it.
TEST_F(FvaduJTest, ARateKeepsItsDecimalsWhenItsRowIsSavedAgain)
{
    adodb::Connection c;
    c.Open(gFicPath);
    // The display has at least two decimals, as 17250.50, and up to fifteen significant digits, as
    // for a third.
    const struct {
        double taux;
        const char* affiche;
    } cas[] = {{0.00012345678, "0.00012345678"}, {1.0 / 3, "0.333333333333333"}, {17250.5, "17250.50"}};
    for (const auto& t : cas) {
        SCOPED_TRACE(t.affiche);
        // The row of the previous round is removed, so that the list and the queries find a single
        // XTS.
        c.Execute(QStringLiteral("DELETE FROM Devise WHERE DevCod = 'XTS'"));
        c.Execute(QStringLiteral("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) "
                                 "VALUES ('Test units', 'XTS', ?, -1, '00000000', 'x')"),
                  {t.taux});
        FvaduJ f;
        f.Load();
        const int i = f.CDev->findText(QStringLiteral("XTS"));
        ASSERT_GE(i, 0);
        f.CDev->setCurrentIndex(i);
        emit f.CDev->activated(i);
        EXPECT_EQ(f.Taux->text().toStdString(), t.affiche);
        // The label changes and the rate box is left alone, which is the case where the stored
        // rate must be kept.
        f.LDev->setText(QStringLiteral("Test units renamed"));
        f.Enreg->click();
        // An exact comparison on purpose: 0.333333333333333 read back from the box is not the
        // double 1/3, so the save must not take its rate from the text shown.
        EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Taux FROM Devise WHERE DevCod = 'XTS'")).toDouble(), t.taux);
        EXPECT_EQ(c.Scalar(QStringLiteral("SELECT trim(DevLib) FROM Devise WHERE DevCod = 'XTS'")).toString(),
                  QStringLiteral("Test units renamed"));
        f.Unload();
    }
    // Typed, on a comma desktop, the rate is the one typed.
    vb::setSeparators(u',', u' ');
    FvaduJ f;
    f.Load();
    const int i = f.CDev->findText(QStringLiteral("XTS"));
    f.CDev->setCurrentIndex(i);
    emit f.CDev->activated(i);
    // The row left by the last round, shown with a comma now that it is the decimal mark.
    EXPECT_EQ(f.Taux->text(), QStringLiteral("17250,50"));
    f.Taux->setText(QStringLiteral("0,00012345678"));
    f.Enreg->click();
    // A rate typed does replace the stored one, with its eleven decimals intact.
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Taux FROM Devise WHERE DevCod = 'XTS'")).toDouble(), 0.00012345678);
    f.Unload();
    // The separators are global to the process, so they are put back to the values the fixture
    // uses.
    vb::setSeparators(u'.', u',');
}

}  // namespace
