#include "ui/main/Commandes.h"

#include <map>

bool gRafMenu = false;
bool gNouvBase = false;
QString gRafMenuCar = QStringLiteral("0");
bool gFinProg = false;
bool gPrixValeur = false;
QString gModeLib;

QString gLangueAide;
std::function<void()> gChargeAide = [] {};
std::function<void()> gVerifieAide = [] {};
std::function<void(int16_t)> gRequeteEtatStd = [](int16_t) {};

std::map<QString, Ouvreur>& Fvadu1_Branchements();

void Fvadu1_Branche(const QString& nom, Ouvreur ouvreur)
{
    if (ouvreur)
        Fvadu1_Branchements()[nom] = std::move(ouvreur);
    else
        Fvadu1_Branchements().erase(nom);
}

const Ouvreur* Fvadu1_Ouvreur(const QString& nom)
{
    auto& b = Fvadu1_Branchements();
    const auto it = b.find(nom);
    return it == b.end() ? nullptr : &it->second;
}
