// A save that lost the race against another user's, or its connection while
// the server answers: run again without a word a few times, then the user is
// told in the program's words and may retry or give up, what he typed kept;
// recorded once.
#include "EntreeTest.h"

#include "base/Messages.h"
#include "platform/adodb/Engine.h"
#include "platform/vb/Error.h"
#include "ui/movements/Mouvements.h"

using entree::EntreeTest;

namespace {

// Each case makes the save fail a set number of times through the mvt::gAvantEcriture hook, then
// checks what was asked and what the database holds. The table marks the limits: four conflicts or
// three lost connections pass in silence, the fifth or the fourth brings the question.
TEST_F(EntreeTest, ALostRaceOrConnectionIsRunAgainThenToldAndMayBeRetried)
{
    Fvadu2& f = Ouvre();
    const int32_t ligne = LigneHP();
    const struct {
        adodb::Fault faute;
        int echecs;
        int reponse;  // to the question, 0 when none is asked
        int question;
        bool enregistre;
    } cas[] = {
        {adodb::Fault::Serialization, 1, 0, 0, true},
        {adodb::Fault::Serialization, 4, 0, 0, true},
        {adodb::Fault::Serialization, 5, ui::vbRetry, kTexteConflitEcriture, true},
        {adodb::Fault::Serialization, 5, ui::vbCancel, kTexteConflitEcriture, false},
        {adodb::Fault::ConnectionLost, 1, 0, 0, true},
        {adodb::Fault::ConnectionLost, 3, 0, 0, true},
        {adodb::Fault::ConnectionLost, 4, ui::vbRetry, kTexteConnexionPerdue, true},
        {adodb::Fault::ConnectionLost, 4, ui::vbCancel, kTexteConnexionPerdue, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(int(c.faute)) + " x" + std::to_string(c.echecs) + " " +
                     std::to_string(c.reponse));
        const long long entrees = N("SELECT count(*) FROM Entree");
        const long long stock = N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne});
        // Captured by reference, so the count runs across the attempts of one save: with 5, five
        // attempts fail and the one that follows Retry goes through.
        int reste = c.echecs;
        mvt::gAvantEcriture = [&](const QString& etape) {
            // The step is tested first, so the other steps of the save don't use up a failure.
            if (etape == QStringLiteral("Update Solde") && reste-- > 0) {
                vb::Error e(vb::ErrDbUnspecified, QStringLiteral("lost"), QStringLiteral("adodb.Connection"));
                e.fault = int(c.faute);
                // A lost connection has one sentence for a write and another for a read, and this
                // flag decides which one opens the question.
                e.write = true;
                throw e;
            }
        };
        ChoisitHautPradelles();
        f.Qté->setText(QStringLiteral("2"));
        {
            ui::ModalScript s;
            if (c.reponse)
                s.message(c.reponse, TexteProgramme(c.question) + QStringLiteral("\r\n") +
                                         TexteProgramme(kTexteSaisieGardee));
            f.Enregistrer_Entree();
            EXPECT_TRUE(s.done());
        }
        // The hook refers to reste and c, which end with this turn of the loop, so it must not
        // outlive it.
        mvt::gAvantEcriture = nullptr;
        // n turns the outcome into the expected change: 1 entry and 2 bottles when recorded, none
        // after giving up.
        const int n = c.enregistre ? 1 : 0;
        EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + n);
        EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), stock + 2 * n);
        if (c.enregistre) {
            EXPECT_EQ(f.LCru->currentIndex(), -1);
        } else {
            EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Haut-Pradelles"));
            EXPECT_EQ(f.Qté->text(), QStringLiteral("2"));
        }
    }
}

// The program's sentences for the server's faults, wherever an error is shown.
TEST_F(EntreeTest, TheServersFaultsHaveTheProgramsSentences)
{
    const struct {
        adodb::Fault faute;
        bool ecriture;
        int cle;
    } cas[] = {{adodb::Fault::ConnectionLost, true, kTexteConnexionPerdue},
               {adodb::Fault::ConnectionLost, false, kTexteConnexionPerdueLecture},
               {adodb::Fault::Serialization, true, kTexteConflitEcriture}};
    // The error carries the server's own words, so equality with the program's text also shows
    // that they don't reach the user.
    for (const auto& c : cas) {
        vb::Error e(vb::ErrDbUnspecified, QStringLiteral("server closed the connection unexpectedly"),
                    QStringLiteral("adodb.Connection"));
        e.fault = int(c.faute);
        e.write = c.ecriture;
        EXPECT_EQ(TexteErreurUtilisateur(e), TexteProgramme(c.cle)) << c.cle;
    }
}

}  // namespace
