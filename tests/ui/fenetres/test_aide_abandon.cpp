// The help of the short code and volume dialogs says what Escape does there:
// in each language, F1 shows the page naming the button Escape presses, and
// Escape gives the new name up, as that page says.
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "app/FormBase.h"
#include "base/MVadu1.h"
#include "platform/ui/Modal.h"
#include "ui/main/Aide.h"
#include "ui/movements/Dialogues.h"
#include "ui/movements/Mouvements.h"

namespace {

// Fixture that undoes the two things the test leaves behind in static state: the help window and
// the hook that F1 calls.
class AideAbandonTest : public testsupport::BaseTest {
protected:
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so this also holds when the test stopped before F1
        // opened the help.
        delete FenetreAide::Instance();
        FormBase::AfficheAide = nullptr;
        BaseTest::TearDown();
    }
};

TEST_F(AideAbandonTest, TheHelpOfTheShortCodeAndTheVolumeSaysEscapeGivesTheNewNameUp)
{
    // Each text starts with a comma because it is searched for joined to the button's caption: the
    // page must name the button right before it.
    const struct {
        const char* langue;
        const char* aide;
        const char* code;    // the short code's page, after the button's name
        const char* volume;  // the volume's
    } cas[] = {
        {"English", "en", ", Escape or the close box give up the new name: it is not created.",
         ", Escape or the close box give up the new container: it is not created"},
        {"French", "fr", ", Échap ou la case de fermeture renoncent au nouveau nom : il n'est pas créé.",
         ", Échap ou la case de fermeture renoncent au nouveau contenant : il n'est pas créé"},
        {"Spanish", "es", ", Escape o el botón de cierre renuncian al nombre nuevo: no se crea.",
         ", Escape o el botón de cierre renuncian al envase nuevo: no se crea"},
    };
    FormBase::AfficheAide = [](int contexte) { AfficheAide(contexte); };
    gLibSaisie = gLibContenant = QStringLiteral("Jeroboam");
    for (const auto& c : cas) {
        SCOPED_TRACE(c.langue);
        // The captions' language and the help page change together, so both texts compared below
        // are in one language.
        gFicLang = folder->file(QStringLiteral("%1.lang").arg(QLatin1String(c.langue)));
        gFichierAide = folder->file(QStringLiteral("help/%1/index.html").arg(QLatin1String(c.aide)));
        for (const bool volume : {false, true}) {
            const QString nom = volume ? QStringLiteral("FvaduL1") : QStringLiteral("FvaduL");
            QString aide, bouton;
            ui::ModalScript m;
            // The steps are given before the dialog opens, because they run while the opening call
            // further down has not yet returned.
            m.window(nom, [&](QWidget* d) {
                d->show();
                testsupport::Touche(d, Qt::Key_F1);
                ASSERT_NE(FenetreAide::Instance(), nullptr);
                // Line breaks and runs of spaces become single spaces, so a sentence broken over
                // two lines still matches.
                aide = FenetreAide::Instance()->Texte->toPlainText().simplified();
                bouton = d->findChild<QPushButton*>(QStringLiteral("Abandon"))->text().remove(u'&');
                // Something is typed first, so that the empty result checked afterwards comes from
                // Escape and not from an empty box.
                d->findChild<QLineEdit*>()->setText(QStringLiteral("5"));
                testsupport::Touche(d, Qt::Key_Escape);
            });
            EXPECT_FALSE(volume ? OuvrirFvaduL1() : OuvrirFvaduL()) << nom.toStdString();
            EXPECT_TRUE(m.done());
            EXPECT_TRUE((volume ? gVolContenant : gCodeAbrege).isEmpty());
            EXPECT_TRUE(aide.contains(bouton + QString::fromUtf8(volume ? c.volume : c.code)))
                << nom.toStdString() << ": " << aide.toStdString();
        }
    }
}

}  // namespace
