#pragma once
// The new user or group dialog of the users-and-groups window, answered as a
// user answers it (ui::ModalScript::window("FvaduV", ...)).
#include <QtWidgets/QLineEdit>
#include <functional>

#include "ui/database/FvaduV.h"

namespace testsupport {

// The name, and the password typed twice (none for a group); then OK.
inline std::function<void(QWidget*)> RepondNouveauCompte(const QString& nom, const QString& motPasse = {})
{
    return [=](QWidget* w) {
        auto* v = static_cast<FvaduV*>(w);
        v->Text1->setText(nom);
        v->Text2->setText(motPasse);
        v->Text3->setText(motPasse);
        v->OK_Click();
    };
}

}  // namespace testsupport
