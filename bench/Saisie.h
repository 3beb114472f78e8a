#pragma once
// The entry window as the save benchmarks use it: loaded on a stock line,
// quantity 2, two cells of the rack "Bench" taken through the real cell picker.
#include <QtCore/QStringList>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/Selection.h"
#include "platform/ui/Modal.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FenetreCasier.h"
#include "racks/view/CasierVue.h"
#include "ui/movements/Fvadu2.h"

namespace mesure {

// The window ready to save; the benchmark (named programme) ends when the
// cells were not placed.
inline std::unique_ptr<Fvadu2> EntreePlacee(int32_t ligne, const QStringList& cellules, const char* programme)
{
    gSolIdSel = ligne;
    auto w = std::make_unique<Fvadu2>();
    w->Load();
    w->Qté->setText(QStringLiteral("2"));
    // The picker: the two cells clicked, then Valider.
    ui::ModalScript choix;
    choix.window(QStringLiteral("FvaduZ"), [cellules](QWidget* p) {
        auto* z = static_cast<FenetreCasier*>(p);
        for (const QString& position : cellules) {
            int r = 0, n = 0;
            if (TrouvePosition(gRngLignes, position, r, n))
                z->Picture1_MouseDown(Qt::LeftButton, z->Picture1->CentreCase(r, n));
        }
        z->Valider->click();
    });
    w->Empl->setCurrentIndex(w->Empl->findText(QStringLiteral("Bench")));
    if (!w->PlacementFait) {
        std::fprintf(stderr, "%s: the 2 cells were not placed\n", programme);
        std::exit(3);
    }
    return w;
}

}  // namespace mesure
