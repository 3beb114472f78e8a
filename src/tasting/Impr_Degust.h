#pragma once
// The printed tasting sheet: one landscape page of what a tasting window shows.
class QWidget;

// Prints the sheet of a window holding the tasting controls by their names
// (Label1, Frame1, the six lists, Frame2, Label7 to Label21, Check1 to Check64).
// A printer that fails: a message, the document dropped. The printer is left
// in portrait orientation.
void Impr_Degust(QWidget* fenetre);
