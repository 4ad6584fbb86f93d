#pragma once
// The electronic-invoice step of a document's output: by the user's setting
// nothing, the direct generation (the document's progressive, drawn once from
// the accounting archive and kept on the document, its year and month
// folders and its file name; the file itself is made by the accounting
// program, so the export writes nothing) or the transfer into the accounting
// archive.
#include <QDate>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/DataModuleCuravelF.h"
#include "platform/Esito.h"
#include "platform/Importo.h"

namespace curavel {

class TDataModuleFatturaElettronica : public EstensioneDataModule {
public:
    explicit TDataModuleFatturaElettronica(TDataModuleCuravelF *dm) : dm_(dm) {}

    // The step run before every output of a document: `genera` is the print
    // form's "Genera fattura elettronica". Its own warnings stop it and a
    // refused transfer gives its reason as an error, both for the caller to
    // show before the output goes on; database failures reach the caller.
    Esito GestisciFTElettronica(int tipo, const QString &idDocumento, bool genera);
    // Direct generation: file is the name given to the export, empty when a
    // check stopped it (its warning returned).
    Esito GeneraFTElettronica(int tipo, const QString &idDocumento, QString &file);

    // base + year + month of the document date, each folder made when
    // missing; ends with "/".
    QString ComponiPercorsoFTE(int tipo, const QString &base, const QDate &dataDocumento);
    // Made by the accounting program: nothing is written here.
    void ExportFTE(int tipo, const QString &idDocumento, const QString &file);

    // The transfer of an invoice (kind 0) or an invoice of line 2 (kind 2), its
    // client and its rows into the accounting archive: true, or an exception
    // whose text is the reason; the accounting archive keeps the whole
    // document or nothing of the run. Other kinds are not transferred.
    bool TrasferisciInQuarlo(int tipo, const QString &idDocumento);
    bool CheckFattureInQuarlo(const QString &idDocumento);
    bool CheckFattur2InQuarlo(const QString &idDocumento);
    // The accounting code of a rate among the running transfer's pairs
    // (the last one that matches exactly); empty when none.
    QString CodiceIVADaAliquota(const Importo &aliquota) const;
    // DESCRIZIONERIDOTTA of an accounting VAT code; empty when unknown.
    QString DescrizioneCodiceIVA(const QString &codice);

    // Between the drawing of a progressive and its writing on the document,
    // and between a transfer's look-up of the accounting document and its
    // writes (tests put another workstation there).
    std::function<void()> TraIPassi;

private:
    TDataModuleCuravelF *dm_;
    // rate and accounting code of each transcoding pair, while a transfer runs
    std::vector<std::pair<Importo, QString>> codiciIVA_;
};

inline TDataModuleFatturaElettronica &FattureElettroniche(TDataModuleCuravelF *dm)
{
    return dm->Estensione<TDataModuleFatturaElettronica>();
}

// "IT" + fiscal code + "_" + progressive on five digits at least + "RVM.xml".
QString ComponiNomeFileFTE(const QString &codiceFiscale, qint64 progressivo);

} // namespace curavel
