#pragma once
// The clients the surname-and-name split works on: those with a fiscal code
// and neither surname nor name. Each reads in the caller's transaction and
// throws IBError on failure.
#include <QString>
#include <QtGlobal>
#include <vector>

namespace curavel {

class IBTransaction;

struct ClienteSenzaNome {
    QString codice, ragSoc, cf;
};

qint64 ContaClientiSenzaNome(IBTransaction *tr);
std::vector<ClienteSenzaNome> ClientiSenzaNome(IBTransaction *tr);

} // namespace curavel
