// Consultation windows on the sample cellar: movements laid out, the stock
// sheet, notes and labels.
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include "ConsultTest.h"
#include "SauvegardeAilleurs.h"
#include "platform/ui/Modal.h"
#include "base/Messages.h"
#include "db/TableSet.h"

namespace {

using namespace consultation;

// Three listings are checked here: the movements of one stock line, the same movements as sortable
// texts, and a wine's whole history as longer texts. The texts have fixed columns, so comparing
// them as strings gives the order wanted.
TEST_F(ConsultTest, FillsLayMovementsOut)
{
    gSolde.Sol_Id = Ligne("Haut-Pradelles", "2016");
    ASSERT_NE(gSolde.Sol_Id, 0);
    // ListeMvtDetail takes no argument: it works from the stock line held in gSolde, so the record
    // has to be found before the call.
    Solde_FindById(gSolde);
    const std::vector<MouvementDetail> d = ListeMvtDetail();
    ASSERT_EQ(d.size(), 2u);
    const double jan14 = vb::DateSerial(2023, 1, 14);
    // Six bottles came in at 62 on 14 January 2023 and one went out, which leaves the 5 the stock
    // sheet shows for this line. The date is compared as a whole day number, hence the cast from
    // the double that DateSerial gives.
    EXPECT_EQ(d[0], (MouvementDetail{int32_t(jan14), true, 6, 62}));
    EXPECT_FALSE(d[1].entree);
    EXPECT_EQ(d[1].quantite, 1);
    ListeTriee l;

    ListeMvtDates(l);
    // The key is 8 characters of date as yyyymmdd, the letter of the movement, then 8 more. Those
    // last 8 are taken from the text itself, so this line checks the first 9 and the next one the
    // length: 8 + 1 + 8 = 17.
    EXPECT_EQ(l.texts[0], QStringLiteral("20230114E") + l.texts[0].right(8));
    EXPECT_EQ(l.texts[0].size(), 17);

    // The whole history of a wine, every vintage: by vintage, then date.
    Rec_Selection sel;
    sel.Cli_Id = gCliId;
    sel.Cat_Id = gSolde.Cat_Id;
    sel.App_Id =
        Valeur("SELECT App_Id FROM Solde WHERE Sol_Id = ?", {Ligne("Delorme-Aubry Brut Réserve", ".")})
            .toInt();
    sel.Cru_Id =
        Valeur("SELECT Cru_Id FROM Solde WHERE Sol_Id = ?", {Ligne("Delorme-Aubry Brut Réserve", ".")})
            .toInt();
    sel.Cat_Id =
        Valeur("SELECT Cat_Id FROM Solde WHERE Sol_Id = ?", {Ligne("Delorme-Aubry Brut Réserve", ".")})
            .toInt();
    // A vintage of -1 asks for the history across vintages, while the other keys keep it to one
    // wine of one owner.
    sel.Mil_Id = -1;
    ListeHistoVin(l, sel);
    ASSERT_FALSE(l.texts.isEmpty());
    // The 28 characters are 4 of vintage, 8 of container, 8 of date, 1 letter and 7 digits, as in
    // the hand-written texts at the end of this test.
    for (const QString& t : l.texts)
        EXPECT_EQ(t.size(), 28) << t.toStdString();
    // A vintage shorter than four characters is padded, so that the container and the date stay in
    // their columns and still sort correctly.
    EXPECT_TRUE(l.texts[0].startsWith(QStringLiteral(".   "))) << l.texts[0].toStdString();
    EXPECT_TRUE(std::is_sorted(l.texts.begin(), l.texts.end(), [](const QString& a, const QString& b) {
        return ListeTriee::Compare(a, b) < 0;
    }));
    // Same day: the entry sorts first.
    ListeTriee t;
    // The exit goes in first and has the lower number, 1 against 9. The entry can therefore come
    // out on top only if AddItem sorts and the letter, at position 20, counts before the digits
    // after it.
    t.AddItem(QStringLiteral("2016BTL     20240101S0000001"));
    t.AddItem(QStringLiteral("2016BTL     20240101E0000009"));
    EXPECT_EQ(t.texts[0].mid(20, 1), QStringLiteral("E"));
}

// The steps build on one another: what one of them stores is what the next is checked against, so
// moving a step changes the values expected further down. Typing a whole value raises the question
// about saving at once, without leaving the box.
TEST_F(Fvadu41Test, StockSheetOpensOnTheLineAndEditsTheDrinkingWindow)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    Selectionne(sol);
    Fvadu4 f(true);
    f.Load();
    for (QComboBox* c : {f.LPays, f.LTer, f.LApp, f.LCru, f.LCat, f.LMil, f.LCnt})
        EXPECT_GE(c->currentIndex(), 0) << c->objectName().toStdString();
    EXPECT_EQ(f.Etiquette10->text(), QStringLiteral("5"));
    EXPECT_EQ(f.Etiquette14->text(), QStringLiteral("62.00"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("€"));
    EXPECT_EQ(f.Apres->text(), QStringLiteral("01/2026"));
    EXPECT_EQ(f.Avant->text(), QStringLiteral("12/2040"));
    EXPECT_EQ(f.Garde->text(), QStringLiteral("2030"));
    // Both peak years come from one column, MntOri, with the first year before the decimal point
    // and the last after it: 2030.2036 shows as 2030 and 2036.
    EXPECT_EQ(f.Apo1->text(), QStringLiteral("2030"));
    EXPECT_EQ(f.Apo2->text(), QStringLiteral("2036"));
    EXPECT_EQ(f.LRng->currentText().trimmed(), QStringLiteral("Main rack"));
    ASSERT_EQ(f.LC->count(), 5);
    EXPECT_EQ(f.LC->itemText(0), QStringLiteral("A, 2"));
    EXPECT_EQ(f.LC->itemText(4), QStringLiteral("A, 6"));
    EXPECT_EQ(f.Classement->text().trimmed(), QStringLiteral("Grand cru classé"));
    EXPECT_EQ(f.LFou->currentText(), QStringLiteral("Les Caves du Port 17000 La Rochelle"));
    EXPECT_TRUE(f.Garde->isEnabled());

    // The columns this first save must leave alone are joined into one text, so that a single
    // comparison afterwards shows whether one of them moved.
    const QString avant =
        Valeur("SELECT Apres || '|' || Avant || '|' || MntOri || '|' || QtéCnt FROM Solde WHERE "
               "Sol_Id = ?",
               {sol})
            .toString();
    {
        // The script has to exist before the text is set, because the question comes up inside
        // setText. Its block ends before the next script is made.
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu41") + "2200mes"));
        f.Garde->setText(QStringLiteral("2031"));
        EXPECT_TRUE(script.done());
    }
    // The year in Garde is stored in QtéCnd, whatever the column's name suggests; the bottle count
    // is QtéCnt.
    EXPECT_EQ(Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {sol}).toInt(), 2031);
    EXPECT_EQ(
        Valeur("SELECT Apres || '|' || Avant || '|' || MntOri || '|' || QtéCnt FROM Solde WHERE Sol_Id = ?",
               {sol})
            .toString(),
        avant);
    EXPECT_EQ(gModifBase, QStringLiteral("1"));
    {
        // Answering No puts back the year saved just before, 2031, and not the 2030 the sheet
        // opened with.
        ui::ModalScript script;
        script.message(ui::vbNo);
        f.Garde->setText(QStringLiteral("2040"));
    }
    EXPECT_EQ(f.Garde->text(), QStringLiteral("2031"));
    EXPECT_EQ(Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {sol}).toInt(), 2031);
    // Incomplete or impossible months, short or out-of-range years: refused, field restored.
    const struct {
        QLineEdit* champ;
        const char* texte;
    } refus[] = {{f.Apres, "12/20__"}, {f.Apres, "13/2026"}, {f.Avant, "00/2030"}, {f.Apo1, "1800"}};
    for (const auto& r : refus) {
        // The text is noted before typing because a refusal must bring back exactly this, mask
        // included for the month boxes.
        const QString avantTexte = r.champ->text();
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Fvadu410358mes")).left(20));
        r.champ->setText(QString::fromLatin1(r.texte));
        // Setting the text from code moves no focus, so the handler for leaving the box is called
        // by hand. One answer is queued for the typing and the leaving together.
        f.Champ_LostFocus(r.champ);
        EXPECT_TRUE(script.done()) << r.texte;
        EXPECT_EQ(r.champ->text(), avantTexte) << r.texte;
    }
    // The text kept earlier has a fourth part, the bottle count, which this query does not read.
    // Parts 0 to 2 of 202601|204012|2030.2036|5 are 202601|204012|2030.2036.
    EXPECT_EQ(
        Valeur("SELECT Apres || '|' || Avant || '|' || MntOri FROM Solde WHERE Sol_Id = ?", {sol}).toString(),
        avant.section(u'|', 0, 2));
    // Peaks: 2012 then 2018 stores 2012.2018.
    {
        ui::ModalScript script;
        // Two answers are needed, as each year is saved on its own: 2030.2036 becomes 2012.2036,
        // then 2012.2018. The first year must be typed first, since 2018 against a stored start of
        // 2030 would be refused.
        script.message(ui::vbYes).message(ui::vbYes);
        f.Apo1->setText(QStringLiteral("2012"));
        f.Apo2->setText(QStringLiteral("2018"));
        EXPECT_TRUE(script.done());
    }
    // MntOri is read as a floating-point number, so it is compared with a tolerance. One year more
    // in the last peak changes it by 0.0001, far above 1e-9.
    EXPECT_NEAR(Valeur("SELECT MntOri FROM Solde WHERE Sol_Id = ?", {sol}).toDouble(), 2012.2018, 1e-9);
    // A complete month is stored as yyyymm.
    {
        ui::ModalScript script;
        script.message(ui::vbYes);
        f.Apres->setText(QStringLiteral("03/2027"));
        f.Champ_LostFocus(f.Apres);
    }
    // The month is stored as year times 100 plus month: 2027 * 100 + 3 = 202703.
    EXPECT_EQ(Valeur("SELECT Apres FROM Solde WHERE Sol_Id = ?", {sol}).toInt(), 202703);
    // A window that cannot be, against the other end as stored: refused, naming both, field restored.
    const QString avantFenetre =
        Valeur("SELECT Apres || '|' || Avant || '|' || MntOri FROM Solde WHERE Sol_Id = ?", {sol}).toString();
    // The rows rely on what the steps above stored: a window from 03/2027 to 12/2040 and peaks
    // from 2012 to 2018. So 01/2045 starts after the end, 01/2027 ends before the start, 2030 is
    // past the last peak and 2011 is before the first.
    const struct {
        QLineEdit* champ;
        const char *texte, *cle, *un, *deux;
    } impossibles[] = {{f.Apres, "01/2045", "MVadu12002mes", "01/2045", "12/2040"},
                       {f.Avant, "01/2027", "MVadu12002mes", "03/2027", "01/2027"},
                       {f.Apo1, "2030", "MVadu12004mes", "2030", "2018"},
                       {f.Apo2, "2011", "MVadu12004mes", "2012", "2011"}};
    for (const auto& r : impossibles) {
        const QString avantTexte = r.champ->text();
        ui::ModalScript script;
        // The message names the start first and the end second, whichever of the two boxes was
        // typed in. The values replace the marks |1 and |2 of the language text.
        script.message(ui::vbOK, Lire_Lang(QLatin1String(r.cle), {{"|1", r.un}, {"|2", r.deux}}));
        r.champ->setText(QString::fromLatin1(r.texte));
        f.Champ_LostFocus(r.champ);
        EXPECT_TRUE(script.done()) << r.texte;
        EXPECT_EQ(r.champ->text(), avantTexte) << r.texte;
    }
    EXPECT_EQ(
        Valeur("SELECT Apres || '|' || Avant || '|' || MntOri FROM Solde WHERE Sol_Id = ?", {sol}).toString(),
        avantFenetre);

    // Another country: nothing shown, no field editable.
    const int autre = f.LPays->currentIndex() == 0 ? 1 : 0;
    // The index is picked to differ from the current one, as a combo box signals no change when it
    // is set to the index it already has.
    f.LPays->setCurrentIndex(autre);
    for (QLineEdit* b : {f.Apres, f.Avant, f.Apo1, f.Apo2, f.Garde})
        EXPECT_TRUE(b->text().isEmpty() || b->text() == QStringLiteral("__/____"));
    for (QLabel* l : {f.Classement, f.Comm1, f.Etiquette8})
        EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
    EXPECT_FALSE(f.Histo->isEnabled());
    f.Unload();
}

// A unit price another writer stored past what the sheet's price can hold
// shows as unknown; the rest of the line shows as it is.
TEST_F(Fvadu41Test, StockSheetOverAPricePastTheLargestNumber)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    {
        adodb::Connection c;
        c.Open(gFicPath);
        // 1e308 is still a finite double, so the database takes it as an ordinary number; the
        // limit is met when the sheet turns it into its price.
        c.Execute(QStringLiteral("UPDATE Solde SET PrixUn = 1e308 WHERE Sol_Id = ?"), {sol});
    }
    Solde_Close();
    Selectionne(sol);
    Fvadu4 f(true);
    f.Load();
    EXPECT_EQ(f.Etiquette14->text(), QStringLiteral("??????.??"));
    EXPECT_EQ(f.Etiquette10->text(), QStringLiteral("5"));
    EXPECT_EQ(f.Apres->text(), QStringLiteral("01/2026"));
    EXPECT_EQ(f.LRng->currentText().trimmed(), QStringLiteral("Main rack"));
    f.Unload();
}

// Another copy of the program changes the line between the sheet's reading
// and its save: a value both changed is not saved over, the user is told
// what is stored now, and what he typed stays in its box, the others showing
// what is stored; what he types next is checked against that. The line
// removed: nothing of it is left to change.
TEST_F(Fvadu41Test, StockSheetTellsAValueChangedElsewhereAndKeepsWhatWasTyped)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    Selectionne(sol);
    Fvadu4 f(true);
    f.Load();
    ASSERT_EQ(f.Avant->text(), QStringLiteral("12/2040"));
    // Four columns stand for five boxes, since the two peak years share MntOri. A line never
    // touched reads 202601|204012|2030.2036|2030.
    const QString fenetre =
        "SELECT Apres || '|' || Avant || '|' || MntOri || '|' || QtéCnd FROM Solde WHERE Sol_Id = ?";
    // What the boxes show is joined in the same order as the query, so that the stored state and
    // the screen can be checked side by side after each step.
    auto ecran = [&f] {
        QStringList t;
        for (QLineEdit* b : {f.Apres, f.Avant, f.Apo1, f.Apo2, f.Garde})
            t << b->text();
        return t.join(u'|');
    };
    // The other copy of the program.
    auto ailleurs = [sol](const char* sql) {
        // Each statement runs on a connection of its own, closed when the lambda returns. The
        // statement must hold exactly one parameter, the line's number.
        adodb::Connection c;
        c.Open(gFicPath);
        c.Execute(QString::fromUtf8(sql), {sol});
    };
    // A whole value typed is asked about at once; the save tells texte.
    auto refuse = [&](QLineEdit* champ, const char* tape, const QString& texte) {
        ui::ModalScript script;
        // Yes accepts the question about saving; the second box is the save reporting that it
        // wrote nothing. Both come up inside the one setText.
        script.message(ui::vbYes).message(ui::vbOK, texte);
        champ->setText(QString::fromLatin1(tape));
        EXPECT_TRUE(script.done()) << tape;
    };
    // The program's text has parts separated by bars. The part before the first bar is enough to
    // recognise the message without spelling out the stored values it reports.
    const QString ditAilleurs = TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0);

    // The end of the window brought before the start typed: the window's two
    // ends go as one, told with what is stored now.
    ailleurs("UPDATE Solde SET Avant = 202612 WHERE Sol_Id = ?");
    // The sheet still believes the window ends in 12/2040, so 03/2027 passes its check and the
    // question is asked. The conflict comes to light only in the save, which leaves the start at
    // 202601 and refreshes the other boxes.
    refuse(f.Apres, "03/2027", ditAilleurs);
    EXPECT_EQ(Valeur(fenetre, {sol}).toString(), QStringLiteral("202601|202612|2030.2036|2030"));
    EXPECT_EQ(ecran(), QStringLiteral("03/2027|12/2026|2030|2036|2030"));
    {
        // Left again, checked against the end as stored now: never inverted.
        ui::ModalScript script;
        // The refused save has made 12/2026 the end the sheet knows, so the same 03/2027 that
        // passed a moment ago is now refused for being after it.
        script.message(ui::vbOK, Lire_Lang("MVadu12002mes", {{"|1", "03/2027"}, {"|2", "12/2026"}}));
        f.Champ_LostFocus(f.Apres);
        EXPECT_TRUE(script.done());
    }
    {
        ui::ModalScript script;
        script.message(ui::vbYes);
        // 06/2026 is before the new end of 12/2026 and the sheet's idea of the line is up to date
        // again, so a single Yes is enough to store it.
        f.Apres->setText(QStringLiteral("06/2026"));
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur(fenetre, {sol}).toString(), QStringLiteral("202606|202612|2030.2036|2030"));

    // The peak years changed elsewhere: the last one typed stays, the first
    // shows as stored; left again, both go in.
    ailleurs("UPDATE Solde SET MntOri = 2031.2033 WHERE Sol_Id = ?");
    // The sheet was read with 2030.2036 and the row now holds 2031.2033. Saving 2038 blindly would
    // put the old first year back as well, since both years are written in one number.
    refuse(f.Apo2, "2038", ditAilleurs);
    EXPECT_EQ(Valeur(fenetre, {sol}).toString(), QStringLiteral("202606|202612|2031.2033|2030"));
    EXPECT_EQ(ecran(), QStringLiteral("06/2026|12/2026|2031|2038|2030"));
    {
        ui::ModalScript script;
        script.message(ui::vbYes);
        // The box still holds 2038, which differs from the stored 2033, so leaving it offers the
        // save again without new typing. The result joins the other user's first year to this
        // user's last: 2031.2038.
        f.Champ_LostFocus(f.Apo2);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur(fenetre, {sol}).toString(), QStringLiteral("202606|202612|2031.2038|2030"));

    // The line removed: nothing of it is left to change.
    ailleurs("DELETE FROM Solde WHERE Sol_Id = ?");
    refuse(f.Garde, "2045", TexteProgramme(kTexteLigneChangee));
    EXPECT_EQ(Valeur("SELECT count(*) FROM Solde WHERE Sol_Id = ?", {sol}).toInt(), 0);
    // Two month boxes showing their empty mask and three empty year boxes, joined by four bars.
    EXPECT_EQ(ecran(), QStringLiteral("__/____|__/____|||"));
    for (QLineEdit* b : {f.Apres, f.Avant, f.Apo1, f.Apo2, f.Garde})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    f.Unload();
}

// Years and months typed in the digits of another script are saved for their
// value; a year they do not make is refused, the field restored.
TEST_F(Fvadu41Test, StockSheetReadsDigitsOfEveryScript)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    Selectionne(sol);
    Fvadu4 f(true);
    f.Load();
    // The rows run in turn on one open sheet, and each starts from what the earlier ones stored.
    // The first peak of 2031 joins the last one already there to give 2031.2036, and the short
    // year at the end finds 2039 from the first row.
    const struct {
        QLineEdit* champ;
        const char* texte;
        const char* colonne;
        const char* stocke;  // nullptr: refused
    } cas[] = {{f.Garde, "٢٠٣٩", "QtéCnd", "2039"},
               {f.Apo1, "２０３１", "MntOri", "2031.2036"},
               {f.Apres, "٠٤/٢٠٢٧", "Apres", "202704"},
               {f.Garde, "٢٠٣", "QtéCnd", nullptr}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        // A column name cannot be bound as a parameter, so it is put into the text; the line's
        // number stays bound.
        const QString sql = QStringLiteral("SELECT %1 FROM Solde WHERE Sol_Id = ?").arg(QString::fromUtf8(c.colonne));
        const QString avant = Valeur(sql, {sol}).toString();
        ui::ModalScript script;
        script.message(c.stocke ? ui::vbYes : ui::vbOK);
        c.champ->setText(QString::fromUtf8(c.texte));
        f.Champ_LostFocus(c.champ);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(Valeur(sql, {sol}).toString().toStdString(), c.stocke ? c.stocke : avant.toStdString());
        // The stored value can be compared with the box directly because the refused row is a
        // plain year. A month column would not match, as 202704 shows as 04/2027.
        if (!c.stocke) {
            EXPECT_EQ(c.champ->text(), avant);  // the year stored
        }
    }
    f.Unload();
}

// The sheet writes the line it shows, whatever another window did meanwhile
// with the selection and the current stock record.
TEST_F(Fvadu41Test, StockSheetWritesTheLineItShows)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    Selectionne(sol);
    Fvadu4 f(true);
    f.Load();
    ASSERT_TRUE(f.Garde->isEnabled());
    // Both the current record and the selection move away from the line on show. The save can then
    // reach the right row only through what the sheet kept from its own Load.
    Selectionne(Ligne("Moulin de Peyrac", "2019"));
    gSolIdSel = 0;
    const QString autre = Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {gSolde.Sol_Id}).toString();
    {
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu41") + "2200mes"));
        f.Garde->setText(QStringLiteral("2041"));
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {sol}).toInt(), 2041);
    EXPECT_EQ(Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {gSolde.Sol_Id}).toString(), autre);
    EXPECT_EQ(gSolde.QtéCnd, autre.toInt());  // the other line's record is left alone
    f.Unload();
}

// The sheets' writes refused: told once, nothing stored, what was typed kept
// for another try.
TEST_F(ConsultTest, RefusedWritesOfTheSheetsKeepWhatWasTyped)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    gSolIdSel = sol;
    gSolde.Sol_Id = sol;
    Solde_FindById(gSolde);
    Fvadu4 f(true);
    f.Load();
    // A month typed is offered for saving at once.
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript& s) { s.message(ui::vbYes); },
        [&f] {
            // The mask is put back first because Qt signals no change when a box is given the text
            // it already holds. Without this, typing 03/2027 again after a refusal would ask
            // nothing.
            f.Apres->setText(QStringLiteral("__/____"));
            f.Apres->setText(QStringLiteral("03/2027"));
        },
        [&f] { EXPECT_EQ(f.Apres->text(), QStringLiteral("03/2027")); });
    EXPECT_EQ(Valeur("SELECT Apres FROM Solde WHERE Sol_Id = ?", {sol}).toInt(), 202703);
    f.Unload();

    // The cellar book takes its line from gSolId, where the stock sheet takes it from gSolIdSel,
    // so the number is handed over a second time.
    gSolId = sol;
    FvaduM g;
    g.Load();
    g.Txt->setPlainText(QStringLiteral("Decanted two hours."));
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [&g] { g.Enre->click(); },
        [&g] {
            EXPECT_EQ(g.Txt->toPlainText(), QStringLiteral("Decanted two hours."));
            EXPECT_TRUE(g.Enre->isEnabled());
        });
    // Notes are found by wine and vintage, not by stock line, hence the two lookups through Solde.
    // The text is trimmed because stored notes can carry spaces.
    EXPECT_EQ(
        Valeur(
            "SELECT comlib FROM Cmnt WHERE Cru_Id = (SELECT Cru_Id FROM Solde WHERE Sol_Id = ?) AND Mil_Id = "
            "(SELECT Mil_Id FROM Solde WHERE Sol_Id = ?)",
            {sol, sol})
            .toString()
            .trimmed(),
        QStringLiteral("Decanted two hours."));
    g.Unload();
}

// Stored sizes are in twips and are read while the window loads, so the settings are saved before
// it is made. Each of the three is unusable in its own way: too narrow, off the screen, not a
// number.
TEST_F(Fvadu4Test, StockSheetEmptyWithSeveralCountriesAndGeometryCorrected)
{
    Setting_Save(gSetting, QStringLiteral("Fvadu4W"), QStringLiteral("9000"));
    Setting_Save(gSetting, QStringLiteral("Fvad4Top"), QStringLiteral("-300"));
    Setting_Save(gSetting, QStringLiteral("Fvadu4H"), QStringLiteral("abc"));
    gSolIdSel = 0;
    Fvadu4 f;
    f.Load();
    EXPECT_GT(f.LPays->count(), 1);
    EXPECT_EQ(f.LPays->currentIndex(), -1);
    EXPECT_EQ(f.LTer->count(), 0);
    // The stored 9000 is below the width the sheet needs, so 14700 is used instead.
    EXPECT_EQ(f.m_geomLue.width(), 14700);
    // A height that is no number: the design size, centred.
    EXPECT_EQ(f.m_geomLue.top(), (ui::ScreenHeightTwips() - 7065) / 2);
    EXPECT_EQ(f.m_geomLue.height(), 7065);
    for (QLineEdit* b : {f.Apres, f.Avant, f.Apo1, f.Apo2, f.Garde})
        EXPECT_FALSE(b->isEnabled());
    // By hand down to the line.
    auto choisit = [](QComboBox* c, const char* t) {
        const int i = c->findText(QString::fromUtf8(t));
        // ASSERT_GE returns from the lambda alone, so after a missing entry the selection is left
        // as it was and the test goes on to fail at its own checks.
        ASSERT_GE(i, 0) << t;
        c->setCurrentIndex(i);
    };
    // The order matters: each choice fills the list below it, which is empty until then.
    choisit(f.LPays, "France");
    choisit(f.LTer, "Bordeaux");
    choisit(f.LApp, "Pauillac");
    choisit(f.LCru, "Haut-Pradelles");
    EXPECT_EQ(f.Etiquette10->text(),
              QStringLiteral("5"));  // one colour, vintage, container: selected at once
    EXPECT_TRUE(f.Garde->isEnabled());
    f.Unload();
    // A vanished line opens the twin empty, the owner kept.
    gSolIdSel = 999999;
    gSolde = Rec_Solde();
    const int32_t cli = gClient.Cli_Id;
    Fvadu4 g(true);
    g.Load();
    EXPECT_EQ(g.LTer->count(), 0);
    EXPECT_EQ(gClient.Cli_Id, cli);
    g.Unload();
}

// Racks off: the storage text of a line goes with a change of country,
// region or appellation; the notice says the drinking window can be changed.
TEST_F(Fvadu4Test, StockSheetStorageTextAndNotice)
{
    gPlan = false;
    gSolIdSel = 0;
    Fvadu4 f;
    f.Load();
    auto choisit = [](QComboBox* c, const char* t) {
        const int i = c->findText(QString::fromUtf8(t));
        ASSERT_GE(i, 0) << t;
        c->setCurrentIndex(i);
    };
    // The full path is walked again before each change below. Otherwise the storage text would
    // already be empty and its clearing would not be tested. The colour is not chosen by hand
    // because this wine needs no choice there.
    auto jusquALaLigne = [&] {
        choisit(f.LPays, "France");
        choisit(f.LTer, "Bordeaux");
        choisit(f.LApp, "Bordeaux supérieur");
        choisit(f.LCru, "Moulin de Peyrac");
        choisit(f.LMil, "2019");
        ASSERT_EQ(f.Label9->text().trimmed(), QStringLiteral("Cellar, shelf 1"));
        EXPECT_TRUE(f.Apres->isEnabled());
    };
    jusquALaLigne();
    // Two colours of one wine: the cascade stops before a line.
    choisit(f.LApp, "Pessac-Léognan");
    EXPECT_TRUE(f.Label9->text().trimmed().isEmpty());
    jusquALaLigne();
    choisit(f.LTer, "Burgundy");
    EXPECT_TRUE(f.Label9->text().trimmed().isEmpty());
    jusquALaLigne();
    choisit(f.LPays, "Italy");
    EXPECT_TRUE(f.Label9->text().trimmed().isEmpty());
    f.Unload();
    // The phrases of the three languages are looked for in each language file, and in the sections
    // of both the sheet and its twin, so a notice left in the wrong language is caught as well.
    for (const char* langue : {"French", "English", "Spanish"}) {
        gFicLang = folder->file(QString::fromLatin1(langue) + QStringLiteral(".lang"));
        for (const char* section : {"Fvadu4", "Fvadu41"}) {
            const QString notice = Lire_Lang(QString::fromLatin1(section) + QStringLiteral("0998lab"));
            for (const char* seule : {"Read only", "Consultation seule", "Solo consulta"})
                EXPECT_FALSE(notice.contains(QString::fromUtf8(seule), Qt::CaseInsensitive)) << langue;
        }
    }
}

// Adds nothing to the fixture; it gives the notes window a suite name of its own to filter on.
class FvaduBTest : public ConsultTest {};

TEST_F(FvaduBTest, NotesAreStoredOnlyForTheirWine)
{
    gSolId = Ligne("Haut-Pradelles", "2016");
    FvaduB f;
    f.Load();
    const QString note = f.Txt->toPlainText();
    EXPECT_FALSE(note.trimmed().isEmpty());
    EXPECT_FALSE(f.Txt->isReadOnly());
    // The window has not been shown yet, so isVisible would be false whatever the label's state.
    // isVisibleTo tells whether it would appear along with the window.
    EXPECT_FALSE(f.LectureSeule->isVisibleTo(&f));
    EXPECT_FALSE(f.Enre->isEnabled());
    EXPECT_EQ(f.Enre->text(), Lire_Lang(QStringLiteral("FvaduB0330btn")));
    f.Txt->setPlainText(note + QStringLiteral(" more"));
    EXPECT_TRUE(f.Enre->isEnabled());
    EXPECT_EQ(f.Abandon->text(), Lire_Lang(QStringLiteral("FvaduB0322btn")));
    // Spaces before the notes do not count as a change, so the save button goes off again.
    f.Txt->setPlainText(QStringLiteral("  ") + note);
    EXPECT_FALSE(f.Enre->isEnabled());
    const int avant = Valeur("SELECT count(*) FROM Cmnt").toInt();
    // Another wine's lookup in between must not redirect the save.
    gCmnt.Cru_Id =
        Valeur("SELECT Cru_Id FROM Cmnt WHERE Com_Id <> (SELECT min(Com_Id) FROM Cmnt) LIMIT 1").toInt();
    const QString autres = Valeur("SELECT group_concat(comlib, '|') FROM Cmnt").toString();
    // This word typed alone as the notes, in any mix of case and with spaces around it, must store
    // nothing. The joined text of the whole table would show a change in another wine's notes too.
    for (const char* t : {" AbAnDon ", "abandon"}) {
        f.Txt->setPlainText(QString::fromLatin1(t));
        f.Enre->click();
    }
    EXPECT_EQ(Valeur("SELECT group_concat(comlib, '|') FROM Cmnt").toString(), autres);
    f.Txt->setPlainText(QStringLiteral("Open in 2030"));
    f.Enre->click();
    // The count stays the same because the wine's existing row is updated, not a second one added.
    EXPECT_EQ(Valeur("SELECT count(*) FROM Cmnt").toInt(), avant);
    EXPECT_EQ(Valeur("SELECT count(*) FROM Cmnt WHERE comlib = 'Open in 2030'").toInt(), 1);
    f.Txt->clear();
    f.Enre->click();
    // Cleared notes keep their row and are stored as a single space, not as an empty text.
    EXPECT_EQ(Valeur("SELECT count(*) FROM Cmnt WHERE comlib = ' '").toInt(), 1);
    f.Unload();
    // Whoever may not change the cellar cannot type in the notes, and is told why.
    const QString ouvert = gFicOuvert;
    // A case is a reason to forbid typing, the global state that brings it about and the key of
    // the text explaining it.
    struct Cas {
        const char* quoi;
        std::function<void()> prepare;
        const char* cle;
    } cas[] = {
        {"read-only access", [] { gDroits = QStringLiteral("LEC"); }, "FvaduB1700lab"},
        {"administrator of the accounts", [] { gDroits = QStringLiteral("ADM"); }, "FvaduB1700lab"},
        {"backup", [&ouvert] { gFicOuvert = QFileInfo(ouvert).path() + QStringLiteral("/cave.mbk"); },
         "FvaduB1702lab"},
        {"damaged cellar", [] { MarqueCaveEndommagee(true); }, "FvaduB1704lab"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // The state is set before the window is made, since the reason shown is already in place
        // once it has loaded.
        c.prepare();
        FvaduB g;
        g.Load();
        g.show();
        EXPECT_TRUE(g.Txt->isReadOnly());
        EXPECT_TRUE(g.LectureSeule->isVisible());
        EXPECT_EQ(g.LectureSeule->text(), Lire_Lang(QLatin1String(c.cle)));
        EXPECT_FALSE(g.LectureSeule->text().trimmed().isEmpty());
        const QString texteAvant = g.Txt->toPlainText();
        // A real key press is sent because setPlainText changes a read-only box all the same;
        // read-only stops the user's typing, not the program's.
        QKeyEvent touche(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(g.Txt, &touche);
        EXPECT_EQ(g.Txt->toPlainText(), texteAvant);
        EXPECT_FALSE(g.Enre->isEnabled());
        g.Unload();
        // The three globals go back after each case, so that the next window has a single reason
        // to be read-only and shows that one.
        gDroits = QStringLiteral("ALL");
        gFicOuvert = ouvert;
        MarqueCaveEndommagee(false);
    }
}

// The notes of a wine changed by another user's program while this one shows
// them, on a cellar file and on a server cellar: the user's save is told what
// is stored now and writes nothing; saved again, his notes go in.
class FvaduBTestAutrui : public testsupport::BaseTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // The parameter picks the kind of cellar, true for the server, and has to be in place
        // before the sample is opened.
        surServeur = GetParam();
        OuvreExempleDe(QStringLiteral("Claire"));
        // Without an open cellar there is nothing for the second connection to join, so the setup
        // stops here and garde stays null.
        if (IsSkipped() || HasFailure())
            return;
        autre.Open(gFicOuvert);
        // This script expects no message and stays for the whole test. The saves that should go
        // through without a word run with it alone in place, outside the blocks that add their own
        // script.
        garde = std::make_unique<ui::ModalScript>();
    }
    void TearDown() override
    {
        // The script goes before the base closes down. Resetting is harmless when the setup
        // stopped early and none was made.
        garde.reset();
        BaseTest::TearDown();
    }
    adodb::Connection autre;
    std::unique_ptr<ui::ModalScript> garde;
};

TEST_P(FvaduBTestAutrui, NotesAnotherUserSavedMeanwhileAreToldNotOverwritten)
{
    if (IsSkipped())
        return;
    // The end of a query, used both to read the notes and to pick the row to update. Notes belong
    // to a wine by six keys, from country to vintage, so the stock line serves only to find them.
    const QString cle = QStringLiteral("FROM Cmnt m JOIN Solde s ON s.Pay_Id = m.Pay_Id AND s.Ter_Id = m.Ter_Id AND "
                                       "s.Cat_Id = m.Cat_Id AND s.App_Id = m.App_Id AND s.Cru_Id = m.Cru_Id AND "
                                       "s.Mil_Id = m.Mil_Id WHERE s.Sol_Id = ?");
    gSolId = autre.Scalar(QStringLiteral("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill "
                                         "v ON v.Mil_Id = s.Mil_Id WHERE s.Cli_Id = 1 AND c.CruLib = "
                                         "'Haut-Pradelles' AND v.MilLib = '2016'"))
                 .toInt();
    // The notes are read through the other user's connection, so the checks see what is stored and
    // not what the window holds.
    auto notes = [&] { return autre.Scalar(QStringLiteral("SELECT trim(m.ComLib) ") + cle, {gSolId}).toString(); };
    FvaduB f;
    f.Load();
    ASSERT_FALSE(f.Txt->toPlainText().trimmed().isEmpty());
    // This comes after Load, so the window still holds the older notes when the user saves. The
    // added bracket closes the subquery that cle ends.
    autre.Execute(QStringLiteral("UPDATE Cmnt SET ComLib = 'Decant first, says Marc' WHERE Com_Id = (SELECT "
                                 "m.Com_Id ") + cle + u')',
                  {gSolId});
    f.Txt->setPlainText(QStringLiteral("Open in 2030"));
    QString texte;
    {
        ui::ModalScript s;
        // Only the fixed beginning of the message is matched; the callback keeps the full text, to
        // check below that it quotes the other user's notes.
        s.message(ui::vbOK, TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0),
                  [&](const ui::ModalCall& m) { texte = m.text; });
        f.Enre->click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(texte.contains(QStringLiteral("Decant first, says Marc"))) << texte.toStdString();
    EXPECT_EQ(notes(), QStringLiteral("Decant first, says Marc"));
    EXPECT_EQ(f.Txt->toPlainText(), QStringLiteral("Open in 2030"));
    EXPECT_TRUE(f.Enre->isEnabled());
    // Once told, the user is taken to know the stored notes, so the same click now replaces them
    // and asks nothing.
    f.Enre->click();
    EXPECT_EQ(notes(), QStringLiteral("Open in 2030"));
    f.Unload();
}

// The same notes saved by another user at the very moment of the user's save
// (on the server, his write holding the row until the user's save waits for
// it), in the notes window and in the cellar book's: run again, the user's
// save is told what is stored now, as when the other saved a moment before.
TEST_P(FvaduBTestAutrui, NotesSavedByAnotherAtTheSameMomentAreTold)
{
    if (IsSkipped())
        return;
    gSolId = autre.Scalar(QStringLiteral("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill "
                                         "v ON v.Mil_Id = s.Mil_Id WHERE s.Cli_Id = 1 AND c.CruLib = "
                                         "'Haut-Pradelles' AND v.MilLib = '2016'"))
                 .toInt();
    // The line's number is written into the text here, not bound, because the finished statement
    // is handed as bytes to the other program's save.
    const QString cle = QStringLiteral("(SELECT m.Com_Id FROM Cmnt m JOIN Solde s ON s.Pay_Id = m.Pay_Id AND "
                                       "s.Ter_Id = m.Ter_Id AND s.Cat_Id = m.Cat_Id AND s.App_Id = m.App_Id AND "
                                       "s.Cru_Id = m.Cru_Id AND s.Mil_Id = m.Mil_Id WHERE s.Sol_Id = %1)")
                            .arg(gSolId);
    const QByteArray marc =
        (QStringLiteral("UPDATE Cmnt SET ComLib = 'Decant first, says Marc' WHERE Com_Id = ") + cle).toUtf8();
    auto notes = [&] { return autre.Scalar(QStringLiteral("SELECT trim(ComLib) FROM Cmnt WHERE Com_Id = ") + cle)
                           .toString(); };
    // The two texts must differ. The first window leaves "Open in 2030" stored, so typing it again
    // in the cellar book would be no change to save.
    const struct {
        const char* nom;
        bool livre;          // the cellar book's notes
        const char* saisie;  // what the user types
    } fenetres[] = {{"notes", false, "Open in 2030"}, {"cellar book", true, "Open in 2031"}};
    for (const auto& w : fenetres) {
        SCOPED_TRACE(w.nom);
        const QString saisie = QString::fromLatin1(w.saisie);
        // One of the two windows is made in each round. The pointers to its text box and button
        // let the rest of the round be the same for both.
        std::unique_ptr<FvaduB> b;
        std::unique_ptr<FvaduM> m;
        QPlainTextEdit* txt = nullptr;
        QPushButton* enre = nullptr;
        if (w.livre) {
            m = std::make_unique<FvaduM>();
            m->Load();
            txt = m->Txt;
            enre = m->Enre;
        } else {
            b = std::make_unique<FvaduB>();
            b->Load();
            txt = b->Txt;
            enre = b->Enre;
        }
        txt->setPlainText(saisie);
        testsupport::SauvegardeAilleurs ailleurs(gFicOuvert);
        QString texte;
        {
            ui::ModalScript s;
            s.message(ui::vbOK, TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0),
                      [&](const ui::ModalCall& appel) { texte = appel.text; });
            // On the server the other save starts first and commits once someone waits for its
            // row, so the click below runs into it. On a file the other write is simply done just
            // before the click.
            if (surServeur)
                ailleurs.lance({marc}, {}, testsupport::SauvegardeAilleurs::Commit::QuandAttendue);
            else
                autre.Execute(QString::fromUtf8(marc));
            enre->click();
            EXPECT_TRUE(s.done());
        }
        // Asked after the click, since the other save can end only when this one has waited for
        // it; an empty text means it reported no error.
        EXPECT_EQ(ailleurs.fin(), QString());
        EXPECT_TRUE(texte.contains(QStringLiteral("Decant first, says Marc"))) << texte.toStdString();
        EXPECT_EQ(notes(), QStringLiteral("Decant first, says Marc"));
        EXPECT_EQ(txt->toPlainText(), saisie);
        enre->click();
        EXPECT_EQ(notes(), saisie);
        w.livre ? m->Unload() : b->Unload();
    }
}

// Bool gives false and true, which turns each test above into two, ending in Fichier and Serveur.
INSTANTIATE_TEST_SUITE_P(Caves, FvaduBTestAutrui, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Serveur" : "Fichier"; });

TEST_F(Fvadu4Test, LabelOfTheNearestEarlierVintage)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    gSolIdSel = sol;
    gSolde.Sol_Id = sol;
    Solde_FindById(gSolde);
    // The record is copied so that the labels below get this wine's keys whatever the calls in
    // between leave in gSolde.
    const Rec_Solde ligne = gSolde;
    // Labels of 2005 (twice as high as wide) and 2010 (wide).
    std::map<QString, int32_t> ids;
    for (const auto& [mil, taille] : {std::pair{QStringLiteral("2005"), QSize(100, 200)},
                                      std::pair{QStringLiteral("2010"), QSize(200, 100)}}) {
        Rec_Mill m;
        m.MilLib = mil;
        Mill_AddNew(m);
        QImage image(taille, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        const QString chemin = folder->file(mil + ".png");
        ASSERT_TRUE(image.save(chemin));
        // The image reaches the new label through this global path, so it is set before
        // Etiquet_AddNew is called.
        gFicEtiquette = chemin;
        Rec_Etiquet e;
        e.Pay_Id = ligne.Pay_Id;
        e.Ter_Id = ligne.Ter_Id;
        e.Cat_Id = ligne.Cat_Id;
        e.App_Id = ligne.App_Id;
        e.Cru_Id = ligne.Cru_Id;
        Mill_FindByLib(m);
        e.Mil_Id = m.Mil_Id;
        ASSERT_NE(e.Mil_Id, 0);
        // The vintage is copied before the record is handed over, so the query does not depend on
        // what Etiquet_AddNew leaves in it.
        const int32_t milId = e.Mil_Id;
        Etiquet_AddNew(e);
        const auto id = famille::Requete("SELECT Eti_Id FROM Etiquet WHERE Mil_Id = ?", {milId});
        ASSERT_EQ(id.size(), 1u);
        ids[mil] = id[0][0].toInt();
    }
    Fvadu4 f(true);
    f.Load();
    // For 2012 the nearest earlier label is 2010. For 2008 the one of 2010 is later and does not
    // count, though it is closer than 2005. Before 2005 there is none, so no image shows and the
    // selected label is 0.
    const struct {
        const char* mil;
        const char* attendu;
    } cas[] = {{"2012", "2010"}, {"2008", "2005"}, {"2003", ""}};
    for (const auto& c : cas) {
        // Setting the vintage's text in gMill is enough: Charger_Etiquette looks for a label from
        // there, without the sheet being loaded again.
        gMill.MilLib = QString::fromLatin1(c.mil);
        f.Charger_Etiquette();
        const QString attendu = QString::fromLatin1(c.attendu);
        EXPECT_EQ(gEtiIdSel, attendu.isEmpty() ? 0 : ids[attendu]) << c.mil;
        EXPECT_EQ(f.Im1->pixmap().isNull(), attendu.isEmpty()) << c.mil;
        if (attendu == QLatin1String("2005")) {
            // Too high for the space above the caption: its full height, top 0, width kept.
            EXPECT_EQ(f.Im1->y(), 0);
            EXPECT_EQ(f.Im1->height(), f.Label8->y());
            // The width is compared in twips, the unit of the design: at 15 twips a pixel, 3630 is
            // 242 pixels.
            EXPECT_EQ(vb::pxToTwips(f.Im1->width()), 3630);
        }
    }
    EXPECT_FALSE(QFile::exists(FicEtiquetteTravail()));
    f.Unload();
}

TEST_F(ConsultTest, ContainerWordOfTheBalance)
{
    // Zero and one take the singular and two takes the plural. An empty expected word means
    // whatever Pluriel makes of the label, so that its rules are not repeated here.
    const struct {
        const char* langue;
        const char* libelle;
        long long n;
        const char* mot;
    } cas[] = {{"English", "Bottle", 0, "Bottle"},       {"English", "Bottle", 1, "Bottle"},
               {"Italian", "Bottiglie", 1, "Bottiglia"}, {"Italian", "Fiaschi", 0, "Fiascho"},
               {"Catalan", "Ampolles", 1, "Ampolla"},    {"Catalan", "Ampolles", 2, ""}};
    for (const auto& c : cas) {
        // The language is set before both calls below, which receive no language themselves and
        // have to work in the same one.
        gLangue = QString::fromLatin1(c.langue);
        const QString attendu = *c.mot ? QString::fromLatin1(c.mot) : Pluriel(QString::fromLatin1(c.libelle));
        EXPECT_EQ(consult::MotContenant(QString::fromLatin1(c.libelle), c.n), attendu) << c.libelle << c.n;
    }
    gLangue = QStringLiteral("English");
    EXPECT_EQ(consult::MotContenant(QStringLiteral("Bottle"), 2), Pluriel(QStringLiteral("Bottle")));
}

}  // namespace
