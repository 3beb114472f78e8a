// The recipe editor's tests: the program's texts in English, the recipe's
// file in the test's folder, every modal scripted.
#pragma once

#include <memory>

#include "DbSupport.h"
#include "TestSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "pairing/richtext/msEditor.h"
#include "platform/ui/Modal.h"

namespace testsupport {

class MsEditorBase : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        zzInitvadu();
        gLangue = QStringLiteral("English");
        gFicRecette = folder->file(QStringLiteral("recette.rtf"));
        script = std::make_unique<ui::ModalScript>();
    }
    void TearDown() override
    {
        script.reset();
        BaseTest::TearDown();
    }
    std::unique_ptr<ui::ModalScript> script;
};

}  // namespace testsupport
