#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "CaveTest.h"
#include "db/access/Setting.h"
#include "racks/plans/FvaduZ1.h"
#include "racks/view/CadreCasier.h"
#include "racks/view/CasierVue.h"
#include "racks/wizard/Assistant.h"
#include "racks/wizard/FvaduX.h"
#include "racks/wizard/FvaduY.h"

namespace {

using racktest::AjouteCasier;

const QRect kEcran(0, 0, 1280, 1024);

}  // namespace

class TaillesTest : public racktest::CaveTest {
protected:
    void SetUp() override
    {
        CaveTest::SetUp();
        m_zone = FormBase::ZoneEcran;
        FormBase::ZoneEcran = [](const QWidget*) { return kEcran; };
        gDroits = QStringLiteral("ALL");
        gCoupon = false;
    }
    void TearDown() override
    {
        FormBase::ZoneEcran = m_zone;
        CaveTest::TearDown();
    }
    std::function<QRect(const QWidget*)> m_zone;
    // Sizes saved by a rack much larger than any screen.
    static void TailleSauveeImmense()
    {
        for (const char* f : {"FvaduX", "FvaduY", "FvaduZ1"}) {
            Setting_Save(gSetting, QLatin1String(f) + QStringLiteral("W"), QStringLiteral("30000"));
            Setting_Save(gSetting, QLatin1String(f) + QStringLiteral("H"), QStringLiteral("30000"));
        }
    }
    // The window within the screen, around its rack: as small as its base
    // size allows, the whole picture shown when the screen holds it, and
    // nothing but the controls below the picture.
    static void VerifieAutour(QWidget* w, const QWidget* cadre, const CasierVue* image,
                              const QWidget* dessous, bool petit, const std::string& quoi)
    {
        EXPECT_LE(w->width(), kEcran.width()) << quoi;
        EXPECT_LE(w->height(), kEcran.height()) << quoi;
        const QSize voulue = image->sizeHint();
        const bool tient = voulue.width() + 40 <= kEcran.width() && voulue.height() + 300 <= kEcran.height();
        if (tient) {
            EXPECT_EQ(cadre->size(), voulue) << quoi;
        }
        if (w->width() > w->minimumWidth()) {
            EXPECT_GE(cadre->width() + 64, w->width()) << quoi;
        }
        if (w->height() > w->minimumHeight()) {
            EXPECT_LE(dessous->y() - cadre->geometry().bottom(), 120) << quoi;
        }
        if (petit) {
            EXPECT_EQ(w->size(), w->minimumSize()) << quoi;
        }
    }
};

// Each window of a rack is sized to that rack within the screen, never to the
// size kept from a larger rack: the wizard's steps 2 and 3 and the plan.
TEST_F(TaillesTest, RackWindowsFitTheirRack)
{
    struct Cas {
        const char* nom;
        int lignes;
        int colonnes;
        bool petit;  // opens at the windows' base size
    } cas[] = {{"R32x50", 32, 50, false}, {"R6x8", 6, 8, true}, {"R30x4", 30, 4, false},
               {"R7x7", 7, 7, true},      {"R3x3", 3, 3, true}, {"R12x30", 12, 30, false}};
    for (const Cas& c : cas)
        AjouteCasier(QString::fromLatin1(c.nom), c.lignes, c.colonnes);
    for (const Cas& c : cas) {
        const std::string quoi = c.nom;
        TailleSauveeImmense();
        ui::ModalScript s;
        s.window("FvaduX", [&](QWidget* w) {
             auto* f = static_cast<FvaduX*>(w);
             VerifieAutour(f, f->Picture1->parentWidget()->parentWidget(), f->Picture1, f->Annul, c.petit,
                           quoi + " step 2");
             f->Suivant->click();
         }).window("FvaduY", [&](QWidget* w) {
            auto* f = static_cast<FvaduY*>(w);
            VerifieAutour(f, f->Picture1->parentWidget()->parentWidget(), f->Picture1, f->Annul, c.petit,
                          quoi + " step 3");
            f->Annul->click();
        });
        Assistant_ModifieCasier(QString::fromLatin1(c.nom));
        EXPECT_TRUE(s.done()) << quoi;
        ASSERT_TRUE(Charge(QString::fromLatin1(c.nom)));
        FvaduZ1 plan;
        plan.Load();
        ASSERT_FALSE(plan.illisible());
        VerifieAutour(&plan, plan.Cadre1, plan.Picture1, plan.Frame1, c.petit, quoi + " plan");
        if (!c.petit) {
            EXPECT_GT(plan.size().width() * plan.size().height(),
                      plan.minimumSize().width() * plan.minimumSize().height())
                << quoi;
        }
        plan.Unload();
    }
}
