#pragma once
// The main window shown on the program's own template (reference data, no
// account), ready to make a new cellar file; the accounts window that making
// it opens, found and closed at the end.
#include <QtWidgets/QApplication>
#include <memory>

#include "CaveExemple.h"
#include "platform/settings/Settings.h"
#include "ui/main/Fvadu1.h"
#include "ui/refdata/FvaduG.h"

namespace testsupport {

inline FvaduG* FenetreComptes()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<FvaduG*>(w); g && g->isVisible())
            return g;
    return nullptr;
}

// The main window loaded and shown on the folder's cellar, its file the
// last opened; unloaded, nothing to back up, at the end.
class PrincipaleTest : public BaseTest {
protected:
    void OuvrePrincipale()
    {
        zzInitvadu();
        principale = std::make_unique<Fvadu1>();
        principale->Load();
        principale->show();
        settings::Save("FicPath", fichier);
        gModifBase = "0";
    }
    void FermePrincipale()
    {
        gModifBase = "0";
        if (principale->estCharge())
            principale->Unload();
        principale.reset();
    }
    std::unique_ptr<Fvadu1> principale;
};

class NouvelleCaveTest : public PrincipaleTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        CreeModeleLangue(folder->file("English.lang"), folder->file("TemplateEN.mdb"));
        OuvrePrincipale();
    }
    void TearDown() override
    {
        if (FvaduG* g = FenetreComptes())
            g->close();
        gNouvBase = false;
        FermePrincipale();
        BaseTest::TearDown();
    }
};

}  // namespace testsupport
