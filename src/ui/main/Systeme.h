#pragma once
// What the about and contact boxes tell of the system and of the program.
#include <QtCore/QString>

// Major version of the system as the boxes test it (0: not that family).
extern long gVersionWinMaj;
// The system offers its own version dialog.
extern bool gWin8;

// The system line: product name and kernel.
QString VersionWindows();

struct InfoProcesseur {
    QString nom;
    int mhz = 0;  // 0 when unknown
    QString vendeur;
    QString ident;
};
// The first processor of the kernel's cpuinfo text; empty fields when missing.
InfoProcesseur LitProcesseur(const QString& cpuinfo);
// The same from the running system.
InfoProcesseur Processeur();
// Speed shown: to the hundred (halves to the even hundred), 1000 when unknown.
int CPU_Vitesse(int mhz);
// The program's name: the program title before its last " V".
QString NomProgramme(const QString& titre);
// "Text 08.03.0120": a caption, the version with its revision.
QString TexteVersion(const QString& legende);
// The maker's lines of the boxes and the contact address.
QString LigneAuteur();
QString LignesContact();
QString AdresseContact();

class QLabel;
class QWidget;
// A label of the boxes placed in twips.
QLabel* EtiquetteBoite(QWidget* parent, const char* nom, int x, int y, int l, int h);
// The program's name of the boxes: red, bold, 24 points.
void StyleNomProgramme(QLabel* l, bool italique);
// The program's picture of the boxes.
QLabel* IconeBoite(QWidget* parent, int x, int y);
