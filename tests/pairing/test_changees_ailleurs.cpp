// Another copy of the program saves a dish's recipe while its recipe window
// is open in this one, or while this one's save is under way, on a cellar
// file and on the run's server: the window's save keeps what the other saved
// where its user left it as shown; a recipe both changed is told, nothing
// written, and the user's goes in when he saves again.
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <functional>
#include <memory>

#include "EnMemeTemps.h"
#include "base/Messages.h"
#include "pairing/FAMV02.h"
#include "pairing/FAMV03.h"
#include "pairing/richtext/Rtf.h"
#include "pairing/richtext/msEditor.h"
#include "platform/ui/Modal.h"

namespace {

using testsupport::Ordre;

const char* const kTexteAutre = "Decant the Chablis first, says Marc.";

class FAMV03TestAutrui : public testsupport::DeuxCopies {
protected:
    void SetUp() override
    {
        DeuxCopies::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        id = Valeur(QStringLiteral("SELECT Met_Id FROM Met WHERE MetLib = 'Sole meunière'"));
        ASSERT_NE(id, 0);
        // Any modal the test did not script fails it.
        script = std::make_unique<ui::ModalScript>();
    }
    void TearDown() override
    {
        script.reset();
        DeuxCopies::TearDown();
    }
    // The other copy's save of the dish: its recipe, its name, or both.
    std::vector<QByteArray> Sauve(bool recette, const char* nom) const
    {
        QString sql = QStringLiteral("UPDATE Met SET MetMaj = 'other'");
        if (recette)
            sql += QStringLiteral(", MetRec = '{\\rtf1\\ansi %1}'").arg(QLatin1String(kTexteAutre));
        if (nom)
            sql += QStringLiteral(", MetLib = '%1'").arg(QString::fromUtf8(nom));
        return {(sql + QStringLiteral(" WHERE Met_Id = %1").arg(id)).toUtf8()};
    }
    // The dish's recipe as stored, as its text reads; its name.
    QString Recette()
    {
        QTextDocument d;
        richtext::RtfVersDocument(
            autre.Scalar(QStringLiteral("SELECT MetRec FROM Met WHERE Met_Id = ?"), {id})
                .toString()
                .toLatin1(),
            d);
        return d.toPlainText().trimmed();
    }
    QString Nom()
    {
        return autre.Scalar(QStringLiteral("SELECT MetLib FROM Met WHERE Met_Id = ?"), {id})
            .toString()
            .trimmed();
    }
    // The recipe window opened from the dishes window on the sole, by its
    // name as stored, showing the recipe as stored (the one saved since this
    // program last read it too); agit drives it while it is open.
    void SurLaSole(const std::function<void(FAMV03*)>& agit)
    {
        FAMV02 w;
        w.Load();
        w.LTypM->setCurrentIndex(w.LTypM->findText(QStringLiteral("Fish")));
        w.LMets->setCurrentIndex(w.LMets->findText(Nom()));
        ASSERT_TRUE(w.Recette->isEnabled());
        script->window(QStringLiteral("FAMV03"), [this, &agit](QWidget* f) {
            auto* e = static_cast<FAMV03*>(f);
            EXPECT_EQ(e->msEditor1->Text().trimmed(), Recette());
            agit(e);
        });
        w.Recette->click();
        EXPECT_TRUE(script->done());
        w.Unload();
    }
    static void Tape(FAMV03* e, const QString& t)
    {
        QTextCursor c = e->msEditor1->msEdit->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(t);
    }
    int32_t id = 0;
    std::unique_ptr<ui::ModalScript> script;
};

// What the other saved, before the window's save or while it runs, is kept
// where the user left it as shown: his recipe over a text left alone, his
// dish name under the user's new text.
TEST_P(FAMV03TestAutrui, ASaveKeepsWhatAnotherUserSavedMeanwhile)
{
    if (IsSkipped() || HasFailure())
        return;
    const struct {
        const char* cas;
        bool recette;      // the other saves his recipe
        const char* nom;   // and that name
        bool pendant;      // while the window's save runs, else before it
        const char* tape;  // what the user types, nothing when empty
        const char* recetteApres;
        const char* nomApres;
    } cas[] = {
        {"his recipe and name before, the text left as shown", true, "Sole à la meunière", false, "",
         kTexteAutre, "Sole à la meunière"},
        {"his name before, the text changed", false, "Sole grillée", false, " Parsley.",
         "Flour the fillets. Parsley.", "Sole grillée"},
        {"his recipe during the save, the text left as shown", true, nullptr, true, "", kTexteAutre,
         "Sole meunière"},
        {"his name during the save, the text changed", false, "Sole au beurre", true, " Lemon.",
         "Flour the fillets. Lemon.", "Sole au beurre"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        autre.Execute(
            QStringLiteral("UPDATE Met SET MetRec = 'Flour the fillets.', MetLib = 'Sole meunière', "
                           "MetMaj = 'x' WHERE Met_Id = ?"),
            {id});
        SurLaSole([&](FAMV03* e) {
            if (*c.tape)
                Tape(e, QString::fromUtf8(c.tape));
            if (c.pendant) {
                EXPECT_EQ(
                    EnMemeTemps(Ordre::AutreDabord, Sauve(c.recette, c.nom), [e] { e->Valider->click(); }),
                    QString());
            } else {
                for (const QByteArray& sql : Sauve(c.recette, c.nom))
                    autre.Execute(QString::fromUtf8(sql));
                e->Valider->click();
            }
            EXPECT_FALSE(e->estCharge());
        });
        EXPECT_EQ(Recette().toStdString(), c.recetteApres);
        EXPECT_EQ(Nom().toStdString(), c.nomApres);
    }
}

// Both changed the recipe, the other's saved before the window's save or
// while it runs: the user is told the other's text, nothing is written, the
// window keeps his; saved again, his goes in over the other's.
TEST_P(FAMV03TestAutrui, ARecipeBothChangedIsToldAndSavedWhenSavedAgain)
{
    if (IsSkipped() || HasFailure())
        return;
    for (bool pendant : {false, true}) {
        SCOPED_TRACE(pendant ? "during the save" : "before the save");
        autre.Execute(
            QStringLiteral("UPDATE Met SET MetRec = 'Flour the fillets.', MetLib = 'Sole meunière', "
                           "MetMaj = 'x' WHERE Met_Id = ?"),
            {id});
        SurLaSole([&](FAMV03* e) {
            Tape(e, QStringLiteral(" Parsley."));
            const QString tapee = e->msEditor1->Text();
            QString texte;
            script->message(ui::vbOK, TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0),
                            [&](const ui::ModalCall& m) { texte = m.text; });
            const auto sauve = Sauve(true, "Sole à la meunière");
            if (pendant) {
                EXPECT_EQ(EnMemeTemps(Ordre::AutreDabord, sauve, [e] { e->Valider->click(); }), QString());
            } else {
                autre.Execute(QString::fromUtf8(sauve.front()));
                e->Valider->click();
            }
            EXPECT_TRUE(texte.contains(QString::fromLatin1(kTexteAutre))) << texte.toStdString();
            EXPECT_FALSE(texte.contains(QLatin1String("rtf"))) << texte.toStdString();
            EXPECT_EQ(Recette(), QString::fromLatin1(kTexteAutre));
            EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM Met WHERE Met_Id = ? AND MetMaj = 'other'"),
                             {id}),
                      1);
            ASSERT_TRUE(e->estCharge());
            EXPECT_EQ(e->msEditor1->Text(), tapee);
            e->Valider->click();
            EXPECT_FALSE(e->estCharge());
            EXPECT_EQ(Recette(), tapee.trimmed());
        });
        EXPECT_EQ(Nom(), QStringLiteral("Sole à la meunière"));
    }
}

INSTANTIATE_TEST_SUITE_P(Caves, FAMV03TestAutrui, testing::Bool(), testsupport::NomCave);

}  // namespace
