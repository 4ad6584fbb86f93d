#pragma once
// How the answer of a Paradox query meets other answers: a changed query
// checked against its successive query, the last answer of a stored query's
// chain, the answers of stored queries that side-by-side blocks name, the
// stored aspect recalled after a run, and the runs of several parts whose
// partial answers (R01.DB ...) are stitched side by side or appended.
//
// Folders in the work folder: the chains of stored queries in QCATEN (their
// steps RSUCC00.DB, RSUCC01.DB ...), the answers of linked stored queries in
// QCOLLEG (code 12: 0012.DB), the partial answers and RTMP.DB in the engine's
// parts folder.
#include <QString>
#include <functional>
#include <memory>

#include "platform/Paradox.h"
#include "query/GrigliaCampi.h"
#include "query/MotoreQuery.h"

namespace curavel {

inline const QString CartellaCatena = QStringLiteral("QUERY/RISPTMP/QCATEN/");
inline const QString CartellaCollegate = QStringLiteral("QUERY/RISPTMP/QCOLLEG/");
// The Nome of a side-by-side block's main-table row that stands for a stored query's answer.
inline const QString NomeQueryMemorizzata = QStringLiteral("XXXXXXXX.XXX");
inline const QString NomeQuerySuccessiva = QStringLiteral("QUERY SUCCESSIVA");
inline const QString NomeQueryPrecedente = QStringLiteral("QUERY PRECEDENTE");

inline const QString ModoConBuchi = QStringLiteral("AFFIANCA CON BUCHI");
inline const QString ModoSenzaBuchi = QStringLiteral("AFFIANCA SENZA BUCHI");
inline const QString ModoAppendi = QStringLiteral("APPENDI");

// The fields of a Paradox table holding an answer: each name once, in at most
// 25 characters; a text as long as its longest value, a memo past 255.
std::vector<CampoParadox> CampiTabellaRisposta(const QStringList &nomi, const std::vector<TipoCampoParadox> &tipi,
                                               const std::vector<std::vector<QVariant>> &righe);

inline const QString MsgRipristinoQuery = QStringLiteral(
    "Attenzione: non è possibile eseguire le modifiche apportate;Ripristino la query iniziale cancellando tali "
    "cambiamenti?");
inline const QString MsgErroreQueryCollegata = QStringLiteral("Errore in esecuzione della query collegata");
inline const QString MsgErroreQueryCollegate = QStringLiteral("Errore di esecuzione query collegate");
inline const QString MsgNonAppendibili =
    QStringLiteral("Attenzione: Le tabelle di Risposta non sono compatibili per essere appese!");
// A linked stored query the catalogue does not hold.
QString MsgQueryMemorizzataAssente(double codice);

// "RSUCC" + n with two digits (all of them from 100 on) + ".DB"; "R01.DB" ... for the parts.
QString NomeRispostaSuccessiva(int n);
QString NomeRispostaParziale(int n);

// A folder written in a grid or in the catalogue (Windows notation allowed):
// a full folder when it has a drive or starts at the root, "##" + the rest
// below the work folder, anything else below the data folder.
QString CartellaScritta(const QString &testo, const QString &cartellaDati, const QString &cartellaLavoro);

// A field name is a common field of side-by-side parts: a row with Mostra 6
// before the first lock row bears it (a linked table's "A." aside), in any case.
bool CampoComune(const QString &nome, const TGrigliaCampi &griglia);
// "" -> "A.", "A." -> "B." ...
QString IncrementaIdentificatore(const QString &identificatore);

// Two tables with the same fields, names and types position by position; a
// field of the same name and type but another size asks whether to go on
// (the caller's question, OK to go on; with none it does not).
bool ConfrontaTracciati(const QString &file1, const QString &file2,
                        const std::function<bool(const QString &)> &chiedi = {});

// A stored query run to the end of its chain of successive queries: the
// engine holds the last step's answer; every step's answer is kept as
// RSUCCnn.DB of QCATEN. None after a failure (told to the operator given,
// who answers the chain's questions too).
struct RispostaCatena {
    TGrigliaCampi Griglia;
    TabellaParadox Tabella;
    std::unique_ptr<TFunzQuerForm> Motore;
};
std::unique_ptr<RispostaCatena> OttieniUltimaRisposta(const InterlocutoreMotore &operatore, const QString &cartellaDati,
                                                      const QString &cartellaLavoro, const QString &tabella,
                                                      const QString &percorso, double codice);

} // namespace curavel
