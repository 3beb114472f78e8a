#pragma once
// Pictures of the program folder, drawn by the program itself.
#include <QtGui/QImage>

// The default background of the main window: a château among vines at dusk.
QImage DessineChateau(int largeur = 600, int hauteur = 830);
