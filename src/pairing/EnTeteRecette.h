#pragma once
// The heading both recipe windows show: title, dish type and dish.
#include <QtCore/QString>

class QLabel;
class QWidget;

struct EnTeteRecette {
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
};

// The five labels at their places on the window.
EnTeteRecette CreeEnTeteRecette(QWidget* fenetre);
// Their texts from the section's keys, the type and the dish from gTypMet and gMet.
void TextesEnTeteRecette(const EnTeteRecette& e, const QString& section);
