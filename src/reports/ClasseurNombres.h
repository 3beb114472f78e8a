#pragma once
// The numbers of a workbook as the list shows them: the workbook library
// writes each with sixteen digits (9.95 as 9.949999999999999).
#include <QtCore/QByteArray>

// The workbook's file (a zip) with each number of its sheets written as the
// shortest decimal that reads back as the same value; false, the file as it
// was, when its parts are not as the library writes them.
bool NombresCourtsClasseur(QByteArray& zip);
