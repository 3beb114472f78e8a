#pragma once
#include <QtCore/QStringList>
#include <optional>
// The owners (accounts).
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

struct Rec_Client {
    int32_t Cli_Id = 0;
    vb::TexteFixe Nom{32};
    vb::TexteFixe Prénom{32};
    vb::TexteFixe Adr1{32};
    int32_t Monnaie = 0;
    vb::TexteFixe CliMaj{16};
};

extern Rec_EtatTable gEtatClient;
extern Rec_Client gClient;

void Client_Open();
void Client_Close();
void Client_MoveFirst(Rec_Client& r);
void Client_MoveNext(Rec_Client& r);
void Client_FindById(Rec_Client& r);
void Client_FindByNomPrenom(Rec_Client& r);
void Client_AddNew(Rec_Client& r);
void Client_Update(Rec_Client& r);
// Merges an owner's account a window showed into the row as stored now (famille::Fusionne):
// the columns changed both in the window and by another writer since.
QStringList Client_Fusionne(Rec_Client& lue, const Rec_Client& fenetre, Rec_Client& stocke);
void Client_LoadBuffer(Rec_Client& r);
// The row of FindById, none when no row matched (the family moves as it moves it).
std::optional<Rec_Client> Client_ParId(int32_t id);
// An owner's first and last names, as window titles show them (the current
// owner's by default).
QString Client_Noms(const Rec_Client& r = gClient);
