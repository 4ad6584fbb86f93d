#pragma once
// A clients' table as the accounting program shares it: CLIENTI.DB keyed by a
// 7-character code, its notes in CLIENTI.MB, and the means to damage it and
// to see that nothing was written.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace curavel::test {

// 30 clients C000001..C000030 (C000005 has no note), each note too long for the record.
void CreaClienti(const QString &percorso, int quanti = 30);
QString NotaCliente(int n);

// Codes and notes of every row, read by the layer: "C000001=nota" in key order.
QStringList RigheClienti(const QString &percorso);

// Every file of the folder, "name size sha1", to see that nothing was
// written and nothing left behind; and their bytes, to put them back.
std::vector<std::string> FileCartella(const QString &cartella);
QList<QPair<QString, QByteArray>> ContenutoCartella(const QString &cartella);

// Edits a file's bytes in place.
void ModificaFile(const QString &percorso, const std::function<void(QByteArray &)> &modifica);

// Little-endian fields of a header.
void Scrivi16(QByteArray &b, int pos, int valore);
void Scrivi32(QByteArray &b, int pos, quint32 valore);
int Leggi16(const QByteArray &b, int pos);

// The file calls the layer's writes go through (rename, link, unlink),
// caught in this program: counted from Arma(), the call numbered `ferma`
// runs `alPasso` first; the next rename onto a name ending with the
// suffix given to Rifiuta fails, once.
struct ChiamateFile {
    static void Arma(int ferma, std::function<void(int)> alPasso);
    static void Rifiuta(const QString &suffisso); // empty: none
    static void Disarma();
    static int Contate();
};

} // namespace curavel::test
