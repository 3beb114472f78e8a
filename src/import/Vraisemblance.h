#pragma once
// Which code page a list that is not all UTF-8 is written in, guessed as a
// reader of its languages would: each page's reading of the list is weighed
// by the letters its words hold and how often the languages the page writes
// use them. A reading with a word no language writes so is no candidate.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <vector>

#include "import/PageDeCode.h"

class QIODevice;

struct Devinette {
    // The page read: the only plausible reading, or one far likelier than the
    // others. None: he chooses among the candidates, or none reads the list.
    std::optional<PageDeCode> page;
    // The pages whose readings are plausible and near the best, best first;
    // pages reading the list alike count once (the first of them in the list
    // of pages). Empty: no page reads the list as a language writes.
    std::vector<PageDeCode> candidats;
};

// Over the lines of the list that are not UTF-8 (the first 500); UTF-16
// without its mark when its bytes show it.
Devinette DevinePage(QIODevice& source);

// How plausible one reading is: false when one of its words is no language's
// of the page; `score` the log-likelihood of its letters beyond ASCII.
bool LectureVraisemblable(PageDeCode page, const QStringList& lignes, double* score = nullptr);

// Up to n lines of the list (of `colonnes` fields; 0: any) whose readings in
// the pages differ, each as its reading in every page (in their order), in
// the file's order.
QList<QStringList> LignesQuiDifferent(QIODevice& source, char separateur, const std::vector<PageDeCode>& pages,
                                      int n, int colonnes = 0);
