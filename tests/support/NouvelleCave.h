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

class NouvelleCaveTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        CreeModeleLangue(folder->file("English.lang"), folder->file("TemplateEN.mdb"));
        zzInitvadu();
        principale = std::make_unique<Fvadu1>();
        principale->Load();
        principale->show();
        settings::Save("FicPath", fichier);
        gModifBase = "0";
    }
    void TearDown() override
    {
        if (FvaduG* g = FenetreComptes())
            g->close();
        gNouvBase = false;
        gModifBase = "0";
        if (principale->estCharge())
            principale->Unload();
        principale.reset();
        BaseTest::TearDown();
    }
    std::unique_ptr<Fvadu1> principale;
};

}  // namespace testsupport
