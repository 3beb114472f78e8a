#pragma once
// The conversion of an owner's prices into the currency its account moves to.
#include <QtCore/QString>
#include <cstdint>

struct Rec_Devise;

// Inside the caller's transaction: PrixUn of every stock line, entry and exit
// of the account cliId taken from PrixUE at the rate of devise, each row with
// a new stamp, the three families read again; then the account's currency.
// etape names the step in progress for an error report.
void Convertir_Compte(int32_t cliId, const Rec_Devise& devise, QString& etape);

// A price in the reference currency expressed in devise.
double PrixConverti(double prixUE, const Rec_Devise& devise);
